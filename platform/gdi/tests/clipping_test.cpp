/*
 * Checks which pixels of a DC accept drawing once clip regions, saved states and surface origins
 * come into play. Some tests clip a small white Canvas, paint on it and compare clip queries with
 * the pixels that changed. Pixel reads obey the clip too, so those tests remove it before checking
 * the picture. The surface test goes below the public API and drives a DC laid over a cairo image,
 * where a visible region and an origin join the DC's own clip.
 */
#include "canvas.h"

#include "gdi/gdi_internal.h"

#include <gtest/gtest.h>

namespace {

TEST(Clipping, ClipRectanglesLimitDrawing) {
  Canvas c(10, 4);
  EXPECT_EQ(IntersectClipRect(c.dc, 2, 0, 8, 4), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(c.dc, 4, 0, 6, 4), COMPLEXREGION);
  RECT all{0, 0, 10, 4};
  FillRect(c.dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.right, 8);
  RECT hole{4, 0, 6, 4};
  EXPECT_FALSE(RectVisible(c.dc, &hole));
  EXPECT_TRUE(PtVisible(c.dc, 2, 0));
  EXPECT_FALSE(PtVisible(c.dc, 5, 0));
  EXPECT_EQ(GetPixel(c.dc, 5, 0), COLORREF(-1)) << "outside the clip";
  // GetPixel gives -1 outside the clip, which picture() would show as '#', so the clip goes first.
  // Columns 2..7 without 4..5 leave black at 2, 3, 6 and 7.
  SelectClipRgn(c.dc, 0);
  EXPECT_EQ(c.picture(), "..##..##..\n..##..##..\n..##..##..\n..##..##..\n");
}

TEST(Clipping, SelectClipRgnCopiesAndNullRemoves) {
  Canvas c(6, 2);
  HRGN r = CreateRectRgn(1, 0, 3, 2);
  EXPECT_EQ(SelectClipRgn(c.dc, r), SIMPLEREGION);
  OffsetRgn(r, 3, 0);  // the DC keeps its own copy
  RECT all{0, 0, 6, 2};
  FillRect(c.dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  // Moves the clip from columns 1..2 to 3..4; pixels painted before the move stay where they are.
  EXPECT_EQ(OffsetClipRgn(c.dc, 2, 0), SIMPLEREGION);
  EXPECT_FALSE(PtVisible(c.dc, 1, 0));
  EXPECT_TRUE(PtVisible(c.dc, 3, 0));
  SelectClipRgn(c.dc, 0);
  EXPECT_TRUE(PtVisible(c.dc, 0, 0));
  EXPECT_EQ(c.picture(), ".##...\n.##...\n");
  EXPECT_TRUE(DeleteObject(r)) << "a clip region is copied, not selected";
}

TEST(Clipping, ClipRectanglesAreLogical) {
  Canvas c(20, 20);
  SetMapMode(c.dc, MM_ANISOTROPIC);
  SetWindowExt(c.dc, 1, 1);
  SetViewportExt(c.dc, 2, 2);
  IntersectClipRect(c.dc, 1, 1, 3, 3);
  // At two pixels per unit the clip 1..3 became device 2..6. Back in MM_TEXT the points are device
  // pixels, so 5 is inside and 6 is the excluded edge.
  SetMapMode(c.dc, MM_TEXT);
  EXPECT_FALSE(PtVisible(c.dc, 1, 1));
  EXPECT_TRUE(PtVisible(c.dc, 2, 2));
  EXPECT_TRUE(PtVisible(c.dc, 5, 5));
  EXPECT_FALSE(PtVisible(c.dc, 6, 6));
}

TEST(Clipping, SaveAndRestoreBringBackTheClipAndAttributes) {
  Canvas c(10, 10);
  int level = SaveDC(c.dc);
  EXPECT_EQ(level, 1);
  IntersectClipRect(c.dc, 0, 0, 2, 2);
  SetTextColor(c.dc, RGB(1, 2, 3));
  SetMapMode(c.dc, MM_TWIPS);
  EXPECT_EQ(SaveDC(c.dc), 2);
  SetBkMode(c.dc, TRANSPARENT);
  // -1 pops the newest saved state, while a positive argument such as level names an absolute
  // depth.
  EXPECT_TRUE(RestoreDC(c.dc, -1));
  EXPECT_EQ(GetBkMode(c.dc), OPAQUE);
  EXPECT_EQ(GetMapMode(c.dc), MM_TWIPS);
  EXPECT_TRUE(RestoreDC(c.dc, level));
  EXPECT_EQ(GetMapMode(c.dc), MM_TEXT);
  EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));
  EXPECT_TRUE(PtVisible(c.dc, 5, 5));
  EXPECT_FALSE(RestoreDC(c.dc, 1)) << "nothing saved any more";
}

TEST(Clipping, SurfaceDcDrawsAtItsOriginInsideTheVisibleRegion) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 20, 10);
  HRGN visible = CreateRectRgn(5, 0, 12, 10);
  // Device (0,0) is surface (4,2), and the visible region is in surface coordinates. Its left edge
  // 5 is therefore device 1 and its top 0 is device -2.
  HDC dc = w16::gdi::create_surface_dc(s, POINT{4, 2}, visible);
  DeleteObject(visible);
  ASSERT_NE(dc, 0);
  PatBlt(dc, 0, 0, 20, 20, WHITENESS);
  cairo_surface_flush(s);
  auto px = [&](int x, int y) {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x] & 0xFFFFFF;
  };
  EXPECT_EQ(px(4, 2), 0u) << "outside the visible region";
  EXPECT_EQ(px(5, 2), 0xFFFFFFu);
  EXPECT_EQ(px(11, 9), 0xFFFFFFu);
  EXPECT_EQ(px(12, 5), 0u);
  EXPECT_EQ(px(6, 1), 0u) << "above the origin";
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 255, 255)) << "device (1,0) is surface (5,2)";
  RECT box;
  GetClipBox(dc, &box);
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(box.top, -2);
  EXPECT_EQ(box.right, 8);
  // A clip region of the DC narrows the visible region further, in device coordinates.
  IntersectClipRect(dc, 0, 0, 2, 1);
  GetClipBox(dc, &box);
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(box.right, 2);
  // With no region given the visible region stops limiting the DC, so column 0 opens up and just
  // the DC's own clip 0..2 remains.
  w16::gdi::retarget_surface_dc(dc, s, POINT{0, 0}, 0);
  EXPECT_TRUE(PtVisible(dc, 0, 0));
  EXPECT_TRUE(PtVisible(dc, 1, 0));
  EXPECT_FALSE(PtVisible(dc, 2, 0)) << "the DC's own clip stays";
  w16::gdi::reset_dc(dc);
  EXPECT_TRUE(PtVisible(dc, 19, 9));
  EXPECT_TRUE(w16::gdi::delete_surface_dc(dc));
  EXPECT_FALSE(w16::gdi::delete_surface_dc(dc));
  cairo_surface_destroy(s);
}

}  // namespace

namespace {

TEST(Clipping, AClippedShapeHasNoOutlineAlongTheClip) {
  Canvas c(20, 20);
  IntersectClipRect(c.dc, 0, 6, 20, 20);
  Ellipse(c.dc, 0, 0, 20, 20);
  SelectClipRgn(c.dc, 0);
  EXPECT_EQ(c.at(10, 6), RGB(255, 255, 255)) << "inside the ellipse, at the clip's top row";
  EXPECT_EQ(c.at(10, 19), RGB(0, 0, 0)) << "the outline at the bottom";
  EXPECT_EQ(c.at(10, 0), RGB(255, 255, 255)) << "clipped away";
  EXPECT_EQ(c.at(0, 10), RGB(0, 0, 0));
}

}  // namespace
