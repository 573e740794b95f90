// The layout objects' geometry (grid, clamping, handles, resizing, line breaking) as
// tables, and their drawing read back from the screen of a test window.
#include <w16/host.h>
#include <w16/windows.h>

#include <kvutil.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "layout_objects.h"
#include "module_state.h"

using namespace kvdbmn;

namespace {

// Rectangles are compared as text, so a failed expectation prints all four coordinates of both.
std::string show(const RECT& r) {
  char text[64];
  std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", r.left, r.top, r.right, r.bottom);
  return text;
}

LRESULT plainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

std::vector<std::string> g_messages;
// Stands in for the user at a message box: it joins the texts of the child windows, each followed
// by a bar, and ends the dialog with IDOK so that the call which opened it can return.
int recordMessage(HWND box, void*) {
  std::string texts;
  for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
    char text[200] = {};
    GetWindowText(item, text, sizeof text);
    texts += std::string(text) + "|";
  }
  g_messages.push_back(texts);
  EndDialog(box, IDOK);
  return 1;
}

class LayoutObjects : public testing::Test {
 protected:
  void SetUp() override {
    util_ = LoadLibrary("KVUTIL");
    // In 16-bit Windows, LoadLibrary reports failure by a value below 32, not by zero alone.
    // TearDown uses the same limit to decide what to free.
    ASSERT_GE(util_, 32);
    module_ = LoadLibrary("KVDBMN");  // the strings
    ASSERT_GE(module_, 32);
    ModuleState& m = moduleState();
    m.module_instance = module_;
    std::snprintf(m.caption, sizeof m.caption, "Database");
    createHandleBitmap();
    ASSERT_NE(m.handle_bitmap, 0);
    // The tests write straight into these two shared states, so copies are put back in TearDown;
    // otherwise one test's grid or scroll position would reach the next.
    saved_ = layoutState();
    grid_ = gridSettings();
    LayoutEditState& s = layoutState();
    s.charWidth = 120;
    s.lineHeight = 240;
    s.hScroll = s.vScroll = 0;
    WNDCLASS wc{};
    wc.lpfnWndProc = plainProc;
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "LayoutCanvas";
    RegisterClass(&wc);
    // A popup without border or caption has a client area as large as the window, so the 400 by
    // 300 given here is exactly what snapshot and the pixel loops below scan.
    window_ = CreateWindow("LayoutCanvas", "", WS_POPUP | WS_VISIBLE, 20, 20, 400, 300, 0, 0, 0, nullptr);
    ASSERT_NE(window_, 0);
    // Lets the window's pending messages run, so the white background is there before a test takes
    // its first snapshot.
    w16_host_pump();
    g_messages.clear();
  }
  void TearDown() override {
    w16_host_on_modal(nullptr, nullptr);
    if (window_) DestroyWindow(window_);
    deleteHandleBitmap();
    layoutState() = saved_;
    gridSettings() = grid_;
    if (module_ >= 32) FreeLibrary(module_);
    if (util_ >= 32) FreeLibrary(util_);
  }
  // The window's client area as screen pixels, to compare before and after.
  std::vector<DWORD> snapshot() const {
    // Row by row from the top left, 120,000 values, so two snapshots can be compared with a plain
    // ==.
    std::vector<DWORD> pixels;
    POINT origin{0, 0};
    ClientToScreen(window_, &origin);
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) pixels.push_back(w16_host_pixel(origin.x + x, origin.y + y));
    return pixels;
  }
  // Twips of the twips mapping to client pixels.
  POINT toPixels(int x, int y) const {
    // The conversion uses the mapping set in the device context, so it has to happen before the
    // context is released.
    HDC dc = getTwipsDC(window_);
    POINT p{int16_t(x), int16_t(y)};
    LPtoDP(dc, &p, 1);
    ReleaseDC(window_, dc);
    return p;
  }
  // Takes client pixels, as toPixels returns them, and moves them to screen coordinates, which
  // w16_host_pixel expects.
  DWORD clientPixel(int x, int y) const {
    POINT p{int16_t(x), int16_t(y)};
    ClientToScreen(window_, &p);
    return w16_host_pixel(p.x, p.y);
  }

  HINSTANCE util_ = 0, module_ = 0;
  HWND window_ = 0;
  LayoutEditState saved_;
  GridSettings grid_;
};

TEST_F(LayoutObjects, SnapsToTheNearestGridStepWithHalvesGoingUp) {
  struct Case {
    RECT in;
    int flags, hgrid, vgrid;
    RECT out;
  };
  // Half a step is added and the sum is rounded down to a step. With grid 360, 170 + 180 = 350
  // gives 0 and 180 + 180 = 360 gives 360; -200 + 180 = -20 gives -360, where cutting toward zero
  // would give 0. Without a size flag the rectangle only moves. A flagged size is rounded the same
  // way but never below one step: 100 becomes 360, not 0. A grid of 0 switches its own axis off.
  const Case cases[] = {
      {{170, 0, 670, 240}, 0, 360, 360, {0, 0, 500, 240}},           // left 170 to 0, width kept
      {{180, 0, 680, 240}, 0, 360, 360, {360, 0, 860, 240}},         // 180 to 360
      {{180, 170, 680, 410}, 0, 360, 360, {360, 0, 860, 240}},       // top likewise
      {{0, 0, 500, 240}, kSnapWidth, 360, 360, {0, 0, 360, 240}},    // width 500 to 360
      {{0, 0, 100, 240}, kSnapWidth, 360, 360, {0, 0, 360, 240}},    // 100 to one step
      {{0, 0, 100, 900}, kSnapHeight, 360, 360, {0, 0, 100, 1080}},  // height to steps
      {{0, 0, 100, 100}, kSnapHeight | kSnapWidth, 360, 360, {0, 0, 360, 360}},
      {{170, 170, 670, 410}, kSnapHeight | kSnapWidth, 0, 0, {170, 170, 670, 410}},  // grid 0
      {{170, 170, 670, 410}, kSnapWidth, 0, 360, {170, 0, 670, 240}},  // only vertical snaps
      {{-200, 0, 100, 240}, 0, 360, 0, {-360, 0, -60, 240}},           // floor below 0
  };
  for (const Case& c : cases) {
    gridSettings().horizontal = c.hgrid;
    gridSettings().vertical = c.vgrid;
    // A copy, because snapToGrid changes the rectangle in place and the original is still needed
    // for the failure text.
    RECT r = c.in;
    snapToGrid(&r, c.flags);
    EXPECT_EQ(show(r), show(c.out)) << show(c.in) << " flags " << c.flags;
  }
}

TEST_F(LayoutObjects, ClampingMovesTheRectangleBackIntoTheVisibleArea) {
  struct Case {
    RECT in;
    int result;
    RECT out;
  };
  // The area runs from 0 to 32,700 on both axes, the upper limit included. A rectangle that sticks
  // out is shifted whole, so its size is kept: right edge 32,750 is 50 too far, and left goes from
  // 32,450 to 32,400 with it. The result is 1 when nothing had to move and 0 when something did.
  const Case cases[] = {
      {{100, 100, 400, 400}, 1, {100, 100, 400, 400}},
      {{-50, 100, 250, 400}, 0, {0, 100, 300, 400}},
      {{100, -70, 400, 230}, 0, {100, 0, 400, 300}},
      {{-10, -20, 90, 80}, 0, {0, 0, 100, 100}},
      {{32450, 100, 32750, 400}, 0, {32400, 100, 32700, 400}},  // 50 twips past: 50 back
      {{100, 32500, 400, 32701}, 0, {100, 32499, 400, 32700}},
      {{32400, 32400, 32700, 32700}, 1, {32400, 32400, 32700, 32700}},
  };
  for (const Case& c : cases) {
    RECT r = c.in;
    EXPECT_EQ(clampObjectRect(0, &r), c.result) << show(c.in);
    EXPECT_EQ(show(r), show(c.out)) << show(c.in);
  }
  EXPECT_TRUE(g_messages.empty());  // no owner, no message

  // With an owner window the clamp opens a message box, so the answering function has to be in
  // place before the call.
  w16_host_on_modal(recordMessage, nullptr);
  RECT past{32450, 100, 32750, 400};
  EXPECT_EQ(clampObjectRect(window_, &past), 0);
  RECT inside{0, 0, 10, 10};
  EXPECT_EQ(clampObjectRect(window_, &inside), 1);
  // Two calls but one message: the rectangle already inside is accepted silently.
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_NE(g_messages[0].find("Object size and location would be outside visible area.  "
                               "Coordinates have been adjusted."),
            std::string::npos)
      << g_messages[0];
}

TEST_F(LayoutObjects, HitTestGivesEveryHandleCodeAroundARectangle) {
  // Handle square 105 twips (7 pixels at 96 dpi), half 52.
  const ModuleState& m = moduleState();
  // The table's edge cases are worked out for a handle of 105 twips. At another resolution the
  // handle has another size and they would not apply, so the test is skipped.
  if (m.handle_width != 105 || m.handle_height != 105) GTEST_SKIP() << "not 96 pixels per inch";
  const RECT r{1000, 1000, 2000, 1600};  // mid (1500, 1300)
  struct Case {
    int x, y, code;
  };
  // Corner and edge handles reach 105 twips inward from the rectangle's edge: x 1104 still hits
  // the left one, x 1105 does not. Middle handles are centred on 1500 and 1300 with a half width
  // of 52, their lower bound excluded: 1500 - 52 = 1448 misses and 1449 hits. Whatever lies
  // between the handles counts as inside, even along an edge.
  const Case cases[] = {
      {1010, 1010, kHandleTopLeft},     {1500, 1010, kHandleTop},     {1990, 1010, kHandleTopRight},
      {1010, 1300, kHandleLeft},        {1990, 1300, kHandleRight},   {1010, 1590, kHandleBottomLeft},
      {1500, 1590, kHandleBottom},      {1990, 1590, kHandleBottomRight},
      {1300, 1010, kHandleInside},      // top edge, between handles
      {1300, 1590, kHandleInside},      // bottom edge, between handles
      {1010, 1200, kHandleInside},      // left edge above the middle handle
      {1500, 1300, kHandleInside},      // the centre
      {1104, 1300, kHandleLeft},        {1105, 1300, kHandleInside},  // left + hw is outside
      {1500, 1352, kHandleInside},      {1500, 1104, kHandleTop},
      {1448, 1010, kHandleInside},      {1449, 1010, kHandleTop},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hitTestHandle(window_, r, POINT{int16_t(c.x), int16_t(c.y)}), c.code) << c.x << "," << c.y;
}

TEST_F(LayoutObjects, HandlesDraggedPastTheOppositeCornerStopAtTheMinimumSize) {
  // The height is 375 twips. The last 15 are one pixel at 96 pixels per inch.
  const int w = 120, h = 240 + 120 + 15;  // one character; 1.5 line heights and a pixel
  const RECT r{1000, 1000, 2000, 2000};
  struct Case {
    int code;
    POINT to;
    RECT out;
  };
  // The side opposite the handle stays where it is, and the dragged one stops at the minimum
  // distance from it. Top left dragged to (3000, 3000) ends at 2000 - 120 = 1880 and 2000 - 375 =
  // 1625. An edge handle ignores the other coordinate: the left one dragged to (3000, 0) leaves
  // top at 1000. The inside code resizes nothing.
  const Case cases[] = {
      {kHandleTopLeft, {3000, 3000}, {2000 - w, 2000 - h, 2000, 2000}},
      {kHandleTop, {3000, 3000}, {1000, 2000 - h, 2000, 2000}},
      {kHandleTopRight, {0, 3000}, {1000, 2000 - h, 1000 + w, 2000}},
      {kHandleLeft, {3000, 0}, {2000 - w, 1000, 2000, 2000}},
      {kHandleRight, {0, 0}, {1000, 1000, 1000 + w, 2000}},
      {kHandleBottomLeft, {3000, 0}, {2000 - w, 1000, 2000, 1000 + h}},
      {kHandleBottom, {0, 0}, {1000, 1000, 2000, 1000 + h}},
      {kHandleBottomRight, {0, 0}, {1000, 1000, 1000 + w, 1000 + h}},
      {kHandleBottomRight, {2500, 2600}, {1000, 1000, 2500, 2600}},  // an ordinary drag
      {kHandleTopLeft, {500, 400}, {500, 400, 2000, 2000}},
      {kHandleInside, {0, 0}, {1000, 1000, 2000, 2000}},
  };
  for (const Case& c : cases) {
    const RECT out = resizedRect(c.code, r, c.to, w, h);
    EXPECT_EQ(show(out), show(c.out)) << "handle " << c.code;
  }
}

TEST_F(LayoutObjects, TextBreaksAtTheLastFittingSpaceAndAtLineEnds) {
  // A fixed width per character makes the breaks independent of any font: a width of 70 holds
  // exactly seven characters.
  auto measure = [](std::string_view s) { return int(s.size()) * 10; };  // 10 per character
  struct Case {
    const char* text;
    int width, maxLines;
    std::vector<std::string> lines;
  };
  // A line that fits exactly is accepted: "one two" measures 70 and stays whole at width 70, while
  // at 60 only "one tw" fits and the break goes back to the space after "one". A word with no
  // space to go back to is cut at the width. When not even one character fits, one is taken
  // anyway, so each line moves on through the text.
  const Case cases[] = {
      {"Name", 100, 3, {"Name"}},
      {"one two three", 80, 3, {"one two", "three"}},
      {"one two three", 70, 3, {"one two", "three"}},
      {"one two three", 60, 3, {"one", "two", "three"}},
      {"one   two", 40, 3, {"one", "two"}},            // spaces skipped at a line's start
      {"one\r\ntwo", 200, 3, {"one", "two"}},          // CR LF pair skipped
      {"one\r\n\r\ntwo", 200, 3, {"one", "", "two"}},  // an empty line kept
      {"one\rtwo", 200, 3, {"one", "two"}},            // a lone CR ends a line
      {"abcdefghij", 40, 5, {"abcd", "efgh", "ij"}},   // a word wider than the rectangle
      {"a b c d e f", 10, 3, {"a", "b", "c"}},         // more lines than fit
      {"a b", 100, 0, {}},                             // no line fits the height
      {"", 100, 3, {}},
      {"x", 5, 2, {"x"}},  // not even one character fits: it is shown cut
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    const std::string_view text = c.text;
    // The lines are positions and lengths in the text, not copies, so they are cut out of it here
    // for comparison.
    for (const TextLine& l : breakTextLines(text, c.width, c.maxLines, measure))
      got.emplace_back(text.substr(l.start, l.length));
    EXPECT_EQ(got, c.lines) << '"' << c.text << "\" width " << c.width;
  }
}

TEST_F(LayoutObjects, HandlesAndDragFramesDrawnTwiceLeaveTheScreenAsItWas) {
  // Drawing a second time must restore each pixel, so the whole client area is compared, not just
  // the places where handles are.
  const std::vector<DWORD> before = snapshot();
  const RECT r{600, 600, 2400, 1500};
  drawHandles(window_, 0, r, nullptr);
  const std::vector<DWORD> shown = snapshot();
  EXPECT_NE(shown, before);
  // The top-left handle is a 7-pixel square centred on the corner.
  const POINT corner = toPixels(600, 600);
  EXPECT_EQ(clientPixel(corner.x, corner.y), 0x000000u);
  EXPECT_EQ(clientPixel(corner.x - 3, corner.y - 3), 0x000000u);
  // Seven pixels centred on the corner reach three to each side: the pixel 3 away diagonally is
  // black and the one 4 away is background again.
  EXPECT_EQ(clientPixel(corner.x - 4, corner.y - 4), 0xFFFFFFu);
  drawHandles(window_, 0, r, nullptr);
  EXPECT_EQ(snapshot(), before);

  // Old frame first: moving a frame is one call that removes the old and draws the new.
  const POINT none{0, 0};
  // Two equal points stand for no frame: as the old pair they mean that nothing has to be removed,
  // and in the last call, as the new pair, that nothing is drawn.
  drawDragFrame(window_, none, none, POINT{300, 300}, POINT{1500, 1200}, 0);
  EXPECT_NE(snapshot(), before);
  drawDragFrame(window_, POINT{300, 300}, POINT{1500, 1200}, POINT{450, 330}, POINT{1650, 1230}, 0);
  const POINT moved = toPixels(450, 330);
  // A point on the top edge of the moved frame. The frame is 1200 twips wide, 80 pixels at 96
  // pixels per inch, so 20 pixels from its corner is well within that edge.
  EXPECT_EQ(clientPixel(moved.x + 20, moved.y), 0x000000u);
  drawDragFrame(window_, POINT{450, 330}, POINT{1650, 1230}, none, none, 0);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(LayoutObjects, TextObjectsAreDrawnInsideTheirRectangle) {
  HDC dc = getTwipsDC(window_);
  // The font is measured in the twips context, so its width and height come out in the units that
  // the layout state and the rectangles use.
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(window_, dc);
  layoutState().charWidth = tm.tmMaxCharWidth;
  layoutState().lineHeight = tm.tmHeight;
  // Two lines fit the height; the third line's words are not drawn.
  const RECT r{300, 300, int16_t(300 + 8 * tm.tmMaxCharWidth), int16_t(300 + 2 * tm.tmHeight + 60)};
  drawTextObject(window_, r, "WWWW WWWW WWWW WWWW", false);
  const POINT tl = toPixels(r.left, r.top), br = toPixels(r.right, r.bottom);
  int inside = 0, outside = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) {
      // Any pixel that is not white counts as drawn. Right and bottom belong to the outside, as
      // usual for a RECT.
      if (clientPixel(x, y) == 0xFFFFFFu) continue;
      (x >= tl.x && x < br.x && y >= tl.y && y < br.y ? inside : outside)++;
    }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
  // Scrolled by two lines, a text drawn with scrolls moves up; without, it stays.
  layoutState().vScroll = 1;
  // TRUE asks for the background to be erased, which removes the earlier text before the two new
  // ones are drawn.
  InvalidateRect(window_, nullptr, TRUE);
  w16_host_pump();
  drawTextObject(window_, RECT{300, 600, 2000, 900}, "W", false);
  drawTextObject(window_, RECT{3000, 600, 4500, 900}, "W", true);
  // One step of vScroll is one line height, so the second text is expected at 600 - tmHeight
  // although its rectangle says 600.
  const POINT fixed = toPixels(300, 600), scrolled = toPixels(3000, 600 - tm.tmHeight);
  // Searches a strip 20 pixels wide from x0 downward and gives the first row with a drawn pixel,
  // or -1 if the strip is blank.
  auto firstDarkRow = [&](int x0) {
    for (int y = 0; y < 300; ++y)
      for (int x = x0; x < x0 + 20; ++x)
        if (clientPixel(x, y) != 0xFFFFFFu) return y;
    return -1;
  };
  // A glyph starts some rows below the top of its rectangle. Comparing that distance for both
  // texts shows that the scrolled one moved by exactly one line, without knowing the font's inner
  // spacing.
  EXPECT_EQ(firstDarkRow(fixed.x) - fixed.y, firstDarkRow(scrolled.x) - scrolled.y);
}

}  // namespace

