// The record entry on a form of 125 fields with three indexes: the next record shown,
// the window opened, an edited record saved, each beside the core's own step or write;
// and File Open on a folder of 5,000 files beside a plain read and sort of the folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <kvutil.h>
#include <w16/host.h>
#include <w16/kernel.h>
#include <w16/windows.h>

#include "db_lifecycle.h"
#include "index_table.h"
#include "kdf_file.h"
#include "module_state.h"
#include "record_access.h"
#include "record_entry.h"
#include "window_procs.h"

using namespace kvdbmn;

namespace {

// Must stay a multiple of five columns by 25 rows for rectAt to fill the form evenly.
constexpr int kFields = 125;
constexpr uint32_t kRecords = 2000;

std::string gPath;
HWND gWindow = 0;

// Fields run across first, then down. Field 7 is in column 2 of row 1: left 4700, top 430, right
// 6900, bottom 730. The last, field 124, ends at 11500 by 8320, well inside the 16-bit range of
// the coordinates.
RECT rectAt(int i) {
  // Five columns of 25 fields: a full form.
  RECT r;
  r.left = int16_t(100 + (i % 5) * 2300);
  r.top = int16_t(100 + (i / 5) * 330);
  r.right = int16_t(r.left + 2200);
  r.bottom = int16_t(r.top + 300);
  return r;
}

// Builds the file in two passes: the fields and indexes are described in the context and written
// out as an empty database, then the context is reset, the file opened and the records added. Each
// benchmark later opens the finished file by gPath.
void makeDatabase() {
  DosMkDir("C:\\WIDE");
  gPath = "C:\\WIDE\\WIDE.KDF";
  initContext();
  for (int i = 0; i < kFields; ++i) {
    char name[12];
    std::snprintf(name, sizeof name, "F%03d", i);
    // Of each five fields one is numeric, one a date and three are text: 25, 25 and 75 in all.
    if (i % 5 == 1) addField(kNumeric, name, "", 8, rectAt(i), 2);
    else if (i % 5 == 3) addField(kDate, name, "", 8, rectAt(i), 0);
    else addField(kCharacter, name, "", 12, rectAt(i), 0);
  }
  // Comes after the last field, as the place of each field in the record depends on the widths
  // before it.
  recomputeRecordOffsets();
  // One index for each type: F000 is text, F001 numeric, F003 a date. F002 has none, so the save
  // benchmarks can edit it without changing a key.
  addIndex(findFieldByName("F000"), "WIDE");
  addIndex(findFieldByName("F001"), "WIDE");
  addIndex(findFieldByName("F003"), "WIDE");
  createDatabase(&dbContext(), gPath);
  initContext();
  openDatabase(&dbContext(), gPath);
  DBCONTEXT& c = dbContext();
  for (uint32_t n = 1; n <= kRecords; ++n) {
    char* b = recordBuffer(&c);
    // Fields are padded with blanks and have no terminator, so what the texts below leave free
    // must already be blank.
    std::memset(b, ' ', c.recordLength);
    for (const FIELDOBJ* f = firstFieldObject(); f; f = nextFieldObject(f)) {
      // Record 50 gets the date 19510323; days stop at 28, so they exist in each month. 7919
      // shares no factor with 2000, so the 2000 records get distinct texts in scattered order:
      // record 1 has Text0001919, record 2 Text0001838.
      const DBFIELDDEF* d = fieldDef(f->fieldNumber);
      char text[16];
      if (d->type == 'N') std::snprintf(text, sizeof text, "%8.2f", double(n % 977) / 3);
      else if (d->type == 'D') std::snprintf(text, sizeof text, "19%02u%02u%02u", 50 + n % 49, 1 + n % 12, 1 + n % 28);
      else std::snprintf(text, sizeof text, "Text%07u", (n * 7919u) % kRecords);
      // Copies no terminator and never more than the field's width, so a neighbouring field is not
      // overwritten.
      std::memcpy(b + f->recordOffset, text, std::min<size_t>(std::strlen(text), d->width));
    }
    writeRecord(&c, 1);
  }
  closeDatabase(&c);
}

LRESULT plainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

// Leaves the database open on its first record. The entry window is not shown here; benchmarks
// that need it do so themselves.
void openWindowAndDatabase() {
  initContext();
  openDatabase(&dbContext(), gPath);
  markDatabaseOpen(true);
  firstRecord(&dbContext());
}

// The window is taken down while its database is still open. Benchmarks that never showed it come
// through here as well.
void closeAll() {
  showRecordEntry(false, gWindow);
  closeDatabase(&dbContext());
  markDatabaseOpen(false);
}

void BM_CoreStepRecord(benchmark::State& state) {
  openWindowAndDatabase();
  DBCONTEXT& c = dbContext();
  setCurrentIndex(&c, 1);
  // Positions again, because the first record in the order of the index need not be the one opened
  // on.
  firstRecord(&c);
  for (auto _ : state)
    if (stepRecord(&c, 1) != 0) firstRecord(&c);
  closeAll();
}
BENCHMARK(BM_CoreStepRecord)->Unit(benchmark::kMicrosecond);

// Next Record as the command runs it: saved, stepped, shown, the navigation probed.
void BM_NextRecordShown(benchmark::State& state) {
  openWindowAndDatabase();
  DBCONTEXT& c = dbContext();
  setCurrentIndex(&c, 1);
  firstRecord(&c);
  showRecordEntry(true, gWindow);
  for (auto _ : state) {
    saveIfChanged();
    if (stepRecord(&c, 1) != 0) firstRecord(&c);
    showRecord();
    // The two probes below, one forward and one back, really move the current record. Each is
    // followed by a return to this number, or the next round would step from the wrong place.
    const uint32_t here = c.currentRecord;
    uint8_t removed = 0;
    stepRecord(&c, 1);
    gotoRecord(&c, here, &removed);
    stepRecord(&c, 0);
    gotoRecord(&c, here, &removed);
    // Pumped inside the timing, so the window's pending messages count as part of showing the
    // record.
    w16_host_pump();
  }
  closeAll();
}
BENCHMARK(BM_NextRecordShown)->Unit(benchmark::kMillisecond);

void BM_OpenRecordEntry(benchmark::State& state) {
  openWindowAndDatabase();
  for (auto _ : state) {
    showRecordEntry(true, gWindow);
    w16_host_pump();
    // Closing the window is needed before it can be opened again but is kept out of the time.
    state.PauseTiming();
    showRecordEntry(false, gWindow);
    state.ResumeTiming();
  }
  closeAll();
}
BENCHMARK(BM_OpenRecordEntry)->Unit(benchmark::kMillisecond);

void BM_CoreWriteRecord(benchmark::State& state) {
  openWindowAndDatabase();
  DBCONTEXT& c = dbContext();
  uint32_t i = 0;
  for (auto _ : state) {
    char text[16];
    std::snprintf(text, sizeof text, "Edit%07u", i++);
    // "Edit" and seven digits are 11 bytes, one less than the field's width; the terminator is
    // left out. The same record is rewritten each round.
    std::memcpy(recordBuffer(&c) + findFieldByName("F002")->recordOffset, text, 11);
    writeRecord(&c, 0);
  }
  closeAll();
}
BENCHMARK(BM_CoreWriteRecord)->Unit(benchmark::kMicrosecond);

// An edited record saved as the window saves it: every field checked, then written.
void BM_SaveEditedRecord(benchmark::State& state) {
  openWindowAndDatabase();
  showRecordEntry(true, gWindow);
  HWND edit = recordEntry().edits[2];
  uint32_t i = 0;
  for (auto _ : state) {
    char text[16];
    std::snprintf(text, sizeof text, "Edit%07u", i++);
    SetWindowText(edit, text);
    // Marks the record as edited, without which saveIfChanged would have nothing to do. The
    // counter in the text makes each save a real change.
    recordEntry().unchanged = false;
    saveIfChanged();
  }
  closeAll();
}
BENCHMARK(BM_SaveEditedRecord)->Unit(benchmark::kMicrosecond);

// The same folder under two names: the host path for the plain read, the Z: path for the dialog.
std::string gFolderHost, gFolderDos;

// Called by the host when a modal dialog is up. Cancelling it at once lets the dialog call return
// with nobody there to answer.
int cancelDialog(HWND dialog, void*) {
  SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  return 1;
}

void BM_FileOpenOnFiveThousandFiles(benchmark::State& state) {
  w16_host_on_modal(cancelDialog, nullptr);
  // Pairs of description and pattern, ended by an empty string; the literal's own terminator
  // supplies that last zero.
  const char filter[] = "All (*.*)\0*.*\0";
  for (auto _ : state) {
    char file[256];
    // Written anew each round because the dialog takes this buffer for its result as well as for
    // the starting path.
    std::snprintf(file, sizeof file, "%s\\*.*", gFolderDos.c_str());
    WORD index = 1;
    benchmark::DoNotOptimize(_FILEOPENDLG(gWindow, filter, file, sizeof file, &index, nullptr, nullptr, nullptr));
  }
  w16_host_on_modal(nullptr, nullptr);
}
BENCHMARK(BM_FileOpenOnFiveThousandFiles)->Unit(benchmark::kMillisecond);

void BM_PlainReadAndSortOfTheFolder(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(gFolderHost)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    benchmark::DoNotOptimize(names.data());
  }
}
BENCHMARK(BM_PlainReadAndSortOfTheFolder)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string home = (std::filesystem::temp_directory_path() / "kvre-bench.XXXXXX").string();
  if (!mkdtemp(home.data())) return 2;
  // Set before the host starts, so that the C: drive used by makeDatabase lies in the temporary
  // folder.
  setenv("W16_HOME", home.c_str(), 1);
  w16_host_start(W16_HOST_HEADLESS, nullptr);
  benchmark::Initialize(&argc, argv);
  HINSTANCE util = LoadLibrary("KVUTIL");
  HINSTANCE module = LoadLibrary("KVDBMN");  // the strings
  // There is no frame program here, so the state the module works with is filled in by hand,
  // before the first database call.
  ModuleState& m = moduleState();
  m.module_instance = module;
  m.frame_instance = module;
  std::snprintf(m.caption, sizeof m.caption, "Database");
  WNDCLASS wc{};
  wc.lpfnWndProc = UPDATEWINPROC;
  wc.hInstance = module;
  wc.lpszClassName = "update";
  RegisterClass(&wc);
  // RegisterClass has copied the structure by now, so it can be reused for the second class.
  wc.lpfnWndProc = plainProc;
  wc.lpszClassName = "benchHost";
  RegisterClass(&wc);
  gWindow = CreateWindow("benchHost", "Database", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, module,
                         nullptr);
  m.database_window = gWindow;
  makeDatabase();
  // The process number keeps runs apart; cut to five digits, the name stays within the eight
  // characters of a DOS name.
  gFolderHost = "/tmp/KF" + std::to_string(getpid() % 100000);
  std::filesystem::create_directories(gFolderHost);
  // Each stream is a temporary, closed at the end of its statement, so the 5,000 files are not
  // held open together.
  for (int i = 0; i < 5000; ++i) std::ofstream(gFolderHost + "/F" + std::to_string(i) + ".TXT") << "x";
  gFolderDos = "Z:" + gFolderHost;
  for (char& ch : gFolderDos) ch = ch == '/' ? '\\' : ch;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The window goes before the modules, since its class was registered with the module's instance.
  DestroyWindow(gWindow);
  FreeLibrary(module);
  FreeLibrary(util);
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  std::filesystem::remove_all(gFolderHost, ec);
  return 0;
}

