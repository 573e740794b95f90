// Owner-drawn list boxes: measuring, drawing, comparing and deleting items whose data are
// whole pointers; and the keyboard answers of WM_VKEYTOITEM.
#include "user/tests/controls_support.h"

namespace {

using namespace ctltest;

// Drives LISTBOX windows by messages and simulated keys, and checks both the answers and what the
// owner was asked to do. The fixture gives each test a fresh screen and parent, and TearDown
// destroys them. The owner's side lives in the test support: measured_height() is set before a
// list asks for a height, while drawn() and deleted() gather the structures it sends, so they are
// cleared just before the step under test. The keyboard test uses a parent class of its own, which
// talks to the test through two globals.
class ListBox : public ::testing::Test {
 protected:
  void SetUp() override {
    start_screen();
    parent = make_parent();
  }
  void TearDown() override { destroy_all(); }
  HWND parent = 0;
};

TEST_F(ListBox, OwnerDrawnItemsCarryWholePointers) {
  // A fixed-height list asks for its item height once, while it is being created, so the answer
  // must be in place before CreateWindow.
  measured_height() = 22;
  HWND lb = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_SORT |
                         LBS_NOTIFY, 10, 10, 150, 132, parent, HMENU(9), 0, nullptr);
  // The list keeps the address of each element, not its number, so the array has to outlive the
  // list; being static, it does.
  static int values[] = {30, 10, 20};
  for (int& v : values) SendMessage(lb, LB_ADDSTRING, 0, LPARAM(&v));
  EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0), 22);
  // Sorted by WM_COMPAREITEM on the data.
  for (int i = 0; i < 3; ++i) {
    auto* p = reinterpret_cast<int*>(SendMessage(lb, LB_GETITEMDATA, WPARAM(i), 0));
    // Checked before the dereference below: a pointer cut short on its way through the list would
    // match none of these addresses, and the ASSERT stops the test there.
    ASSERT_TRUE(p == &values[0] || p == &values[1] || p == &values[2]);
    EXPECT_EQ(*p, (i + 1) * 10);
  }
  drawn().clear();
  SendMessage(lb, LB_SETCURSEL, 1, 0);
  // Changing the selection need not redraw every item, so the whole list is invalidated and
  // painted at once.
  InvalidateRect(lb, nullptr, TRUE);
  UpdateWindow(lb);
  ASSERT_FALSE(drawn().empty());
  bool saw_selected = false;
  for (const DRAWITEMSTRUCT& d : drawn()) {
    EXPECT_EQ(d.CtlType, ODT_LISTBOX);
    EXPECT_EQ(d.CtlID, 9);
    EXPECT_EQ(d.hwndItem, lb);
    EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, 22);
    // Holds because the list is not scrolled: item 2 starts at 2 * 22 = 44.
    EXPECT_EQ(d.rcItem.top, int(d.itemID) * 22);
    EXPECT_EQ(d.itemData, uintptr_t(SendMessage(lb, LB_GETITEMDATA, d.itemID, 0)));
    if (d.itemState & ODS_SELECTED) {
      saw_selected = true;
      EXPECT_EQ(d.itemID, 1);
    }
  }
  EXPECT_TRUE(saw_selected);
  // Without strings, the text of an item is its data and LB_FINDSTRING matches data.
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, WPARAM(-1), LPARAM(&values[0])), 2);
  deleted().clear();
  // The answer is the number of items left, 2 of 3. Item 0 after sorting is the one holding 10,
  // which is values[1].
  EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 0, 0), 2);
  ASSERT_EQ(deleted().size(), 1u);
  EXPECT_EQ(deleted()[0].itemData, uintptr_t(&values[1]));
  EXPECT_EQ(deleted()[0].itemID, 0);
  deleted().clear();
  DestroyWindow(lb);
  EXPECT_EQ(deleted().size(), 2u) << "destroying the list deletes the rest";
}

TEST_F(ListBox, VariableHeightsAskEachItem) {
  measured_height() = 30;
  HWND lb = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE |
                         LBS_HASSTRINGS, 10, 10, 150, 150, parent, HMENU(9), 0, nullptr);
  SendMessage(lb, LB_ADDSTRING, 0, LPARAM("tall"));
  // Changed between the two adds: a variable-height list asks as each item is added and keeps the
  // answer, so item 0 stays at 30 and item 1 gets 12.
  measured_height() = 12;
  SendMessage(lb, LB_ADDSTRING, 0, LPARAM("short"));
  EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0), 30);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 1, 0), 12);
  RECT r;
  SendMessage(lb, LB_GETITEMRECT, 1, LPARAM(&r));
  EXPECT_EQ(r.top, 30);
  // Item 1 starts where item 0 ends, at 30, and is 12 high: 30 + 12 = 42.
  EXPECT_EQ(r.bottom, 42);
  char text[16];
  EXPECT_EQ(SendMessage(lb, LB_GETTEXT, 1, LPARAM(text)), 5);
  EXPECT_STREQ(text, "short");
}

// What vkey_parent returns to the list: -1, -2 or the index of an item.
int vkey_answer = -1;
std::vector<UINT> vkeys;

LRESULT vkey_parent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_VKEYTOITEM) {
    vkeys.push_back(wParam);
    return vkey_answer;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(ListBox, VKeyToItemAnswersSteerTheKeys) {
  WNDCLASS wc{};
  wc.lpfnWndProc = vkey_parent;
  wc.lpszClassName = "VKeyParent";
  RegisterClass(&wc);
  HWND owner = CreateWindow("VKeyParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300, 0,
                            0, 0, nullptr);
  // LBS_WANTKEYBOARDINPUT makes the list ask its owner about keys. Without LBS_SORT the four
  // strings keep the indexes 0 to 3.
  HWND lb = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_WANTKEYBOARDINPUT, 10, 10,
                         150, 150, owner, HMENU(3), 0, nullptr);
  for (const char* s : {"a", "b", "c", "d"}) SendMessage(lb, LB_ADDSTRING, 0, LPARAM(s));
  SendMessage(lb, LB_SETCURSEL, 0, 0);
  SetFocus(lb);
  pump();
  struct Case { int answer; int want_sel; };
  const Case cases[] = {
      {-1, 1},  // the list does what the key does: Down
      {-2, 1},  // the owner did it all: nothing moves
      {3, 3},   // go to item 3
  };
  // The cases share one list, so the selection carries over: 0 goes to 1, stays at 1, then jumps
  // to 3. Reordering them changes the wanted values.
  for (const Case& c : cases) {
    vkey_answer = c.answer;
    vkeys.clear();
    w16_host_key(VK_DOWN, 0);
    pump();
    ASSERT_EQ(vkeys.size(), 1u);
    EXPECT_EQ(vkeys[0], VK_DOWN);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), c.want_sel) << c.answer;
  }
}

// A horizontal extent wider than the list shows the bar; the owner-drawn items move with
// it, and the bars wait while redraw is off.
TEST_F(ListBox, TheHorizontalExtentScrollsOwnerDrawnItems) {
  measured_height() = 16;
  HWND lb = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_OWNERDRAWFIXED |
                         LBS_NOINTEGRALHEIGHT, 10, 10, 200, 100, parent, HMENU(9), 0, nullptr);
  RECT client{};
  GetClientRect(lb, &client);
  SendMessage(lb, WM_SETREDRAW, FALSE, 0);
  static int value = 1;
  // Forty items of 16 pixels need 640, far more than the list's height of 100, so the vertical bar
  // is needed too. One address can serve them all because nothing sorts or compares the data.
  for (int i = 0; i < 40; ++i) SendMessage(lb, LB_ADDSTRING, 0, LPARAM(&value));
  SendMessage(lb, LB_SETHORIZONTALEXTENT, 1000, 0);
  int low = -1, high = -1;
  GetScrollRange(lb, SB_HORZ, &low, &high);
  EXPECT_EQ(high, 0) << "no bar while redraw is off";
  SendMessage(lb, WM_SETREDRAW, TRUE, 0);
  // Read again because bars that appear take room from the client area, and the checks below
  // depend on its present width.
  GetClientRect(lb, &client);
  GetScrollRange(lb, SB_HORZ, &low, &high);
  // The last position puts the right end of the extent at the client's right edge: a client 180
  // wide would give 820.
  EXPECT_EQ(high, 1000 - client.right);
  GetScrollRange(lb, SB_VERT, &low, &high);
  EXPECT_GT(high, 0);

  SendMessage(lb, WM_HSCROLL, SB_PAGERIGHT, 0);
  EXPECT_EQ(GetScrollPos(lb, SB_HORZ), client.right);
  drawn().clear();
  InvalidateRect(lb, nullptr, TRUE);
  UpdateWindow(lb);
  ASSERT_FALSE(drawn().empty());
  // The item rectangle spans the whole extent, 1000 wide, and is shifted left by the scroll
  // position.
  EXPECT_EQ(drawn()[0].rcItem.left, -client.right);
  EXPECT_EQ(drawn()[0].rcItem.right, 1000 - client.right);
  SendMessage(lb, WM_HSCROLL, SB_RIGHT, 0);
  EXPECT_EQ(GetScrollPos(lb, SB_HORZ), 1000 - client.right);
  SendMessage(lb, WM_HSCROLL, SB_LEFT, 0);
  EXPECT_EQ(GetScrollPos(lb, SB_HORZ), 0);
  DestroyWindow(lb);
}

}  // namespace
