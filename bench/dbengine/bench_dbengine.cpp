// The engine's tables against shapelib's DBF routines on the same table of 100,000
// records of 10 fields (append, full forward scan, random reads), and the engine's
// indexes: building 100,000 keys in random and sorted order at key lengths 8, 30 and
// 100, keyed lookups and a full walk; and removing 1,000 records near the start of a
// table of 100,000.
#include <kvdbw.h>

#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kRecords = 100000;
constexpr int kRandomReads = 10000;
constexpr int kLookups = 10000;

struct BenchField { const char* name; char type; int width, decimals; };
constexpr BenchField kFields[10] = {
    {"FIRST", 'C', 20, 0}, {"LAST", 'C', 20, 0},  {"AMOUNT", 'N', 10, 2}, {"COUNT", 'N', 8, 0},
    {"BORN", 'D', 8, 0},   {"ACTIVE", 'L', 1, 0}, {"CITY", 'C', 30, 0},   {"RATE", 'N', 12, 4},
    {"CODE", 'C', 10, 0},  {"PHONE", 'C', 15, 0},
};
constexpr int kImageLength = 20 + 20 + 10 + 8 + 8 + 1 + 30 + 12 + 10 + 15;

std::string folder() {
  static std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() / ("kvdbw_bench_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(p);
    return p;
  }();
  return path;
}

std::string dos(const std::string& host) {
  std::string out = "Z:";
  for (char c : host) out += c == '/' ? '\\' : c;
  return out;
}

// Record images, made once: the same bytes for both engines.
const std::vector<std::string>& images() {
  static std::vector<std::string> all = [] {
    std::vector<std::string> out;
    out.reserve(kRecords);
    std::mt19937 random(1);
    for (int i = 0; i < kRecords; ++i) {
      char text[kImageLength + 1];
      std::snprintf(text, sizeof text, "%-20.20s%-20.20s%10.2f%8d%04d%02d%02d%c%-30.30s%12.4f%-10.10s%-15.15s",
                    ("First" + std::to_string(random() % 5000)).c_str(), ("Last" + std::to_string(i)).c_str(),
                    (random() % 1000000) / 100.0, int(random() % 99999999), 1900 + int(random() % 120),
                    1 + int(random() % 12), 1 + int(random() % 28), random() % 2 ? 'T' : 'F',
                    ("City" + std::to_string(random() % 300)).c_str(), (random() % 100000) / 10000.0,
                    ("C" + std::to_string(random() % 100000)).c_str(), "555-0100");
      out.emplace_back(text, kImageLength);
    }
    return out;
  }();
  return all;
}

std::vector<DBFIELDDEF> engine_fields() {
  std::vector<DBFIELDDEF> out;
  for (const auto& f : kFields) {
    DBFIELDDEF d{};
    std::strcpy(d.name, f.name);
    d.type = f.type;
    d.width = uint8_t(f.width);
    d.decimals = uint8_t(f.decimals);
    out.push_back(d);
  }
  return out;
}

std::string engine_table_path() { return folder() + "/ours.dbf"; }
std::string shapelib_table_path() { return folder() + "/theirs.dbf"; }

void write_engine_table(const std::string& path, int records) {
  auto fields = engine_fields();
  _DBCREAT(dos(path).c_str(), 10, fields.data());
  alignas(8) static uint8_t tables[DB_TABLE_SLOTTABLE_BYTES];
  LPVOID h;
  if (_DBOPEN(dos(path).c_str(), &h, tables) != DB_OK) std::abort();
  std::string image;
  for (int i = 0; i < records; ++i) {
    image = images()[size_t(i)];
    if (_DBPUTR(h, DWORD(i + 1), image.data(), tables) != DB_OK) std::abort();
  }
  if (_DBCLOSE(h, tables) != DB_OK) std::abort();
}

void write_shapelib_table(const std::string& path) {
  DBFHandle h = DBFCreate(path.c_str());
  for (const auto& f : kFields) {
    DBFFieldType type = f.type == 'N' ? (f.decimals ? FTDouble : FTInteger)
                        : f.type == 'D' ? FTDate
                        : f.type == 'L' ? FTLogical
                                        : FTString;
    DBFAddField(h, f.name, type, f.width, f.decimals);
  }
  std::string tuple;
  for (int i = 0; i < kRecords; ++i) {
    tuple = " " + images()[size_t(i)];
    DBFWriteTuple(h, i, tuple.data());
  }
  DBFClose(h);
}

void BM_Append_Engine(benchmark::State& state) {
  images();
  for (auto _ : state) write_engine_table(engine_table_path(), kRecords);
}

void BM_Append_Shapelib(benchmark::State& state) {
  images();
  for (auto _ : state) write_shapelib_table(shapelib_table_path());
}

void BM_Scan_Engine(benchmark::State& state) {
  write_engine_table(engine_table_path(), kRecords);
  alignas(8) static uint8_t tables[DB_TABLE_SLOTTABLE_BYTES];
  char image[kImageLength + 1];
  BYTE deleted;
  for (auto _ : state) {
    LPVOID h;
    _DBOPEN(dos(engine_table_path()).c_str(), &h, tables);
    for (DWORD n = 1; n <= kRecords; ++n) _DBGETR(h, n, image, &deleted, tables);
    benchmark::DoNotOptimize(image[0]);
    _DBCLOSE(h, tables);
  }
}

void BM_Scan_Shapelib(benchmark::State& state) {
  write_shapelib_table(shapelib_table_path());
  for (auto _ : state) {
    DBFHandle h = DBFOpen(shapelib_table_path().c_str(), "rb");
    const char* tuple = nullptr;
    for (int n = 0; n < kRecords; ++n) tuple = DBFReadTuple(h, n);
    benchmark::DoNotOptimize(tuple);
    DBFClose(h);
  }
}

std::vector<int> random_records() {
  std::mt19937 random(2);
  std::vector<int> out;
  for (int i = 0; i < kRandomReads; ++i) out.push_back(int(random() % kRecords));
  return out;
}

void BM_RandomReads_Engine(benchmark::State& state) {
  write_engine_table(engine_table_path(), kRecords);
  auto picks = random_records();
  alignas(8) static uint8_t tables[DB_TABLE_SLOTTABLE_BYTES];
  char image[kImageLength + 1];
  BYTE deleted;
  LPVOID h;
  _DBOPEN(dos(engine_table_path()).c_str(), &h, tables);
  for (auto _ : state) {
    for (int n : picks) _DBGETR(h, DWORD(n + 1), image, &deleted, tables);
    benchmark::DoNotOptimize(image[0]);
  }
  _DBCLOSE(h, tables);
}

void BM_RandomReads_Shapelib(benchmark::State& state) {
  write_shapelib_table(shapelib_table_path());
  auto picks = random_records();
  DBFHandle h = DBFOpen(shapelib_table_path().c_str(), "rb");
  for (auto _ : state) {
    const char* tuple = nullptr;
    for (int n : picks) tuple = DBFReadTuple(h, n);
    benchmark::DoNotOptimize(tuple);
  }
  DBFClose(h);
}

std::vector<std::string> index_keys(int length, bool sorted) {
  std::mt19937 random(3);
  std::vector<std::string> keys;
  for (int i = 0; i < kRecords; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", unsigned(random()));
    std::string key(text);
    key.resize(size_t(length), 'x');
    keys.push_back(key);
  }
  if (sorted) std::sort(keys.begin(), keys.end());
  return keys;
}

std::string build_index(const std::vector<std::string>& keys, int length) {
  std::string path = folder() + "/keys" + std::to_string(length) + ".ndx";
  _DBICREAT(dos(path).c_str(), "KEY", WORD(length), 'C');
  alignas(8) static uint8_t indexes[DB_INDEX_SLOTTABLE_BYTES];
  LPVOID h;
  if (_DBIOPEN(dos(path).c_str(), &h, indexes) != DB_OK) std::abort();
  for (size_t i = 0; i < keys.size(); ++i)
    if (_DBAKEY(h, keys[i].data(), DWORD(i + 1), indexes) != DB_OK) std::abort();
  if (_DBICLOSE(h, indexes) != DB_OK) std::abort();
  return path;
}

void BM_IndexBuild(benchmark::State& state) {
  const int length = int(state.range(0));
  const bool sorted = state.range(1) != 0;
  auto keys = index_keys(length, sorted);
  for (auto _ : state) build_index(keys, length);
  state.SetLabel(sorted ? "sorted" : "random");
}

void BM_IndexLookups(benchmark::State& state) {
  const int length = int(state.range(0));
  auto keys = index_keys(length, false);
  std::string path = build_index(keys, length);
  alignas(8) static uint8_t indexes[DB_INDEX_SLOTTABLE_BYTES];
  LPVOID h;
  _DBIOPEN(dos(path).c_str(), &h, indexes);
  std::mt19937 random(4);
  std::vector<size_t> picks;
  for (int i = 0; i < kLookups; ++i) picks.push_back(random() % keys.size());
  for (auto _ : state) {
    DWORD record = 0;
    for (size_t p : picks)
      if (_DBTKEY(h, keys[p].data(), &record, indexes) != DB_OK) std::abort();
    benchmark::DoNotOptimize(record);
  }
  _DBICLOSE(h, indexes);
}

void BM_IndexWalk(benchmark::State& state) {
  const int length = int(state.range(0));
  std::string path = build_index(index_keys(length, false), length);
  alignas(8) static uint8_t indexes[DB_INDEX_SLOTTABLE_BYTES];
  LPVOID h;
  _DBIOPEN(dos(path).c_str(), &h, indexes);
  char key[DB_MAX_KEYLEN];
  for (auto _ : state) {
    _DBREWIND(h, indexes);
    DWORD record, steps = 0;
    while (_DBNKEY(h, key, &record, indexes) == DB_OK) ++steps;
    if (steps != kRecords) std::abort();
  }
  _DBICLOSE(h, indexes);
}

void BM_RemoveNearStart(benchmark::State& state) {
  alignas(8) static uint8_t tables[DB_TABLE_SLOTTABLE_BYTES];
  for (auto _ : state) {
    state.PauseTiming();
    write_engine_table(engine_table_path(), kRecords);
    LPVOID h;
    _DBOPEN(dos(engine_table_path()).c_str(), &h, tables);
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i)
      if (_DBRMVR(h, DWORD(10 + i % 50), tables) != DB_OK) std::abort();
    _DBCLOSE(h, tables);
  }
}

}  // namespace

BENCHMARK(BM_Append_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append_Shapelib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan_Shapelib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomReads_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomReads_Shapelib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexBuild)->ArgsProduct({{8, 30, 100}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexLookups)->Arg(8)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexWalk)->Arg(8)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveNearStart)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(folder());
  return 0;
}
