// Benchmarks of the database core on databases of 50,000 and 100,000 records made once
// per run in a layer home of their own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <w16/kernel.h>

#include "db_lifecycle.h"
#include "find_record.h"
#include "index_table.h"
#include "kdf_file.h"
#include "rebuild.h"
#include "record_access.h"

using namespace kvdbmn;

namespace {

RECT rectAt(int16_t top) {
  RECT r;
  r.left = 100;
  r.top = top;
  r.right = 1500;
  r.bottom = int16_t(top + 200);
  return r;
}

// NAME (C 20), CITY (C 12, 10 values), AMOUNT (N 8), NOTES (memo); indexes on all three.
std::string makeDatabase(const std::string& name, uint32_t records, bool memos) {
  std::string folder = "C:\\" + name;
  DosMkDir(folder.c_str());
  std::string path = folder + "\\" + name + ".KDF";
  initContext();
  addField(kCharacter, "NAME", "", 20, rectAt(100), 0);
  addField(kCharacter, "CITY", "", 12, rectAt(400), 0);
  addField(kNumeric, "AMOUNT", "", 8, rectAt(700), 0);
  addField(kMemo, "NOTES", "", 10, rectAt(1000), 1);
  recomputeRecordOffsets();
  DBCONTEXT& c = dbContext();
  addIndex(findFieldByName("NAME"), name);
  addIndex(findFieldByName("CITY"), name);
  addIndex(findFieldByName("AMOUNT"), name);
  createDatabase(&c, path);
  initContext();
  openDatabase(&dbContext(), path);
  DBCONTEXT& o = dbContext();
  const FIELDOBJ* notes = findFieldByName("NOTES");
  for (uint32_t n = 1; n <= records; ++n) {
    char* b = recordBuffer(&o);
    std::memset(b, ' ', o.recordLength);
    char text[40];
    std::snprintf(text, sizeof text, "Name%07u", (n * 7919u) % records);
    std::memcpy(b, text, std::strlen(text));
    std::snprintf(text, sizeof text, "City%02u", n % 10);
    std::memcpy(b + 20, text, std::strlen(text));
    std::snprintf(text, sizeof text, "%8u", n % 5000);
    std::memcpy(b + 32, text, 8);
    if (memos && n % 4 == 0) {
      std::snprintf(memoBuffer(&o), kMemoBufferBytes, "A note on record %u", n);
      writeMemo(&o, notes);
    }
    writeRecord(&o, 1);
  }
  closeDatabase(&o);
  return path;
}

std::string gBig;

void BM_OpenWithThreeIndexes(benchmark::State& state) {
  for (auto _ : state) {
    initContext();
    if (openDatabase(&dbContext(), gBig) != 0) state.SkipWithError("open failed");
    closeDatabase(&dbContext());
  }
}
BENCHMARK(BM_OpenWithThreeIndexes)->Unit(benchmark::kMillisecond);

void BM_StepThroughOneKeyValue(benchmark::State& state) {
  initContext();
  openDatabase(&dbContext(), gBig);
  DBCONTEXT& c = dbContext();
  setCurrentIndex(&c, 2);  // CITY: 10,000 records per value
  for (auto _ : state) {
    int found = 0;
    findRecord(&c, findFieldByName("CITY"), "City03", kActiveRecords, &found, kFromStart);
    int steps = 0;
    while (steps < 10000 && stepRecord(&c, 1) == 0) ++steps;
    benchmark::DoNotOptimize(steps);
  }
  closeDatabase(&c);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_StepThroughOneKeyValue)->Unit(benchmark::kMillisecond);

void BM_FindByKey(benchmark::State& state) {
  initContext();
  openDatabase(&dbContext(), gBig);
  DBCONTEXT& c = dbContext();
  setCurrentIndex(&c, 1);
  uint32_t i = 0;
  for (auto _ : state) {
    char text[20];
    std::snprintf(text, sizeof text, "Name%07u", (i++ * 104729u) % 100000u);
    int found = 0;
    benchmark::DoNotOptimize(findRecord(&c, findFieldByName("NAME"), text, kActiveRecords, &found, kFromStart));
  }
  closeDatabase(&c);
}
BENCHMARK(BM_FindByKey)->Unit(benchmark::kMicrosecond);

void BM_FindByScanWithoutMatch(benchmark::State& state) {
  initContext();
  openDatabase(&dbContext(), gBig);
  DBCONTEXT& c = dbContext();
  setCurrentIndex(&c, 0);
  for (auto _ : state) {
    int found = 0;
    benchmark::DoNotOptimize(findRecord(&c, findFieldByName("NAME"), "Nobody", kActiveRecords, &found, kFromStart));
  }
  closeDatabase(&c);
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_FindByScanWithoutMatch)->Unit(benchmark::kMillisecond);

void BM_AlterFiftyThousandWithIndexesAndMemos(benchmark::State& state) {
  std::string path = makeDatabase("ALTER", 50000, true);
  int round = 0;
  for (auto _ : state) {
    initContext();
    openDatabase(&dbContext(), path);
    DBCONTEXT& c = dbContext();
    beginRebuild(&c);
    std::string extra = "EXTRA" + std::to_string(++round);
    addField(kCharacter, extra, "", 5, rectAt(int16_t(1500 + 300 * round)), 0);
    if (endRebuild(0, &dbContext(), 1) != 0) state.SkipWithError("alter failed");
    closeDatabase(&dbContext());
  }
}
BENCHMARK(BM_AlterFiftyThousandWithIndexesAndMemos)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  std::string home = (std::filesystem::temp_directory_path() / "kvdbmn-bench.XXXXXX").string();
  if (!mkdtemp(home.data())) return 2;
  setenv("W16_HOME", home.c_str(), 1);
  benchmark::Initialize(&argc, argv);
  gBig = makeDatabase("BIG", 100000, false);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return 0;
}

