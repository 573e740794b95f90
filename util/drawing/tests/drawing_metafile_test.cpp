// Metafile mode: what the helpers record into a metafile plays back to the pixels they
// draw directly in that mode.
#include "drawing/tests/drawing_canvas.h"

#include <kvutil.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Checks that drawing through a metafile and drawing straight onto a bitmap agree. Each case draws
// twice in metafile mode, once on a canvas and once into a recorder whose metafile is then played
// onto a second canvas. The canvases are compared as text, one line per pixel row, so a mismatch
// shows where it lies. The mode outlasts a single call, so the fixture switches it off after each
// test.
std::string pixels(const TwipsCanvas& canvas) {
  std::string all;
  for (int y = 0; y < canvas.height; ++y) all += canvas.row(y, 0, canvas.width) + "\n";
  return all;
}

class MetafileMode : public testing::Test {
 protected:
  void TearDown() override { _UTSETMETAFILE(FALSE, 0); }
};

TEST_F(MetafileMode, PlaybackGivesTheDirectPixels) {
  struct Case {
    const char* what;
    std::function<void(HDC)> draw;
  };
  // In pixels the frame runs from 4 to 40 across and from 4 to 30 down; no shape goes past 600
  // twips, so all fit the 44-pixel canvases.
  const RECT frame{60, 60, 600, 450};
  const POINT triangle[3] = {{30, 600}, {300, 480}, {570, 600}};
  const Case cases[] = {
      {"double frame filled grey", [&](HDC dc) { _FRAMERECT(&frame, dc, 9, 12, 15, FALSE); }},
      {"thick frame hatched", [&](HDC dc) { _FRAMERECT(&frame, dc, 5, 12, 4, FALSE); }},
      {"hairline frame black", [&](HDC dc) { _FRAMERECT(&frame, dc, 1, 12, 12, FALSE); }},
      {"lines", [&](HDC dc) {
         _DRAWCHARTHORZLINE(dc, 4, 30, 600, 300, 1);
         _DRAWCHARTVERTLINE(dc, 10, 300, 30, 600, 0);
       }},
      {"polygon and pie", [&](HDC dc) {
         _DRAWPOLYGON(dc, triangle, 3, 12, FALSE);
         _DRAWPIE(dc, 60, 60, 450, 450, 450, 255, 255, 60, 14, TRUE);
       }},
      {"ellipse and rounded rectangle", [&](HDC dc) {
         _FRAMEELLIPSE(dc, &frame, 4, 0, 13, FALSE);
         _FRAMEROUNDRECT(dc, &frame, 90, 90, 9, 0, 0, FALSE);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The mode is on for the direct drawing too, so both passes ask the helpers for the same
    // thing.
    _UTSETMETAFILE(TRUE, 0);
    TwipsCanvas direct(44, 44);
    c.draw(direct.dc);

    const HDC recorder = CreateMetaFile(nullptr);
    ASSERT_NE(recorder, 0);
    c.draw(recorder);
    const HMETAFILE recorded = CloseMetaFile(recorder);
    ASSERT_NE(recorded, 0);
    TwipsCanvas played(44, 44);
    EXPECT_TRUE(PlayMetaFile(played.dc, recorded));
    DeleteMetaFile(recorded);

    const std::string expected = pixels(direct);
    // Two blank canvases would compare equal, so at least one black pixel is required first.
    EXPECT_NE(expected.find('#'), std::string::npos) << "the drawing drew nothing";
    EXPECT_EQ(pixels(played), expected);
  }
}

TEST_F(MetafileMode, HelpersLeaveTheBlackStockObjectsSelected) {
  _UTSETMETAFILE(TRUE, 0);
  const HDC recorder = CreateMetaFile(nullptr);
  const RECT frame{0, 0, 300, 300};
  _FRAMEELLIPSE(recorder, &frame, 4, 0, 15, FALSE);
  HMETAFILE recorded = CloseMetaFile(recorder);
  DeleteMetaFile(recorded);
  // The same helper on a memory context: the black brush and pen are selected after it.
  TwipsCanvas canvas(30, 30);
  _FRAMEELLIPSE(canvas.dc, &frame, 4, 0, 15, FALSE);
  // SelectObject returns the object it replaces, so selecting a white one reveals what the helper
  // left selected.
  EXPECT_EQ(SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH)), GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(SelectObject(canvas.dc, GetStockObject(WHITE_PEN)), GetStockObject(BLACK_PEN));
}

}  // namespace
