// Fill codes and framed shapes on pixels.
#include "drawing/tests/drawing_canvas.h"
#include "testing/print_started_library.h"

#include <kvutil.h>

#include <gtest/gtest.h>

namespace {

// The first filled pixel of a 16 × 16 fill of the code.
COLORREF filled_colour(WORD code, BOOL alternate) {
  TwipsCanvas canvas(16, 16);
  const RECT rect{0, 0, 16 * 15, 16 * 15};
  // Style 0 draws no line, so pixel (3, 3) shows the fill alone.
  _FRAMERECT(&rect, canvas.dc, 0, 0, code, alternate);
  return canvas.at(3, 3);
}

TEST(Fills, SolidCodes) {
  struct Case {
    WORD code;
    BOOL alternate;
    COLORREF colour;
  };
  // Codes 13 and 18 appear with both values of alternate, which picks another grey for the same
  // code: 13 is 0x40 without it and 0x88 with it.
  const Case cases[] = {
      {0, FALSE, RGB(255, 255, 255)},    {12, FALSE, RGB(0, 0, 0)},        {19, FALSE, RGB(255, 255, 255)},
      {13, FALSE, RGB(0x40, 0x40, 0x40)}, {13, TRUE, RGB(0x88, 0x88, 0x88)}, {15, FALSE, RGB(0x80, 0x80, 0x80)},
      {16, TRUE, RGB(0xD0, 0xD0, 0xD0)}, {18, FALSE, RGB(0xE0, 0xE0, 0xE0)}, {18, TRUE, RGB(0xF0, 0xF0, 0xF0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(filled_colour(c.code, c.alternate), c.colour) << "code " << c.code << " alt " << c.alternate;
  }
}

// A hatch is window-text lines on the white background.
TEST(Fills, HatchesDrawLinesOnWhite) {
  for (WORD code = 1; code <= 6; ++code) {
    SCOPED_TRACE(code);
    TwipsCanvas canvas(16, 16);
    const RECT rect{0, 0, 16 * 15, 16 * 15};
    _FRAMERECT(&rect, canvas.dc, 0, 0, code, FALSE);
    // The spacing of the hatch is left open: of the 256 pixels, more than 8 must have the text
    // colour and more than 8 another.
    int ink = 0, paper = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) (canvas.at(x, y) == GetSysColor(COLOR_WINDOWTEXT) ? ink : paper)++;
    EXPECT_GT(ink, 8);
    EXPECT_GT(paper, 8);
  }
}

using FillPatterns = StartedLibrary;

TEST_F(FillPatterns, CodesUseTheSymbolLibraryBitmaps) {
  struct Case {
    WORD code;
    bool drawn;
  };
  // 7..11 are bitmaps 1026..1030, 20.. are 1039..; 40 (bitmap 1059) does not exist.
  const Case cases[] = {{7, true}, {11, true}, {25, true}, {40, false}, {60000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    HBRUSH brush = _GETBRUSH(c.code, FALSE);
    // A code without a bitmap gives the stock null brush, so the comparison must hold exactly when
    // drawn is false. Code 25 leads to bitmap 1039 + 5 = 1044.
    EXPECT_EQ(brush == GetStockObject(NULL_BRUSH), !c.drawn);
    _DELETEBRUSH();
    if (!c.drawn) {
      EXPECT_EQ(filled_colour(c.code, FALSE), RGB(255, 255, 255));
    }
  }
}

TEST(FramedRectangles, DoubleStyleGivesTwoFramesAndAGreyInside) {
  // Style 9: 1 point (1 pixel), a gap, 1 point at offset 60 twips (4 pixels).
  TwipsCanvas canvas(30, 30);
  const RECT rect{30, 30, 30 + 20 * 15, 30 + 20 * 15};  // pixels 2..22
  _FRAMERECT(&rect, canvas.dc, 9, 12, 15, FALSE);
  EXPECT_EQ(canvas.row(12, 0, 25), "..#...#gggggggggg#...#...");
  EXPECT_EQ(canvas.column(12, 0, 25), "..#...#gggggggggg#...#...");
  EXPECT_EQ(canvas.row(2, 0, 25), "..####################...");
  // Row 4 lies in the gap between the top lines at rows 2 and 6, so it meets the outer sides
  // alone.
  EXPECT_EQ(canvas.row(4, 0, 25), "..#..................#...");
}

TEST(FramedRectangles, HairlineAndNoLine) {
  TwipsCanvas canvas(12, 12);
  // 15 to 150 twips are pixels 1 to 10, and with the right edge left out the last one drawn is 9.
  const RECT rect{15, 15, 150, 150};
  _FRAMERECT(&rect, canvas.dc, 1, 12, 12, FALSE);
  EXPECT_EQ(canvas.row(1, 0, 12), ".#########..");  // Rectangle leaves out right and bottom
  EXPECT_EQ(canvas.row(5, 0, 12), ".#########..");
  TwipsCanvas none(12, 12);
  _FRAMERECT(&rect, none.dc, 0, 12, 15, FALSE);
  EXPECT_EQ(none.row(5, 0, 12), ".ggggggggg..");
}

TEST(Shapes, PieAndPolygonFillAndRestoreTheContext) {
  TwipsCanvas canvas(20, 20);
  // Puts a known brush and background mode into the context, so the checks after the call can tell
  // whether the helper put both back.
  const HGDIOBJ before = SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
  SetBkMode(canvas.dc, TRANSPARENT);
  const POINT triangle[3] = {{0, 0}, {19 * 15, 0}, {0, 19 * 15}};
  EXPECT_TRUE(_DRAWPOLYGON(canvas.dc, triangle, 3, 12, FALSE));
  // The slanted edge joins (19, 0) and (0, 19): 3 + 3 is below 19 and so inside, 17 + 17 is beyond
  // it.
  EXPECT_EQ(canvas.at(3, 3), RGB(0, 0, 0));
  EXPECT_EQ(canvas.at(17, 17), RGB(255, 255, 255));
  EXPECT_EQ(GetBkMode(canvas.dc), TRANSPARENT);
  EXPECT_EQ(SelectObject(canvas.dc, before), GetStockObject(WHITE_BRUSH));

  TwipsCanvas pie(20, 20);
  // The lower right quarter of a circle, counter-clockwise from the bottom to the right.
  EXPECT_TRUE(_DRAWPIE(pie.dc, 0, 0, 300, 300, 150, 300, 300, 150, 15, FALSE));
  // The centre is at 150 twips, pixel 10, so (13, 13) lies in the drawn quarter and (6, 6) in the
  // opposite one.
  EXPECT_EQ(pie.at(13, 13), RGB(0x80, 0x80, 0x80));
  EXPECT_EQ(pie.at(6, 6), RGB(255, 255, 255));
}

}  // namespace
