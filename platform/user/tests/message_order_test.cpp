// The order of the messages Windows sends around creation, activation, focus and
// destruction, where programs depend on it.
#include <gtest/gtest.h>

#include <w16/host.h>
#include <w16/windows.h>

#include "message_trace.h"

using Names = std::vector<std::string>;

namespace {

// Used as the filter for trace::names(), so only membership counts here, not order. Messages that
// a test doesn't expect are listed on purpose: a stray WM_KILLFOCUS during creation would get
// through the filter and fail the comparison.
const Names kLifecycle = {"WM_GETMINMAXINFO", "WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE",
                          "WM_SIZE", "WM_MOVE", "WM_SHOWWINDOW", "WM_WINDOWPOSCHANGING",
                          "WM_WINDOWPOSCHANGED", "WM_ACTIVATEAPP", "WM_NCACTIVATE", "WM_ACTIVATE",
                          "WM_SETFOCUS", "WM_KILLFOCUS", "WM_DESTROY", "WM_NCDESTROY",
                          "WM_PARENTNOTIFY"};

// SetUp leaves an empty log, so a test can compare messages from its first CreateWindow on. Tests
// that need a window beforehand call trace::clear() after making it.
class MessageOrder : public ::testing::Test {
 protected:
  void SetUp() override { trace::start_screen(); }
  void TearDown() override { trace::destroy_all(); }
};

TEST_F(MessageOrder, CreatingAVisibleTopLevelWindow) {
  HWND w = trace::make_top("First");
  ASSERT_TRUE(w);
  // The activation messages sit between WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED because the
  // window is activated inside the position change that shows it. Painting and other messages
  // outside kLifecycle may come between without failing the test.
  Names expected = {"WM_GETMINMAXINFO", "WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_SIZE",
                    "WM_MOVE", "WM_SHOWWINDOW", "WM_WINDOWPOSCHANGING", "WM_ACTIVATEAPP",
                    "WM_NCACTIVATE", "WM_ACTIVATE", "WM_SETFOCUS", "WM_WINDOWPOSCHANGED"};
  EXPECT_EQ(trace::names(w, kLifecycle), expected);
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_EQ(GetFocus(), w);
}

TEST_F(MessageOrder, CreatingAChildTellsTheParentAfterwards) {
  HWND top = trace::make_top("Parent");
  trace::clear();
  HWND child = trace::make_child(top, 7, 10, 10, 50, 20);
  ASSERT_TRUE(child);
  // Handle 0 merges the messages of parent and child into one sequence, which is the only way to
  // see where the parent's WM_PARENTNOTIFY falls among the child's own messages.
  Names all = trace::names(0, kLifecycle);
  Names expected = {"WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_SIZE", "WM_MOVE",
                    "WM_PARENTNOTIFY", "WM_SHOWWINDOW", "WM_WINDOWPOSCHANGING",
                    "WM_WINDOWPOSCHANGED"};
  EXPECT_EQ(all, expected);
  const auto& log = trace::log();
  auto it = std::find_if(log.begin(), log.end(), [](auto& e) { return e.msg == WM_PARENTNOTIFY; });
  ASSERT_NE(it, log.end());
  EXPECT_EQ(it->hwnd, top);
  EXPECT_EQ(it->wParam, WM_CREATE);
  // WM_PARENTNOTIFY packs two 16-bit values in lParam: the child's handle in the low word and its
  // id, 7 here, in the high word.
  EXPECT_EQ(LOWORD(it->lParam), child);
  EXPECT_EQ(HIWORD(it->lParam), 7);
}

TEST_F(MessageOrder, ActivatingAnotherWindow) {
  HWND a = trace::make_top("A");
  // This style has no WS_VISIBLE, so B starts hidden and ShowWindow is what makes it active.
  // Clearing the log after that leaves only the switch from B back to A.
  HWND b = trace::make_top("B", WS_OVERLAPPEDWINDOW);
  ShowWindow(b, SW_SHOWNORMAL);
  trace::clear();
  SetActiveWindow(a);
  // WM_ACTIVATEAPP is let through the filter although it is not expected, so that its absence is
  // really checked.
  Names only = {"WM_NCACTIVATE", "WM_ACTIVATE", "WM_SETFOCUS", "WM_KILLFOCUS", "WM_ACTIVATEAPP"};
  // The window losing activation hears first; the application stays active throughout.
  EXPECT_EQ(trace::names(0, only),
            (Names{"WM_NCACTIVATE", "WM_ACTIVATE", "WM_NCACTIVATE", "WM_ACTIVATE", "WM_KILLFOCUS",
                   "WM_SETFOCUS"}));
  const auto& log = trace::log();
  std::vector<HWND> who;
  for (auto& e : log)
    if (e.msg == WM_NCACTIVATE || e.msg == WM_ACTIVATE) who.push_back(e.hwnd);
  // The names alone repeat the same pair twice, so the handles are needed to show that B's pair
  // comes before A's.
  EXPECT_EQ(who, (std::vector<HWND>{b, b, a, a}));
  for (auto& e : log) {
    if (e.msg == WM_ACTIVATE && e.hwnd == a) {
      EXPECT_EQ(e.wParam, WA_ACTIVE);
      // The low word of lParam names the window on the other side of the switch: A, being
      // activated, is told about B.
      EXPECT_EQ(LOWORD(e.lParam), b);
    }
    if (e.msg == WM_ACTIVATE && e.hwnd == b) {
      EXPECT_EQ(e.wParam, WA_INACTIVE);
    }
  }
  EXPECT_EQ(GetTopWindow(0), a);
}

TEST_F(MessageOrder, FocusMovesWithTheOtherWindowInEachMessage) {
  HWND top = trace::make_top("Top");
  HWND e1 = trace::make_child(top, 1, 0, 0, 50, 20);
  HWND e2 = trace::make_child(top, 2, 0, 30, 50, 20);
  SetFocus(e1);
  trace::clear();
  // SetFocus returns the window that had the focus before.
  EXPECT_EQ(SetFocus(e2), e1);
  // The log is unfiltered, so exactly two entries also means that moving the focus between
  // siblings causes no activation messages. The assertion must stop the test here, as the lines
  // below index the log.
  ASSERT_EQ(trace::log().size(), 2u);
  EXPECT_EQ(trace::log()[0].hwnd, e1);
  EXPECT_EQ(trace::log()[0].msg, UINT(WM_KILLFOCUS));
  EXPECT_EQ(trace::log()[0].wParam, e2);
  EXPECT_EQ(trace::log()[1].hwnd, e2);
  EXPECT_EQ(trace::log()[1].msg, UINT(WM_SETFOCUS));
  EXPECT_EQ(trace::log()[1].wParam, e1);
}

TEST_F(MessageOrder, DestroyingAParentWithChildren) {
  HWND top = trace::make_top("Top");
  HWND child = trace::make_child(top, 1, 0, 0, 50, 20);
  HWND grandchild = trace::make_child(child, 2, 0, 0, 10, 10);
  // Putting the focus on the deepest window lets the end of the test check that destroying an
  // ancestor clears it.
  SetFocus(grandchild);
  trace::clear();
  ASSERT_TRUE(DestroyWindow(top));
  // Handle and name are kept together because each message appears three times, once for each
  // window.
  std::vector<std::pair<HWND, std::string>> seen;
  for (auto& e : trace::log()) {
    std::string n = trace::name(e.msg);
    if (n == "WM_DESTROY" || n == "WM_NCDESTROY") seen.push_back({e.hwnd, n});
  }
  // WM_DESTROY while the children still exist, parents first; WM_NCDESTROY children first.
  std::vector<std::pair<HWND, std::string>> expected = {
      {top, "WM_DESTROY"},         {child, "WM_DESTROY"},  {grandchild, "WM_DESTROY"},
      {grandchild, "WM_NCDESTROY"}, {child, "WM_NCDESTROY"}, {top, "WM_NCDESTROY"}};
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(grandchild));
  // No other top-level window exists to take over, so both focus and activation end at 0.
  EXPECT_EQ(GetFocus(), 0);
  EXPECT_EQ(GetActiveWindow(), 0);
}

TEST_F(MessageOrder, DestroyingTheActiveWindowActivatesTheNextFirst) {
  HWND a = trace::make_top("A");
  HWND b = trace::make_top("B");
  trace::clear();
  DestroyWindow(b);
  Names only = {"WM_WINDOWPOSCHANGING", "WM_WINDOWPOSCHANGED", "WM_NCACTIVATE", "WM_ACTIVATE",
                "WM_DESTROY", "WM_NCDESTROY"};
  // B was created last and is therefore active. Its deactivation falls inside the position change
  // that hides it, and all of that is over before WM_DESTROY. Only B's messages are compared; A's
  // activation is checked through the state below.
  EXPECT_EQ(trace::names(b, only),
            (Names{"WM_WINDOWPOSCHANGING", "WM_NCACTIVATE", "WM_ACTIVATE", "WM_WINDOWPOSCHANGED",
                   "WM_DESTROY", "WM_NCDESTROY"}));
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), a);
}

TEST_F(MessageOrder, OwnedWindowsGoBeforeTheirOwner) {
  HWND owner = trace::make_top("Owner");
  // Without WS_CHILD the parent argument makes the popup an owned window, not a child. GetParent
  // still reports the owner for such a popup.
  HWND popup = CreateWindow(trace::traced_class(), "Popup", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                            owner, 0, 0, nullptr);
  EXPECT_EQ(GetParent(popup), owner);
  EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
  trace::clear();
  DestroyWindow(owner);
  Names d = {"WM_DESTROY"};
  std::vector<HWND> order;
  for (auto& e : trace::log())
    if (e.msg == WM_DESTROY) order.push_back(e.hwnd);
  // This is the reverse of the child case: an owned window gets its WM_DESTROY before the owner
  // does, while a child gets it after its parent.
  EXPECT_EQ(order, (std::vector<HWND>{popup, owner}));
}

TEST_F(MessageOrder, MinimiseAndRestoreSendSizeCodes) {
  HWND w = trace::make_top("W");
  trace::clear();
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(w));
  ShowWindow(w, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(w));
  ShowWindow(w, SW_RESTORE);
  std::vector<WPARAM> codes;
  for (auto& e : trace::log())
    if (e.msg == WM_SIZE) codes.push_back(e.wParam);
  // Exactly three codes: going from icon to maximised must not pass through a SIZE_RESTORED step.
  EXPECT_EQ(codes, (std::vector<WPARAM>{SIZE_MINIMIZED, SIZE_MAXIMIZED, SIZE_RESTORED}));
  RECT rc;
  GetWindowRect(w, &rc);
  // 50 and 300 are the default x and cx of make_top, so the normal placement has survived both the
  // icon and the maximised state.
  EXPECT_EQ(rc.left, 50);
  EXPECT_EQ(rc.right - rc.left, 300);
}

TEST_F(MessageOrder, SizingAWindow) {
  HWND w = trace::make_top("Sized");
  HWND c = trace::make_child(w, 1, 0, 0, 20, 20);
  // Drains what creation left in the queue, so that it can't show up among the messages of the
  // move.
  w16_host_pump();
  trace::clear();
  MoveWindow(w, 60, 70, 320, 240, TRUE);
  Names expected = {"WM_WINDOWPOSCHANGING", "WM_GETMINMAXINFO", "WM_NCCALCSIZE",
                    "WM_WINDOWPOSCHANGED", "WM_SIZE", "WM_MOVE"};
  Names only = {"WM_WINDOWPOSCHANGING", "WM_GETMINMAXINFO", "WM_NCCALCSIZE", "WM_WINDOWPOSCHANGED",
                "WM_SIZE", "WM_MOVE"};
  EXPECT_EQ(trace::names(w, only), expected);
  RECT client;
  GetClientRect(w, &client);
  for (auto& e : trace::log())
    if (e.msg == WM_SIZE) {
      EXPECT_EQ(e.wParam, SIZE_RESTORED);
      // WM_SIZE carries the client size, not the window size. With 4 pixels of frame at each side
      // and 23 above, a 320 by 240 window reports 312 by 213.
      EXPECT_EQ(LOWORD(e.lParam), client.right);
      EXPECT_EQ(HIWORD(e.lParam), client.bottom);
    }
  // Only moving: no WM_SIZE; the child is not told at all.
  trace::clear();
  // The zero sizes and the zero insert-after handle are ignored because of the two flags.
  SetWindowPos(w, 0, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(trace::names(w, {"WM_SIZE", "WM_MOVE"}), (Names{"WM_MOVE"}));
  EXPECT_TRUE(trace::names(c, {"WM_SIZE", "WM_MOVE", "WM_WINDOWPOSCHANGED"}).empty());
  // Delivers the paint messages still due from the enlargement, so that the log below holds only
  // those caused by shrinking.
  w16_host_pump();
  // Made smaller, a window without CS_HREDRAW or CS_VREDRAW paints only its frame again.
  trace::clear();
  MoveWindow(w, 10, 10, 200, 150, TRUE);
  w16_host_pump();
  EXPECT_EQ(trace::names(w, {"WM_NCPAINT", "WM_ERASEBKGND"}), (Names{"WM_NCPAINT"}));
  EXPECT_TRUE(trace::names(c, {"WM_PAINT"}).empty());
}

}  // namespace
