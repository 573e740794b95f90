// Buttons: clicks and the space bar by style, check states, user buttons' notifications,
// owner-drawn buttons' WM_DRAWITEM.
#include "user/tests/controls_support.h"

#include <algorithm>

namespace {

using namespace ctltest;

// Drives BUTTON windows with synthetic mouse and key input and checks what they report back. The
// fixture gives a test a fresh screen and parent window; make() or a direct CreateWindow adds
// buttons, click() presses one, and pump() lets the resulting messages run before results are
// read. State is read from the button by message, while notifications are read from what the
// parent recorded, filtered by control id. Those records pile up, so a test clears them before the
// step it measures.
class Button : public ::testing::Test {
 protected:
  void SetUp() override {
    start_screen();
    parent = make_parent();
  }
  void TearDown() override { destroy_all(); }
  HWND make(DWORD style, const char* text = "&Press") {
    // The menu argument of a child window is its control id, here 4, which codes_from(4) later
    // filters on.
    HWND b = CreateWindow("BUTTON", text, WS_CHILD | WS_VISIBLE | style, 10, 10, 120, 24, parent,
                          HMENU(4), 0, nullptr);
    pump();
    // Creation and the first paint may already have notified the parent; dropping that leaves only
    // what the test causes.
    notes().clear();
    return b;
  }
  void click(HWND b) {
    // The point lies well inside the 120 by 24 button, at half its height.
    POINT p = screen_point(b, 10, 12);
    w16_host_click(p.x, p.y, 1);
    pump();
  }
  HWND parent = 0;
};

TEST_F(Button, ClicksChangeTheCheckByStyle) {
  struct Case {
    const char* what;
    DWORD style;
    std::vector<UINT> checks;  // BM_GETCHECK after each of three clicks
  };
  // All cases start unchecked. The three-state button cycles 0, 1, 2, 0, so three clicks bring it
  // back to its start.
  const Case cases[] = {
      {"push button", BS_PUSHBUTTON, {0, 0, 0}},
      {"check box: the owner checks it", BS_CHECKBOX, {0, 0, 0}},
      {"auto check box", BS_AUTOCHECKBOX, {1, 0, 1}},
      {"auto three-state", BS_AUTO3STATE, {1, 2, 0}},
      {"auto radio button stays checked", BS_AUTORADIOBUTTON, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND b = make(c.style);
    for (UINT want : c.checks) {
      click(b);
      EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), LRESULT(want));
    }
    // Comparing the whole list also shows that three clicks in a row are not reported as a double
    // click.
    EXPECT_EQ(codes_from(4), (std::vector<int>{BN_CLICKED, BN_CLICKED, BN_CLICKED}));
    // The next case reuses the same id and position, so the old button has to go first.
    DestroyWindow(b);
  }
}

TEST_F(Button, AGroupBoxLetsClicksThroughToWhatItFrames) {
  // The group box is created after the check box, so it lies above it.
  HWND inside = make(BS_AUTOCHECKBOX);
  HWND group = CreateWindow("BUTTON", "Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 0, 200, 60,
                            parent, HMENU(5), 0, nullptr);
  pump();
  notes().clear();
  // The click lands at 20,22 in the parent, which is also inside the group box's 200 by 60 area.
  // The check changes only if the group box declines the hit.
  click(inside);
  EXPECT_EQ(SendMessage(inside, BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(codes_from(4), std::vector<int>{BN_CLICKED});
  DestroyWindow(group);
}

TEST_F(Button, SpaceBarClicksTheFocusedButton) {
  HWND b = make(BS_AUTOCHECKBOX);
  SetFocus(b);
  w16_host_key(VK_SPACE, 0);
  pump();
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(codes_from(4), std::vector<int>{BN_CLICKED});
  // BM_GETSTATE combines check and focus bits, hence the mask instead of an equality.
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_FOCUS);
}

TEST_F(Button, AutoRadioButtonsUncheckTheirGroup) {
  // WS_GROUP opens a group that runs until the next WS_GROUP sibling in creation order: A and B
  // form one, C starts another.
  HWND a = CreateWindow("BUTTON", "A", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 0, 0,
                        60, 20, parent, HMENU(1), 0, nullptr);
  HWND b = CreateWindow("BUTTON", "B", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 20, 60, 20,
                        parent, HMENU(2), 0, nullptr);
  HWND other = CreateWindow("BUTTON", "C", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON,
                            0, 40, 60, 20, parent, HMENU(3), 0, nullptr);
  SendMessage(a, BM_SETCHECK, 1, 0);
  SendMessage(other, BM_SETCHECK, 1, 0);
  click(b);
  EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), 1) << "another group";
}

TEST_F(Button, UserButtonNotifiesItsStates) {
  EXPECT_EQ(BS_USERBUTTON, 8);
  HWND b = make(BS_USERBUTTON);
  click(b);
  std::vector<int> got = codes_from(4);
  std::vector<int> want = {BN_HILITE, BN_UNHILITE, BN_CLICKED};
  std::vector<int> without_paint;
  // How often a button paints is not fixed, so BN_PAINT is left out before the order of the other
  // codes is compared.
  for (int c : got)
    if (c != BN_PAINT) without_paint.push_back(c);
  EXPECT_EQ(without_paint, want);
  notes().clear();
  EnableWindow(b, FALSE);
  pump();
  std::vector<int> disabled = codes_from(4);
  // Disabling may repaint too, so only the presence of BN_DISABLE is required.
  EXPECT_NE(std::find(disabled.begin(), disabled.end(), BN_DISABLE), disabled.end());
  notes().clear();
  InvalidateRect(b, nullptr, TRUE);
  // UpdateWindow delivers WM_PAINT directly, so no pump() is needed before reading the codes.
  UpdateWindow(b);
  EXPECT_EQ(codes_from(4), std::vector<int>{BN_PAINT});
}

TEST_F(Button, OwnerDrawnButtonGetsDrawItem) {
  HWND b = make(BS_OWNERDRAW);
  drawn().clear();
  POINT p = screen_point(b, 10, 12);
  // Press and release are sent apart, so the drawing made while the button is held down can be
  // examined.
  w16_host_mouse_button(p.x, p.y, 1, 1);
  pump();
  ASSERT_FALSE(drawn().empty());
  const DRAWITEMSTRUCT& d = drawn().back();
  EXPECT_EQ(d.CtlType, ODT_BUTTON);
  EXPECT_EQ(d.CtlID, 4);
  EXPECT_EQ(d.hwndItem, b);
  EXPECT_TRUE(d.itemState & ODS_SELECTED);
  w16_host_mouse_button(p.x, p.y, 1, 0);
  pump();
  EXPECT_FALSE(drawn().back().itemState & ODS_SELECTED);
  EXPECT_EQ(codes_from(4), std::vector<int>{BN_CLICKED});
  // A double click on an owner-drawn button is its own notification.
  notes().clear();
  w16_host_double_click(p.x, p.y, 1);
  pump();
  std::vector<int> got = codes_from(4);
  // The first press of the pair may add codes of its own, so the list is searched and not
  // compared.
  EXPECT_NE(std::find(got.begin(), got.end(), BN_DOUBLECLICKED), got.end());
}

}  // namespace
