// Controls whose owner closes them while answering one of their own requests: the colour
// asked while painting, an owner-drawn item's deletion, a notification. The control must
// stop there, touching nothing of what it was (the sanitizer build catches a slip).
#include "user/tests/controls_support.h"

#include <functional>

namespace {

using namespace ctltest;

// Destroys a control from inside its owner's window procedure, while the control is still waiting
// for the owner's answer, and checks that the control is gone afterwards. The test stores the
// control and a message number in two globals, then performs an action that makes the control send
// that message. closing_owner_proc closes the control on the first match and passes other messages
// to parent_proc. While g_close is zero nothing is closed, so creation and filling run
// undisturbed.
HWND g_close = 0;     // the control the owner closes
UINT g_close_on = 0;  // at the first of these messages it gets from it

LRESULT closing_owner_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (g_close && msg == g_close_on) {
    HWND control = g_close;
    // Cleared before DestroyWindow, because destruction can send the owner more messages, such as
    // WM_DELETEITEM for remaining items, and these would match again. The zero also proves to the
    // test that the message came.
    g_close = 0;
    DestroyWindow(control);
    // The answer to WM_CTLCOLOR is a brush handle, so it must be 0 here; TRUE would be taken for a
    // handle.
    return msg == WM_CTLCOLOR ? 0 : TRUE;
  }
  return parent_proc(hwnd, msg, wParam, lParam);
}

class ClosedByOwner : public ::testing::Test {
 protected:
  void SetUp() override {
    start_screen();
    WNDCLASS wc{};
    wc.lpfnWndProc = closing_owner_proc;
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = "CtlClosingOwner";
    RegisterClass(&wc);
    owner = CreateWindow("CtlClosingOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400,
                         300, 0, 0, 0, nullptr);
    pump();
  }
  void TearDown() override {
    // A case whose message never came leaves g_close set, and destroy_all() could then trigger the
    // close.
    g_close = 0;
    destroy_all();
  }
  HWND owner = 0;
};

void repaint(HWND control) {
  InvalidateRect(control, nullptr, TRUE);
  // Paints within this call, so the owner's WM_CTLCOLOR or WM_DRAWITEM arrives before repaint()
  // returns.
  UpdateWindow(control);
}

TEST_F(ClosedByOwner, AControlStopsWhereItsOwnerClosedIt) {
  // Owner-drawn lists without LBS_HASSTRINGS keep the value passed as item data, so this address
  // stands in place of a text.
  static int item = 1;
  struct Case {
    const char* what;
    const char* cls;
    DWORD style;
    UINT close_on;
    std::function<void(HWND)> act;
  };
  // A row pairs an action with the message it provokes. Edit notifications arrive as WM_COMMAND,
  // so replacing the selection or taking the focus is enough to set them off.
  const Case cases[] = {
      {"an edit painting", "EDIT", ES_AUTOHSCROLL, WM_CTLCOLOR, repaint},
      {"a multiline edit painting", "EDIT", ES_MULTILINE | WS_VSCROLL, WM_CTLCOLOR, repaint},
      {"an edit reporting a replaced selection", "EDIT", ES_AUTOHSCROLL, WM_COMMAND,
       [](HWND c) { SendMessage(c, EM_REPLACESEL, 0, LPARAM("abc")); }},
      {"an edit reporting the focus", "EDIT", ES_AUTOHSCROLL, WM_COMMAND, [](HWND c) { SetFocus(c); }},
      {"a list painting", "LISTBOX", LBS_NOTIFY, WM_CTLCOLOR, repaint},
      {"a list emptied, its owner asked to delete the item", "LISTBOX", LBS_OWNERDRAWFIXED,
       WM_DELETEITEM, [](HWND c) { SendMessage(c, LB_RESETCONTENT, 0, 0); }},
      {"a list losing an item", "LISTBOX", LBS_OWNERDRAWFIXED, WM_DELETEITEM,
       [](HWND c) { SendMessage(c, LB_DELETESTRING, 0, 0); }},
      {"a check box painting", "BUTTON", BS_AUTOCHECKBOX, WM_CTLCOLOR, repaint},
      {"a radio button painting", "BUTTON", BS_RADIOBUTTON, WM_CTLCOLOR, repaint},
      {"a drop-down list painting", "COMBOBOX", CBS_DROPDOWNLIST, WM_CTLCOLOR, repaint},
      {"an owner-drawn drop-down list drawing its field", "COMBOBOX",
       CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, WM_DRAWITEM, repaint},
      {"an icon painting", "STATIC", SS_ICON, WM_CTLCOLOR, repaint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND control = CreateWindow(c.cls, "text", WS_CHILD | WS_VISIBLE | WS_BORDER | c.style, 10, 10,
                                200, 80, owner, HMENU(5), 0, nullptr);
    ASSERT_TRUE(control);
    // WM_DELETEITEM is sent only for an item that exists, so the lists get one before they are
    // emptied.
    if (lstrcmp(c.cls, "LISTBOX") == 0)
      SendMessage(control, LB_ADDSTRING, 0,
                  (c.style & LBS_OWNERDRAWFIXED) ? LPARAM(&item) : LPARAM("one"));
    pump();
    // Armed only after the pump, so that the first paint does not use up the close before the
    // action under test.
    g_close = control;
    g_close_on = c.close_on;
    c.act(control);
    pump();
    EXPECT_FALSE(IsWindow(control));
    EXPECT_EQ(g_close, HWND(0)) << "the owner was asked";
  }
}

}  // namespace
