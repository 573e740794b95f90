// Painting checked on the screen's pixels: update regions, erasing with the class brush,
// clipping of children and siblings, scrolling, and the composed screen.
#include <gtest/gtest.h>

#include <w16/host.h>
#include <w16/windows.h>

#include "message_trace.h"

namespace {

// Tests here create windows through the fixture, let w16_host_pump deliver the pending messages,
// and compare single screen pixels with the colour that should be there. The fixture registers the
// window classes on its first SetUp and starts a screen for each test. The classes with a brush
// leave painting to DefWindowProc, while Stripes draws its own rows, so a pixel tells which row
// and scroll offset it was drawn with. Checks made before a pump show what a call did at once;
// checks after it include what a waiting WM_PAINT added.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Windows of a solid background; "Stripes" paints rows whose colour depends on the row
// number plus the window's scroll offset (GWL extra 0).
LRESULT solid_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Logging comes before the default handling, so a test can later ask the trace whether a window
  // was painted or erased. stripes_proc logs nothing, so such checks need one of the solid
  // classes.
  trace::log().push_back({h, m, w, l});
  return DefWindowProc(h, m, w, l);
}

// Bands are ten rows high: rows 0 to 9 are red, 10 to 19 blue, 20 to 29 red again. With an offset
// of 5, row 7 becomes stripe(12), which is blue instead of red, so a missing shift is visible.
COLORREF stripe(int row) { return (row / 10) % 2 ? kBlue : kRed; }

LRESULT stripes_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    // The offset is read at paint time. Changing it affects only rows painted afterwards; pixels
    // already on the screen keep the colour of the old offset until they are scrolled or
    // repainted.
    int offset = int(GetWindowLong(h, 0));
    for (int y = ps.rcPaint.top; y < ps.rcPaint.bottom; ++y) {
      HBRUSH b = CreateSolidBrush(stripe(y + offset));
      // Braces refuse a narrowing conversion from int, so the row numbers are cast to the 16-bit
      // coordinate type.
      RECT r{ps.rcPaint.left, int16_t(y), ps.rcPaint.right, int16_t(y + 1)};
      FillRect(dc, &r, b);
      // Each row makes its own brush, so it is deleted within the loop; otherwise one paint of 100
      // rows would leave 100 brushes behind.
      DeleteObject(b);
    }
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

// The brush may be a real handle, a system colour index plus one, or 0 for a class without a
// background. `extra` reserves bytes in each window, which GetWindowLong and SetWindowLong then
// reach by index.
void register_solid(const char* name, HBRUSH brush, WNDPROC proc = solid_proc, int extra = 0) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.hbrBackground = brush;
  wc.lpszClassName = name;
  wc.cbWndExtra = extra;
  RegisterClass(&wc);
}

class Painting : public ::testing::Test {
 protected:
  void SetUp() override {
    trace::start_screen();
    // SetUp runs before every test, but a class name can be registered only once, so the flag
    // keeps later tests from trying again. The brushes are not deleted here because the classes go
    // on using them.
    static bool once = false;
    if (!once) {
      once = true;
      register_solid("RedBox", CreateSolidBrush(kRed));
      register_solid("GreenBox", CreateSolidBrush(kGreen));
      register_solid("BlueBox", CreateSolidBrush(kBlue));
      // A system colour is given as its index plus one, so that index 0 is not mistaken for "no
      // brush". Erasing then follows the current system colour, which the SetSysColors test relies
      // on.
      register_solid("WindowColour", HBRUSH(COLOR_WINDOW + 1));
      // Without a brush, erasing leaves the old pixels, so what the tests see comes from
      // stripes_proc or from scrolling. The 4 extra bytes hold the LONG scroll offset at index 0.
      register_solid("Stripes", 0, stripes_proc, 4);
    }
  }
  void TearDown() override { trace::destroy_all(); }

  // With a parent and WS_CHILD, x and y count from the parent's client area; for a popup they are
  // screen positions. A plain WS_POPUP has no frame, so one placed at 0,0 has client and screen
  // coordinates that agree.
  HWND box(const char* cls, DWORD style, int x, int y, int cx, int cy, HWND parent = 0) {
    return CreateWindow(cls, "", style, x, y, cx, cy, parent, 0, 0, nullptr);
  }
};

TEST_F(Painting, UpdateRegionsAccumulateAndBeginPaintTakesThem) {
  HWND w = box("RedBox", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
  // The first paint must be out of the way, or the whole 200 by 200 window would still be invalid
  // and hide the two small rectangles.
  w16_host_pump();
  RECT a{10, 10, 20, 20}, b{50, 60, 70, 80};
  InvalidateRect(w, &a, TRUE);
  InvalidateRect(w, &b, FALSE);
  RECT u;
  // GetUpdateRect gives the box around both rectangles: left is the smaller of 10 and 50, bottom
  // the larger of 20 and 80. FALSE asks for no erasing.
  EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
  EXPECT_EQ(u.left, 10);
  EXPECT_EQ(u.top, 10);
  EXPECT_EQ(u.right, 70);
  EXPECT_EQ(u.bottom, 80);
  // GetUpdateRgn fills a region that already exists, so an empty one is made first. Point 30,30
  // lies inside the bounding box but in neither rectangle, which tells the region from the box.
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetUpdateRgn(w, rgn, FALSE), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(rgn, 15, 15));
  EXPECT_FALSE(PtInRegion(rgn, 30, 30));
  ValidateRect(w, &a);
  EXPECT_EQ(GetUpdateRgn(w, rgn, FALSE), SIMPLEREGION);
  DeleteObject(rgn);
  PAINTSTRUCT ps;
  // Only b is left by now, so rcPaint equals it. BeginPaint empties the update region, and with
  // nothing invalid no further WM_PAINT is generated.
  BeginPaint(w, &ps);
  EXPECT_EQ(ps.rcPaint.left, 50);
  EXPECT_EQ(ps.rcPaint.bottom, 80);
  EndPaint(w, &ps);
  EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, 0, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(Painting, EraseUsesTheClassBrushOrSystemColour) {
  HWND red = box("RedBox", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND win = box("WindowColour", WS_POPUP | WS_VISIBLE, 100, 0, 100, 100);
  w16_host_pump();
  EXPECT_EQ(w16_host_pixel(50, 50), kRed);
  EXPECT_EQ(w16_host_pixel(150, 50), GetSysColor(COLOR_WINDOW));
  // The brush covers only what was invalid.
  HDC dc = GetDC(red);
  RECT all{0, 0, 100, 100};
  // Black serves as a marker: a pixel that is red again later must have been erased by the class
  // brush, and one still black was left alone.
  FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(red, dc);
  RECT part{0, 0, 10, 10};
  InvalidateRect(red, &part, TRUE);
  w16_host_pump();
  EXPECT_EQ(w16_host_pixel(5, 5), kRed);
  EXPECT_EQ(w16_host_pixel(50, 50), kBlack);
  (void)win;
}

TEST_F(Painting, ClipChildrenKeepsAParentsDrawingOffItsChildren) {
  struct Case { DWORD parent_style; COLORREF in_child; };
  const Case cases[] = {{WS_CLIPCHILDREN, kGreen}, {0, kBlack}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parent_style);
    HWND parent = box("RedBox", WS_POPUP | WS_VISIBLE | c.parent_style, 0, 0, 200, 200);
    box("GreenBox", WS_CHILD | WS_VISIBLE, 50, 50, 50, 50, parent);
    w16_host_pump();
    // The child has to be green before the parent draws; otherwise a green pixel afterwards would
    // not prove that the clipping kept it.
    EXPECT_EQ(w16_host_pixel(60, 60), kGreen);
    HDC dc = GetDC(parent);
    RECT all{0, 0, 200, 200};
    FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(parent, dc);
    EXPECT_EQ(w16_host_pixel(10, 10), kBlack);
    // Point 60,60 lies in the child, which covers 50 to 100 both ways. With WS_CLIPCHILDREN the
    // fill skips it and it stays green; without the style the parent's black covers it.
    EXPECT_EQ(w16_host_pixel(60, 60), c.in_child);
    DestroyWindow(parent);
  }
}

TEST_F(Painting, ClipSiblingsKeepsALowerSiblingUnderTheOneAbove) {
  HWND parent = box("WindowColour", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 200);
  HWND lower = box("RedBox", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 10, 10, 100, 100, parent);
  HWND upper = box("GreenBox", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 60, 60, 100, 100, parent);
  // Children keep their creation order with the first one on top, so the window created second has
  // to be raised explicitly to lie above `lower`.
  SetWindowPos(upper, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  w16_host_pump();
  EXPECT_EQ(w16_host_pixel(80, 80), kGreen);
  // The two overlap from 60 to 110 both ways. Repainting all of `lower` would turn 80,80 red if
  // WS_CLIPSIBLINGS did not keep it out of the part under `upper`.
  InvalidateRect(lower, nullptr, TRUE);
  w16_host_pump();
  EXPECT_EQ(w16_host_pixel(80, 80), kGreen);
  EXPECT_EQ(w16_host_pixel(30, 30), kRed);
  // Hiding the upper one uncovers the lower one, which paints again.
  ShowWindow(upper, SW_HIDE);
  w16_host_pump();
  EXPECT_EQ(w16_host_pixel(80, 80), kRed);
  EXPECT_EQ(w16_host_pixel(150, 150), GetSysColor(COLOR_WINDOW));
}

TEST_F(Painting, ScrollWindowMovesPixelsAndInvalidatesOnlyWhatItUncovers) {
  HWND w = box("Stripes", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  w16_host_pump();
  for (int y : {0, 15, 95}) EXPECT_EQ(w16_host_pixel(50, y), stripe(y));
  // The offset changes before the scroll, so that rows painted later continue the moved picture:
  // after moving up by 5, row y shows what stood at y + 5.
  SetWindowLong(w, 0, 5);
  ScrollWindow(w, 0, -5, nullptr, nullptr);
  // The update rectangle is read before any pump, since painting would empty it. Moving up by 5 in
  // a client of 100 rows uncovers just rows 95 to 99.
  RECT u;
  ASSERT_TRUE(GetUpdateRect(w, &u, FALSE));
  EXPECT_EQ(u.top, 95);
  EXPECT_EQ(u.bottom, 100);
  EXPECT_EQ(u.left, 0);
  EXPECT_EQ(u.right, 100);
  // No paint has happened yet, so these colours can come only from moved pixels. Row 89 now shows
  // old row 94, which is blue, where it was red before.
  for (int y : {0, 7, 50, 89}) EXPECT_EQ(w16_host_pixel(50, y), stripe(y + 5)) << y;
  w16_host_pump();
  for (int y = 0; y < 100; y += 3) EXPECT_EQ(w16_host_pixel(50, y), stripe(y + 5)) << y;
  // Scrolling only a part leaves the rest alone.
  SetWindowLong(w, 0, 0);
  // The left half moves down by 5, which undoes the earlier scroll and matches the offset of 0. At
  // x = 75 the pixels still belong to offset 5, hence stripe(55) there.
  RECT part{0, 0, 50, 100};
  ScrollWindow(w, 0, 5, &part, &part);
  EXPECT_EQ(w16_host_pixel(75, 50), stripe(55));
  w16_host_pump();
  EXPECT_EQ(w16_host_pixel(25, 50), stripe(50 + 0));
}

TEST_F(Painting, ScrollingTheWholeClientMovesTheChildren) {
  HWND w = box("WindowColour", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 200);
  HWND c = box("BlueBox", WS_CHILD | WS_VISIBLE, 20, 40, 30, 30, w);
  w16_host_pump();
  // Null rectangles scroll the whole client and take the child along, from 20,40 to 30,20. Point
  // 25,65 was inside the old place and is outside the new one, so the parent's colour must appear
  // there.
  ScrollWindow(w, 10, -20, nullptr, nullptr);
  w16_host_pump();
  RECT rc;
  GetWindowRect(c, &rc);
  EXPECT_EQ(rc.left, 30);
  EXPECT_EQ(rc.top, 20);
  EXPECT_EQ(w16_host_pixel(35, 25), kBlue);
  EXPECT_EQ(w16_host_pixel(25, 65), GetSysColor(COLOR_WINDOW));
}

TEST_F(Painting, TopLevelWindowsAreComposedInZOrderWithoutRepaintingWhatIsBelow) {
  HWND below = box("RedBox", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND above = box("BlueBox", WS_POPUP | WS_VISIBLE, 50, 50, 100, 100);
  w16_host_pump();
  EXPECT_EQ(w16_host_pixel(75, 75), kBlue);
  EXPECT_EQ(w16_host_pixel(25, 25), kRed);
  EXPECT_EQ(w16_host_pixel(300, 300), GetSysColor(COLOR_BACKGROUND));
  trace::clear();
  // SWP_NOZORDER and SWP_NOSIZE make the call ignore the 0 for the window to insert after and the
  // 0 sizes; only the position changes.
  SetWindowPos(above, 0, 200, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  w16_host_pump();
  EXPECT_EQ(w16_host_pixel(75, 75), kRed);
  EXPECT_EQ(w16_host_pixel(250, 250), kBlue);
  // `below` shows again at 75,75 although it got neither message, so the screen was put together
  // from pixels it had drawn earlier.
  EXPECT_TRUE(trace::names(below, {"WM_PAINT", "WM_ERASEBKGND"}).empty());
  SetActiveWindow(below);
  // Activating `below` raised it, and SWP_NOZORDER keeps `above` underneath when it moves back
  // over the same place.
  SetWindowPos(above, 0, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  w16_host_pump();
  EXPECT_EQ(w16_host_pixel(75, 75), kRed);  // `below` is on top now
}

TEST_F(Painting, HiddenAndRedrawOffWindowsDrawNothing) {
  HWND w = box("RedBox", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  w16_host_pump();
  // Turning redraw off makes the window count as not visible, so both the fill through its DC and
  // the invalidation are lost. Turning it on again invalidates nothing, which is why no WM_PAINT
  // waits and the pixel stays red.
  SendMessage(w, WM_SETREDRAW, FALSE, 0);
  EXPECT_FALSE(IsWindowVisible(w));
  HDC dc = GetDC(w);
  RECT all{0, 0, 100, 100};
  FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(w, dc);
  InvalidateRect(w, nullptr, TRUE);
  SendMessage(w, WM_SETREDRAW, TRUE, 0);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, 0, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  EXPECT_EQ(w16_host_pixel(50, 50), kRed);
}

TEST_F(Painting, AnUnhandledPaintDoesNotRepeatForEver) {
  // DefWindowProc validates; a procedure that answers WM_PAINT without BeginPaint is
  // validated after the dispatch.
  HWND w = box("RedBox", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  // The unary plus turns the lambda, which captures nothing, into a plain function pointer that
  // can be cast to LONG_PTR.
  SetWindowLongPtr(w, GWL_WNDPROC, LONG_PTR(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                     return m == WM_PAINT ? 0 : DefWindowProc(h, m, wp, lp);
                   }));
  MSG m;
  int paints = 0;
  // No pump runs beforehand, so the window's first paint is the one counted. The limit of 5 ends
  // the loop if WM_PAINT keeps coming back, and the test then fails instead of hanging.
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE) && paints < 5) {
    if (m.message == WM_PAINT) ++paints;
    DispatchMessage(&m);
  }
  EXPECT_EQ(paints, 1);
}

TEST_F(Painting, RedrawWindowUpdatesAtOnce) {
  HWND w = box("Stripes", WS_POPUP | WS_VISIBLE, 0, 0, 60, 60);
  w16_host_pump();
  SetWindowLong(w, 0, 10);
  // RDW_UPDATENOW paints before the call returns. Row 0 therefore turns from red to the blue of
  // stripe(10) with no pump, and no WM_PAINT is left over.
  RedrawWindow(w, nullptr, 0, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(w16_host_pixel(30, 0), stripe(10));
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, 0, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(Painting, TheCaretInvertsItsPixelsWhileShown) {
  HWND w = box("WindowColour", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  w16_host_pump();
  CreateCaret(w, 0, 2, 10);
  // The caret is 2 wide and 10 high, so at 5,5 it covers columns 5 and 6 and rows 5 to 14. Point
  // 6,6 is inside and 8,6 just outside; inverting white gives black.
  SetCaretPos(5, 5);
  EXPECT_EQ(w16_host_pixel(6, 6), kWhite);  // a new caret starts hidden
  ShowCaret(w);
  EXPECT_EQ(w16_host_pixel(6, 6), kBlack);
  EXPECT_EQ(w16_host_pixel(8, 6), kWhite);
  HideCaret(w);
  EXPECT_EQ(w16_host_pixel(6, 6), kWhite);
  ShowCaret(w);
  // Moving a shown caret has to restore the old place before inverting the new one, or a black
  // mark would stay at 6,6.
  SetCaretPos(20, 20);
  EXPECT_EQ(w16_host_pixel(6, 6), kWhite);
  EXPECT_EQ(w16_host_pixel(21, 21), kBlack);
  POINT p;
  GetCaretPos(&p);
  EXPECT_EQ(p.x, 20);
  // Painting takes the caret off and puts it back, so it is not left inverted twice.
  InvalidateRect(w, nullptr, TRUE);
  w16_host_pump();
  EXPECT_EQ(w16_host_pixel(21, 21), kBlack);
  // It blinks with the clock.
  w16_host_advance_time(GetCaretBlinkTime());
  PeekMessage(nullptr, 0, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(w16_host_pixel(21, 21), kWhite);
  // The caret is in its dark phase here, with the pixel back to white. Destroying it must not
  // invert once more, or the pixel would turn black.
  DestroyCaret();
  EXPECT_EQ(w16_host_pixel(21, 21), kWhite);
}

TEST_F(Painting, AMinimisedWindowShowsAsAnIconWithItsTitle) {
  HWND w = CreateWindow("RedBox", "Icon title", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200,
                        150, 0, 0, 0, nullptr);
  w16_host_pump();
  ShowWindow(w, SW_MINIMIZE);
  w16_host_pump();
  RECT rc;
  GetWindowRect(w, &rc);
  EXPECT_EQ(rc.right - rc.left, GetSystemMetrics(SM_CXICON));
  // The comparison accepts a top of 480 less the icon spacing or more, so the icon must lie in the
  // lowest band of that height.
  EXPECT_GT(rc.top, 480 - GetSystemMetrics(SM_CYICONSPACING) - 1);
  EXPECT_EQ(w16_host_pixel(rc.left + 16, rc.top + 16), kRed);
  EXPECT_EQ(w16_host_pixel(150, 150), GetSysColor(COLOR_BACKGROUND));
  bool text = false;
  // The title may be wider than the icon, so the search goes 20 pixels beyond both sides. One
  // pixel in the text colour is enough, which keeps the test independent of the glyph shapes.
  for (int x = rc.left - 20; x < rc.right + 20; ++x)
    for (int y = rc.bottom + 2; y < rc.bottom + 18; ++y)
      if (w16_host_pixel(x, y) == GetSysColor(COLOR_WINDOWTEXT)) text = true;
  EXPECT_TRUE(text);
  // A double click on the icon restores it.
  w16_host_double_click(rc.left + 10, rc.top + 10, 1);
  w16_host_pump();
  EXPECT_FALSE(IsIconic(w));
  GetWindowRect(w, &rc);
  EXPECT_EQ(rc.left, 100);
}

TEST_F(Painting, NewSystemColoursRepaintEveryWindow) {
  HWND w = box("WindowColour", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  w16_host_pump();
  int index[] = {COLOR_WINDOW, COLOR_BACKGROUND};
  // System colours belong to the whole process, so the old values are saved and put back for the
  // tests that follow.
  COLORREF old[] = {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_BACKGROUND)};
  COLORREF now[] = {RGB(10, 20, 30), RGB(40, 50, 60)};
  trace::clear();
  SetSysColors(2, index, now);
  w16_host_pump();
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(10, 20, 30));
  EXPECT_EQ(w16_host_pixel(50, 50), RGB(10, 20, 30));
  EXPECT_EQ(w16_host_pixel(300, 300), RGB(40, 50, 60));
  EXPECT_FALSE(trace::names(w, {"0x0015"}).empty());  // WM_SYSCOLORCHANGE
  SetSysColors(2, index, old);
  w16_host_pump();
  EXPECT_EQ(w16_host_pixel(50, 50), old[0]);
  // Out-of-range indexes are ignored.
  int bad[] = {-1, 99};
  SetSysColors(2, bad, now);
  EXPECT_EQ(GetSysColor(99), 0u);
}

TEST_F(Painting, ScrollDcMovesPixelsAndNamesWhatItUncovered) {
  HWND w = box("Stripes", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  w16_host_pump();
  HDC dc = GetDC(w);
  RECT part{0, 0, 100, 60};
  RECT uncovered;
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  ASSERT_TRUE(ScrollDC(dc, 0, -10, &part, &part, rgn, &uncovered));
  ReleaseDC(w, dc);
  EXPECT_EQ(uncovered.top, 50);
  EXPECT_EQ(uncovered.bottom, 60);
  EXPECT_TRUE(PtInRegion(rgn, 50, 55));
  EXPECT_FALSE(PtInRegion(rgn, 50, 45));
  DeleteObject(rgn);
  // These rows are compared without a paint in between. Row 49 shows old row 59, which is blue
  // where it was red; rows 50 to 59 are the uncovered part and are not checked for colour.
  for (int y : {0, 25, 49}) EXPECT_EQ(w16_host_pixel(50, y), stripe(y + 10)) << y;
  EXPECT_EQ(w16_host_pixel(50, 75), stripe(75));  // outside the scrolled part
  // ScrollDC invalidates nothing itself.
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, 0, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(Painting, RegionsInvalidateAndValidateLikeRectangles) {
  HWND w = box("RedBox", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  w16_host_pump();
  HRGN a = CreateRectRgn(10, 10, 30, 30);
  HRGN b = CreateRectRgn(20, 20, 40, 40);
  InvalidateRgn(w, a, TRUE);
  InvalidateRgn(w, b, TRUE);
  // Validating a also removes the part it shares with b, so 25,25 is gone although b was added
  // last. What remains is an L-shaped piece of b that holds 35,35 and 25,35.
  ValidateRgn(w, a);
  HRGN u = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(w, u, FALSE);
  EXPECT_FALSE(PtInRegion(u, 15, 15));
  EXPECT_FALSE(PtInRegion(u, 25, 25));
  EXPECT_TRUE(PtInRegion(u, 35, 35));
  EXPECT_TRUE(PtInRegion(u, 25, 35));
  // Parts outside the client area are dropped.
  HRGN outside = CreateRectRgn(200, 200, 300, 300);
  // A region of 0 validates the whole client. This clears the rest of b, so that an empty result
  // below can only mean that the outside region added nothing.
  ValidateRgn(w, 0);
  InvalidateRgn(w, outside, FALSE);
  RECT r;
  EXPECT_FALSE(GetUpdateRect(w, &r, FALSE));
  for (HRGN h : {a, b, u, outside}) DeleteObject(h);
}

}  // namespace
