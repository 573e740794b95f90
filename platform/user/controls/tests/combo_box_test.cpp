// The combo box driven by the mouse: the button drops the list, a click takes an item.
#include "user/tests/controls_support.h"

#include "ctlfix_ids.h"

#include <algorithm>
#include <iterator>

namespace {

using namespace ctltest;

class ComboBox : public ::testing::Test {
 protected:
  void SetUp() override {
    start_screen();
    parent = make_parent();
  }
  void TearDown() override { destroy_all(); }
  HWND parent = 0;
};

TEST_F(ComboBox, DropsAndTakesAClickedItem) {
  HWND cb = CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL,
                         10, 60, 150, 120, parent, HMENU(6), 0, nullptr);
  for (const char* s : {"one", "two", "three"}) SendMessage(cb, CB_ADDSTRING, 0, LPARAM(s));
  pump();
  notes().clear();
  RECT rc;
  GetClientRect(cb, &rc);
  POINT at = screen_point(cb, rc.right - 4, rc.bottom / 2);
  w16_host_click(at.x, at.y, 1);
  pump();
  EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  int item_h = int(SendMessage(cb, CB_GETITEMHEIGHT, 0, 0));
  RECT wr;
  GetWindowRect(cb, &wr);
  // The list hangs below the field: its third item.
  POINT item{int16_t(wr.left + 10), int16_t(wr.bottom + 1 + item_h * 2 + item_h / 2)};
  w16_host_click(item.x, item.y, 1);
  pump();
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(text_of(cb), "three");
  std::vector<int> got = codes_from(6);
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got.front(), CBN_SETFOCUS);
  EXPECT_EQ(got[1], CBN_DROPDOWN);
  EXPECT_EQ(got[got.size() - 2], CBN_SELENDOK);
  EXPECT_EQ(got.back(), CBN_CLOSEUP);
}

// WS_VSCROLL in a dialog template asks for the list's scroll bar: the combo itself keeps
// its whole width for the field and the button.
TEST_F(ComboBox, ScrollBarStylesGoToTheListNotTheField) {
  for (DWORD kind : {DWORD(CBS_SIMPLE), DWORD(CBS_DROPDOWN), DWORD(CBS_DROPDOWNLIST)}) {
    HWND cb = CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | kind | WS_VSCROLL | WS_HSCROLL,
                           10, 60, 150, 120, parent, HMENU(7), 0, nullptr);
    ASSERT_NE(cb, 0) << kind;
    RECT wr, cr;
    GetWindowRect(cb, &wr);
    GetClientRect(cb, &cr);
    EXPECT_EQ(cr.right, wr.right - wr.left) << kind;
    EXPECT_EQ(cr.bottom, wr.bottom - wr.top) << kind;
    DestroyWindow(cb);
  }
}

TEST_F(ComboBox, AComboSizedAfterCreationDropsTheListItWasGiven) {
  // Made without a size and moved into place later, as a strip places its combo boxes.
  HWND cb = CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 0,
                         0, 0, 0, parent, HMENU(6), 0, nullptr);
  for (const char* s : {"one", "two", "three"}) SendMessage(cb, CB_ADDSTRING, 0, LPARAM(s));
  MoveWindow(cb, 10, 60, 150, 120, TRUE);
  pump();
  RECT wr;
  GetWindowRect(cb, &wr);
  int field = int(SendMessage(cb, CB_GETITEMHEIGHT, WPARAM(-1), 0)) + 2;
  EXPECT_EQ(wr.bottom - wr.top, field);
  RECT dropped;
  SendMessage(cb, CB_GETDROPPEDCONTROLRECT, 0, LPARAM(&dropped));
  EXPECT_EQ(dropped.bottom - dropped.top, 120);
  notes().clear();
  SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
  int item_h = int(SendMessage(cb, CB_GETITEMHEIGHT, 0, 0));
  POINT item{int16_t(wr.left + 10), int16_t(wr.bottom + 1 + item_h + item_h / 2)};
  w16_host_click(item.x, item.y, 1);
  pump();
  EXPECT_EQ(text_of(cb), "two");
  std::vector<int> got = codes_from(6);
  EXPECT_NE(std::find(got.begin(), got.end(), CBN_SELCHANGE), got.end());
}

// A strip makes its combo boxes without a size and fills the list when it is about to drop,
// selecting the current entry: the list then shows a full page ending at that entry, not
// the entry alone at the top of an empty list.
TEST_F(ComboBox, AnEntrySelectedBeforeTheDropFillsThePage) {
  HWND cb = CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_SORT | WS_VSCROLL, 0, 0,
                         0, 0, parent, HMENU(6), 0, nullptr);
  MoveWindow(cb, 10, 60, 150, 120, TRUE);
  const int item_h = int(SendMessage(cb, CB_GETITEMHEIGHT, 0, 0));
  const char* names[] = {"Arial", "Courier New", "Gresk", "Hoskel", "Modern", "Pollum", "Quellan",
                         "Roman", "Script", "Symbol", "Tarvex", "Tarvex Hol Cond", "Times New Roman", "Wingdings"};
  const int n = int(std::size(names));
  RECT wr;
  GetWindowRect(cb, &wr);
  const char* chosen[] = {"Times New Roman", "Arial", "Wingdings"};
  std::vector<std::string> first_rows;
  int rows = 0;
  for (const char* c : chosen) {
    SendMessage(cb, CB_RESETCONTENT, 0, 0);
    for (const char* s : names) SendMessage(cb, CB_ADDSTRING, 0, LPARAM(s));
    SendMessage(cb, CB_SETCURSEL, SendMessage(cb, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(c)), 0);
    SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
    pump();
    RECT list_rect;
    GetClientRect(WindowFromPoint(POINT{int16_t(wr.left + 10), int16_t(wr.bottom + 4)}), &list_rect);
    rows = list_rect.bottom / item_h;
    // The first row of the dropped list names the entry the page starts with.
    w16_host_click(wr.left + 10, wr.bottom + 1 + item_h / 2, 1);
    pump();
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    first_rows.push_back(text_of(cb));
  }
  ASSERT_GT(rows, 1);
  ASSERT_LT(rows, n);
  EXPECT_EQ(first_rows, (std::vector<std::string>{names[12 - rows + 1], names[0], names[n - rows]}));
}

// The keys a dropped list takes, in a dialog as a user presses them: Alt+Down drops it,
// and from then on every key is the list's until it closes.
TEST_F(ComboBox, ADroppedListTakesEveryKeyInADialog) {
  HWND dialog = CreateDialog(fixture(), MAKEINTRESOURCE(IDD_FORM), 0, nullptr);
  ASSERT_TRUE(dialog);
  HWND cb = CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL,
                         90, 100, 120, 120, dialog, HMENU(61), 0, nullptr);
  for (const char* s : {"Letter", "Legal", "A4"}) SendMessage(cb, CB_ADDSTRING, 0, LPARAM(s));
  SendMessage(cb, CB_SETCURSEL, 0, 0);
  ShowWindow(dialog, SW_SHOW);
  pump(dialog);
  struct Case {
    const char* name;
    std::vector<std::pair<UINT, UINT>> keys;  // (virtual key, modifiers) after Alt+Down
    bool dropped;
    const char* text;
  };
  const Case cases[] = {
      {"Down then Return takes the next item", {{VK_DOWN, 0}, {VK_RETURN, 0}}, false, "Legal"},
      {"Escape puts the old item back", {{VK_DOWN, 0}, {VK_ESCAPE, 0}}, false, "Letter"},
      {"Up and Down move within the list", {{VK_DOWN, 0}, {VK_DOWN, 0}, {VK_UP, 0}}, true, "Legal"},
      {"F4 closes it, taking the item", {{VK_DOWN, 0}, {VK_F4, 0}}, false, "Legal"},
      {"Alt+Up closes it, taking the item", {{VK_DOWN, 0}, {VK_UP, W16_MOD_ALT}}, false, "Legal"},
      {"Tab stays with the open list", {{VK_DOWN, 0}, {VK_TAB, 0}}, true, "Legal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessage(cb, CB_SETCURSEL, 0, 0);
    SetActiveWindow(dialog);
    SetFocus(cb);
    pump(dialog);
    // Alt+Down, Alt let go before the arrow as a quick hand does.
    w16_host_key_event(VK_MENU, 1);
    w16_host_key_event(VK_DOWN, 1);
    w16_host_key_event(VK_MENU, 0);
    w16_host_key_event(VK_DOWN, 0);
    pump(dialog);
    ASSERT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    for (auto [vk, mods] : c.keys) {
      w16_host_key(vk, mods);
      pump(dialog);
    }
    EXPECT_EQ(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0) != 0, c.dropped);
    EXPECT_EQ(text_of(cb), c.text);
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(GetFocus(), cb) << "no menu or keyboard move took the keys";
    if (SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0)) {
      w16_host_key(VK_ESCAPE, 0);
      pump(dialog);
    }
  }
  DestroyWindow(dialog);
}

}  // namespace
