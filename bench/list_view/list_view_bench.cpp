// Filling the list view with 30,000 records (select, build each record's line, fill the
// list box), beside selecting the same records alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <kvutil.h>
#include <w16/host.h>
#include <w16/kernel.h>
#include <w16/windows.h>

#include "../common/paired_timing.h"
#include "db_lifecycle.h"
#include "find_record.h"
#include "form_order.h"
#include "kdf_file.h"
#include "list_view.h"
#include "list_view_file.h"
#include "module_state.h"
#include "record_access.h"
#include "record_selection.h"

using namespace kvdbmn;

namespace {

constexpr uint32_t kRecords = 30000;
std::string gPath;

RECT rectOf(int16_t l, int16_t t, int16_t r, int16_t b) { return RECT{l, t, r, b}; }

// Creates the file from a field list, then reopens it to append the records. It runs once, before
// the benchmarks, so none of this is timed.
void makeDatabase() {
  DosMkDir("C:\\LIST");
  gPath = "C:\\LIST\\SALES.KDF";
  initContext();
  addField(kCharacter, "NAME", "", 20, rectOf(100, 100, 1500, 300), 0);
  addField(kNumeric, "AMOUNT", "", 8, rectOf(100, 400, 1500, 600), 2);
  addField(kDate, "DAY", "", 8, rectOf(100, 700, 1500, 900), 0);
  addField(kLogical, "PAID", "", 1, rectOf(100, 1000, 1500, 1200), 0);
  // Offsets depend on the widths of all the fields, so this follows the last addField.
  recomputeRecordOffsets();
  createDatabase(&dbContext(), gPath);
  initContext();
  openDatabase(&dbContext(), gPath);
  DBCONTEXT& c = dbContext();
  // Looked up only after the context has been reset and the file opened, so the pointers belong to
  // the fields now in use.
  const FIELDOBJ* name = findFieldByName("NAME");
  const FIELDOBJ* amount = findFieldByName("AMOUNT");
  const FIELDOBJ* day = findFieldByName("DAY");
  const FIELDOBJ* paid = findFieldByName("PAID");
  for (uint32_t n = 1; n <= kRecords; ++n) {
    char* b = recordBuffer(&c);
    // Blanks the record first, because the copies below bring no terminator and the name fills
    // only 14 of its 20 bytes.
    std::memset(b, ' ', c.recordLength);
    char text[24];
    // Gives distinct names out of order, as 30011 is above the record count and shares no factor
    // with 7919: record 1 is 07919, record 4 is 31676 - 30011 = 01665.
    std::snprintf(text, sizeof text, "Customer %05u", (n * 7919u) % 30011);
    std::memcpy(b + name->recordOffset, text, std::strlen(text));
    // Amounts run from 10.00 to 509.00, right-aligned to exactly the field's eight characters.
    std::snprintf(text, sizeof text, "%8.2f", 10.0 + (n * 31u) % 500);
    std::memcpy(b + amount->recordOffset, text, 8);
    // Days stop at 28, so each date exists in any month; record 1 gives 19510202.
    std::snprintf(text, sizeof text, "19%02u%02u%02u", 50 + n % 49, 1 + n % 12, 1 + n % 28);
    std::memcpy(b + day->recordOffset, text, 8);
    b[paid->recordOffset] = n % 2 ? 'T' : 'F';
    writeRecord(&c, 1);
  }
  closeDatabase(&c);
}

void BM_ListViewOf30000Records(benchmark::State& state) {
  initContext();
  openDatabase(&dbContext(), gPath);
  DBCONTEXT& c = dbContext();
  buildFormOrder(&c);
  resetListOrder();
  resetListViewCriteria();
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "benchHost";
  RegisterClass(&wc);
  HWND host = CreateWindow("benchHost", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
  moduleState().database_window = host;
  HWND box = createListBox(host, 0);
  const SelectionRange all{};
  // Sized from the open database and allocated once, outside the timed part.
  std::vector<uint32_t> list(c.total + 1);
  kvbench::PairedTiming timing;
  for (auto _ : state) {
    timing.round([&] { benchmark::DoNotOptimize(showListView(box, &c)); },
                 [&] {
                   uint32_t count = 0;
                   selectRecords(&c, list, all, kActiveRecords, &count);
                   benchmark::DoNotOptimize(list.data());
                 });
  }
  // Shows how many lines the last fill left in the box, a check that the records really arrived.
  state.counters["lines"] = double(SendMessage(box, LB_GETCOUNT, 0, 0));
  timing.report(state, "selection_alone");
  // The list view goes before its host window, and the database it shows is closed last.
  destroyListView();
  DestroyWindow(host);
  closeDatabase(&c);
}
BENCHMARK(BM_ListViewOf30000Records)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  std::string home = (std::filesystem::temp_directory_path() / "kvlist-bench.XXXXXX").string();
  if (!mkdtemp(home.data())) return 2;
  // Set before the host starts, so the layer finds its home in the temporary folder.
  setenv("W16_HOME", home.c_str(), 1);
  w16_host_start(W16_HOST_HEADLESS, nullptr);
  benchmark::Initialize(&argc, argv);
  HINSTANCE util = LoadLibrary("KVUTIL");
  HINSTANCE module = LoadLibrary("KVDBMN");
  // makeDatabase and the benchmark use the module's code directly, so its instance is recorded
  // before either runs.
  moduleState().module_instance = module;
  makeDatabase();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FreeLibrary(module);
  FreeLibrary(util);
  // With an error code, a failed clean-up does not throw and the exit status stays 0.
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return 0;
}

