// The notifications edits, list boxes and combo boxes send their parent, in order.
#include "user/tests/controls_support.h"

namespace {

using namespace ctltest;

// Runs tables of steps against one control at a time and compares the notifications the parent
// received with the exact list each step wants. Every step clears notes(), acts, then reads back
// the codes sent under one control id. The steps of a table share the control, so each starts from
// the text, selection and focus the one before left; moving or removing a step changes what later
// ones should give.
class Notifications : public ::testing::Test {
 protected:
  void SetUp() override {
    start_screen();
    parent = make_parent();
  }
  void TearDown() override { destroy_all(); }
  HWND parent = 0;
};

TEST_F(Notifications, EditReportsChangesFocusAndLimit) {
  HWND e = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10,
                        200, 20, parent, HMENU(5), 0, nullptr);
  HWND m = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 10, 40,
                        200, 60, parent, HMENU(6), 0, nullptr);
  // Delivers what creating the controls left in the queue, so that none of it is counted in the
  // first step.
  pump();
  struct Step {
    const char* what;
    std::function<void()> act;
    WORD id;
    // Order and number both count; an empty list means the parent must hear nothing from this
    // control.
    std::vector<int> want;
  };
  const Step steps[] = {
      {"WM_SETTEXT on a single-line edit", [&] { SetWindowText(e, "abc"); }, 5, {EN_UPDATE, EN_CHANGE}},
      {"WM_SETTEXT on a multiline edit", [&] { SetWindowText(m, "abc"); }, 6, {}},
      {"the focus", [&] { SetFocus(e); }, 5, {EN_SETFOCUS}},
      {"typing", [&] { w16_host_type("x"); pump(); }, 5, {EN_UPDATE, EN_CHANGE}},
      {"EM_REPLACESEL", [&] { SendMessage(e, EM_REPLACESEL, 0, LPARAM("yz")); }, 5, {EN_UPDATE, EN_CHANGE}},
      {"a caret move", [&] { w16_host_key(VK_HOME, 0); pump(); }, 5, {}},
      {"typing past the limit", [&] { SendMessage(e, EM_LIMITTEXT, 7, 0); w16_host_type("12"); pump(); }, 5,
       {EN_UPDATE, EN_CHANGE, EN_MAXTEXT}},
      {"losing the focus", [&] { SetFocus(m); }, 5, {EN_KILLFOCUS}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    notes().clear();
    s.act();
    // Codes are picked by control id: when the focus moves from e to m, whatever m reports goes
    // under 6 and does not disturb the list for 5.
    EXPECT_EQ(codes_from(s.id), s.want);
  }
  // The text grows from "abc" to "xabc" by typing at the start, to "xyzabc" by EM_REPLACESEL.
  // After Home the limit of 7 leaves room for one character, so "1" goes in and "2" is refused
  // with EN_MAXTEXT.
  EXPECT_EQ(text_of(e), "1xyzabc");
}

TEST_F(Notifications, ListBoxReportsUserChoicesOnly) {
  // LBS_NOTIFY is needed for the selection and double-click codes. There is no LBS_SORT, so alpha
  // to delta are items 0 to 3.
  HWND lb = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY, 10, 10,
                         150, 100, parent, HMENU(5), 0, nullptr);
  for (const char* s : {"alpha", "beta", "gamma", "delta"}) SendMessage(lb, LB_ADDSTRING, 0, LPARAM(s));
  pump();
  RECT item;
  SendMessage(lb, LB_GETITEMRECT, 1, LPARAM(&item));
  // The middle of item 1, worked out from the list's own rectangle so that the click does not
  // depend on the font height; the host takes screen coordinates.
  POINT p = screen_point(lb, 5, (item.top + item.bottom) / 2);
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<int> want;
    int sel;
  };
  // LBN_SETFOCUS comes with the first click only, since the list then keeps the focus. The
  // selection runs 0, 1, 1, 2, 3, 1, and "z" leaves it on beta.
  const Step steps[] = {
      {"LB_SETCURSEL", [&] { SendMessage(lb, LB_SETCURSEL, 0, 0); }, {}, 0},
      {"a click", [&] { w16_host_click(p.x, p.y, 1); pump(); }, {LBN_SETFOCUS, LBN_SELCHANGE}, 1},
      {"a double click on the selection", [&] { w16_host_double_click(p.x, p.y, 1); pump(); }, {LBN_DBLCLK}, 1},
      {"the Down key", [&] { w16_host_key(VK_DOWN, 0); pump(); }, {LBN_SELCHANGE}, 2},
      {"the End key", [&] { w16_host_key(VK_END, 0); pump(); }, {LBN_SELCHANGE}, 3},
      {"type-ahead on a first letter", [&] { w16_host_type("b"); pump(); }, {LBN_SELCHANGE}, 1},
      {"a letter nothing starts with", [&] { w16_host_type("z"); pump(); }, {}, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    notes().clear();
    s.act();
    EXPECT_EQ(codes_from(5), s.want);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), s.sel);
  }
}

TEST_F(Notifications, ComboBoxEditChangeOnlyForTyping) {
  HWND cb = CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | WS_VSCROLL, 10, 10,
                         150, 120, parent, HMENU(5), 0, nullptr);
  for (const char* s : {"apple", "banana", "cherry"}) SendMessage(cb, CB_ADDSTRING, 0, LPARAM(s));
  pump();
  HWND edit = GetDlgItem(cb, 1001);
  ASSERT_TRUE(edit) << "the combo box's edit is reachable by its id";
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<int> want;
    const char* text;
  };
  // Setting the selection or text from the program is silent. End puts the caret after "kiwi" so
  // that the "s" is appended. Selection 1 survives the typing: Down in the open list goes to 2,
  // cherry, and Up after closing returns to 1, banana.
  const Step steps[] = {
      {"CB_SETCURSEL", [&] { SendMessage(cb, CB_SETCURSEL, 1, 0); }, {}, "banana"},
      {"WM_SETTEXT", [&] { SetWindowText(cb, "kiwi"); }, {}, "kiwi"},
      {"the focus", [&] { SetFocus(cb); pump(); }, {CBN_SETFOCUS}, "kiwi"},
      {"typing", [&] { w16_host_key(VK_END, 0); w16_host_type("s"); pump(); }, {CBN_EDITUPDATE, CBN_EDITCHANGE}, "kiwis"},
      {"dropping the list", [&] { w16_host_key(VK_DOWN, W16_MOD_ALT); pump(); }, {CBN_DROPDOWN}, "kiwis"},
      {"moving in the list", [&] { w16_host_key(VK_DOWN, 0); pump(); }, {CBN_SELCHANGE}, "cherry"},
      {"Enter takes the choice", [&] { w16_host_key(VK_RETURN, 0); pump(); }, {CBN_SELENDOK, CBN_CLOSEUP}, "cherry"},
      {"Up moves the selection closed", [&] { w16_host_key(VK_UP, 0); pump(); }, {CBN_SELCHANGE}, "banana"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    notes().clear();
    s.act();
    EXPECT_EQ(codes_from(5), s.want);
    EXPECT_EQ(text_of(cb), s.text);
  }
  // Up on the closed combo box must change the choice without dropping the list.
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
}

}  // namespace
