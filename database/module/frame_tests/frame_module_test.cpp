// The database module in the real frame: installed as the only module, opened from its stub
// icon as the user opens it, then closed and shut down with the frame.
#include <w16/host.h>
#include <w16/windows.h>

#include <module_protocol.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/frame_start.h"
#include "frame/frame_state.h"
#include "frame/module_calls.h"

namespace fs = std::filesystem;

namespace {

int answerBox(HWND box, void*) {
  SendMessage(box, WM_COMMAND, IDOK, 0);
  return 1;
}

std::string menuText(HMENU menu, UINT position) {
  char text[80] = {};
  GetMenuString(menu, position, text, sizeof text, MF_BYPOSITION);
  return text;
}

std::string className(HWND window) {
  char name[40] = {};
  GetClassName(window, name, sizeof name);
  return name;
}

// A program directory of the test's own, with the suite's libraries and a settings file
// that installs the database module as module 0, shown as an icon.
class DatabaseInFrame : public testing::Test {
 protected:
  void SetUp() override {
    w16_host_on_modal(answerBox, nullptr);
    frame::reset_state();
    dir_ = std::string(std::getenv("W16_HOME")) + "/program";
    fs::create_directories(dir_);
    const char* bin = std::getenv("KV_PROGRAM_DIR");
    ASSERT_NE(bin, nullptr);
    for (const auto& e : fs::directory_iterator(bin))
      if (e.path().extension() == ".so") fs::create_symlink(e.path(), dir_ + "/" + e.path().filename().string());
    setenv("W16_DRIVE_K", dir_.c_str(), 1);
    std::ofstream(dir_ + "/kaveldor.ini") << "[Installed Applications]\nKVDBMN=Database, 5000\n"
                                             "[Info]\nmodule=-1\nmaxMain=1\n"
                                             "[Windows]\nKVDBMN0=0,7,0,0,0,0\n";
    std::string master = {1, 0};
    std::string header(106, '\0');
    header[4] = 106;
    std::memcpy(&header[6], "KAVELDOR DB DEFINITION", 22);
    std::ofstream(dir_ + "/master.dat", std::ios::binary) << master + header;
    std::ofstream(dir_ + "/CLIENTS.KDF", std::ios::binary) << header;
    ASSERT_TRUE(frame::start_frame(GetModuleHandle("KAVELDOR"), commandLine(), "K:\\"));
    w16_host_pump();
  }

  virtual const char* commandLine() const { return ""; }

  void TearDown() override {
    frame::FrameState& f = frame::state();
    if (f.frame_window && IsWindow(f.frame_window)) SendMessage(f.frame_window, WM_CLOSE, 0, 0);
    w16_host_pump();
    frame::shut_down(0);
    w16_host_on_modal(nullptr, nullptr);
  }

  // Opens the module's stub icon as a double click does.
  HWND openFromStub() {
    frame::FrameState& f = frame::state();
    HWND stub = f.modules.entries[0].window;
    if (!stub) return 0;
    SendMessage(stub, WM_QUERYOPEN, 0, 0);
    w16_host_pump();
    return f.modules.entries[0].window;
  }

  std::string dir_;
};

TEST_F(DatabaseInFrame, OpenedFromItsIconItTakesOverTheFramesBars) {
  frame::FrameState& f = frame::state();
  ASSERT_EQ(f.modules.entries.size(), 1u);
  HWND window = openFromStub();
  ASSERT_NE(window, 0);
  EXPECT_EQ(className(window), "Database");
  EXPECT_TRUE(f.modules.entries[0].loaded);  // AM_INIT answered
  EXPECT_TRUE(f.modules.entries[0].has_window);
  EXPECT_EQ(f.active_child, window);
  EXPECT_EQ(f.active_module, 0);

  const char* bar[] = {"&File", "&Edit", "&Record", "&Database", "De&fine", "&Window", "&Help"};
  ASSERT_TRUE(IsMenu(f.present_menu));
  ASSERT_EQ(GetMenuItemCount(f.present_menu), int(std::size(bar)));
  for (UINT i = 0; i < std::size(bar); ++i) EXPECT_EQ(menuText(f.present_menu, i), bar[i]) << i;
  EXPECT_EQ(GetSubMenu(f.present_menu, 5), f.window_popup);
  EXPECT_EQ(GetSubMenu(f.present_menu, 6), f.help_popup);
  EXPECT_NE(f.current_accel, f.frame_accel);

  ASSERT_NE(f.control_strip, 0);
  EXPECT_EQ(className(f.control_strip), "buttonStrip");
  EXPECT_NE(f.control_strip, f.default_control_strip);
  EXPECT_EQ(f.control_strip_owner, 0);
  ASSERT_NE(f.status_strip, 0);
  EXPECT_EQ(className(f.status_strip), "Wstatus");
}

TEST_F(DatabaseInFrame, HelpContextsThroughTheFrame) {
  ASSERT_NE(openFromStub(), 0);
  const LPARAM expected[] = {5000, 5003, 5002, 5000, 5000, 5000, 5000};
  for (WPARAM kind = 0; kind < std::size(expected); ++kind)
    EXPECT_EQ(frame::call_module(0, 0, AM_HELPCONTEXT, kind, 0), expected[kind]) << kind;
}

TEST_F(DatabaseInFrame, ClosedByTheUserItBecomesAnIconAndGivesTheBarsBack) {
  frame::FrameState& f = frame::state();
  HWND window = openFromStub();
  ASSERT_NE(window, 0);
  SendMessage(window, WM_CLOSE, 0, 0);
  w16_host_pump();
  ASSERT_TRUE(IsWindow(window));
  EXPECT_TRUE(IsIconic(window));
  EXPECT_EQ(f.present_menu, f.frame_menu);
  EXPECT_EQ(f.current_accel, f.frame_accel);

  // Opening the icon again hands the module's bars back to the frame.
  SendMessage(f.mdi_client, WM_MDIRESTORE, WPARAM(window), 0);
  w16_host_pump();
  EXPECT_FALSE(IsIconic(window));
  ASSERT_TRUE(IsMenu(f.present_menu));
  EXPECT_NE(f.present_menu, f.frame_menu);
  EXPECT_EQ(menuText(f.present_menu, 0), "&File");
  EXPECT_EQ(className(f.status_strip), "Wstatus");
}

TEST_F(DatabaseInFrame, CloseQueryAndTerminateLeaveTheFramesPopups) {
  frame::FrameState& f = frame::state();
  HWND window = openFromStub();
  ASSERT_NE(window, 0);
  HMENU module_menu = f.present_menu;
  const int window_items = GetMenuItemCount(f.window_popup);
  const int help_items = GetMenuItemCount(f.help_popup);
  const int frame_items = GetMenuItemCount(f.frame_menu);

  EXPECT_TRUE(frame::query_close());  // no database open
  SendMessage(window, WM_CLOSE, 0, 0);  // the module's menu leaves the bar
  w16_host_pump();
  EXPECT_EQ(frame::call_module(0, 0, AM_TERMINATE, 0, 0), 0);
  EXPECT_FALSE(IsMenu(module_menu));
  ASSERT_TRUE(IsMenu(f.window_popup));
  ASSERT_TRUE(IsMenu(f.help_popup));
  EXPECT_EQ(GetMenuItemCount(f.window_popup), window_items);
  EXPECT_EQ(GetMenuItemCount(f.help_popup), help_items);
  ASSERT_EQ(GetMenuItemCount(f.frame_menu), frame_items);
  EXPECT_EQ(GetSubMenu(f.frame_menu, frame_items - 1), f.help_popup);
  EXPECT_EQ(GetSubMenu(f.frame_menu, frame_items - 2), f.window_popup);
}

// A database definition named on the command line: the frame makes the module's window
// during start-up (nothing handed over yet), sends AM_STARTED, activates it and sends the
// path; the window ends up active with the module's bars.
class DatabaseDocumentInFrame : public DatabaseInFrame {
 protected:
  const char* commandLine() const override { return "K:\\CLIENTS.KDF"; }
};

TEST_F(DatabaseDocumentInFrame, TheDocumentsModuleOpensWithItsBars) {
  frame::FrameState& f = frame::state();
  ASSERT_TRUE(f.modules.entries[0].loaded);
  HWND window = f.modules.entries[0].window;
  ASSERT_NE(window, 0);
  EXPECT_EQ(className(window), "Database");
  EXPECT_EQ(f.active_child, window);
  ASSERT_TRUE(IsMenu(f.present_menu));
  EXPECT_NE(f.present_menu, f.frame_menu);
  EXPECT_EQ(menuText(f.present_menu, 3), "&Database");
  EXPECT_EQ(className(f.control_strip), "buttonStrip");
  EXPECT_EQ(f.control_strip_owner, 0);
}

}  // namespace
