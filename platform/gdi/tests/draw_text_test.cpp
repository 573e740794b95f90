/*
 * Checks text layout and drawing on memory DCs with SYSTEM_FIXED_FONT, whose 8 x 16 cells make the
 * expected positions plain arithmetic. A parameterised table measures layouts without drawing, and
 * the tests after it draw on a white Canvas. Several of those set a blue background, so in opaque
 * mode the blue pixels mark the text cells and ink_box can find their bounds. Tab stops, prefix
 * underlines and grayed text are checked at single pixels.
 */
#include "canvas.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Laid out with the stock SYSTEM_FIXED_FONT: every character 8 x 16.
struct LayoutCase {
  const char* name;
  const char* text;
  UINT format;
  RECT rect;
  int height;       // returned
  RECT calculated;  // the rectangle DT_CALCRECT gives back
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// At 60 wide, "aaa bbb" takes 7 * 8 = 56 and fits, but " ccc" would reach 88, so a second line
// makes the height 32. A default tab goes to 8 * 8 = 64 and "b" ends at 72; the 4 in the high byte
// moves the stop to 32 and the end to 40.
const LayoutCase kLayouts[] = {
    {"single_line", "Hello", DT_SINGLELINE, {10, 10, 200, 50}, 16, {10, 10, 50, 26}},
    {"lines_split_at_newlines", "ab\r\ncdef\nx", 0, {0, 0, 200, 100}, 48, {0, 0, 32, 48}},
    {"word_break_wraps_at_spaces", "aaa bbb ccc", DT_WORDBREAK, {0, 0, 60, 100}, 32, {0, 0, 56, 32}},
    {"word_break_keeps_a_long_word_whole", "abcdefghij xy", DT_WORDBREAK, {0, 0, 40, 100}, 32,
     {0, 0, 80, 32}},
    {"word_break_drops_spaces_at_the_break", "aaaa    bbbb", DT_WORDBREAK, {0, 0, 48, 100}, 32,
     {0, 0, 32, 32}},
    {"prefix_takes_no_room", "&File", DT_SINGLELINE, {0, 0, 100, 20}, 16, {0, 0, 32, 16}},
    {"double_ampersand_is_one", "a&&b", DT_SINGLELINE, {0, 0, 100, 20}, 16, {0, 0, 24, 16}},
    {"noprefix_keeps_ampersands", "a&b", DT_SINGLELINE | DT_NOPREFIX, {0, 0, 100, 20}, 16,
     {0, 0, 24, 16}},
    {"expanded_tabs_every_eight_characters", "a\tb", DT_SINGLELINE | DT_EXPANDTABS, {0, 0, 200, 20},
     16, {0, 0, 72, 16}},
    {"tab_stop_in_the_high_byte", "a\tb", DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (4 << 8),
     {0, 0, 200, 20}, 16, {0, 0, 40, 16}},
    {"empty_text_is_one_line", "", 0, {5, 5, 50, 50}, 16, {5, 5, 5, 21}},
};

class DrawTextLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(DrawTextLayout, CalcRectMeasuresTheLines) {
  const LayoutCase& c = GetParam();
  HDC dc = CreateCompatibleDC(0);
  SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  RECT r = c.rect;
  // -1 means the text ends at its zero byte. DT_CALCRECT rewrites the rectangle, which is why r is
  // a copy of the table row's.
  EXPECT_EQ(DrawText(dc, c.text, -1, &r, c.format | DT_CALCRECT), c.height);
  EXPECT_EQ(r.left, c.calculated.left);
  EXPECT_EQ(r.top, c.calculated.top);
  EXPECT_EQ(r.right, c.calculated.right);
  EXPECT_EQ(r.bottom, c.calculated.bottom);
  DeleteDC(dc);
}

INSTANTIATE_TEST_SUITE_P(Table, DrawTextLayout, testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// The columns and rows that hold ink.
RECT ink_box(const Canvas& c, COLORREF ink) {
  // Starts inside out so the first match sets all four sides. With no match it stays that way,
  // giving a right of -1. The right and bottom edges are exclusive.
  RECT box{32767, 32767, -1, -1};
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      if (c.at(x, y) == ink) {
        box.left = std::min<int16_t>(box.left, int16_t(x));
        box.top = std::min<int16_t>(box.top, int16_t(y));
        box.right = std::max<int16_t>(box.right, int16_t(x + 1));
        box.bottom = std::max<int16_t>(box.bottom, int16_t(y + 1));
      }
  return box;
}

TEST(DrawText, AlignsInsideTheRectangle) {
  struct Case {
    UINT format;
    int left, top;  // of the 16x16 cell of "MM"
  } cases[] = {
      {DT_SINGLELINE, 0, 0},
      {DT_SINGLELINE | DT_CENTER, 42, 0},
      {DT_SINGLELINE | DT_RIGHT, 84, 0},
      {DT_SINGLELINE | DT_VCENTER, 0, 12},
      {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, 84, 24},
  };
  for (const Case& k : cases) {
    // A fresh canvas per case keeps the previous cell out of the box. The text is 16 wide, so
    // centring gives (100 - 16) / 2 = 42 and right alignment gives 84.
    Canvas c(100, 40);
    SelectObject(c.dc, GetStockObject(SYSTEM_FIXED_FONT));
    SetBkColor(c.dc, RGB(0, 0, 255));
    RECT r{0, 0, 100, 40};
    DrawText(c.dc, "MM", 2, &r, k.format);
    RECT box = ink_box(c, RGB(0, 0, 255));
    EXPECT_EQ(box.left, k.left) << k.format;
    EXPECT_EQ(box.top, k.top) << k.format;
    EXPECT_EQ(box.right - box.left, 16) << k.format;
    EXPECT_EQ(box.bottom - box.top, 16) << k.format;
  }
}

TEST(DrawText, ClipsToTheRectangleUnlessNoClip) {
  Canvas c(100, 20);
  SelectObject(c.dc, GetStockObject(SYSTEM_FIXED_FONT));
  SetBkColor(c.dc, RGB(0, 0, 255));
  RECT r{0, 0, 20, 20};
  DrawText(c.dc, "MMMMM", 5, &r, DT_SINGLELINE);
  EXPECT_EQ(ink_box(c, RGB(0, 0, 255)).right, 20);
  // Five cells need 40 pixels. This draw covers the clipped one, so the same canvas can show the
  // growth from 20 to 40.
  DrawText(c.dc, "MMMMM", 5, &r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_EQ(ink_box(c, RGB(0, 0, 255)).right, 40);
}

TEST(DrawText, PrefixUnderlinesTheNextCharacter) {
  Canvas c(40, 20);
  SelectObject(c.dc, GetStockObject(SYSTEM_FIXED_FONT));
  SetBkMode(c.dc, TRANSPARENT);
  RECT r{0, 0, 40, 20};
  DrawText(c.dc, "a&bc", 4, &r, DT_SINGLELINE);
  // Under "b" (x 8..15), one row below the baseline (ascent 13).
  for (int x = 8; x < 16; ++x) EXPECT_EQ(c.at(x, 14), RGB(0, 0, 0)) << x;
  EXPECT_NE(c.at(20, 14), RGB(0, 0, 0));
}

TEST(TabbedTextOut, ReturnsTheExtentAndDrawsAtTheStops) {
  Canvas c(120, 16);
  SelectObject(c.dc, GetStockObject(SYSTEM_FIXED_FONT));
  SetBkColor(c.dc, RGB(0, 0, 255));
  int stops[] = {40, 100};
  LONG e = TabbedTextOut(c.dc, 0, 0, "a\tb", 3, 2, stops, 0);
  EXPECT_EQ(LOWORD(e), 48);
  EXPECT_EQ(HIWORD(e), 16);
  EXPECT_EQ(c.at(47, 0), RGB(0, 0, 255));
  EXPECT_EQ(c.at(48, 0), RGB(255, 255, 255));
  // Stops count from the tab origin, not from where the text starts.
  int every = 40;
  // The stop falls at 10 + 40 = 50, so "b" ends at 58, which is 28 past the start at 30.
  EXPECT_EQ(LOWORD(TabbedTextOut(c.dc, 30, 0, "\tb", 2, 1, &every, 10)), 28);
  EXPECT_EQ(LOWORD(TabbedTextOut(c.dc, 30, 0, "\tb", 2, 2, stops, 10)), 28);
}

TEST(GrayString, PaintsEveryOtherInkedPixel) {
  Canvas c(60, 16);
  SelectObject(c.dc, GetStockObject(SYSTEM_FIXED_FONT));
  HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
  // With no output function the data is taken as the text itself, and zero width and height leave
  // the size to be worked out from it.
  ASSERT_TRUE(GrayString(c.dc, b, nullptr, LPARAM("HHHH"), 4, 0, 0, 0, 0));
  int red = c.count(RGB(255, 0, 0));
  EXPECT_GT(red, 10);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 60; ++x)
      if ((x + y) % 2) {
        EXPECT_NE(c.at(x, y), RGB(255, 0, 0)) << x << "," << y;
      }
  DeleteObject(b);
}

}  // namespace
