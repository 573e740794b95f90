// Input: keys and their translation, mouse messages, double clicks, capture, key state.
#include <gtest/gtest.h>

#include <w16/host.h>
#include <w16/windows.h>

#include "message_trace.h"

namespace {

// Injects keys and mouse actions through the host, pumps the queue, and checks which messages
// reached which window and with what parameters. Injected input changes nothing until it is
// pumped, so the tests follow one pattern: clear the trace, inject, pump, then filter the log with
// of(). SetUp makes an active top-level window and clears the trace last, so that the messages of
// its creation are not counted.
class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    trace::start_screen();
    top = trace::make_top("Input", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    w16_host_pump();
    trace::clear();
  }
  void TearDown() override { trace::destroy_all(); }

  // Returns copies, so a result stays valid after the log is cleared or grows.
  std::vector<trace::Entry> of(UINT msg) {
    std::vector<trace::Entry> out;
    for (auto& e : trace::log())
      if (e.msg == msg) out.push_back(e);
    return out;
  }
  POINT client_point(HWND h, int x, int y) {
    POINT p{int16_t(x), int16_t(y)};
    ClientToScreen(h, &p);
    return p;
  }
  HWND top = 0;
};

// Ctrl with a letter gives its place in the alphabet: 'Z' - 'A' + 1 = 26. A msg of 0 marks keys
// that must give no character at all, such as F5, Left and Ctrl+Alt+A.
TEST_F(Input, TranslateMessageMakesWindows1252Characters) {
  struct Case { UINT vk; UINT mods; UINT msg; int ch; };
  const Case cases[] = {
      {'A', 0, WM_CHAR, 'a'},           {'A', W16_MOD_SHIFT, WM_CHAR, 'A'},
      {'A', W16_MOD_CTRL, WM_CHAR, 1},  {'Z', W16_MOD_CTRL, WM_CHAR, 26},
      {'7', W16_MOD_SHIFT, WM_CHAR, '&'}, {VK_OEM_1, 0, WM_CHAR, ';'},
      {VK_OEM_7, W16_MOD_SHIFT, WM_CHAR, '"'}, {VK_RETURN, 0, WM_CHAR, '\r'},
      {VK_RETURN, W16_MOD_CTRL, WM_CHAR, '\n'}, {VK_BACK, 0, WM_CHAR, 8},
      {VK_ESCAPE, 0, WM_CHAR, 27},      {VK_NUMPAD4, 0, WM_CHAR, '4'},
      {'F', W16_MOD_ALT, WM_SYSCHAR, 'f'}, {VK_F5, 0, 0, 0}, {VK_LEFT, 0, 0, 0},
      {'A', W16_MOD_CTRL | W16_MOD_ALT, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk * 100 + c.mods);
    trace::clear();
    w16_host_key(c.vk, c.mods);
    w16_host_pump();
    auto chars = of(WM_CHAR);
    auto sys = of(WM_SYSCHAR);
    if (c.msg == 0) {
      EXPECT_TRUE(chars.empty() && sys.empty());
      continue;
    }
    auto& got = c.msg == WM_CHAR ? chars : sys;
    // Exactly one character is required; the assertion also protects the index below.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(int(got[0].wParam), c.ch);
  }
}

TEST_F(Input, TypedTextArrivesAsCharactersInOrder) {
  w16_host_type("Ab 1é");  // é has no key on the layout: it comes as WM_CHAR alone
  w16_host_pump();
  std::string s;
  for (auto& e : of(WM_CHAR)) s += char(e.wParam);
  EXPECT_EQ(s, "Ab 1\xE9");
}

// The low word is the repeat count and bits 16 to 23 the scan code. Bit 29 says Alt is down, bit
// 30 that the key was down before, bit 31 that it is being released. The second Q press thus adds
// 0x40000000 to 0x00100001, and releasing X under Alt gives 0xE02D0001.
TEST_F(Input, KeyMessagesCarryRepeatScanAndTransitionBits) {
  w16_host_key_event('Q', 1);
  w16_host_key_event('Q', 1);  // auto-repeat
  w16_host_key_event('Q', 0);
  w16_host_key_event(VK_MENU, 1);
  w16_host_key_event('X', 1);
  w16_host_key_event('X', 0);
  w16_host_key_event(VK_MENU, 0);
  w16_host_pump();
  std::vector<std::pair<UINT, uint32_t>> keys;
  // The character messages lie numerically between WM_KEYDOWN and WM_SYSKEYUP, so the range test
  // has to exclude them.
  for (auto& e : trace::log())
    if (e.msg >= WM_KEYDOWN && e.msg <= WM_SYSKEYUP && e.msg != WM_CHAR && e.msg != WM_SYSCHAR)
      keys.push_back({e.msg, uint32_t(e.lParam)});
  ASSERT_EQ(keys.size(), 7u);
  EXPECT_EQ(keys[0], std::make_pair(UINT(WM_KEYDOWN), uint32_t(0x00100001)));
  EXPECT_EQ(keys[1], std::make_pair(UINT(WM_KEYDOWN), uint32_t(0x40100001)));
  EXPECT_EQ(keys[2], std::make_pair(UINT(WM_KEYUP), uint32_t(0xC0100001)));
  EXPECT_EQ(keys[3].first, UINT(WM_SYSKEYDOWN));
  EXPECT_EQ(keys[4], std::make_pair(UINT(WM_SYSKEYDOWN), uint32_t(0x202D0001)));
  EXPECT_EQ(keys[5], std::make_pair(UINT(WM_SYSKEYUP), uint32_t(0xE02D0001)));
  EXPECT_EQ(keys[6].first, UINT(WM_SYSKEYUP));
}

// Logs the Shift state at the moment K is handled, under the made-up message number 0xFFFF, so
// that of() can find it among the real entries.
bool record_key_state(HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
  if (msg == WM_KEYDOWN && wParam == 'K') trace::log().push_back({0, 0xFFFF, WPARAM(GetKeyState(VK_SHIFT)), 0});
  return false;
}

TEST_F(Input, GetKeyStateFollowsTheMessagesTaken) {
  trace::set_hook(record_key_state);
  w16_host_key('K', W16_MOD_SHIFT);
  MSG m;
  // Nothing taken yet: the state is still the old one, while the keyboard is past it.
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
  w16_host_pump();
  auto rec = of(0xFFFF);
  ASSERT_EQ(rec.size(), 1u);
  // Shift was down while K was being handled, and is up again once the pump has also taken its
  // release.
  EXPECT_NE(rec[0].wParam & 0x8000, 0u);
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
  BYTE state[256];
  GetKeyboardState(state);
  EXPECT_EQ(state['K'] & 0x80, 0);
  (void)m;
  // Toggle keys keep their low bit.
  w16_host_key(VK_CAPITAL, 0);
  w16_host_pump();
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  trace::clear();
  w16_host_key('A', 0);
  w16_host_pump();
  ASSERT_EQ(of(WM_CHAR).size(), 1u);
  EXPECT_EQ(of(WM_CHAR)[0].wParam, 'A');
  // A second press switches the toggle off again, so that Caps Lock does not stay on.
  w16_host_key(VK_CAPITAL, 0);
  w16_host_pump();
}

TEST_F(Input, MouseMessagesCarryClientPointsAndKeyFlags) {
  HWND child = trace::make_child(top, 5, 10, 10, 100, 50);
  w16_host_pump();
  trace::clear();
  POINT p = client_point(child, 20, 30);
  w16_host_key_event(VK_CONTROL, 1);
  // The click sits between the Ctrl events in the queue, and its flags must reflect that moment
  // although everything is pumped later.
  w16_host_click(p.x, p.y, 1);
  w16_host_key_event(VK_CONTROL, 0);
  w16_host_pump();
  auto downs = of(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].hwnd, child);
  EXPECT_EQ(LOWORD(downs[0].lParam), 20);
  EXPECT_EQ(HIWORD(downs[0].lParam), 30);
  EXPECT_EQ(downs[0].wParam, MK_LBUTTON | MK_CONTROL);
  auto ups = of(WM_LBUTTONUP);
  ASSERT_EQ(ups.size(), 1u);
  // On release the left button is already up, so only MK_CONTROL remains.
  EXPECT_EQ(ups[0].wParam, MK_CONTROL);
  // The parent hears of the press, in its own coordinates.
  auto notes = of(WM_PARENTNOTIFY);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].hwnd, top);
  EXPECT_EQ(notes[0].wParam, WM_LBUTTONDOWN);
  // The child starts at x = 10 in the parent and the click is at 20 within it, giving 30.
  EXPECT_EQ(LOWORD(notes[0].lParam), 30);
  // Each mouse message is preceded by WM_SETCURSOR with the hit code and message.
  auto cursors = of(WM_SETCURSOR);
  ASSERT_FALSE(cursors.empty());
  EXPECT_EQ(LOWORD(cursors[0].lParam), HTCLIENT);
}

// The same gesture is sent to a window of each class. The second press becomes WM_LBUTTONDBLCLK
// only for the "Traced" one; the "Plain" one sees two ordinary presses.
TEST_F(Input, DoubleClicksNeedTheClassStyleInTheClientArea) {
  struct Case { const char* cls; UINT expected_second; };
  const Case cases[] = {{"Traced", WM_LBUTTONDBLCLK}, {"Plain", WM_LBUTTONDOWN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    HWND child = trace::make_child(top, 1, 0, 0, 100, 100, WS_CHILD | WS_VISIBLE,
                                   c.cls[0] == 'T' ? trace::traced_class() : trace::plain_class());
    w16_host_pump();
    trace::clear();
    POINT p = client_point(child, 50, 50);
    w16_host_double_click(p.x, p.y, 1);
    w16_host_pump();
    std::vector<UINT> presses;
    for (auto& e : trace::log())
      if (e.hwnd == child && (e.msg == WM_LBUTTONDOWN || e.msg == WM_LBUTTONDBLCLK))
        presses.push_back(e.msg);
    EXPECT_EQ(presses, (std::vector<UINT>{WM_LBUTTONDOWN, c.expected_second}));
    // Two separate clicks never make one.
    trace::clear();
    w16_host_click(p.x, p.y, 1);
    w16_host_click(p.x, p.y, 1);
    w16_host_pump();
    EXPECT_TRUE(of(WM_LBUTTONDBLCLK).empty());
    DestroyWindow(child);
  }
  // On the caption a double click comes to any window, and maximises it.
  RECT rc;
  GetWindowRect(top, &rc);
  trace::clear();
  // Halfway along the 300-pixel window and 10 pixels down, which falls on the caption.
  w16_host_double_click(rc.left + 150, rc.top + 10, 1);
  w16_host_pump();
  auto nc = of(WM_NCLBUTTONDBLCLK);
  ASSERT_EQ(nc.size(), 1u);
  EXPECT_EQ(nc[0].wParam, HTCAPTION);
  EXPECT_TRUE(IsZoomed(top));
}

TEST_F(Input, CaptureTakesTheMouseEverywhere) {
  HWND child = trace::make_child(top, 1, 0, 0, 50, 50);
  w16_host_pump();
  SetCapture(child);
  EXPECT_EQ(GetCapture(), child);
  trace::clear();
  // This point lies outside the top window, which spans 100 to 400 by 100 to 300, so only the
  // capture can bring the move to the child.
  w16_host_mouse_move(600, 400);
  w16_host_pump();
  auto moves = of(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].hwnd, child);
  POINT p = client_point(child, 0, 0);
  // Client coordinates are signed 16-bit values and can be negative under capture, hence the cast.
  EXPECT_EQ(int16_t(LOWORD(moves[0].lParam)), 600 - p.x);
  ReleaseCapture();
  DestroyWindow(child);
  EXPECT_EQ(GetCapture(), 0);
  // Capture passes from top to c2. Destroying c2 must leave no capture instead of handing it back
  // to top.
  SetCapture(top);
  HWND c2 = trace::make_child(top, 2, 0, 0, 50, 50);
  SetCapture(c2);
  DestroyWindow(c2);
  EXPECT_EQ(GetCapture(), 0);
}

TEST_F(Input, ClickingAnInactiveWindowAsksAndActivatesIt) {
  HWND other = trace::make_top("Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 420, 100, 150, 150);
  // The newly made window may be the active one, so activation is moved to top first; otherwise
  // the click would have nothing to activate.
  SetActiveWindow(top);
  w16_host_pump();
  trace::clear();
  RECT rc;
  GetWindowRect(other, &rc);
  w16_host_click(rc.left + 50, rc.top + 80, 1);
  w16_host_pump();
  auto n = trace::names(other, {"WM_MOUSEACTIVATE", "WM_ACTIVATE", "WM_LBUTTONDOWN"});
  EXPECT_EQ(n, (std::vector<std::string>{"WM_MOUSEACTIVATE", "WM_ACTIVATE", "WM_LBUTTONDOWN"}));
  EXPECT_EQ(GetActiveWindow(), other);
  for (auto& e : of(WM_ACTIVATE)) {
    if (e.hwnd == other) {
      EXPECT_EQ(e.wParam, WA_CLICKACTIVE);
    }
  }
}

TEST_F(Input, KeysGoToTheFocusOrAsSystemKeysToTheActiveWindow) {
  HWND child = trace::make_child(top, 1, 0, 0, 50, 50);
  SetFocus(child);
  trace::clear();
  w16_host_key('M', 0);
  w16_host_pump();
  EXPECT_EQ(of(WM_KEYDOWN).size(), 1u);
  EXPECT_EQ(of(WM_KEYDOWN)[0].hwnd, child);
  // With no focus window, the same plain M must arrive at the active window as WM_SYSKEYDOWN,
  // though Alt is not held.
  SetFocus(0);
  trace::clear();
  w16_host_key('M', 0);
  w16_host_pump();
  EXPECT_TRUE(of(WM_KEYDOWN).empty());
  ASSERT_EQ(of(WM_SYSKEYDOWN).size(), 1u);
  EXPECT_EQ(of(WM_SYSKEYDOWN)[0].hwnd, top);
}

// Calls TranslateMessage directly on hand-made messages. The bit suppresses the character only
// when Ctrl is up; with Ctrl held (0x80 in the key state) the character is still made here.
TEST_F(Input, KeysWhoseTextTheHostSendsMakeNoSecondCharacter) {
  // Bit 25 of a key message: the host delivers the character itself as WM_CHAR.
  constexpr LPARAM kTextFollows = LPARAM(1) << 25;
  struct Case { BYTE ctrl; LPARAM bits; bool makes_char; };
  const Case cases[] = {{0, 0, true}, {0, kTextFollows, false}, {0x80, kTextFollows, true}};
  for (const Case& c : cases) {
    BYTE state[256] = {};
    state[VK_CONTROL] = c.ctrl;
    SetKeyboardState(state);
    MSG key{top, WM_KEYDOWN, 'B', 0x00300001 | c.bits, 0, {0, 0}};
    // TRUE means that the message was a key message, not that a character was made, so it holds
    // for the suppressed case too.
    EXPECT_TRUE(TranslateMessage(&key));
    MSG m;
    // Removing the character keeps it from being counted in the next case.
    bool got = PeekMessage(&m, 0, WM_CHAR, WM_CHAR, PM_REMOVE);
    EXPECT_EQ(got, c.makes_char);
  }
  BYTE none[256] = {};
  // Releases the Ctrl key that the last case left down in the key state.
  SetKeyboardState(none);
  MSG other{top, WM_MOUSEMOVE, 0, 0, 0, {0, 0}};
  EXPECT_FALSE(TranslateMessage(&other));
}

}  // namespace
