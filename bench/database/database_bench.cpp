// The database core on databases of 50,000 and 100,000 records made once per run in a
// layer home of their own, each beside the database engine's bare calls doing the same
// file work (the least the core can do through the engine), the two sides alternating:
//   opening with three indexes    reading the definition file, opening the table and
//   and closing                   its three index files, closing them and saving the
//                                 definition (written beside, committed, moved over)
//   stepping through a key value  _DBTKEY to the value's first key, then _DBNKEY and
//                                 _DBGETR for each of its records
//   finding by key                _DBTKEY of the key and _DBGETR of its record
//   finding by a scan, no match   shapelib, an independent dBASE reader, reading every
//                                 record of the same table and comparing the field
//   an Alter (one more field)     a new table, memo file and three indexes filled from
//                                 the old ones: _DBGETR, _DBGETM and _DBPUTM, _DBPUTR,
//                                 and three _DBAKEY for each record
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#include <filesystem>
#include <string>
#include <string_view>

#include <w16/kernel.h>

#include <kvdbw.h>
#include <shapefil.h>

#include "../common/paired_timing.h"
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

// The engine's own slot tables, apart from the core's.
alignas(8) BYTE gTables[DB_TABLE_SLOTTABLE_BYTES];
alignas(8) BYTE gIndexes[DB_INDEX_SLOTTABLE_BYTES];
alignas(8) BYTE gMemos[DB_MEMO_SLOTTABLE_BYTES];

// The files of an open database, as the core names them.
struct Files {
  std::string definition, table, memo;
  std::vector<std::string> indexes;
};

Files filesOf(const std::string& path) {
  Files f;
  f.definition = path;
  initContext();
  openDatabase(&dbContext(), path);
  DBCONTEXT& c = dbContext();
  f.table = databaseFile(&c, ".DBF");
  f.memo = databaseFile(&c, ".DBT");
  for (int i = 1; i <= c.indexes; ++i) f.indexes.push_back(indexFileName(&c, i));
  closeDatabase(&c);
  return f;
}

// The host path of a DOS path on drive C:, which is the folder drive_c of the layer's home.
std::string hostPath(const std::string& dos) {
  std::string out = std::string(std::getenv("W16_HOME")) + "/drive_c";
  for (char ch : dos.substr(2)) out += ch == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

std::string readWhole(const std::string& dosPath) {
  std::vector<char> bytes(32768);  // a UINT count is 16 bits
  HFILE h = _lopen(dosPath.c_str(), OF_READ);
  std::string out;
  if (h == HFILE_ERROR) return out;
  for (UINT n; (n = _lread(h, bytes.data(), UINT(bytes.size()))) > 0 && n != UINT(HFILE_ERROR);) out.append(bytes.data(), n);
  _lclose(h);
  return out;
}

// A character key as the core's indexes hold it: the text in capitals, blank-filled to
// the key's length.
std::string characterKey(std::string_view text, size_t length) {
  std::string key(text.substr(0, length));
  key.resize(length, ' ');
  for (char& ch : key) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  return key;
}

void BM_OpenWithThreeIndexes(benchmark::State& state) {
  const Files files = filesOf(gBig);
  kvbench::PairedTiming timing;
  for (auto _ : state) {
    timing.round(
        [&] {
          initContext();
          if (openDatabase(&dbContext(), gBig) != OpenResult::opened) state.SkipWithError("open failed");
          closeDatabase(&dbContext());
        },
        [&] {
          const std::string definition = readWhole(files.definition);
          if (definition.empty()) state.SkipWithError("the definition cannot be read");
          LPVOID table = nullptr;
          bool opened = _DBOPEN(files.table.c_str(), &table, gTables) == DB_OK;
          std::vector<LPVOID> indexes(files.indexes.size());
          for (size_t i = 0; i < files.indexes.size(); ++i)
            opened = _DBIOPEN(files.indexes[i].c_str(), &indexes[i], gIndexes) == DB_OK && opened;
          if (!opened || indexes.size() != 3) state.SkipWithError("the engine cannot open the files");
          for (LPVOID h : indexes) _DBICLOSE(h, gIndexes);
          _DBCLOSE(table, gTables);
          // A close stores the definition's counts: the whole file written beside, brought
          // onto the disk and moved over the old one.
          const std::string beside = files.definition.substr(0, files.definition.size() - 1) + "$";
          HFILE h = _lcreat(beside.c_str(), 0);
          _lwrite(h, definition.data(), UINT(definition.size()));
          DosCommit(h);
          _lclose(h);
          DosReplaceFile(beside.c_str(), files.definition.c_str());
        });
  }
  timing.report(state, "engine");
}
BENCHMARK(BM_OpenWithThreeIndexes)->Unit(benchmark::kMillisecond);

void BM_StepThroughOneKeyValue(benchmark::State& state) {
  const Files files = filesOf(gBig);
  initContext();
  openDatabase(&dbContext(), gBig);
  DBCONTEXT& c = dbContext();
  setCurrentIndex(&c, 2);  // CITY: 10,000 records per value
  LPVOID table = nullptr, city = nullptr;
  if (_DBOPEN(files.table.c_str(), &table, gTables) != DB_OK ||
      _DBIOPEN(files.indexes[1].c_str(), &city, gIndexes) != DB_OK)
    state.SkipWithError("the engine cannot open the files");
  const std::string value = characterKey("City03", 12);
  std::vector<char> image(size_t(c.recordLength) + 1);
  kvbench::PairedTiming timing;
  for (auto _ : state) {
    timing.round(
        [&] {
          int found = 0;
          findRecord(&c, findFieldByName("CITY"), "City03", kActiveRecords, &found, kFromStart);
          int steps = 0;
          while (steps < 10000 && stepRecord(&c, 1) == 0) ++steps;
          benchmark::DoNotOptimize(steps);
        },
        [&] {
          char key[16];
          DWORD record = 0;
          BYTE deleted = 0;
          if (_DBTKEY(city, value.data(), &record, gIndexes) != DB_OK) state.SkipWithError("no key CITY03");
          _DBGETR(table, record, image.data(), &deleted, gTables);
          for (int steps = 0; steps < 10000 && _DBNKEY(city, key, &record, gIndexes) == DB_OK; ++steps)
            _DBGETR(table, record, image.data(), &deleted, gTables);
          benchmark::DoNotOptimize(image.data());
        });
  }
  timing.report(state, "engine");
  _DBICLOSE(city, gIndexes);
  _DBCLOSE(table, gTables);
  closeDatabase(&c);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_StepThroughOneKeyValue)->Unit(benchmark::kMillisecond);

// 1,000 keys a round, the same on both sides.
void BM_FindByKey(benchmark::State& state) {
  const Files files = filesOf(gBig);
  initContext();
  openDatabase(&dbContext(), gBig);
  DBCONTEXT& c = dbContext();
  setCurrentIndex(&c, 1);
  LPVOID table = nullptr, name = nullptr;
  if (_DBOPEN(files.table.c_str(), &table, gTables) != DB_OK ||
      _DBIOPEN(files.indexes[0].c_str(), &name, gIndexes) != DB_OK)
    state.SkipWithError("the engine cannot open the files");
  std::vector<std::string> texts;
  for (uint32_t i = 0; i < 1000; ++i) {
    char text[20];
    std::snprintf(text, sizeof text, "Name%07u", (i * 104729u) % 100000u);
    texts.push_back(text);
  }
  std::vector<char> image(size_t(c.recordLength) + 1);
  kvbench::PairedTiming timing;
  for (auto _ : state) {
    timing.round(
        [&] {
          for (const std::string& text : texts) {
            int found = 0;
            benchmark::DoNotOptimize(findRecord(&c, findFieldByName("NAME"), text.c_str(), kActiveRecords, &found, kFromStart));
          }
        },
        [&] {
          for (const std::string& text : texts) {
            const std::string key = characterKey(text, 20);
            DWORD record = 0;
            BYTE deleted = 0;
            if (_DBTKEY(name, key.data(), &record, gIndexes) != DB_OK ||
                _DBGETR(table, record, image.data(), &deleted, gTables) != DB_OK)
              state.SkipWithError(("the engine does not find " + text).c_str());
          }
          benchmark::DoNotOptimize(image.data());
        });
  }
  timing.report(state, "engine");
  _DBICLOSE(name, gIndexes);
  _DBCLOSE(table, gTables);
  closeDatabase(&c);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FindByKey)->Unit(benchmark::kMillisecond);

void BM_FindByScanWithoutMatch(benchmark::State& state) {
  const Files files = filesOf(gBig);
  initContext();
  openDatabase(&dbContext(), gBig);
  DBCONTEXT& c = dbContext();
  setCurrentIndex(&c, 0);
  const std::string table = hostPath(files.table);
  kvbench::PairedTiming timing;
  for (auto _ : state) {
    timing.round(
        [&] {
          int found = 0;
          benchmark::DoNotOptimize(findRecord(&c, findFieldByName("NAME"), "Nobody", kActiveRecords, &found, kFromStart));
        },
        [&] {
          DBFHandle h = DBFOpen(table.c_str(), "rb");
          if (!h) state.SkipWithError(("shapelib cannot open " + table).c_str());
          const int records = h ? DBFGetRecordCount(h) : 0;
          int matches = 0;
          for (int n = 0; n < records; ++n) {
            const char* tuple = DBFReadTuple(h, n);
            matches += tuple && strncasecmp(tuple + 1, "Nobody", 6) == 0;
          }
          benchmark::DoNotOptimize(matches);
          if (h) DBFClose(h);
        });
  }
  timing.report(state, "shapelib");
  closeDatabase(&c);
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_FindByScanWithoutMatch)->Unit(benchmark::kMillisecond);

// The engine's bare Alter: the table, its memo texts and its three indexes made anew with
// one more field.
void engineAlter(const Files& from, const std::string& folder, const std::string& extra) {
  LPVOID source = nullptr, sourceMemo = nullptr;
  _DBOPEN(from.table.c_str(), &source, gTables);
  _DBMOPEN(from.memo.c_str(), &sourceMemo, gMemos);
  WORD length = 0;
  BYTE month, day, year, count = 0;
  DBFIELDDEF fields[DB_MAX_FIELDS + 1];
  _DBGETF(source, &length, &month, &day, &year, &count, fields, gTables);
  DBFIELDDEF added{};
  std::snprintf(added.name, sizeof added.name, "%s", extra.c_str());
  added.type = 'C';
  added.width = 5;
  fields[count] = added;
  const std::string table = folder + "\\COPY.DBF", memo = folder + "\\COPY.DBT";
  _DBCREAT(table.c_str(), WORD(count + 1), fields);
  _DBMCREAT(memo.c_str());
  const char* indexNames[3] = {"\\COPY.NX1", "\\COPY.NX2", "\\COPY.NX3"};
  _DBICREAT((folder + indexNames[0]).c_str(), "NAME", 20, 'C');
  _DBICREAT((folder + indexNames[1]).c_str(), "CITY", 12, 'C');
  _DBICREAT((folder + indexNames[2]).c_str(), "AMOUNT", 8, 'N');
  LPVOID target = nullptr, targetMemo = nullptr, indexes[3] = {};
  _DBOPEN(table.c_str(), &target, gTables);
  _DBMOPEN(memo.c_str(), &targetMemo, gMemos);
  for (int i = 0; i < 3; ++i) _DBIOPEN((folder + indexNames[i]).c_str(), &indexes[i], gIndexes);
  DWORD records = 0;
  _DBSIZE(source, &records, gTables);
  std::vector<char> image(size_t(length) + 6), text(DB_MEMO_TEXT + 1);
  for (DWORD n = 1; n <= records; ++n) {
    BYTE deleted = 0;
    _DBGETR(source, n, image.data(), &deleted, gTables);
    std::memset(image.data() + length, ' ', 5);
    char* notes = image.data() + 40;
    if (std::memcmp(notes, "          ", 10) != 0 && _DBGETM(sourceMemo, notes, text.data(), gMemos) == DB_OK)
      _DBPUTM(targetMemo, text.data(), notes, gMemos);
    char amount[8] = {'N'};
    const std::string amountText(image.data() + 32, 8);
    _DBATOKEY(amountText.c_str(), amount);
    _DBAKEY(indexes[0], characterKey({image.data(), 20}, 20).data(), n, gIndexes);
    _DBAKEY(indexes[1], characterKey({image.data() + 20, 12}, 12).data(), n, gIndexes);
    _DBAKEY(indexes[2], amount, n, gIndexes);
    _DBPUTR(target, n, image.data(), gTables);
  }
  for (LPVOID h : indexes) _DBICLOSE(h, gIndexes);
  _DBMCLOSE(targetMemo, gMemos);
  _DBCLOSE(target, gTables);
  _DBMCLOSE(sourceMemo, gMemos);
  _DBCLOSE(source, gTables);
}

void BM_AlterFiftyThousandWithIndexesAndMemos(benchmark::State& state) {
  std::string path = makeDatabase("ALTER", 50000, true);
  int round = 0;
  kvbench::PairedTiming timing;
  for (auto _ : state) {
    // The engine copies the table as it stands before this round's Alter.
    const Files files = filesOf(path);
    const std::string extra = "EXTRA" + std::to_string(++round);
    timing.round(
        [&] {
          initContext();
          openDatabase(&dbContext(), path);
          DBCONTEXT& c = dbContext();
          beginRebuild(&c);
          addField(kCharacter, extra, "", 5, rectAt(int16_t(1500 + 300 * round)), 0);
          if (endRebuild(0, &dbContext(), 1) != RebuildEnd::done) state.SkipWithError("alter failed");
          closeDatabase(&dbContext());
        },
        [&] { engineAlter(files, "C:\\ALTER", extra); });
  }
  timing.report(state, "engine");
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

