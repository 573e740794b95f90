// Compiling 10,000 formulas, and a selection formula of ten operators tested on 100,000
// records: held in memory (each copied into the record buffer as record access does),
// and read one by one from a table of a layer home of its own.
// - Compiling is timed alone: no other program reads this formula language.
// - The selection's peer is the same test written as C++ over the record's bytes (the
//   least any evaluator does: read the fields, compare, combine), choosing the same
//   records (checked); over the table, with each record read by the engine's _DBGETR.
//   The two sides alternate in each iteration.
#include <benchmark/benchmark.h>

#include <kvdbw.h>

#include "../common/paired_timing.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include <w16/kernel.h>

#include "db_context.h"
#include "db_lifecycle.h"
#include "db_document_header.h"
#include "formula.h"
#include "kdf_file.h"
#include "record_access.h"

using namespace kvdbmn;

namespace {

std::string notice() { return "Bench"; }

RECT rectAt(int16_t top) {
  RECT r;
  r.left = 0;
  r.top = top;
  r.right = 1000;
  r.bottom = int16_t(top + 200);
  return r;
}

// A definition without files: NAME C 10, AGE N 3, BORN D, MEMBER L, CITY C 8.
void makeDefinition() {
  setNoticeSource(notice);
  initContext();
  addField(kCharacter, "NAME", "", 10, rectAt(0), 0);
  addField(kNumeric, "AGE", "", 3, rectAt(300), 0);
  addField(kDate, "BORN", "", 8, rectAt(600), 0);
  addField(kLogical, "MEMBER", "", 1, rectAt(900), 0);
  addField(kCharacter, "CITY", "", 8, rectAt(1200), 0);
  recomputeRecordOffsets();
  DBCONTEXT& c = dbContext();
  c.recordLength = 30;
  c.recordBuffer = poolAlloc(&c.pool, c.recordLength);
}

const char* const kFormulas[] = {
    "age > 30 and age < 60",
    "=round(age * 1.075, 2)",
    "name = \"Sm*\" or city <> \"Oslo\"",
    "=upper(trim(name)) + \", \" + city",
    "born >= '1/1/80' and not member",
    "=if(member, \"yes\", \"no\")",
    "=year(born) + month(born) / 100",
    "at(\"a\", lower(name)) > 0",
    "=mod(age, 7) + sqrt(age) - int(age / 3)",
    "=born + 30",
};

void BM_Compile10000Formulas(benchmark::State& state) {
  makeDefinition();
  char tokenised[kSelectionFormulaBytes];
  uint8_t code[kSelectionFormulaBytes];
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      tokenizeFormula(tokenised, kFormulas[i % std::size(kFormulas)]);
      benchmark::DoNotOptimize(compileFormula(tokenised, code));
    }
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  discardContext();
}
BENCHMARK(BM_Compile10000Formulas)->Unit(benchmark::kMillisecond);

// Record i of the 100,000: NAME, AGE, BORN, MEMBER and CITY in their widths.
std::string recordImage(int i) {
  const char* names[] = {"Smith", "Adams", "Smythe", "Jones", "Brown"};
  const char* cities[] = {"Oslo", "Bergen", "Paris", "Rome"};
  char record[64];
  std::snprintf(record, sizeof record, "%-10s%3d%04d%02d%02d%c%-8s", names[i % 5], 18 + i % 70, 1950 + i % 50,
                1 + i % 12, 1 + i % 28, "YNT "[i % 4], cities[i % 4]);
  return std::string(record, 30);
}
constexpr int kRecords = 100000;

// Ten operators.
constexpr const char* kSelection =
    "(age > 30 and age < 60 and name = \"S*\" or city <> \"Oslo\" and born >= '1/1/80' and member)";

bool compileSelection(uint8_t* code) {
  char tokenised[kSelectionFormulaBytes];
  tokenizeFormula(tokenised, kSelection);
  return compileFormula(tokenised, std::span<uint8_t>(code, kSelectionFormulaBytes)) == kTypeLogical;
}

// The selection as C++ on a record image, as the language reads it: "and" and "or" of one
// level, left to right; the name matches "S*" by its first letter; a date compares as its
// CCYYMMDD text; a logical is false only for F or N.
bool selectedByHand(const char* r) {
  const int age = (r[10] == ' ' ? 0 : r[10] - '0') * 100 + (r[11] == ' ' ? 0 : r[11] - '0') * 10 + (r[12] - '0');
  const bool named = r[0] == 'S' || r[0] == 's';
  const bool oslo = std::memcmp(r + 22, "Oslo    ", 8) == 0;
  const bool member = r[21] != 'F' && r[21] != 'f' && r[21] != 'N' && r[21] != 'n';
  return ((((age > 30 && age < 60 && named) || !oslo) && std::memcmp(r + 13, "19800101", 8) >= 0) && member);
}

void BM_SelectionOn100000Records(benchmark::State& state) {
  makeDefinition();
  DBCONTEXT& c = dbContext();
  std::vector<std::string> records;
  for (int i = 0; i < kRecords; ++i) records.push_back(recordImage(i));
  uint8_t code[kSelectionFormulaBytes];
  if (!compileSelection(code)) state.SkipWithError("selection does not compile");
  size_t selected = 0, by_hand = 0;
  auto ours = [&] {
    selected = 0;
    for (const std::string& r : records) {
      std::memcpy(recordBuffer(&c), r.data(), c.recordLength);
      selected += testFormula(&c, code) == 1;
    }
    benchmark::DoNotOptimize(selected);
  };
  auto peer = [&] {
    by_hand = 0;
    char buffer[64];
    for (const std::string& r : records) {
      std::memcpy(buffer, r.data(), c.recordLength);
      benchmark::DoNotOptimize(buffer);
      by_hand += selectedByHand(buffer);
    }
    benchmark::DoNotOptimize(by_hand);
  };
  ours();
  peer();
  if (selected != by_hand) state.SkipWithError("the two sides select different records");
  kvbench::PairedTiming timing;
  for (auto _ : state) timing.round(ours, peer);
  timing.report(state, "cpp");
  state.counters["selected"] = double(selected);
  state.SetItemsProcessed(state.iterations() * int64_t(records.size()));
  discardContext();
}
BENCHMARK(BM_SelectionOn100000Records)->Unit(benchmark::kMillisecond);

std::string gTable;

// The same records in a table, made once per run.
std::string makeTable() {
  DosMkDir("C:\\SEL");
  std::string path = "C:\\SEL\\SEL.KDF";
  makeDefinition();
  createDatabase(&dbContext(), path);
  initContext();
  openDatabase(&dbContext(), path);
  DBCONTEXT& c = dbContext();
  for (int i = 0; i < kRecords; ++i) {
    std::memcpy(recordBuffer(&c), recordImage(i).data(), c.recordLength);
    writeRecord(&c, 1);
  }
  closeDatabase(&c);
  discardContext();
  return path;
}

void BM_SelectionOverTableOf100000(benchmark::State& state) {
  initContext();
  if (openDatabase(&dbContext(), gTable) != OpenResult::opened) state.SkipWithError("open failed");
  DBCONTEXT& c = dbContext();
  uint8_t code[kSelectionFormulaBytes];
  if (!compileSelection(code)) state.SkipWithError("selection does not compile");
  alignas(8) static BYTE tables[DB_TABLE_SLOTTABLE_BYTES];
  LPVOID table = nullptr;
  if (_DBOPEN(databaseFile(&c, ".DBF").c_str(), &table, tables) != DB_OK) state.SkipWithError("the engine cannot open the table");
  size_t selected = 0, by_hand = 0;
  auto ours = [&] {
    selected = 0;
    for (int st = firstRecord(&c); st == 0; st = stepRecord(&c, 1)) selected += testFormula(&c, code) == 1;
    benchmark::DoNotOptimize(selected);
  };
  auto peer = [&] {
    by_hand = 0;
    char image[64];
    BYTE deleted = 0;
    for (DWORD n = 1; n <= DWORD(kRecords); ++n)
      if (_DBGETR(table, n, image, &deleted, tables) == DB_OK) by_hand += selectedByHand(image);
    benchmark::DoNotOptimize(by_hand);
  };
  ours();
  peer();
  if (selected != by_hand) state.SkipWithError("the two sides select different records");
  kvbench::PairedTiming timing;
  for (auto _ : state) timing.round(ours, peer);
  timing.report(state, "engine");
  _DBCLOSE(table, tables);
  state.counters["selected"] = double(selected);
  state.SetItemsProcessed(state.iterations() * kRecords);
  closeDatabase(&c);
  discardContext();
}
BENCHMARK(BM_SelectionOverTableOf100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string home = (std::filesystem::temp_directory_path() / "kvformula-bench.XXXXXX").string();
  if (!mkdtemp(home.data())) return 2;
  setenv("W16_HOME", home.c_str(), 1);
  benchmark::Initialize(&argc, argv);
  gTable = makeTable();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return 0;
}

