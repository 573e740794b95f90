/*
 * Checks the launch items that the frame adds to its system menu, the popups at the end of its
 * menu bar, and the errors shown when a launch fails. The menus are read back by position after a
 * start, while the failures are provoked by sending the item commands and reading the recorded
 * message boxes.
 */
#include "frame_fixture.h"
#include "frame_ids.h"
#include "frame_state.h"

namespace {
const InstalledModule kA{"FRMTESTA", "Alpha", 5000, "KAVELDOR TA"};
}

class LaunchMenu : public FrameFixture {};

TEST_F(LaunchMenu, ItemsStandInTheSystemMenuAndTheMenuBarGetsThePopups) {
  install({kA}, 1, {"FRMTESTA=0"});
  ASSERT_TRUE(start());
  frame::FrameState& f = frame::state();
  HMENU sys = GetSystemMenu(f.frame_window, FALSE);
  int n = GetMenuItemCount(sys);
  ASSERT_GE(n, 6);
  const UINT order[] = {CMD_LAUNCH_CONTROL, CMD_LAUNCH_CLIPBOARD, CMD_LAUNCH_PRINTMAN,
                        CMD_LAUNCH_FAX, CMD_TUTORIAL, CMD_LAUNCH_MACRO};
  // The added items are counted from the end because the standard system items stand before them;
  // with n items the first added one is at n - 6.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(GetMenuItemID(sys, n - 6 + i), order[i]);
  int bar = GetMenuItemCount(f.frame_menu);
  EXPECT_EQ(GetSubMenu(f.frame_menu, bar - 2), f.window_popup);
  EXPECT_EQ(GetSubMenu(f.frame_menu, bar - 1), f.help_popup);
  // No [Tutorial] Name: the tutorial item is grayed.
  EXPECT_TRUE(GetMenuState(f.help_popup, CMD_TUTORIAL, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(LaunchMenu, MissingOrUnstartableCommandsShowTheLaunchError) {
  install({kA}, 1, {"FRMTESTA=0"});
  ASSERT_TRUE(start());
  frame::FrameState& f = frame::state();
  // The command is written after the start and still takes effect, so it is read from kaveldor.ini
  // when the item is chosen.
  WritePrivateProfileString("macro", "app1", "NOSUCHPROGRAM", dos("kaveldor.ini").c_str());
  boxes_.clear();
  SendMessage(f.frame_window, WM_SYSCOMMAND, CMD_LAUNCH_PRINTMAN, 0);    // app3: missing
  SendMessage(f.frame_window, WM_SYSCOMMAND, CMD_LAUNCH_CLIPBOARD, 0);   // app1: no such program
  // Graying stops a choice from the menu but not a message sent directly, so the command still
  // runs and reports its error.
  SendMessage(f.frame_window, WM_COMMAND, CMD_TUTORIAL, 0);
  ASSERT_EQ(boxes_.size(), 3u);
  // A command that is not set leaves the name empty, so the period follows the space directly.
  EXPECT_NE(boxes_[0].find("Error launching ."), std::string::npos) << boxes_[0];
  EXPECT_NE(boxes_[1].find("Error launching NOSUCHPROGRAM."), std::string::npos) << boxes_[1];
  EXPECT_NE(boxes_[2].find("Error invoking tutorial file ."), std::string::npos) << boxes_[2];
}
