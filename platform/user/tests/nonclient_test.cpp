// The window frame: its measures, hit testing, drawing, the move and size loops, window
// scroll bars and the system commands.
#include <gtest/gtest.h>

#include <w16/host.h>
#include <w16/windows.h>

#include "message_trace.h"
#include "user/menu_hooks.h"

namespace {

// The menu hooks are shared by the whole process, so TearDown resets them; otherwise a callback
// installed by one test would still be called in the next.
class Frame : public ::testing::Test {
 protected:
  void SetUp() override { trace::start_screen(); }
  void TearDown() override {
    trace::destroy_all();
    w16::user::menu_hooks() = {};
  }
  // Returns copies, so the result stays usable after trace::clear() and while new messages are
  // logged. Handle 0 takes the entries of every window.
  std::vector<trace::Entry> of(UINT msg, HWND hwnd = 0) {
    std::vector<trace::Entry> out;
    for (auto& e : trace::log())
      if (e.msg == msg && (!hwnd || e.hwnd == hwnd)) out.push_back(e);
    return out;
  }
};

TEST_F(Frame, AdjustWindowRectGivesTheFrameAroundAClientArea) {
  struct Case { DWORD style; BOOL menu; int left, top, right, bottom; };
  // Starting from an empty rectangle, the result is the frame itself: negative at left and top,
  // positive at right and bottom. A caption adds 19 pixels above, giving 20 with the 1-pixel
  // border and 23 with the 4-pixel sizing frame. A menu adds 19 more, giving 42.
  const Case cases[] = {
      {WS_POPUP, FALSE, 0, 0, 0, 0},
      {WS_POPUP | WS_BORDER, FALSE, -1, -1, 1, 1},
      {WS_OVERLAPPED | WS_CAPTION, FALSE, -1, -20, 1, 1},
      {WS_OVERLAPPEDWINDOW, FALSE, -4, -23, 4, 4},
      {WS_OVERLAPPEDWINDOW, TRUE, -4, -42, 4, 4},
      {WS_POPUP | WS_DLGFRAME, FALSE, -4, -4, 4, 4},
      {WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, FALSE, -4, -23, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    RECT rc{0, 0, 0, 0};
    AdjustWindowRect(&rc, c.style, c.menu);
    EXPECT_EQ(rc.left, c.left);
    EXPECT_EQ(rc.top, c.top);
    EXPECT_EQ(rc.right, c.right);
    EXPECT_EQ(rc.bottom, c.bottom);
  }
  // What AdjustWindowRect promises is what the window gets.
  RECT want{100, 100, 300, 250};
  // The wanted client area grows to 96, 77, 304, 254, so the window is created 208 by 177 and
  // should come back with a 200 by 150 client area at 100, 100.
  AdjustWindowRect(&want, WS_OVERLAPPEDWINDOW, FALSE);
  HWND w = trace::make_top("Fit", WS_OVERLAPPEDWINDOW, want.left, want.top, want.right - want.left,
                           want.bottom - want.top);
  RECT client;
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 200);
  EXPECT_EQ(client.bottom, 150);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  EXPECT_EQ(origin.x, 100);
  EXPECT_EQ(origin.y, 100);
}

TEST_F(Frame, HitTestingTheFrame) {
  HWND w = trace::make_top("Hits", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE,
                           100, 100, 300, 200);
  struct Case { int x, y; int hit; };
  // Points are relative to the window's corner. The corner zones reach along the sides, which is
  // why 1, 15 is still the top left and not the left edge. The last point lies outside the
  // 300-pixel width.
  const Case cases[] = {
      {1, 100, HTLEFT},       {298, 100, HTRIGHT},      {150, 1, HTTOP},
      {150, 198, HTBOTTOM},   {1, 1, HTTOPLEFT},        {298, 198, HTBOTTOMRIGHT},
      {1, 15, HTTOPLEFT},     {298, 15, HTTOPRIGHT},    {10, 10, HTSYSMENU},
      {150, 10, HTCAPTION},   {285, 10, HTMAXBUTTON},   {265, 10, HTMINBUTTON},
      {100, 100, HTCLIENT},   {290, 100, HTVSCROLL},    {100, 190, HTHSCROLL},
      {290, 190, HTGROWBOX},  {400, 100, HTNOWHERE},
  };
  for (const Case& c : cases) {
    // Packs the failing point into one number: 285, 10 shows as 285010.
    SCOPED_TRACE(c.x * 1000 + c.y);
    // WM_NCHITTEST takes screen coordinates, hence the window's position of 100, 100 is added.
    LRESULT hit = SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(100 + c.x, 100 + c.y));
    EXPECT_EQ(int(int16_t(hit)), c.hit);
  }
}

TEST_F(Frame, TheCaptionShowsWhichWindowIsActive) {
  HWND a = trace::make_top("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150);
  // Created last, so B is the active window for the first two checks.
  HWND b = trace::make_top("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 10, 200, 150);
  w16_host_pump();
  // A pixel of caption band away from the text and boxes.
  auto caption = [](int x) { return w16_host_pixel(x + 30, 10 + 6); };
  EXPECT_EQ(caption(300), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(caption(10), GetSysColor(COLOR_INACTIVECAPTION));
  SetActiveWindow(a);
  // Lets the captions be redrawn before their pixels are read.
  w16_host_pump();
  EXPECT_EQ(caption(10), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(caption(300), GetSysColor(COLOR_INACTIVECAPTION));
  // The outer frame line and the system-menu box.
  EXPECT_EQ(w16_host_pixel(10, 60), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(w16_host_pixel(10 + 5, 10 + 5), GetSysColor(COLOR_BTNFACE));
  (void)b;
}

TEST_F(Frame, DraggingTheCaptionMovesTheWindowOnceAtTheEnd) {
  HWND w = trace::make_top("Move", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
  w16_host_pump();
  trace::clear();
  // The press is 10 pixels below the top edge, in the caption. The pointer travels 60 right and 40
  // down, which takes the corner from 100, 100 to 160, 140.
  w16_host_drag(200, 110, 260, 150, 1);
  w16_host_pump();
  RECT rc;
  GetWindowRect(w, &rc);
  EXPECT_EQ(rc.left, 160);
  EXPECT_EQ(rc.top, 140);
  // A single WM_MOVE for the whole drag shows that the window doesn't follow each step of the
  // pointer.
  EXPECT_EQ(of(WM_MOVE, w).size(), 1u);
  EXPECT_EQ(of(WM_WINDOWPOSCHANGED, w).size(), 1u);
}

TEST_F(Frame, DraggingAnEdgeSizesWithinTheTrackingLimits) {
  HWND w = trace::make_top("Size", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
  w16_host_pump();
  w16_host_drag(299, 200, 349, 200, 1);  // the right edge, 50 further
  w16_host_pump();
  RECT rc;
  GetWindowRect(w, &rc);
  EXPECT_EQ(rc.right - rc.left, 250);
  EXPECT_EQ(rc.left, 100);
  // Followed literally, this drag would leave a window 11 pixels wide and high. The size stops at
  // the minimum instead, and the right edge stays at 350 because only the dragged corner may move.
  w16_host_drag(101, 101, 340, 240, 1);  // the top-left corner past the minimum
  w16_host_pump();
  GetWindowRect(w, &rc);
  EXPECT_EQ(rc.right - rc.left, GetSystemMetrics(SM_CXMINTRACK));
  EXPECT_EQ(rc.bottom - rc.top, GetSystemMetrics(SM_CYMINTRACK));
  EXPECT_EQ(rc.right, 350);
}

TEST_F(Frame, MovingAndSizingByKeyboard) {
  HWND w = trace::make_top("Keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
  w16_host_pump();
  struct Case { WPARAM command; std::vector<UINT> keys; int dx, dy, dw, dh; };
  // Each arrow key moves by 8 pixels, so two to the right make 16. In the sizing cases the first
  // arrow only selects, so three to the right also make 16. Moving the top edge up by 8 changes
  // both the position and the height.
  const Case cases[] = {
      {SC_MOVE, {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN}, 16, 8, 0, 0},
      {SC_MOVE, {VK_LEFT, VK_ESCAPE}, 0, 0, 0, 0},
      // The first arrow picks the edge, the next ones move it.
      {SC_SIZE, {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RETURN}, 0, 0, 16, 0},
      {SC_SIZE, {VK_UP, VK_UP, VK_RETURN}, 0, -8, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + c.keys.size());
    RECT before, after;
    // The window keeps its place from one case to the next, so each case is measured from its own
    // starting rectangle.
    GetWindowRect(w, &before);
    // The keys must be queued first: the command runs a loop of its own that reads them and
    // returns only after Return or Escape.
    for (UINT k : c.keys) w16_host_key(k, 0);
    SendMessage(w, WM_SYSCOMMAND, c.command, 0);
    w16_host_pump();
    GetWindowRect(w, &after);
    EXPECT_EQ(after.left - before.left, c.dx);
    EXPECT_EQ(after.top - before.top, c.dy);
    EXPECT_EQ((after.right - after.left) - (before.right - before.left), c.dw);
    EXPECT_EQ((after.bottom - after.top) - (before.bottom - before.top), c.dh);
  }
}

TEST_F(Frame, AChildWithCaptionAndSizingFrameMovesInsideItsParent) {
  // A popup without a frame at 0, 0 makes the parent's client coordinates equal to screen
  // coordinates, so the child's numbers can be used directly.
  HWND top = trace::make_top("Parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
  HWND child = CreateWindow(trace::traced_class(), "Child",
                            WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 50,
                            50, 150, 100, top, HMENU(1), 0, nullptr);
  w16_host_pump();
  EXPECT_EQ(int16_t(SendMessage(child, WM_NCHITTEST, 0, MAKELPARAM(120, 60))), HTCAPTION);
  w16_host_drag(120, 60, 700, 60, 1);  // far past the parent's edge
  w16_host_pump();
  RECT rc;
  GetWindowRect(child, &rc);
  // The parent's last column is 399, so the pointer travels 279 pixels instead of 580 and the
  // child ends at 329.
  EXPECT_EQ(rc.left, 50 + (399 - 120));  // the cursor stopped at the parent's last column
  EXPECT_EQ(rc.top, 50);
  EXPECT_EQ(GetFocus(), child);
}

TEST_F(Frame, ScrollBarPressesSendWindows3Packing) {
  HWND w = trace::make_top("Scroll", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 100, 100, 200, 200);
  SetScrollRange(w, SB_VERT, 0, 100, FALSE);
  SetScrollPos(w, SB_VERT, 10, TRUE);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 10);
  int lo, hi;
  GetScrollRange(w, SB_VERT, &lo, &hi);
  EXPECT_EQ(hi, 100);
  w16_host_pump();
  RECT client;
  GetClientRect(w, &client);
  // Eight pixels right of the client area is inside the scroll bar, and five above its bottom is
  // in the lower arrow box.
  POINT p{int16_t(client.right + 8), int16_t(client.bottom - 5)};  // the down arrow
  ClientToScreen(w, &p);
  trace::clear();
  w16_host_click(p.x, p.y, 1);
  w16_host_pump();
  auto v = of(WM_VSCROLL, w);
  // One click gives exactly two messages, the step and the end of scrolling.
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].wParam, SB_LINEDOWN);
  EXPECT_EQ(v[1].wParam, SB_ENDSCROLL);
  EXPECT_EQ(HIWORD(v[0].lParam), 0);  // no control: a window scroll bar

  // Dragging the thumb to the bottom reports positions, then the last one.
  POINT thumb{int16_t(client.right + 8), 0};
  ClientToScreen(w, &thumb);
  // Takes 17 pixels for each arrow box and for the thumb. The client area is 173 high, so the
  // thumb has 173 - 34 - 17 = 122 pixels to travel.
  int track_top = thumb.y + 17, room = client.bottom - 2 * 17 - 17;
  // The click above didn't change the position, since the window never calls SetScrollPos in
  // answer. At 10 of 100 the thumb starts 12 pixels down the track, and 8 more reach its middle.
  int at = track_top + 10 * room / 100 + 8;
  trace::clear();
  // Twice the available travel overshoots the end on purpose; the reported position must stop at
  // 100.
  w16_host_drag(thumb.x, at, thumb.x, at + room * 2, 1);
  w16_host_pump();
  v = of(WM_VSCROLL, w);
  // The number of tracking messages is not fixed, so only the first and the last two are checked.
  ASSERT_GE(v.size(), 3u);
  EXPECT_EQ(v[0].wParam, SB_THUMBTRACK);
  EXPECT_EQ(v[v.size() - 2].wParam, SB_THUMBPOSITION);
  EXPECT_EQ(LOWORD(v[v.size() - 2].lParam), 100);
  EXPECT_EQ(v.back().wParam, SB_ENDSCROLL);
  // An empty range hides the bar and gives its room to the client area.
  SetScrollRange(w, SB_VERT, 0, 0, TRUE);
  RECT wider;
  GetClientRect(w, &wider);
  EXPECT_EQ(wider.right, client.right + GetSystemMetrics(SM_CXVSCROLL));
  // Hiding the bar also removes its style bit.
  EXPECT_FALSE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(Frame, SystemCommandsCloseMinimiseAndReachMenus) {
  HWND w = trace::make_top("Sys");
  w16_host_pump();
  // Static so that the callback can use it without a capture, and cleared because it outlives the
  // test.
  static std::vector<std::pair<UINT, LPARAM>> tracked;
  tracked.clear();
  // Stands in for the real menu tracking and only notes what it was asked to do.
  w16::user::menu_hooks().track = [](HWND, UINT cmd, LPARAM lp, int) { tracked.push_back({cmd, lp}); };
  w16_host_key('F', W16_MOD_ALT);
  w16_host_key(VK_MENU, 0);
  w16_host_pump();
  ASSERT_EQ(tracked.size(), 2u);
  // Alt with a letter passes the character in lower case; Alt pressed alone passes 0.
  EXPECT_EQ(tracked[0], std::make_pair(UINT(SC_KEYMENU), LPARAM('f')));
  EXPECT_EQ(tracked[1], std::make_pair(UINT(SC_KEYMENU), LPARAM(0)));
  // A suite command on the system menu reaches the window as it is.
  trace::clear();
  SendMessage(w, WM_SYSCOMMAND, 4064, 0);
  EXPECT_TRUE(IsWindow(w));
  EXPECT_FALSE(IsIconic(w));
  SendMessage(w, WM_SYSCOMMAND, SC_MINIMIZE | 3, 0);  // low bits are the layer's to ignore
  EXPECT_TRUE(IsIconic(w));
  SendMessage(w, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(w));
  trace::clear();
  // Alt+F4 ends in WM_CLOSE, which the traced window leaves to DefWindowProc, and that destroys
  // the window.
  w16_host_key(VK_F4, W16_MOD_ALT);
  w16_host_pump();
  EXPECT_EQ(trace::names(w, {"WM_CLOSE", "WM_DESTROY"}),
            (std::vector<std::string>{"WM_CLOSE", "WM_DESTROY"}));
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(Frame, RestoringAnIconAsksWmQueryOpen) {
  static bool allow;
  allow = false;
  // Returning false leaves every other message to DefWindowProc. For WM_QUERYOPEN the result
  // decides: 0 keeps the window an icon, as the first SW_RESTORE shows.
  trace::set_hook([](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_QUERYOPEN) return false;
    *r = allow;
    return true;
  });
  HWND w = trace::make_top("Icon");
  ShowWindow(w, SW_MINIMIZE);
  ShowWindow(w, SW_RESTORE);
  EXPECT_TRUE(IsIconic(w));
  allow = true;
  ShowWindow(w, SW_RESTORE);
  EXPECT_FALSE(IsIconic(w));
}

TEST_F(Frame, SetCursorUsesTheClassCursorInTheClientArea) {
  HWND w = trace::make_top("Cursor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
  w16_host_pump();
  w16_host_mouse_move(200, 200);
  w16_host_pump();
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_ARROW));
  // The window spans columns 100 to 299, so this is the last one, on the sizing frame.
  w16_host_mouse_move(100 + 199, 200);  // the right edge
  w16_host_pump();
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_SIZEWE));
  (void)w;
  // A 32 by 32 mask with one bit per pixel takes 128 bytes, so this holds the two masks one after
  // the other.
  static const BYTE masks[256] = {};
  HCURSOR made = CreateCursor(0, 1, 1, 32, 32, masks, masks + 128);
  EXPECT_NE(made, 0);
  // Sizes other than 32 by 32 are not tried beyond this one: 16 by 16 is refused with 0.
  EXPECT_EQ(CreateCursor(0, 1, 1, 16, 16, masks, masks), 0);
  SetCursor(made);
  EXPECT_EQ(GetCursor(), made);
  EXPECT_TRUE(DestroyCursor(made));
  // Destroying the cursor in use leaves no cursor set.
  EXPECT_EQ(GetCursor(), 0);
}

TEST_F(Frame, CaptionBoxesActWhenReleasedOnThem) {
  HWND w = trace::make_top("Boxes", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  w16_host_pump();
  // Pressed on the maximise box but released elsewhere: nothing happens.
  w16_host_drag(100 + 285, 110, 100 + 150, 110, 1);
  w16_host_pump();
  EXPECT_FALSE(IsZoomed(w));
  w16_host_click(100 + 285, 110, 1);
  w16_host_pump();
  EXPECT_TRUE(IsZoomed(w));
  RECT rc;
  GetWindowRect(w, &rc);
  // A maximised window hangs its sizing frame over the screen edges, so it starts left of 0 and is
  // wider than the 640-pixel screen by two frames.
  EXPECT_EQ(rc.left, -GetSystemMetrics(SM_CXFRAME));
  EXPECT_EQ(rc.right - rc.left, 640 + 2 * GetSystemMetrics(SM_CXFRAME));
  // Maximised, the same box restores.
  int right = rc.right - GetSystemMetrics(SM_CXFRAME);
  // Taking the frame off the right edge gives 640, the visible end of the caption, so the click
  // lands at 635, inside the rightmost box.
  w16_host_click(right - 5, rc.top + GetSystemMetrics(SM_CYFRAME) + 5, 1);
  w16_host_pump();
  EXPECT_FALSE(IsZoomed(w));
  // The window is back at its old place, so the minimise box is again 265 pixels from its left
  // edge.
  w16_host_click(100 + 265, 110, 1);
  w16_host_pump();
  EXPECT_TRUE(IsIconic(w));
}

TEST_F(Frame, CtlColorDefaultsUseTheSystemColours) {
  HWND w = trace::make_top("Colours");
  HDC dc = GetDC(w);
  struct Case { int type; int brush_colour; };
  const Case cases[] = {{CTLCOLOR_EDIT, COLOR_WINDOW}, {CTLCOLOR_SCROLLBAR, COLOR_SCROLLBAR},
                        {CTLCOLOR_MSGBOX, COLOR_WINDOW}};
  for (const Case& c : cases) {
    // A colour that no default uses, so the check below proves that handling the message set the
    // text colour.
    SetTextColor(dc, RGB(1, 2, 3));
    // The device context goes in wParam; lParam holds the window in its low word and the control
    // type in its high word.
    LRESULT r = SendMessage(w, WM_CTLCOLOR, dc, MAKELPARAM(w, c.type));
    LOGBRUSH lb{};
    ASSERT_NE(GetObject(HBRUSH(r), sizeof lb, &lb), 0);
    EXPECT_EQ(lb.lbColor, GetSysColor(c.brush_colour));
    EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT));
  }
  ReleaseDC(w, dc);
}

TEST_F(Frame, AChildCaptionShowsActiveWhileTheFocusIsInside) {
  HWND top = trace::make_top("Parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
  HWND child = CreateWindow(trace::traced_class(), "Child",
                            WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 50,
                            50, 200, 100, top, HMENU(1), 0, nullptr);
  HWND inner = trace::make_child(child, 2, 10, 10, 20, 20);
  w16_host_pump();
  auto caption = [] { return w16_host_pixel(50 + 30, 50 + 4 + 6); };  // left of the title
  // The parent is active but the focus is not inside the child, so the child's caption starts out
  // inactive.
  EXPECT_EQ(caption(), GetSysColor(COLOR_INACTIVECAPTION));
  SetFocus(inner);
  // Nothing is pumped after SetFocus, so the caption must be redrawn before that call returns.
  EXPECT_EQ(caption(), GetSysColor(COLOR_ACTIVECAPTION));
  SetFocus(top);
  EXPECT_EQ(caption(), GetSysColor(COLOR_INACTIVECAPTION));
}

}  // namespace
