// The chart module in the real frame: a .CHT file dropped on the frame, or
// named on its command line, opens in a chart window.
#include <w16/host.h>
#include <w16/host_drop.h>
#include <w16/windows.h>

#include <module_protocol.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chart_block.h"
#include "chart_file.h"
#include "frame/frame_start.h"
#include "frame/frame_state.h"

namespace fs = std::filesystem;

namespace {

// Presses OK in whatever modal box opens, so startup, the tests and closing never wait for a user.
int answerBox(HWND box, void*) {
  SendMessage(box, WM_COMMAND, IDOK, 0);
  return 1;
}

// Builds a zeroed 106-byte record: byte 4 holds the record's own length and the name starts at
// byte 6. The zero bytes behind the name end it, so a name may have at most 99 characters.
std::string header_for(const char* type_name) {
  std::string header(106, '\0');
  header[4] = 106;
  std::memcpy(&header[6], type_name, std::strlen(type_name));
  return header;
}

// A chart window among the frame's MDI children, with its text.
std::vector<std::string> chart_windows() {
  std::vector<std::string> texts;
  HWND client = frame::state().mdi_client;
  // Walks the client's children in Z order, topmost first. The class name picks out the chart
  // windows, so other children of the client do not upset the tests' counts.
  for (HWND w = GetWindow(client, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    char name[40] = {}, text[120] = {};
    GetClassName(w, name, sizeof name);
    GetWindowText(w, text, sizeof text);
    if (std::string(name) == "Chart Maker") texts.push_back(text);
  }
  return texts;
}

// A program directory of the test's own holding the suite's libraries, installing the
// chart module, and a chart file.
class ChartInFrame : public testing::Test {
 protected:
  void SetUp() override {
    w16_host_on_modal(answerBox, nullptr);
    frame::reset_state();
    dir_ = std::string(std::getenv("W16_HOME")) + "/program";
    fs::create_directories(dir_);
    const char* bin = std::getenv("KV_PROGRAM_DIR");
    ASSERT_NE(bin, nullptr);
    // create_symlink throws when the link already exists and TearDown removes no files, so each
    // test needs a fresh program directory.
    for (const auto& e : fs::directory_iterator(bin))
      if (e.path().extension() == ".so") fs::create_symlink(e.path(), dir_ + "/" + e.path().filename().string());
    setenv("W16_DRIVE_K", dir_.c_str(), 1);
    std::ofstream(dir_ + "/kaveldor.ini") << "[Installed Applications]\nKVCHRT=Charts, 5000\n"
                                             "[Info]\nmodule=-1\nmaxMain=1\n[Windows]\nKVCHRT0=0,7,0,0,0,0\n";
    // The braces make a string of two bytes, 1 and 0; a literal would stop at the zero. With the
    // record behind them master.dat is 108 bytes long.
    std::string master = {1, 0};
    std::ofstream(dir_ + "/master.dat", std::ios::binary) << master + header_for("Kaveldor Chart Id");
    // Needs drive K mapped to dir_ above, and must come before the frame starts because the
    // command line may name this file.
    write_chart("K:\\DROP.CHT");
    ASSERT_TRUE(frame::start_frame(GetModuleHandle("KAVELDOR"), commandLine(), "K:\\"));
    w16_host_pump();
  }
  virtual const char* commandLine() const { return ""; }
  // Runs even when SetUp stopped at a failed assertion, hence the test for a live frame window.
  // The modal handler is removed last, so a box raised while closing still gets an answer.
  void TearDown() override {
    frame::FrameState& f = frame::state();
    if (f.frame_window && IsWindow(f.frame_window)) SendMessage(f.frame_window, WM_CLOSE, 0, 0);
    w16_host_pump();
    frame::shut_down(0);
    w16_host_on_modal(nullptr, nullptr);
  }
  static void write_chart(const char* path) {
    using namespace kvchrt;
    std::vector<uint8_t> cells;
    CellTable t;
    t.rows = 2;
    t.columns = 3;
    // Cells go in row by row: an empty corner, A and B, then S, 3 and 4, which makes the 2 by 3
    // cells declared above. The label lists repeat the first row and first column.
    append_text_cell(cells, "");
    append_text_cell(cells, "A");
    append_text_cell(cells, "B");
    append_text_cell(cells, "S");
    append_number_cell(cells, 3);
    append_number_cell(cells, 4);
    t.category_labels = {"A", "B"};
    t.series_labels = {"S"};
    t.cells = cells;
    HGLOBAL block = buildChartBlock(0, t);
    ASSERT_TRUE(write_chart_file(path, block, ChartReference{}));
    GlobalFree(block);
  }
  std::string dir_;
};

TEST_F(ChartInFrame, ADroppedChartFileOpensInAChartWindow) {
  RECT rc;
  GetWindowRect(frame::state().frame_window, &rc);
  // The drop names the file by its host path, while the window title is expected to show the DOS
  // name.
  const std::string path = dir_ + "/drop.cht";
  const char* paths[] = {path.c_str()};
  w16_host_drop_files((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, paths, 1);
  w16_host_pump();
  const std::vector<std::string> windows = chart_windows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0], "Chart Maker : DROP.CHT");
}

// Typed into Chart Data by keys in the frame (Edit, Chart Data from the module's menu),
// then saved with File, Save to the file it came from.
int g_entry_boxes = 0;

// A box without control 120 just gets OK. This handler stays installed until TearDown ends, so it
// also answers boxes raised by saving or closing.
int type_into_chart_data(HWND box, void*) {
  ++g_entry_boxes;
  HWND value = GetDlgItem(box, 120);
  if (!value) {
    SendMessage(box, WM_COMMAND, IDOK, 0);
    return 1;
  }
  SetFocus(value);
  // Selects the whole text, start 0 in the low word and end -1 in the high word, so that 99
  // replaces the old value instead of being added to it.
  SendMessage(value, EM_SETSEL, 0, MAKELONG(0, -1));
  w16_host_type("99");
  w16_host_key(VK_DOWN, 0);
  w16_host_key('O', W16_MOD_ALT);
  return 1;
}

TEST_F(ChartInFrame, ChartDataTypedByKeysIsSavedWithItsOtherValuesKept) {
  RECT rc;
  GetWindowRect(frame::state().frame_window, &rc);
  const std::string path = dir_ + "/drop.cht";
  const char* paths[] = {path.c_str()};
  w16_host_drop_files((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, paths, 1);
  w16_host_pump();
  ASSERT_EQ(chart_windows().size(), 1u);
  // Installed only after the chart is open, so the count of 1 below covers just the boxes raised
  // by Edit, Chart Data.
  w16_host_on_modal(type_into_chart_data, nullptr);
  w16_host_key('E', W16_MOD_ALT);
  w16_host_key('D', 0);
  w16_host_pump();
  EXPECT_EQ(g_entry_boxes, 1);
  w16_host_key('F', W16_MOD_ALT);
  w16_host_key('S', 0);
  w16_host_pump();
  HGLOBAL block = 0;
  ChartReference link{};
  // Reads the file back from disk, so the checks see what was saved and not the window's own
  // block. The block returned here is the test's to free.
  ASSERT_EQ(kvchrt::read_chart_file("K:\\DROP.CHT", &block, &link), kvchrt::kReadOk);
  {
    kvchrt::LockedBlock lock(block);
    // Row 0 and column 0 hold the labels, so (1, 1) is the first value, written as 3 and typed
    // over with 99. Its neighbour at (1, 2) must still be 4.
    EXPECT_EQ(kvchrt::cell_value(lock.bytes(), 1, 1), 99);
    EXPECT_EQ(kvchrt::cell_value(lock.bytes(), 1, 2), 4);
  }
  GlobalFree(block);
}

class ChartNamedOnTheCommandLine : public ChartInFrame {
 protected:
  // SetUp calls this on the finished object, so the override is the one used and the chart opens
  // during startup, without a drop.
  const char* commandLine() const override { return "K:\\DROP.CHT"; }
};

TEST_F(ChartNamedOnTheCommandLine, OpensInAChartWindow) {
  const std::vector<std::string> windows = chart_windows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0], "Chart Maker : DROP.CHT");
}

}  // namespace
