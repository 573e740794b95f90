// The QuickButton palette in a test frame: shown and hidden, clicked, kept at an edge,
// configured by dragging, and its layout saved in the settings file and read back.
#include "palette/palette_state.h"
#include "strip/strip_locked_block.h"
#include "testing/strip_test_frame.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

using kvtest::Received;

// Command i belongs to table entry i, not to cell i: entry 1 is off the palette by default, so a
// click on cell 1 gives 7102.
constexpr WORD kCommands[] = {7100, 7101, 7102, 7103};
constexpr char kSection[] = "Test QuickButton Palette";

// Fixture for the palette tests. Creation reads the stored settings, so a test writes any settings
// first, then calls create(), and show() if the window must be visible. Actions go through
// messages and host mouse input, and snapshot() tells what they did to the palette's state.
class Palette : public kvtest::TestFrame {
 protected:
  void SetUp() override {
    TestFrame::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so the failure has to
    // be checked for here.
    if (HasFatalFailure()) return;
    reset_table();
  }
  // The library holds the current palette between calls, so it is set back to none here. The
  // window goes before the base fixture takes the frame down.
  void TearDown() override {
    if (palette_ && IsWindow(palette_)) DestroyWindow(palette_);
    _SWITCHQBPALETTE(0);
    TestFrame::TearDown();
  }

  // Also run between two creations in the layout test, so that the second one starts from the
  // default flags and a changed order must come from the settings.
  void reset_table() {
    // Buttons 0, 2 and 3 are on the palette by default.
    table_[0] = {15000, QB_SHOWN, kCommands[0]};
    table_[1] = {15001, 0, kCommands[1]};
    table_[2] = {15002, QB_SHOWN, kCommands[2]};
    table_[3] = {15003, QB_SHOWN, kCommands[3]};
    // A number of 0 ends the table. The valid entries are therefore 0 to 3, and 4 is already past
    // the end.
    table_[4] = {0, 0, 0};
  }

  HWND create() {
    palette_ = _CREATEQUICKBUTTONWINDOW(0, "Test", table_);
    return palette_;
  }
  // The toggle acts on the current palette, so the switch comes first, and it is called only when
  // hidden because it would hide a visible one. Messages caused by showing are pumped and dropped,
  // so a test sees just those of its own actions.
  void show() {
    _SWITCHQBPALETTE(palette_);
    if (!_ISQBPALETTEVISIBLE(palette_)) _TOGGLEQBPALETTE();
    w16_host_pump();
    received().clear();
  }

  // Plain copies of the state, so tests can compare them and send further messages after the
  // locked block has gone out of scope.
  struct Snapshot {
    // Table indexes in cell order, row by row.
    std::vector<int> entries;
    int columns;
    int rows;
    // 0 is free, 1 keeps left, 2 keeps right.
    int keep_horizontal;
    // 0 is free, 1 keeps top, 2 keeps bottom.
    int keep_vertical;
    HWND dialog;
  };
  Snapshot snapshot() const {
    kvutil::LockedBlock<kvutil::PaletteState> state(kvutil::palette_block(palette_));
    Snapshot s{{}, 0, 0, 0, 0, 0};
    if (!state) return s;
    for (int b = 0; b < state->count; ++b) s.entries.push_back(state->buttons[b].index);
    s.columns = state->columns;
    s.rows = state->rows;
    s.keep_horizontal = state->keep_horizontal;
    s.keep_vertical = state->keep_vertical;
    s.dialog = state->dialog;
    return s;
  }

  std::string setting(const char* key) const {
    char value[256];
    _GETPRIVATEPROFILESTRING(kSection, key, "", value, sizeof value);
    return value;
  }

  // Centre of a cell, with cells 24 pixels square and numbered row by row. In three columns
  // position 2 is at (60, 12); in two columns it would be at (12, 36). The palette must exist,
  // since the column count is a divisor.
  POINT cell_on_screen(int position) const {
    const Snapshot s = snapshot();
    POINT at{int16_t((position % s.columns) * 24 + 12), int16_t((position / s.columns) * 24 + 12)};
    ClientToScreen(palette_, &at);
    return at;
  }
  SIZE client_size() const {
    RECT r;
    GetClientRect(palette_, &r);
    return SIZE{r.right, r.bottom};
  }
  // Returned by reference, so clear() on the result empties the shared list itself.
  static std::vector<Received>& received() { return kvtest::received(); }

  QuickButtonEntry table_[5];
  HWND palette_ = 0;
};

TEST_F(Palette, FirstStartIsHiddenAndTheToggleShowsItBottomRight) {
  ASSERT_NE(create(), 0);
  // show() is not used here because its toggle would hide the first-start state under test.
  _SWITCHQBPALETTE(palette_);
  w16_host_pump();
  EXPECT_FALSE(IsWindowVisible(palette_));
  EXPECT_EQ(_ISQBPALETTEVISIBLE(palette_), 0);

  EXPECT_EQ(_TOGGLEQBPALETTE(), 1);
  w16_host_pump();
  EXPECT_TRUE(IsWindowVisible(palette_));
  EXPECT_EQ(snapshot().entries, (std::vector<int>{0, 2, 3}));
  // Three buttons make a single row, 72 by 24 pixels.
  EXPECT_EQ(client_size().cx, 3 * 24);
  EXPECT_EQ(client_size().cy, 24);
  const RECT p = in_parent(palette_);
  const RECT c = in_parent(client_);
  EXPECT_EQ(p.right, c.right);
  EXPECT_EQ(p.bottom, c.bottom);
  char state[8];
  _GETPRIVATEPROFILESTRING("QuickButton Status", "State", "", state, sizeof state);
  EXPECT_STREQ(state, "0");

  _TOGGLEQBPALETTE();
  EXPECT_FALSE(IsWindowVisible(palette_));
}

TEST_F(Palette, AClickPostsTheButtonsCommandAndPromptsWhilePressed) {
  ASSERT_NE(create(), 0);
  show();
  // Cell 1 holds entry 2, the second of the entries 0, 2 and 3.
  const POINT at = cell_on_screen(1);
  w16_host_click(at.x, at.y, 1);
  w16_host_pump();
  std::vector<Received> prompts;
  for (const Received& r : received())
    if (r.message == FM_BUTTONPROMPT) prompts.push_back(r);
  // At least one prompt for the press and one that ends it; the number in between is left open.
  // The assertion also guards front() and back() against an empty list.
  ASSERT_GE(prompts.size(), 2u);
  EXPECT_EQ(prompts.front().wParam, kCommands[2]);
  EXPECT_EQ(prompts.front().lParam, 0);
  EXPECT_EQ(prompts.back().wParam, 0);
  EXPECT_EQ(prompts.back().lParam, 0xFFFF);
  const std::vector<Received> got = commands();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].wParam, kCommands[2]);

  // Released outside the pressed button: no command.
  received().clear();
  const POINT other = cell_on_screen(0);
  w16_host_drag(at.x, at.y, other.x, other.y, 1);
  w16_host_pump();
  EXPECT_TRUE(commands().empty());
}

TEST_F(Palette, KeepsToItsEdgesWhenTheFrameIsResized) {
  ASSERT_NE(create(), 0);
  show();
  // Kept right and bottom: the frame grows and the palette follows.
  MoveWindow(frame_, 0, 0, kFrameWidth + 160, kFrameHeight + 100, TRUE);
  RECT rc;
  GetClientRect(frame_, &rc);
  MoveWindow(client_, 0, kClientTop, rc.right, rc.bottom - kClientTop, TRUE);
  // Sent after the client window has its new size, because the palette is expected at that
  // window's edges. SendMessage returns once the message is handled, so no pump is needed before
  // measuring.
  SendMessage(palette_, AM_FRAMESIZED, 0, 0);
  RECT p = in_parent(palette_);
  RECT c = in_parent(client_);
  EXPECT_EQ(p.right, c.right);
  EXPECT_EQ(p.bottom, c.bottom);

  // Keep left from the system menu: moved to the left edge at once.
  SendMessage(palette_, WM_SYSCOMMAND, QB_CMD_KEEP_LEFT, 0);
  p = in_parent(palette_);
  EXPECT_EQ(p.left, c.left);
  EXPECT_EQ(snapshot().keep_horizontal, 1);

  // Moved away by the user: keep left is cleared, keep bottom stays.
  SetWindowPos(palette_, 0, 100, p.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(snapshot().keep_horizontal, 0);
  EXPECT_EQ(snapshot().keep_vertical, 2);
  // The client window loses 50 pixels in height: the bottom edge must follow while the left stays
  // at 100.
  MoveWindow(client_, 0, kClientTop, rc.right, rc.bottom - kClientTop - 50, TRUE);
  SendMessage(palette_, AM_FRAMESIZED, 0, 0);
  p = in_parent(palette_);
  c = in_parent(client_);
  EXPECT_EQ(p.left, 100);
  EXPECT_EQ(p.bottom, c.bottom);
  // The second and third numbers are the horizontal and vertical keeps, here 0 and 2. The rest
  // depends on the window's place and is not compared.
  EXPECT_EQ(setting("Position").substr(0, 6), "1,0,2,");
}

TEST_F(Palette, ConfiguredByDraggingAButtonInAndAnotherOut) {
  ASSERT_NE(create(), 0);
  show();
  SendMessage(palette_, WM_SYSCOMMAND, QB_CMD_CONFIGURE, 0);
  w16_host_pump();
  // Configuring announces itself with FM_SETACCEL and 1, and closing the dialog with 2. The client
  // window is disabled in between.
  ASSERT_FALSE(received().empty());
  EXPECT_EQ(received().front().message, UINT(FM_SETACCEL));
  EXPECT_EQ(received().front().lParam, 1);
  EXPECT_FALSE(IsWindowEnabled(client_));
  HWND dialog = snapshot().dialog;
  ASSERT_NE(dialog, 0);

  // Entry 1 is not on the palette: drag it from the preview onto the first cell.
  SendDlgItemMessage(dialog, 101, LB_SETCURSEL, 1, 0);
  // LB_SETCURSEL does not notify the parent, so the selection change is sent by hand. In 16-bit
  // Windows lParam carries the control in its low word and the notification code in its high word.
  SendMessage(dialog, WM_COMMAND, 101, MAKELPARAM(GetDlgItem(dialog, 101), LBN_SELCHANGE));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 104)));  // Remove: not on the palette
  RECT add;
  GetWindowRect(GetDlgItem(dialog, 103), &add);
  RECT remove;
  GetWindowRect(GetDlgItem(dialog, 104), &remove);
  // The preview is taken to lie midway between the bottom of the Add button and the top of the
  // Remove button.
  const POINT preview{int16_t((add.left + add.right) / 2), int16_t((add.bottom + remove.top) / 2)};
  const POINT first = cell_on_screen(0);
  w16_host_drag(preview.x, preview.y, first.x, first.y, 1);
  w16_host_pump();
  // Dropping on cell 0 inserts there and moves the others up by one.
  EXPECT_EQ(snapshot().entries, (std::vector<int>{1, 0, 2, 3}));

  // Entry 2 dragged off the palette onto the frame's desktop.
  const POINT third = cell_on_screen(2);
  // The drop point is 60 pixels above the client window's centre and must lie outside the palette,
  // or the button would move instead of leaving.
  const POINT away = centre(client_);
  w16_host_drag(third.x, third.y, away.x, away.y - 60, 1);
  w16_host_pump();
  EXPECT_EQ(snapshot().entries, (std::vector<int>{1, 0, 3}));
  EXPECT_EQ(client_size().cx, 3 * 24);

  // A button dragged onto another cell moves there.
  const POINT second = cell_on_screen(1);
  const POINT last = cell_on_screen(2);
  w16_host_drag(second.x, second.y, last.x, last.y, 1);
  w16_host_pump();
  // Entry 0 left cell 1, entry 3 closed the gap, and entry 0 took cell 2.
  EXPECT_EQ(snapshot().entries, (std::vector<int>{1, 3, 0}));

  // Cleared so that front() below is the first message from closing the dialog.
  received().clear();
  const POINT close = centre(GetDlgItem(dialog, IDOK));
  w16_host_click(close.x, close.y, 1);
  w16_host_pump();
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_TRUE(IsWindowEnabled(client_));
  ASSERT_FALSE(received().empty());
  EXPECT_EQ(received().front().message, UINT(FM_SETACCEL));
  EXPECT_EQ(received().front().lParam, 2);
  EXPECT_EQ(setting("Buttons"), "1,3,0");
}

// Calls add_button directly on the locked state. It returns the position taken, or -1 when it
// refuses; a wanted position of -1 appends.
TEST_F(Palette, AddingRefusesDuplicatesAndTheSixtyFifthButton) {
  ASSERT_NE(create(), 0);
  kvutil::LockedBlock<kvutil::PaletteState> state(kvutil::palette_block(palette_));
  ASSERT_TRUE(state);
  EXPECT_EQ(kvutil::add_button(*state.get(), 0, -1), -1);  // already on it
  EXPECT_EQ(kvutil::add_button(*state.get(), 1, 0), 0);
  EXPECT_EQ(kvutil::add_button(*state.get(), 4, -1), -1);  // past the table
  // Writes the slots directly, since add_button would refuse indexes past the table. Numbers from
  // 100 up cannot collide with the real entries 0 to 3, so they do not disturb the duplicate
  // check.
  auto fill = [&state] {
    while (state->count < kvutil::kMostButtons) {
      state->buttons[state->count] = kvutil::PaletteButton{int16_t(100 + state->count), 0, 0, 0};
      ++state->count;
    }
  };
  fill();  // [1, 0, 2, 3, and 60 stand-ins]
  kvutil::remove_button(*state.get(), 3, true);            // entry 3 off: 63 buttons
  EXPECT_EQ(kvutil::add_button(*state.get(), 3, -1), 63);  // the 64th is taken
  kvutil::remove_button(*state.get(), 2, true);            // entry 2 off
  fill();
  // Entry 2 is in the table and off the palette, so the full palette is the one reason left to
  // refuse it.
  EXPECT_EQ(kvutil::add_button(*state.get(), 2, -1), -1);  // the 65th is refused
  EXPECT_EQ(state->count, kvutil::kMostButtons);
}

// Windows older than 3.1 keeps a palette at least four columns wide.
class PaletteOnWindows30 : public Palette {
 protected:
  // The major version is in the low byte and the minor in the high byte, so this is 3.0.
  WORD windows_version() const override { return 0x0003; }
};

TEST_F(PaletteOnWindows30, TwoButtonsAreFourColumnsWide) {
  _WRITEPRIVATEPROFILESTRING(kSection, "Buttons", "0,1");
  ASSERT_NE(create(), 0);
  EXPECT_EQ(snapshot().columns, 4);
  EXPECT_EQ(client_size().cx, 4 * 24);
  EXPECT_EQ(client_size().cy, 24);
}

// Later versions start from the palette's columns (one, with no stored position).
TEST_F(Palette, TwoButtonsKeepTheColumnsOnLaterWindows) {
  _WRITEPRIVATEPROFILESTRING(kSection, "Buttons", "0,1");
  ASSERT_NE(create(), 0);
  EXPECT_EQ(client_size().cx, 24);
  EXPECT_EQ(client_size().cy, 2 * 24);
}

// One stored layout and what creation must make of it. A null string leaves its key unwritten,
// which is a different case from an empty value.
struct Stored {
  const char* name;
  const char* buttons;
  const char* position;
  std::vector<int> entries;
  int keep_horizontal;
  int keep_vertical;
};

class PaletteSettings : public Palette, public testing::WithParamInterface<Stored> {};

TEST_P(PaletteSettings, AreReadBackAtCreation) {
  const Stored& s = GetParam();
  if (s.buttons) _WRITEPRIVATEPROFILESTRING(kSection, "Buttons", s.buttons);
  if (s.position) _WRITEPRIVATEPROFILESTRING(kSection, "Position", s.position);
  ASSERT_NE(create(), 0);
  const Snapshot got = snapshot();
  EXPECT_EQ(got.entries, s.entries);
  EXPECT_EQ(got.keep_horizontal, s.keep_horizontal);
  EXPECT_EQ(got.keep_vertical, s.keep_vertical);
  const int n = int(s.entries.size());
  // The grid must have room for every button, and an empty palette still has at least one cell.
  EXPECT_EQ(got.columns * got.rows >= (n ? n : 1), true);
}

// A bad index ends the list instead of being skipped: "2,-4,0" gives just 2, and "1,9,0" just 1.
// "-1" is a deliberately empty palette, while an empty value falls back to the table's defaults.
// Keeps of 5 and 9 are out of range and read as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaletteSettings,
    testing::Values(Stored{"FirstStart", nullptr, nullptr, {0, 2, 3}, 2, 2},
                    Stored{"MinusOneIsEmpty", "-1", "0,1,1,1,1,0,0", {}, 1, 1},
                    Stored{"KeepFiveIsOff", "3,1", "0,5,9,2,1,10,10", {3, 1}, 0, 0},
                    Stored{"NegativeEndsTheList", "2,-4,0", "1,2,0,4,1,0,0", {2}, 2, 0},
                    Stored{"PastTheTableEndsTheList", "1,9,0", nullptr, {1}, 2, 2},
                    Stored{"EmptyGivesTheDefaults", "", nullptr, {0, 2, 3}, 2, 2}),
    [](const testing::TestParamInfo<Stored>& info) { return std::string(info.param.name); });

TEST_F(Palette, ItsLayoutIsSavedAndRestored) {
  ASSERT_NE(create(), 0);
  show();
  {
    // The inner scope ends the lock before messages make the palette use its own state. The
    // buttons go from 0, 2, 3 to 2, 3 and then 2, 3, 1.
    kvutil::LockedBlock<kvutil::PaletteState> state(kvutil::palette_block(palette_));
    kvutil::remove_button(*state.get(), 0, true);
    kvutil::add_button(*state.get(), 1, -1);
  }
  SendMessage(palette_, WM_SYSCOMMAND, QB_CMD_KEEP_TOP, 0);
  SendMessage(palette_, WM_SYSCOMMAND, QB_CMD_CONFIGURE, 0);
  SendMessage(palette_, WM_SYSCOMMAND, QB_CMD_RESTORE, 0);  // leaving writes "Buttons"
  // Measured while the first window still exists; the second must open at the same left, top and
  // right.
  const RECT before = in_parent(palette_);
  DestroyWindow(palette_);
  reset_table();
  ASSERT_NE(create(), 0);
  const Snapshot s = snapshot();
  EXPECT_EQ(s.entries, (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(s.keep_horizontal, 2);
  EXPECT_EQ(s.keep_vertical, 1);
  const RECT after = in_parent(palette_);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right, before.right);
}

}  // namespace

namespace {

// The table is sorted by the names in the module's strings, and the palette's buttons keep
// naming their entries. KVUTIL's own strings serve as the names.
TEST(PaletteTable, SortsByNameAndKeepsTheButtonsOnTheirEntries) {
  // The commands 1 to 4 mark the original rows, so a row whose number moved without its command
  // would show.
  QuickButtonEntry table[] = {{1034, 0, 1}, {1031, 0, 2}, {1032, 0, 3}, {1033, 0, 4}, {0, 0, 0}};
  kvutil::PaletteState state{};
  state.module_instance = GetModuleHandle("KVUTIL");
  ASSERT_NE(state.module_instance, 0);
  state.table = table;
  state.count = 2;
  state.buttons[0].index = 0;  // "State"
  state.buttons[1].index = 2;  // "Buttons"
  state.preview_index = 1;     // "Position"
  // No entry is being dragged, so there is no drag index to follow through the sort.
  state.drag_entry = -1;
  kvutil::sort_table(state);
  // "Buttons", "Position", "QuickButton Status", "State"
  const WORD expected[] = {1032, 1031, 1033, 1034};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(table[i].number, expected[i]) << i;
  EXPECT_EQ(table[0].command, 3);
  // "State" moves from row 0 to row 3 and "Buttons" from 2 to 0, and the indexes follow.
  // "Position" is second before and after, so the preview index stays 1.
  EXPECT_EQ(state.buttons[0].index, 3);
  EXPECT_EQ(state.buttons[1].index, 0);
  EXPECT_EQ(state.preview_index, 1);
  EXPECT_EQ(table[4].number, 0);  // the end mark stays
}

}  // namespace
