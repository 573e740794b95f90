// Classes and windows: registration, words and longs, procedure values, properties,
// the tree, and calls with stale handles.
#include <gtest/gtest.h>

#include <w16/host.h>
#include <w16/windows.h>

#include "message_trace.h"

namespace {

// These tests check window and class calls by their return values and by the order of the traced
// messages, not by pixels. Each test starts a screen and has its windows destroyed at the end, but
// the globals and static locals live on, so a test sets or clears those it uses before reading
// them. Window procedures are swapped in by subclassing, while hooks given to trace::set_hook may
// answer a message in advance: they return true and leave the result in *r, or return false to let
// normal handling go on.
class Windows : public ::testing::Test {
 protected:
  void SetUp() override { trace::start_screen(); }
  void TearDown() override { trace::destroy_all(); }
};

LRESULT plain_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

int g_subclass_calls = 0;
// This must hold the replaced procedure before subclass_proc gets a message it passes on, since
// CallWindowProc is given whatever is stored here.
WNDPROC g_old_proc = nullptr;
LRESULT subclass_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // This message is answered before the counter, so g_subclass_calls counts only what is passed
  // on. The answer 77, against 55 from answer_proc, shows which procedure is installed.
  if (m == WM_USER + 5) return 77;
  ++g_subclass_calls;
  return CallWindowProc(g_old_proc, h, m, w, l);
}

// Everything else gets 0 without default handling. A window created with this procedure would
// refuse its own WM_NCCREATE, so the tests install it only on windows that already exist.
LRESULT answer_proc(HWND, UINT m, WPARAM, LPARAM) { return m == WM_USER + 5 ? 55 : 0; }

TEST_F(Windows, RegisteringTheSameClassTwiceFails) {
  WNDCLASS wc{};
  wc.lpfnWndProc = plain_proc;
  wc.lpszClassName = "TwiceClass";
  wc.hInstance = 40;
  wc.cbWndExtra = 6;
  wc.cbClsExtra = 4;
  ATOM a = RegisterClass(&wc);
  ASSERT_NE(a, 0);
  // Atoms for strings lie from 0xC000 upwards, so a smaller number would not be a valid class
  // atom.
  EXPECT_GE(a, 0xC000);
  EXPECT_EQ(RegisterClass(&wc), 0);
  WNDCLASS got{};
  // The class is found under the same instance, 40, whatever the case of its name. CreateWindow
  // below uses a third spelling for the same reason.
  ASSERT_TRUE(GetClassInfo(40, "twiceclass", &got));
  EXPECT_EQ(got.cbWndExtra, 6);
  EXPECT_EQ(got.lpfnWndProc, plain_proc);
  HWND w = CreateWindow("TWICECLASS", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 40, nullptr);
  ASSERT_TRUE(w);
  EXPECT_FALSE(UnregisterClass("TwiceClass", 40));  // a window still uses it
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClass("TwiceClass", 40));
  EXPECT_FALSE(GetClassInfo(40, "TwiceClass", &got));
}

TEST_F(Windows, ExtraBytesHoldWhatTheClassReservesAndNoMore) {
  WNDCLASS wc{};
  wc.lpfnWndProc = plain_proc;
  wc.lpszClassName = "ExtraClass";
  wc.cbWndExtra = 10;
  wc.cbClsExtra = 2;
  RegisterClass(&wc);
  HWND w = CreateWindow("ExtraClass", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_TRUE(w);
  struct Case { int index; int size; bool fits; };
  // An access fits when index plus size is at most the 10 reserved bytes: 8 + 2 = 10 fits, 9 + 2 =
  // 11 does not, and 3 + 8 = 11 fails likewise.
  const Case cases[] = {{0, 2, true}, {8, 2, true}, {9, 2, false}, {6, 4, true}, {7, 4, false},
                        {2, 8, true}, {3, 8, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index * 10 + c.size);
    if (c.size == 2) {
      SetWindowWord(w, c.index, 0xBEEF);
      // Byte 9 already holds part of the value written at index 8, so reading 0 at index 9 shows
      // that the read itself is refused and not merely that the write was dropped.
      EXPECT_EQ(GetWindowWord(w, c.index), c.fits ? 0xBEEF : 0);
    } else if (c.size == 4) {
      SetWindowLong(w, c.index, 0x12345678);
      EXPECT_EQ(GetWindowLong(w, c.index), c.fits ? 0x12345678 : 0);
    } else {
      // An address serves as the value, so that a slot keeping just 32 bits is noticed when
      // addresses are wider than that.
      LONG_PTR v = LONG_PTR(&cases);
      SetWindowLongPtr(w, c.index, v);
      if (c.fits) EXPECT_EQ(GetWindowLongPtr(w, c.index), v);
      else EXPECT_NE(GetWindowLongPtr(w, c.index), v);
    }
  }
  SetClassWord(w, 0, 0x4242);
  EXPECT_EQ(GetClassWord(w, 0), 0x4242);
  // The class has 2 extra bytes. A word at index 1 would need bytes 1 and 2, one past the end, so
  // it reads as 0.
  EXPECT_EQ(GetClassWord(w, 1), 0);
}

TEST_F(Windows, SubclassingThroughTheWholePointerAndThroughTheCookie) {
  HWND w = CreateWindow(trace::plain_class(), "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  // The pointer-sized call returns the former procedure as a real pointer, which subclass_proc
  // needs to pass messages on.
  g_old_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(w, GWL_WNDPROC, LONG_PTR(subclass_proc)));
  ASSERT_TRUE(g_old_proc);
  EXPECT_EQ(SendMessage(w, WM_USER + 5, 0, 0), 77);
  g_subclass_calls = 0;
  SendMessage(w, WM_NULL, 0, 0);
  EXPECT_EQ(g_subclass_calls, 1);

  // The 32-bit value stands for the procedure wherever one is taken.
  LONG cookie = GetWindowLong(w, GWL_WNDPROC);
  EXPECT_NE(cookie, 0);
  // The number cast to WNDPROC is no address that could be called directly. CallWindowProc has to
  // recognise it and look up subclass_proc, which the answer 77 confirms.
  EXPECT_EQ(CallWindowProc(reinterpret_cast<WNDPROC>(LONG_PTR(cookie)), w, WM_USER + 5, 0, 0), 77);
  // Writing the value back just as it was read must leave the same procedure installed, since
  // programs save and restore it in this way.
  LONG old = SetWindowLong(w, GWL_WNDPROC, GetWindowLong(w, GWL_WNDPROC));
  EXPECT_EQ(old, cookie);
  EXPECT_EQ(SendMessage(w, WM_USER + 5, 0, 0), 77);

  HWND other = CreateWindow(trace::plain_class(), "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  SetWindowLongPtr(other, GWL_WNDPROC, LONG_PTR(answer_proc));
  // The value taken from one window also works in another. Read at pointer width, the slot then
  // gives answer_proc itself and not the 32-bit number.
  SetWindowLong(w, GWL_WNDPROC, GetWindowLong(other, GWL_WNDPROC));
  EXPECT_EQ(SendMessage(w, WM_USER + 5, 0, 0), 55);
  EXPECT_EQ(GetWindowLongPtr(w, GWL_WNDPROC), LONG_PTR(answer_proc));
  // A number that is no procedure is refused and changes nothing.
  EXPECT_EQ(SetWindowLong(w, GWL_WNDPROC, 0x1234), 0);
  EXPECT_EQ(SendMessage(w, WM_USER + 5, 0, 0), 55);
}

TEST_F(Windows, DialogProcedureSlotIsPointerSized) {
  WNDCLASS wc{};
  wc.lpfnWndProc = plain_proc;
  wc.lpszClassName = "DlgLike";
  wc.cbWndExtra = DLGWINDOWEXTRA;
  RegisterClass(&wc);
  HWND d = CreateWindow("DlgLike", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  SetWindowLongPtr(d, DWL_DLGPROC, LONG_PTR(answer_proc));
  EXPECT_EQ(GetWindowLongPtr(d, DWL_DLGPROC), LONG_PTR(answer_proc));
  // The value differs in each of its 8 bytes, so a cut or shifted store would show. Reading
  // DWL_DLGPROC again afterwards proves that the two slots do not overlap.
  SetWindowLongPtr(d, DWL_USER, 0x1122334455667788LL);
  EXPECT_EQ(GetWindowLongPtr(d, DWL_USER), 0x1122334455667788LL);
  EXPECT_EQ(GetWindowLongPtr(d, DWL_DLGPROC), LONG_PTR(answer_proc));
}

TEST_F(Windows, PropertiesIgnoreCaseAndSurviveEnumeration) {
  HWND w = CreateWindow(trace::plain_class(), "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  EXPECT_TRUE(SetProp(w, "Alpha", 100));
  EXPECT_TRUE(SetProp(w, "beta", 200));
  // This replaces the value stored as "Alpha" and adds no third property, which is why the
  // enumeration below sees two.
  EXPECT_TRUE(SetProp(w, "ALPHA", 101));
  EXPECT_EQ(GetProp(w, "alpha"), 101);
  // The callback is a plain function pointer and cannot capture, so the counter is static; it is
  // set to 0 separately because a static keeps its value between runs.
  static int seen;
  seen = 0;
  // The callback removes the very entry it is visiting. Both must still be visited, so the
  // enumeration may not lose its place when the list shrinks.
  EXPECT_NE(EnumProps(w, [](HWND h, LPCSTR name, HANDLE) -> BOOL {
              ++seen;
              RemoveProp(h, name);
              return TRUE;
            }),
            0);
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(GetProp(w, "beta"), 0);
  EXPECT_EQ(RemoveProp(w, "beta"), 0);
}

TEST_F(Windows, TreeQueries) {
  HWND top = trace::make_top("Tree Top");
  HWND a = trace::make_child(top, 1, 0, 0, 50, 50);
  HWND b = trace::make_child(top, 2, 60, 0, 50, 50);
  HWND inner = trace::make_child(a, 3, 5, 5, 10, 10);
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);  // children keep their creation order
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
  EXPECT_EQ(GetParent(inner), a);
  EXPECT_TRUE(IsChild(top, inner));
  EXPECT_FALSE(IsChild(a, b));
  EXPECT_EQ(GetParent(top), 0);
  EXPECT_EQ(GetWindowWord(b, GWW_ID), 2);
  EXPECT_EQ(FindWindow("traced", "tree top"), top);
  EXPECT_EQ(FindWindow(nullptr, "Tree Top"), top);
  EXPECT_EQ(FindWindow("Plain", nullptr), 0);
  HWND cafe = trace::make_top("Caf\xE9", WS_POPUP);  // Windows-1252 letters ignore case too
  EXPECT_EQ(FindWindow(nullptr, "CAF\xC9"), cafe);
  EXPECT_EQ(FindWindow(nullptr, "CAFE"), 0);
  static std::vector<HWND> seen;
  seen.clear();
  // The walk goes down before it goes on: `inner` comes straight after its parent a and before a's
  // sibling b.
  EnumChildWindows(top, [](HWND h, LPARAM) -> BOOL { seen.push_back(h); return TRUE; }, 0);
  EXPECT_EQ(seen, (std::vector<HWND>{a, inner, b}));

  RECT rc;
  GetWindowRect(inner, &rc);
  POINT origin{0, 0};
  ClientToScreen(a, &origin);
  EXPECT_EQ(rc.left, origin.x + 5);
  POINT p{int16_t(rc.left + 1), int16_t(rc.top + 1)};
  EXPECT_EQ(WindowFromPoint(p), inner);
  POINT in_top = p;
  ScreenToClient(top, &in_top);
  // ChildWindowFromPoint looks at direct children only, so it gives a, while WindowFromPoint goes
  // down to `inner` for the same spot.
  EXPECT_EQ(ChildWindowFromPoint(top, in_top), a);
  POINT pts[1] = {{0, 0}};
  // The origin of `inner` is 5,5 in `top`, and b starts at 60,0 there, so the point becomes -55,5
  // as seen from b.
  MapWindowPoints(inner, b, pts, 1);
  EXPECT_EQ(pts[0].x, 5 - 60);
  EXPECT_EQ(pts[0].y, 5);

  EXPECT_EQ(SetParent(inner, b), a);
  EXPECT_EQ(GetParent(inner), b);
  EXPECT_TRUE(IsChild(b, inner));
}

TEST_F(Windows, StaleHandlesFailWithoutHarm) {
  HWND w = trace::make_top("Gone");
  DestroyWindow(w);
  // The rectangle starts with known numbers, so that the check after GetWindowRect can tell that a
  // failed call leaves it untouched.
  RECT rc{1, 2, 3, 4};
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(DestroyWindow(w));
  EXPECT_EQ(SendMessage(w, WM_SETTEXT, 0, LPARAM("x")), 0);
  EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
  EXPECT_EQ(GetWindowLong(w, GWL_STYLE), 0);
  EXPECT_EQ(SetWindowLong(w, GWL_STYLE, 0), 0);
  EXPECT_EQ(GetParent(w), 0);
  EXPECT_FALSE(SetWindowPos(w, 0, 1, 1, 1, 1, 0));
  EXPECT_FALSE(ShowWindow(w, SW_SHOW));
  EXPECT_EQ(GetDC(w), 0);
  EXPECT_EQ(SetTimer(w, 1, 10, nullptr), 0);
  EXPECT_FALSE(SetProp(w, "x", 1));
  EXPECT_EQ(SetFocus(w), 0);
  EXPECT_EQ(GetFocus(), 0);
  GetWindowRect(w, &rc);
  EXPECT_EQ(rc.left, 1);
  EXPECT_EQ(DefWindowProc(w, WM_GETTEXTLENGTH, 0, 0), 0);
  for (HWND junk : {HWND(1), HWND(31), HWND(0x7FFF), HWND(0xFFFE)}) {
    EXPECT_FALSE(IsWindow(junk));
    EXPECT_EQ(GetWindowTextLength(junk), 0);
  }
}

// A window that destroys itself while it handles a message, and one whose WM_CREATE fails.
bool destroy_hook(HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
  if (m == WM_USER + 1) {
    DestroyWindow(h);
    *r = 9;
    return true;
  }
  // Only children destroy themselves on a click, timer or paint. Without the style check the top
  // window would vanish at its own first WM_PAINT and take the children along.
  bool child = GetWindowLong(h, GWL_STYLE) & WS_CHILD;
  if (child && (m == WM_LBUTTONDOWN || m == WM_TIMER || m == WM_PAINT)) {
    DestroyWindow(h);
    *r = 0;
    return true;
  }
  return false;
}

TEST_F(Windows, AProcedureMayDestroyItsOwnWindow) {
  trace::set_hook(destroy_hook);
  HWND top = trace::make_top("Self");
  HWND child = trace::make_child(top, 1, 10, 10, 40, 40);
  // The result 9 has to reach the sender even though the window no longer exists when its
  // procedure returns.
  EXPECT_EQ(SendMessage(child, WM_USER + 1, 0, 0), 9);
  EXPECT_FALSE(IsWindow(child));
  // Inside a dispatched message, from the queue: a click, a timer, a paint.
  HWND c2 = trace::make_child(top, 2, 10, 10, 40, 40);
  RECT rc;
  GetWindowRect(c2, &rc);
  w16_host_click(rc.left + 5, rc.top + 5, 1);
  w16_host_pump();
  EXPECT_FALSE(IsWindow(c2));
  HWND c3 = trace::make_child(top, 3, 10, 10, 40, 40);
  SetTimer(c3, 1, 10, nullptr);
  w16_host_advance_time(20);
  w16_host_pump();
  EXPECT_FALSE(IsWindow(c3));
  EXPECT_TRUE(IsWindow(top));
  // This child gets neither a click nor a timer, so its first WM_PAINT is what makes it destroy
  // itself.
  HWND c4 = trace::make_child(top, 4, 10, 10, 40, 40);
  w16_host_pump();
  EXPECT_FALSE(IsWindow(c4));
}

UINT g_refused = 0;
bool refuse_creation(HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
  // Only the chosen message is answered; the rest goes through normal handling. The two refuse
  // with different values: WM_CREATE with -1, WM_NCCREATE with 0.
  if (m != g_refused) return false;
  *r = m == WM_CREATE ? -1 : 0;
  return true;
}

TEST_F(Windows, CreationFailsWhenTheWindowRefusesIt) {
  using Names = std::vector<std::string>;
  struct Case { UINT refused; Names expected; };
  const Case cases[] = {
      {WM_NCCREATE, {"WM_NCCREATE", "WM_NCDESTROY"}},
      {WM_CREATE, {"WM_NCCREATE", "WM_CREATE", "WM_DESTROY", "WM_NCDESTROY"}},
  };
  trace::set_hook(refuse_creation);
  for (const Case& c : cases) {
    // The choice has to be made before make_top, because both messages are sent while the window
    // is being created.
    g_refused = c.refused;
    trace::clear();
    EXPECT_EQ(trace::make_top("Fails"), 0);
    // Creation returns no handle to filter by, so 0 is passed here. Refusing WM_NCCREATE ends with
    // WM_NCDESTROY alone; WM_DESTROY follows only when creation got as far as WM_CREATE.
    EXPECT_EQ(trace::names(0, {"WM_NCCREATE", "WM_CREATE", "WM_DESTROY", "WM_NCDESTROY"}), c.expected);
    EXPECT_EQ(GetTopWindow(0), 0);
  }
}

TEST_F(Windows, TextGoesThroughTheMessages) {
  HWND w = trace::make_top("Hello");
  char buf[4];
  // Four bytes hold three characters and the terminating zero, so "Hello" is cut to "Hel", and the
  // returned count leaves out the zero.
  EXPECT_EQ(GetWindowText(w, buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "Hel");
  SetWindowText(w, "Changed");
  EXPECT_EQ(GetWindowTextLength(w), 7);
  auto n = trace::names(w, {"WM_SETTEXT", "WM_GETTEXT", "WM_GETTEXTLENGTH"});
  EXPECT_EQ(n, (std::vector<std::string>{"WM_GETTEXT", "WM_SETTEXT", "WM_GETTEXTLENGTH"}));
}

TEST_F(Windows, EnableWindowTellsTheWindowAndDropsTheFocus) {
  HWND top = trace::make_top("En");
  HWND c = trace::make_child(top, 1, 0, 0, 20, 20);
  SetFocus(c);
  trace::clear();
  // EnableWindow returns whether the window was disabled before the call: false here, and true
  // when it is enabled again below.
  EXPECT_FALSE(EnableWindow(c, FALSE));
  EXPECT_FALSE(IsWindowEnabled(c));
  EXPECT_NE(GetFocus(), c);
  EXPECT_TRUE(EnableWindow(c, TRUE));
  auto n = trace::names(c, {"WM_ENABLE", "WM_KILLFOCUS"});
  // Disabling takes the focus away before the window hears of WM_ENABLE; the second WM_ENABLE
  // comes from enabling it again.
  EXPECT_EQ(n, (std::vector<std::string>{"WM_KILLFOCUS", "WM_ENABLE", "WM_ENABLE"}));
}

TEST_F(Windows, OwnedAndTopmostWindowsKeepTheirPlaceInTheZOrder) {
  HWND owner = trace::make_top("Owner");
  HWND owned = CreateWindow(trace::traced_class(), "Owned", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20,
                            owner, 0, 0, nullptr);
  HWND other = trace::make_top("Other");
  HWND topmost = CreateWindowEx(WS_EX_TOPMOST, trace::traced_class(), "Topmost",
                                WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, 0, 0, 0, nullptr);
  // Activating `other` first puts it above the owner, so the second activation really has to raise
  // the owner, with its popup, past it.
  SetActiveWindow(other);
  SetActiveWindow(owner);
  std::vector<HWND> order;
  for (HWND h = GetTopWindow(0); h; h = GetWindow(h, GW_HWNDNEXT)) order.push_back(h);
  // The topmost window stays first; the owned popup comes up with its owner, above it.
  EXPECT_EQ(order, (std::vector<HWND>{topmost, owned, owner, other}));
  // The window first leaves the topmost group and then goes to the very end. GW_HWNDLAST, asked
  // from any top-level window, must then find it.
  SetWindowPos(topmost, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(topmost, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetWindow(owner, GW_HWNDLAST), topmost);
}

}  // namespace
