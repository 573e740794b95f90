// Line styles: thicknesses, and lines of every style drawn in twips and checked on pixels.
#include "drawing/tests/drawing_canvas.h"

#include <kvutil.h>

#include <gtest/gtest.h>

namespace {

TEST(LineStyles, Thickness) {
  struct Case {
    int style;
    WORD twips;
  };
  const Case cases[] = {{0, 0}, {1, 0}, {2, 10}, {3, 20}, {4, 40}, {5, 80}, {6, 120}, {7, 160},
                        {8, 240}, {9, 80}, {10, 120}, {11, 120}, {12, 0}, {-1, 0}, {300, 0}};
  for (const Case& c : cases) EXPECT_EQ(_GETPENTHICKNESS(c.style), c.twips) << "style " << c.style;
}

// At 15 twips to a pixel. A horizontal line from x 0 to 10 pixels at y = 14 pixels
// (210 twips); the picture is the column x = 5 from row 4 to row 23.
TEST(LineStyles, HorizontalLinesOnPixels) {
  struct Case {
    int style;
    int alignment;
    const char* column;  // rows 4..23
  };
  const Case cases[] = {
      {0, 0, "...................."},
      {1, 0, "..........#........."},   // hairline: the current pen
      {2, 0, "..........#........."},   // 0.5 point is less than two pixels: the pen
      {3, 0, "..........#........."},   // 1 point: 1.33 pixels, still the pen
      {4, 0, "..........###......."},   // 2 points: 40 twips, 3 pixels, below y
      {4, 2, ".......###.........."},   // above y
      {5, 1, "........#####......."},   // 4 points, 5 pixels, centred: offset 2
      {9, 0, "..........#...#....."},   // 1 point, gap, 1 point: second at offset 4 pixels
      {11, 0, "..........####...#.."},  // 3 points (4 px), the second 1 point at offset 7
      {12, 0, "..........#........."},  // unknown: a hairline
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " alignment " << c.alignment);
    TwipsCanvas canvas(40, 40);
    _DRAWCHARTHORZLINE(canvas.dc, c.style, 0, 150, 150 + 60, c.alignment);
    EXPECT_EQ(canvas.column(5, 4, 24), c.column);
  }
}

TEST(LineStyles, VerticalLinesExchangeTheAxes) {
  TwipsCanvas canvas(40, 40);
  _DRAWCHARTVERTLINE(canvas.dc, 9, 150 + 60, 0, 150, 0);
  EXPECT_EQ(canvas.row(5, 4, 24), "..........#...#.....");
  EXPECT_EQ(canvas.column(14, 0, 12), "##########..");
}

TEST(LineStyles, PlainOutline) {
  TwipsCanvas canvas(12, 12);
  const RECT rect{15, 15, 150, 150};
  _DRAWRECT(canvas.dc, &rect);
  EXPECT_EQ(canvas.row(1, 0, 12), ".##########.");
  EXPECT_EQ(canvas.row(5, 0, 12), ".#........#.");
  EXPECT_EQ(canvas.row(10, 0, 12), ".##########.");
}

}  // namespace
