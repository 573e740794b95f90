// Export, import, backup and dBase conversion against their peers: Python's csv writer on
// the same rows, writeRecord appending the same records, a plain copy of the same files,
// and python3-dbf reading the same table. The peers run in Python and time themselves;
// their figures are manual times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <w16/kernel.h>

#include "csv_transfer.h"
#include "database_backup.h"
#include "db_lifecycle.h"
#include "index_table.h"
#include "kdf_file.h"
#include "record_access.h"
#include "table_conversion.h"

using namespace kvdbmn;

namespace fs = std::filesystem;

namespace {

// Times CSV export and import, record appends, a file backup and a dBase conversion on tables of
// 30,000 records, with peers on comparable data. main makes the source table, the dBase table and
// the large files before a benchmark runs. Benchmarks run in the order they are registered, and
// out.csv ties three of them together: the export writes it, then the Python writer and the import
// read it. The table benchmarks share the one dbContext(), so they close what is open before they
// open or create their own.
constexpr uint32_t kRecords = 30000;
std::string gHost;  // a host folder of the run, reached as Z:

// With gHost "/tmp/kvbenchcsvAb12cd", the name "out.csv" gives Z:\tmp\kvbenchcsvAb12cd\out.csv.
std::string dos(const std::string& name) {
  std::string path = "Z:" + gHost + "/" + name;
  for (char& ch : path) ch = ch == '/' ? '\\' : ch;
  return path;
}

RECT rectAt(int16_t top) {
  RECT r;
  r.left = 100;
  r.top = top;
  r.right = 1500;
  r.bottom = int16_t(top + 200);
  return r;
}

// NAME C 20 (indexed), CITY C 12, AMOUNT N 8.2, BORN D, OK L.
void defineDatabase(const std::string& path) {
  initContext();
  addField(kCharacter, "NAME", "", 20, rectAt(100), 0);
  addField(kCharacter, "CITY", "", 12, rectAt(400), 0);
  addField(kNumeric, "AMOUNT", "", 8, rectAt(700), 2);
  addField(kDate, "BORN", "", 8, rectAt(1000), 0);
  addField(kLogical, "OK", "", 1, rectAt(1300), 0);
  recomputeRecordOffsets();
  addIndex(findFieldByName("NAME"), "X");
  createDatabase(&dbContext(), path);
  // The context used for the definition is closed and initialised again, then the new file is
  // opened, so callers go on with the database as read back from disk.
  closeDatabase(&dbContext());
  initContext();
  openDatabase(&dbContext(), path);
}

// Writes the fields back to back in the order defineDatabase adds them: NAME at byte 0, CITY at
// 20, AMOUNT at 32, BORN at 40 and OK at 48. Record 1 becomes "Name 7919", "City1", 0.25, 19510202
// and T. Since 7919 shares no factor with 30,000, the names of records 1 to 30,000 are all
// different. A change to the field widths must be made here too.
void fillRecord(DBCONTEXT& c, uint32_t n) {
  char* b = recordBuffer(&c);
  char text[64];
  std::snprintf(text, sizeof text, "%-20.20s%-12.12s%8.2f%04u%02u%02u%c", ("Name " + std::to_string(n * 7919u % kRecords)).c_str(),
                ("City" + std::to_string(n % 10)).c_str(), (n % 5000) / 4.0, 1950 + n % 60, 1 + n % 12, 1 + n % 28,
                n % 2 ? 'T' : 'F');
  // The count is 49 bytes, which leaves out the terminating zero that snprintf adds.
  std::memcpy(b, text, 20 + 12 + 8 + 8 + 1);
}

// Runs a script and returns what it prints on standard output. The result is empty if the process
// cannot be started or prints nothing, and atof then turns it into 0. The arguments pass through a
// shell unquoted, so they must hold no blanks or special characters.
std::string python(const std::string& script, const std::string& arguments) {
  const std::string file = gHost + "/peer.py";
  std::ofstream(file) << script;
  std::string out;
  if (FILE* p = popen(("/usr/bin/python3 " + file + " " + arguments).c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

void BM_ExportCsv(benchmark::State& state) {
  closeDatabase(&dbContext());
  initContext();
  openDatabase(&dbContext(), dos("SOURCE.KDF"));
  std::vector<uint32_t> all(kRecords);
  // Record numbers start at 1, so the list runs from 1 to 30,000.
  for (uint32_t n = 0; n < kRecords; ++n) all[n] = n + 1;
  for (auto _ : state)
    if (exportCsv(&dbContext(), dos("out.csv").c_str(), all) != ExportResult::done) state.SkipWithError("export failed");
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

// Python's csv writer on the rows of our export, timed by itself.
void BM_PythonCsvWriterPeer(benchmark::State& state) {
  for (auto _ : state) {
    const std::string seconds = python(R"(
import csv, sys, time
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='cp1252')))
t = time.perf_counter()
with open(sys.argv[2], 'w', newline='', encoding='cp1252') as f:
    csv.writer(f).writerows(rows)
print(time.perf_counter() - t)
)", gHost + "/out.csv " + gHost + "/peer.csv");
    // The script reads all rows into a list before it starts its clock, so neither the start of
    // Python nor the parsing is in this figure. The value is in seconds, as SetIterationTime
    // expects.
    state.SetIterationTime(std::atof(seconds.c_str()));
  }
}
BENCHMARK(BM_PythonCsvWriterPeer)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ImportCsv(benchmark::State& state) {
  for (auto _ : state) {
    // Making the empty table is kept out of the time. It is needed in each iteration, or the
    // import would add to the rows of the one before.
    state.PauseTiming();
    closeDatabase(&dbContext());
    defineDatabase(dos("IMPORTED.KDF"));
    state.ResumeTiming();
    if (importCsv(&dbContext(), dos("out.csv").c_str()).written != kRecords) state.SkipWithError("import failed");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the same records appended by writeRecord.
void BM_WriteRecordAppendFloor(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    closeDatabase(&dbContext());
    defineDatabase(dos("APPENDED.KDF"));
    state.ResumeTiming();
    DBCONTEXT& c = dbContext();
    for (uint32_t n = 1; n <= kRecords; ++n) {
      fillRecord(c, n);
      writeRecord(&c, 1);
    }
    // The flush stays inside the timed part, so writes still held back by the core are counted.
    flushTable(&c);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}
BENCHMARK(BM_WriteRecordAppendFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

// 50 MB of database files.
std::vector<std::string> gBigFiles;

void BM_Backup50MB(benchmark::State& state) {
  fs::create_directories(gHost + "/backup");
  for (auto _ : state) {
    BackupProblem problem;
    if (!backupDatabase(gBigFiles, dos("backup/"), &problem)) state.SkipWithError(problem.path.c_str());
  }
  // The three files of main are 10, 1 and 39 MB, which gives the 50 here.
  state.SetBytesProcessed(int64_t(state.iterations()) * 50 * 1024 * 1024);
}
BENCHMARK(BM_Backup50MB)->Unit(benchmark::kMillisecond);

// The floor: the same files read and written by the host in the same block size.
void BM_PlainCopyFloor(benchmark::State& state) {
  fs::create_directories(gHost + "/plain");
  std::vector<char> block(32 * 1024);
  for (auto _ : state) {
    for (const char* name : {"big.nx1", "big.kdf", "big.dbf"}) {
      FILE* in = std::fopen((gHost + "/" + name).c_str(), "rb");
      FILE* out = std::fopen((gHost + "/plain/" + name).c_str(), "wb");
      for (size_t n; (n = std::fread(block.data(), 1, block.size(), in)) > 0;) std::fwrite(block.data(), 1, n, out);
      // fflush hands the stdio buffer to the system and fsync then brings it onto the disk. In the
      // other order the last buffered bytes would miss the sync.
      std::fflush(out);
      fsync(fileno(out));
      std::fclose(out);
      std::fclose(in);
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 50 * 1024 * 1024);
}
BENCHMARK(BM_PlainCopyFloor)->Unit(benchmark::kMillisecond);

void BM_ConvertDbase(benchmark::State& state) {
  closeDatabase(&dbContext());
  int n = 0;
  for (auto _ : state) {
    // A new name per iteration, CONV0.KDF, CONV1.KDF and CONV2.KDF, keeps a conversion from
    // meeting the target of the one before.
    const std::string target = dos("CONV" + std::to_string(n++) + ".KDF");
    if (!convertTable(SourceKind::dbase, dos("src.dbf"), target, FormCell{}, false).created) state.SkipWithError("convert failed");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}
BENCHMARK(BM_ConvertDbase)->Unit(benchmark::kMillisecond)->Iterations(3);

// python3-dbf reading every value of the same table, timed by itself.
void BM_Python3DbfReadPeer(benchmark::State& state) {
  for (auto _ : state) {
    const std::string seconds = python(R"(
import sys, time, dbf
t0 = time.perf_counter()
t = dbf.Table(sys.argv[1]); t.open()
for r in t:
    for v in r: pass
t.close()
print(time.perf_counter() - t0)
)", gHost + "/src.dbf");
    state.SetIterationTime(std::atof(seconds.c_str()));
  }
}
BENCHMARK(BM_Python3DbfReadPeer)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // mkdtemp writes the final name into its argument, so these are arrays and not pointers to
  // literals.
  char home[] = "/tmp/kvbenchhomeXXXXXX";
  char host[] = "/tmp/kvbenchcsvXXXXXX";
  if (!mkdtemp(home) || !mkdtemp(host)) return 1;
  // Set before the first call into the core, and with overwriting on, so the run uses its own home
  // even if the environment names another.
  setenv("W16_HOME", home, 1);
  gHost = host;
  defineDatabase(dos("SOURCE.KDF"));
  for (uint32_t n = 1; n <= kRecords; ++n) {
    fillRecord(dbContext(), n);
    writeRecord(&dbContext(), 1);
  }
  closeDatabase(&dbContext());
  // The dBase table the conversion reads, and 50 MB of files for the backup.
  python(R"(
import sys, dbf
t = dbf.Table(sys.argv[1], 'name C(20); city C(12); amount N(8,2); ok L', dbf_type='db3')
t.open(dbf.READ_WRITE)
for n in range(30000): t.append(('Name %d' % (n * 7919 % 30000), 'City%d' % (n % 10), (n % 5000) / 4.0, n % 2 == 0))
t.close()
)", gHost + "/src.dbf");
  // The names must match those BM_PlainCopyFloor opens, and the sizes must add up to the 50 MB
  // both benchmarks report.
  for (auto [name, megabytes] : {std::pair{"big.nx1", 10}, {"big.kdf", 1}, {"big.dbf", 39}}) {
    std::ofstream out(gHost + "/" + name, std::ios::binary);
    std::string chunk(1024 * 1024, 'x');
    for (int i = 0; i < megabytes; ++i) out << chunk;
    gBigFiles.push_back(dos(name));
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // With an error code remove_all reports a failure instead of throwing, so a leftover file does
  // not end the run with an exception.
  std::error_code ignored;
  fs::remove_all(home, ignored);
  fs::remove_all(host, ignored);
  return 0;
}

