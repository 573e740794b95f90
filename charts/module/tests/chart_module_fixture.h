// The chart module loaded as the frame loads it, with a frame window, an MDI client, the
// frame's popups and a printer context of the test's own; and chart files to open.
#pragma once

#include <w16/host.h>
#include <w16/windows.h>

#include <kvchrt.h>
#include <kvutil.h>
#include <module_protocol.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "chart_block.h"
#include "chart_file.h"

namespace fs = std::filesystem;
using namespace kvchrt;

namespace chart_module_test {

// The same value registers the frame class and creates its windows, and is the sender given in
// each call to the module.
inline constexpr HINSTANCE kFrameInstance = 40;

// What the test frame does with the messages it relays: the requests to other modules
// (3024 to 4023, the target in wParam), FM_DOCSAVED and FM_HELP. Unset: answered 0.
inline LRESULT (*g_frame_hook)(UINT message, WPARAM wParam, LPARAM lParam) = nullptr;

// The hook sees its messages first. What is left goes to DefWindowProc and not DefFrameProc, so
// menu commands are not passed on to the MDI client.
inline LRESULT frameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (g_frame_hook && ((m >= FM_REQUEST_FIRST && m <= FM_REQUEST_LAST) || m == FM_DOCSAVED || m == FM_HELP))
    return g_frame_hook(m, wp, lp);
  // WM_COMMAND is kept out of this range test so that it always reaches DefWindowProc. Messages in
  // the range that match neither inner test go there too.
  if (m >= FM_DOCSAVED && m <= FM_REQUEST_LAST && m != WM_COMMAND) {
    if (m >= FM_CHILDACTIVATED && m <= FM_HELP) return 0;
    if (m == FM_LEAVEEMBEDDING || m == FM_DROPSTUB) return 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

// Empties the queue and returns without waiting. There is no TranslateMessage, so a posted
// WM_KEYDOWN yields no WM_CHAR.
inline void pump() {
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

inline std::string text_of(HWND w) {
  char text[160] = {};
  GetWindowText(w, text, sizeof text);
  return text;
}

// A two-series chart written as C:\CHARTS\name with the module's file code.
inline std::string write_chart(const std::string& name) {
  // This host directory is where the emulated C:\CHARTS lies; it must exist before the file is
  // written.
  fs::create_directories(fs::path(std::getenv("W16_HOME")) / "drive_c" / "CHARTS");
  std::vector<uint8_t> cells;
  CellTable t;
  t.rows = 3;
  t.columns = 4;
  append_text_cell(cells, "");
  for (const char* c : {"North", "South", "West"}) {
    append_text_cell(cells, c);
    t.category_labels.push_back(c);
  }
  for (int k = 0; k < 2; ++k) {
    t.series_labels.push_back(k ? "1994" : "1993");
    append_text_cell(cells, t.series_labels.back());
    // Gives 10, 20, 30 for 1993 and 15, 25, 35 for 1994. With the label row and the series names
    // that is 12 cells, matching 3 rows by 4 columns.
    for (int j = 0; j < 3; ++j) append_number_cell(cells, 10.0 * (j + 1) + 5 * k);
  }
  t.cells = cells;
  HGLOBAL block = buildChartBlock(0, t);
  set_chart_width(block, 7200);
  set_chart_height(block, 4320);
  const std::string path = "C:\\CHARTS\\" + name;
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns the
  // path.
  EXPECT_TRUE(write_chart_file(path.c_str(), block, ChartReference{}));
  GlobalFree(block);
  return path;
}

class ChartModuleTest : public testing::Test {
 protected:
  // The order matters: the utility library is initialised before it is given the windows, and the
  // frame, client, popups and printer context exist before AM_INIT hands them to the module.
  void SetUp() override {
    util_ = LoadLibrary("KVUTIL");
    // LoadLibrary reports failure as a value below 32, not only as 0; TearDown tests for the same
    // limit.
    ASSERT_GE(util_, 32);
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char folder[] = "/tmp/kvchXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    const char* from_env = std::getenv("KV_PROGRAM_DIR");
    const fs::path program = from_env ? fs::path(from_env) : fs::current_path();
    for (const char* f : {"zelsyme", "zelsymem", "zelsymb", "zelsyma"})
      fs::create_symlink(program / (std::string(f) + ".so"), dir_ / (std::string(f) + ".so"));
    std::string dos = "Z:" + dir_.string() + "/";
    // Turns the host path into a DOS one on drive Z: /tmp/kvchAb12Cd becomes Z:\tmp\kvchAb12Cd\,
    // with the closing backslash a folder prefix needs.
    for (char& c : dos) c = c == '/' ? '\\' : c;
    ASSERT_TRUE(_INITUTILLIBRARY(kFrameInstance, dos.c_str(), 0x0A03, 0x0006));
    WNDCLASS wc{};
    wc.lpfnWndProc = frameProc;
    wc.hInstance = kFrameInstance;
    wc.lpszClassName = "TestFrame";
    RegisterClass(&wc);
    frame_ = CreateWindow("TestFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, 0, 0,
                          kFrameInstance, nullptr);
    window_popup_ = CreatePopupMenu();
    AppendMenu(window_popup_, MF_STRING, 4034, "&Tile");
    help_popup_ = CreatePopupMenu();
    AppendMenu(help_popup_, MF_STRING, 4045, "&Index");
    // The client lists its child windows in the Window popup and numbers them from 0x7000 up, well
    // clear of command ids such as 4034.
    CLIENTCREATESTRUCT ccs{window_popup_, 0x7000};
    client_ = CreateWindow("MDICLIENT", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 800, 500, frame_, 0,
                           kFrameInstance, &ccs);
    _SETUTILAPPWINDOW(frame_);
    _SETUTILMDICLIENTWINDOW(client_);
    printer_ = CreateIC("KVPDF", "Kaveldor PDF Printer", "FILE:", nullptr);
    // Without the PDF printer driver the display serves as the reference device, so the tests
    // still run.
    if (!printer_) printer_ = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    module_ = LoadLibrary("KVCHRT");
    ASSERT_GE(module_, 32);
    send_ = reinterpret_cast<SendAppProc>(GetProcAddress(module_, "_SENDAPP"));
    ASSERT_NE(send_, nullptr);
    // Zeroed first, so fields not set below reach the module as 0. The module fills in the title
    // during the call, which is checked afterwards.
    ModuleInit init{};
    init.frame_window = frame_;
    init.window_popup = window_popup_;
    init.help_popup = help_popup_;
    std::strcpy(init.window_text, "&Window");
    std::strcpy(init.help_text, "&Help");
    init.module_index = CHART_MODULE_INDEX;
    init.printer_ic = printer_;
    init.mdi_client = client_;
    ASSERT_EQ(send_(kFrameInstance, AM_INIT, 0, reinterpret_cast<LPARAM>(&init)), 1);
    EXPECT_STREQ(init.title, "Chart Maker");
  }
  // The hook goes first so that closing windows cannot call into a finished test. The frame and
  // its children are destroyed while the module's code is still loaded, and the printer context
  // outlives the module that was given it.
  void TearDown() override {
    g_frame_hook = nullptr;
    if (frame_) DestroyWindow(frame_);
    send_(kFrameInstance, AM_TERMINATE, 0, 0);
    if (module_ >= 32) FreeLibrary(module_);
    if (printer_) DeleteDC(printer_);
    _DESTROYUTILLIBRARY(0);
    if (util_ >= 32) FreeLibrary(util_);
    fs::remove_all(dir_);
  }
  HWND create(WORD show = 0) { return HWND(send_(kFrameInstance, AM_CREATEWINDOW, 1, MAKELONG(client_, show))); }
  // The request lives on the stack, so it is valid only until send_ returns.
  LPARAM request(UINT r, ChartReference* reference, WORD argument) {
    ChartRequest q{reference, argument, {0, 0}};
    return send_(kFrameInstance, r, CHART_MODULE_INDEX, reinterpret_cast<LPARAM>(&q));
  }
  HWND active() { return HWND(SendMessage(client_, WM_MDIGETACTIVE, 0, 0)); }

  // Starting at 0 lets TearDown skip windows, libraries and the printer context that a failed
  // SetUp never made.
  HINSTANCE util_ = 0, module_ = 0;
  fs::path dir_;
  HWND frame_ = 0, client_ = 0;
  HMENU window_popup_ = 0, help_popup_ = 0;
  HDC printer_ = 0;
  SendAppProc send_ = nullptr;
};

}  // namespace chart_module_test
