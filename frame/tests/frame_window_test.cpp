/*
 * Sends the frame window the messages that modules, menus and the keyboard produce, and checks
 * what the frame keeps for itself and what it passes on. The tests compare window handles and the
 * shared frame state before and after a message, and read the module trace for what was relayed.
 * Keyboard tests queue a key in the headless host first and then run the real main loop, which
 * returns once the queue has run dry.
 */
#include <module_protocol.h>

#include <w16/host.h>

#include "frame_fixture.h"
#include "frame_ids.h"
#include "frame_start.h"
#include "frame_state.h"

namespace {
const InstalledModule kA{"FRMTESTA", "Alpha", 5000, "KAVELDOR TA"};
const InstalledModule kB{"FRMTESTB", "Beta", 5000, "KAVELDOR TB"};
}

class FrameWindow : public FrameFixture {};

// FrameFixture is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class StripRelease : public FrameFixture, public testing::WithParamInterface<int> {};

TEST_P(StripRelease, ReplacedStripIsDestroyedOnlyWhenReleased) {
  int keep = GetParam();
  // A negative module value selects desktop mode, in which both entries are opened with real
  // windows.
  install({kA, kB}, -1, {"FRMTESTA0=0,5,0,0,100,100", "FRMTESTB0=1,5,0,0,100,100"});
  ASSERT_TRUE(start());
  frame::FrameState& f = frame::state();
  HWND a_child = frame_test::children("FRMTESTA")[0];
  HWND b_child = frame_test::children("FRMTESTB")[0];
  // FRMTESTA is made active first, so that its strip is the one being replaced below.
  SendMessage(f.mdi_client, WM_MDIACTIVATE, a_child, 0);
  ASSERT_EQ(f.control_strip, frame_test::strip("FRMTESTA"));
  // keep_strip is what the module answers when the frame gives up its strip: 0 leaves the strip to
  // be destroyed, 1 keeps the window alive.
  frame_test::set_setting("FRMTESTA", "keep_strip", keep);
  HWND a_strip = frame_test::strip("FRMTESTA");
  SendMessage(f.mdi_client, WM_MDIACTIVATE, b_child, 0);
  EXPECT_EQ(f.control_strip, frame_test::strip("FRMTESTB"));
  EXPECT_EQ(f.control_strip_owner, 1);
  // With keep 0 the old strip is gone after the switch, with keep 1 it is still a window. In both
  // cases the frame already shows the strip of module 1.
  EXPECT_EQ(IsWindow(a_strip) != 0, keep == 1);
  EXPECT_EQ(f.active_module, 1);
}
INSTANTIATE_TEST_SUITE_P(Answers, StripRelease, testing::Values(0, 1));

TEST_F(FrameWindow, DropStubDestroysOnlyTheStub) {
  install({kA, kB}, 1, {"FRMTESTA=0", "FRMTESTB=1"});
  ASSERT_TRUE(start());
  frame::FrameState& f = frame::state();
  // The handles are taken now because the module table may change once the messages have been
  // handled.
  HWND stub = f.modules.entries[1].window;
  HWND a_child = f.modules.entries[0].window;
  SendMessage(f.frame_window, FM_DROPSTUB, 0, 0);   // module 0's window is no stub
  SendMessage(f.frame_window, FM_DROPSTUB, 1, 0);
  SendMessage(f.frame_window, FM_DROPSTUB, 9, 0);   // no such module
  pump();
  EXPECT_TRUE(IsWindow(a_child));
  EXPECT_FALSE(IsWindow(stub));
  // Dropping the stub takes away the window but leaves has_window set.
  EXPECT_TRUE(f.modules.entries[1].has_window);
}

TEST_F(FrameWindow, FrameCommandsAreTheFrames) {
  install({kA}, 1, {"FRMTESTA=0"});
  ASSERT_TRUE(start());
  frame::FrameState& f = frame::state();
  frame_test::trace().clear();
  SendMessage(f.frame_window, WM_COMMAND, CMD_CASCADE, 0);
  // An empty list shows that the frame handled the command itself and did not offer it to the
  // active child.
  EXPECT_TRUE(messages({WM_COMMAND}).empty());
  SendMessage(f.frame_window, WM_COMMAND, CMD_EXIT, 0);
  pump();
  EXPECT_FALSE(IsWindow(f.frame_window));
  // The window was closed through the menu and not by the fixture's helper, so the test runs the
  // shut-down itself and records that in shut_.
  frame::shut_down(0);
  shut_ = true;
}

TEST_F(FrameWindow, RelaysReachModulesWithWindows) {
  install({kA, kB}, 1, {"FRMTESTA=0", "FRMTESTB=1"});
  ASSERT_TRUE(start());
  frame::FrameState& f = frame::state();
  frame_test::trace().clear();
  const char* name = "K:\\X.DBD";
  SendMessage(f.frame_window, FM_DOCSAVED, 0, reinterpret_cast<LPARAM>(name));
  SendMessage(f.frame_window, FM_DRAWCHART, 3, 4);  // module 1 is not loaded: nothing
  ASSERT_EQ(messages({FM_DOCSAVED, FM_DRAWCHART}), (std::vector<std::string>{"FRMTESTA:1031"}));
  EXPECT_EQ(frame_test::trace()[0].instance, f.instance);
  // The module sees the very pointer that was sent. That works because SendMessage returns after
  // the message has been handled, while the name still exists.
  EXPECT_EQ(frame_test::trace()[0].lParam, reinterpret_cast<LPARAM>(name));
}

TEST_F(FrameWindow, CtrlInsertThroughTheFramesTableReachesTheActiveChild) {
  install({kA}, 1, {"FRMTESTA=0"});
  ASSERT_TRUE(start());
  frame::FrameState& f = frame::state();
  SendMessage(f.frame_window, FM_SETACCEL, 0, 0);  // the frame's own table 6000
  frame_test::trace().clear();
  // Keys go to the window with the focus, so the child needs it before the key is queued.
  SetFocus(f.active_child);
  w16_host_key(VK_INSERT, W16_MOD_CTRL);
  // The headless host ends the loop with WM_QUIT once nothing more can arrive.
  frame::main_loop();
  std::vector<WPARAM> commands;
  for (const auto& e : frame_test::trace())
    if (e.message == WM_COMMAND) commands.push_back(e.wParam);
  // Exactly one command must arrive; a key translated by two tables would show up as two entries.
  EXPECT_EQ(commands, std::vector<WPARAM>{7040});
}

namespace {
// A dialog procedure gets no pointer of the test's own at creation here, so the commands are
// collected in a global that the test clears first.
std::vector<WPARAM> g_dialog_commands;
BOOL CALLBACK modeless_proc(HWND, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND) g_dialog_commands.push_back(wParam);
  // TRUE for WM_INITDIALOG accepts the default focus. FALSE for the rest, WM_COMMAND included,
  // leaves them to the default handling, so Cancel does not close the dialog.
  return msg == WM_INITDIALOG;
}
}  // namespace

TEST_F(FrameWindow, TheMainLoopGivesAnActiveModelessDialogItsKeys) {
  install({kA}, 1, {"FRMTESTA=0"});
  ASSERT_TRUE(start());
  frame::FrameState& f = frame::state();
  g_dialog_commands.clear();
  HWND dialog = CreateDialog(f.instance, MAKEINTRESOURCE(IDD_WINDOW_SETUP), f.frame_window,
                             modeless_proc);
  ASSERT_TRUE(dialog);
  ShowWindow(dialog, SW_SHOW);
  SetActiveWindow(dialog);
  HWND first = GetDlgItem(dialog, IDC_SETUP_SINGLE);
  SetFocus(first);
  w16_host_key(VK_TAB, 0);
  frame::main_loop();
  EXPECT_EQ(GetFocus(), GetNextDlgTabItem(dialog, first, FALSE));
  // With a single tab stop the next item would be the first one again, and the check above would
  // pass without the focus moving.
  EXPECT_NE(GetFocus(), first);
  w16_host_key(VK_ESCAPE, 0);
  frame::main_loop();
  // Escape turns into IDCANCEL when the loop hands keys to the dialog. The single entry also shows
  // that Tab produced no command.
  EXPECT_EQ(g_dialog_commands, std::vector<WPARAM>{IDCANCEL});
  DestroyWindow(dialog);
}
