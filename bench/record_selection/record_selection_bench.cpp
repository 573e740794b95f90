// Selecting 90,000 of 100,000 records by a formula and sorting them on three keys, beside
// one read of every record and std::sort of keys prepared from it; and the criteria
// export on a database by path, beside opening and closing that database alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <kvdbmn.h>
#include <kvutil.h>
#include <w16/host.h>
#include <w16/kernel.h>
#include <w16/windows.h>

#include "../common/paired_timing.h"
#include "db_lifecycle.h"
#include "find_record.h"
#include "kdf_file.h"
#include "module_state.h"
#include "record_access.h"
#include "record_selection.h"

using namespace kvdbmn;

namespace {

constexpr uint32_t kRecords = 100000;
std::string gPath;

RECT rectOf(int16_t l, int16_t t, int16_t r, int16_t b) { return RECT{l, t, r, b}; }

// Describes three fields, creates the file, then opens it again to add the records. No index is
// added, so neither side of the benchmarks has one to lean on.
void makeDatabase() {
  DosMkDir("C:\\SEL");
  gPath = "C:\\SEL\\SALES.KDF";
  initContext();
  addField(kCharacter, "NAME", "", 10, rectOf(100, 100, 1500, 300), 0);
  addField(kNumeric, "AMOUNT", "", 8, rectOf(100, 400, 1500, 600), 2);
  addField(kDate, "DAY", "", 8, rectOf(100, 700, 1500, 900), 0);
  recomputeRecordOffsets();
  createDatabase(&dbContext(), gPath);
  initContext();
  openDatabase(&dbContext(), gPath);
  DBCONTEXT& c = dbContext();
  // Looked up after the reopening, because initContext has started the context afresh since the
  // fields were added.
  const FIELDOBJ* name = findFieldByName("NAME");
  const FIELDOBJ* amount = findFieldByName("AMOUNT");
  const FIELDOBJ* day = findFieldByName("DAY");
  for (uint32_t n = 1; n <= kRecords; ++n) {
    char* b = recordBuffer(&c);
    std::memset(b, ' ', c.recordLength);
    char text[16];
    // Only 997 different names occur, about 100 records to each, so the sort has to go on to the
    // amount and the day. Record 1 becomes N00940.
    std::snprintf(text, sizeof text, "N%05u", (n * 7919u) % 997);
    std::memcpy(b + name->recordOffset, text, std::strlen(text));
    // One record in ten has an amount below 10: the selection takes nine in ten.
    std::snprintf(text, sizeof text, "%8.2f", n % 10 == 0 ? 1.5 : 10.0 + (n * 31u) % 500);
    // The amounts are exactly 8 characters, aligned right: record 1 has 41.00, record 10 has 1.50.
    // Of 100,000 records 10,000 fall below 10, which leaves 90,000 to select.
    std::memcpy(b + amount->recordOffset, text, 8);
    // Year, month and day in this order make the text sort as the date does. Record 100 gets
    // 19520517.
    std::snprintf(text, sizeof text, "19%02u%02u%02u", 50 + n % 49, 1 + n % 12, 1 + n % 28);
    std::memcpy(b + day->recordOffset, text, 8);
    writeRecord(&c, 1);
  }
  closeDatabase(&c);
}

// The formula alone limits the selection. It must agree with the test against 10 in the plain
// read, or the two sides would sort different records.
SelectionRange gRange{0, "", "", "AMOUNT >= 10"};

void BM_SelectAndSortThreeKeys(benchmark::State& state) {
  initContext();
  openDatabase(&dbContext(), gPath);
  DBCONTEXT& c = dbContext();
  // Field numbers in order of weight, the same order as the members of the tuple on the other
  // side.
  const uint8_t sort[3] = {uint8_t(findFieldByName("NAME")->fieldNumber),
                           uint8_t(findFieldByName("AMOUNT")->fieldNumber),
                           uint8_t(findFieldByName("DAY")->fieldNumber)};
  const FIELDOBJ* name = findFieldByName("NAME");
  const FIELDOBJ* amount = findFieldByName("AMOUNT");
  const FIELDOBJ* day = findFieldByName("DAY");
  std::vector<uint32_t> list(c.total + 1);
  kvbench::PairedTiming timing;
  uint32_t count = 0;
  for (auto _ : state) {
    timing.round(
        [&] {
          // The selection refills the list each round, so the sort starts from unsorted numbers
          // and not from its own last result. The count it sets tells the sort how many entries
          // are in use.
          selectRecords(&c, list, gRange, kActiveRecords, &count);
          sortRecordList(&c, list, sort, 3, count);
          benchmark::DoNotOptimize(list.data());
        },
        [&] {
          // The least any selection and sort does: read each record once, keep nine in
          // ten, sort keys already made.
          std::vector<std::tuple<std::string, double, std::string, uint32_t>> keys;
          // Room for all records at once keeps the growth of the vector out of the comparison.
          keys.reserve(c.total);
          std::vector<char> record(c.recordLength + 1);
          for (uint32_t n = 1; n <= c.total; ++n) {
            uint8_t removed = 0;
            readRecordInto(&c, n, record.data(), &removed);
            // The amount has no terminator and the day follows it in the record, so the 8
            // characters are copied into a string before atof reads them.
            double value = std::atof(std::string(record.data() + amount->recordOffset, 8).c_str());
            if (removed || value < 10) continue;
            // The record number comes last: it identifies the record and settles ties between
            // equal keys.
            keys.emplace_back(std::string(record.data() + name->recordOffset, 10), value,
                              std::string(record.data() + day->recordOffset, 8), n);
          }
          std::sort(keys.begin(), keys.end());
          benchmark::DoNotOptimize(keys.data());
        });
  }
  // The count of the last round, 90,000 for the data made above.
  state.counters["selected"] = count;
  timing.report(state, "read_and_sort");
  closeDatabase(&c);
}
BENCHMARK(BM_SelectAndSortThreeKeys)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProcessCriteriaOnAnotherDatabase(benchmark::State& state) {
  CRITERIA criteria;
  // Run first, so that the members not set below have defined values.
  _INITCRITERIA(&criteria);
  std::strcpy(criteria.formula, "AMOUNT >= 10");
  criteria.sort[0] = 0;
  kvbench::PairedTiming timing;
  for (auto _ : state) {
    timing.round(
        [&] {
          DWORD count = 0;
          // Takes the database by its path, opening it for itself. The list it returns belongs to
          // the caller and is given back within the timed part.
          HGLOBAL list = _PROCESSCRITERIA(gPath.c_str(), &criteria, &count);
          _DESTROYRECORDLIST(list);
        },
        [&] {
          // The other side pays only for reset, opening and closing, so the difference between the
          // two is the work of the selection.
          initContext();
          openDatabase(&dbContext(), gPath, OpenPurpose::look);
          closeDatabase(&dbContext());
        });
  }
  timing.report(state, "open_alone");
}
BENCHMARK(BM_ProcessCriteriaOnAnotherDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  std::string home = (std::filesystem::temp_directory_path() / "kvsel-bench.XXXXXX").string();
  if (!mkdtemp(home.data())) return 2;
  setenv("W16_HOME", home.c_str(), 1);
  w16_host_start(W16_HOST_HEADLESS, nullptr);
  benchmark::Initialize(&argc, argv);
  HINSTANCE util = LoadLibrary("KVUTIL");
  HINSTANCE module = LoadLibrary("KVDBMN");
  moduleState().module_instance = module;
  // Made once, outside all timing; each benchmark opens and closes the file for itself.
  makeDatabase();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Modules are released in the reverse of the order they were loaded.
  FreeLibrary(module);
  FreeLibrary(util);
  // With an error code, a folder that cannot be removed does not end the program with an
  // exception.
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return 0;
}

