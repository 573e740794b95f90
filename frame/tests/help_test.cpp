/*
 * Checks how help requests are turned into a question to the active module. Menu commands arrive
 * at the frame window as WM_COMMAND, while F1 inside a dialog or menu goes through the
 * CHECKHELPKEY filter, which posts such a command. Both paths end in AM_HELPCONTEXT, with the kind
 * of help in wParam and its data in lParam. The help index does not ask the module.
 */
#include <module_protocol.h>

#include "frame_fixture.h"
#include "frame_ids.h"
#include "frame_services.h"
#include "frame_state.h"

namespace {
const InstalledModule kA{"FRMTESTA", "Alpha", 5000, "KAVELDOR TA"};
}

class Help : public FrameFixture {};

TEST_F(Help, KindsAskTheActiveModule) {
  install({kA}, 1, {"FRMTESTA=0"});
  ASSERT_TRUE(start());
  HWND frame_window = frame::state().frame_window;
  // For the hook command the low word of lParam is the kind and the high word the data:
  // MAKELPARAM(6, 0x1234) becomes kind 6 with data 0x1234, and a plain 5 becomes kind 5 with data
  // 0.
  struct Case { WPARAM command; LPARAM lParam; WPARAM kind; LPARAM data; } cases[] = {
      {CMD_HELP_KEYBOARD, 0, 1, 0},
      {CMD_HELP_COMMANDS, 0, 2, 0},
      {CMD_HELP_MODULE, 0, 3, 0},
      {CMD_VANDREL, 0, 3, 0},
      {CMD_HELP_F1, 0, 4, 0},
      {CMD_HELP_HOOK, 5, 5, 0},
      {CMD_HELP_HOOK, MAKELPARAM(6, 0x1234), 6, 0x1234},
  };
  for (const auto& c : cases) {
    // Clearing for each case lets the size check demand exactly one question per command.
    frame_test::trace().clear();
    SendMessage(frame_window, WM_COMMAND, c.command, c.lParam);
    auto asked = messages({AM_HELPCONTEXT});
    ASSERT_EQ(asked.size(), 1u) << c.command;
    EXPECT_EQ(frame_test::trace().back().wParam, c.kind) << c.command;
    EXPECT_EQ(frame_test::trace().back().lParam, c.data) << c.command;
  }
  frame_test::trace().clear();
  SendMessage(frame_window, WM_COMMAND, CMD_HELP_INDEX, 0);
  EXPECT_TRUE(messages({AM_HELPCONTEXT}).empty());
}

TEST_F(Help, F1InADialogAndAMenuPostsTheHookCommand) {
  install({kA}, 1, {"FRMTESTA=0"});
  ASSERT_TRUE(start());
  frame_test::trace().clear();
  MSG key{};
  key.message = WM_KEYDOWN;
  key.wParam = VK_F1;
  // The filter is called directly with a made-up message, so no hook or open dialog is needed.
  frame::CHECKHELPKEY(MSGF_DIALOGBOX, 0, reinterpret_cast<LPARAM>(&key));
  MSG select{};
  select.message = WM_MENUSELECT;
  select.lParam = MAKELPARAM(0, 0x0BCD);
  // A menu selection asks nothing by itself. The high word, the menu handle, is remembered and
  // comes back as the data when F1 follows.
  frame::CHECKHELPKEY(MSGF_MENU, 0, reinterpret_cast<LPARAM>(&select));
  frame::CHECKHELPKEY(MSGF_MENU, 0, reinterpret_cast<LPARAM>(&key));
  // The filter posts its command, so the questions appear in the trace only after pumping.
  pump();
  std::vector<std::pair<WPARAM, LPARAM>> asked;
  for (const auto& e : frame_test::trace())
    if (e.message == AM_HELPCONTEXT) asked.push_back({e.wParam, e.lParam});
  EXPECT_EQ(asked, (std::vector<std::pair<WPARAM, LPARAM>>{{5, 0}, {6, 0x0BCD}}));
}

TEST_F(Help, WithoutAHelpFileTheBoxSaysSo) {
  install({kA}, 1, {"FRMTESTA=0"});
  ASSERT_TRUE(start());
  boxes_.clear();
  SendMessage(frame::state().frame_window, WM_COMMAND, CMD_HELP_INDEX, 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find("No Help Available"), std::string::npos);
}
