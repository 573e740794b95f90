/*
 * Checks the lifetime rules of GDI objects and the capabilities a display DC reports. The object
 * tests create pens, brushes and bitmaps, move them in and out of DCs, and see when deletion is
 * refused and which failure value a bad handle gives. The capability tests compare GetDeviceCaps
 * with the host screen's metrics, which set_display_metrics replaces for the whole process. A test
 * that changes the metrics must therefore put the defaults back before it ends.
 */
#include "canvas.h"

#include "gdi/gdi_internal.h"

#include <gtest/gtest.h>

namespace {

TEST(Objects, EveryStockObjectExistsAndCannotBeDeleted) {
  for (int i : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH,
                WHITE_PEN, BLACK_PEN, NULL_PEN, OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT,
                SYSTEM_FONT, DEVICE_DEFAULT_FONT, DEFAULT_PALETTE, SYSTEM_FIXED_FONT}) {
    HGDIOBJ h = GetStockObject(i);
    ASSERT_GE(h, 32) << i;
    // Deleting a stock object reports success but has no effect: the same handle comes back
    // afterwards and is still a GDI object.
    EXPECT_TRUE(DeleteObject(h)) << i;
    EXPECT_EQ(GetStockObject(i), h) << i;
    EXPECT_TRUE(IsGDIObject(h)) << i;
  }
  // Index 9 is a gap between NULL_PEN and OEM_FIXED_FONT, and 17 is one past SYSTEM_FIXED_FONT.
  EXPECT_EQ(GetStockObject(9), 0);
  EXPECT_EQ(GetStockObject(17), 0);
  LOGBRUSH lb;
  ASSERT_EQ(GetObject(GetStockObject(LTGRAY_BRUSH), sizeof lb, &lb), int(sizeof lb));
  EXPECT_EQ(lb.lbColor, RGB(192, 192, 192));
}

// A pen counts as in use while it is selected in a DC or named by a state that SaveDC stored, and
// DeleteObject fails until both are gone.
TEST(Objects, SelectedObjectsCannotBeDeleted) {
  HDC dc = CreateCompatibleDC(0);
  HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
  HGDIOBJ old = SelectObject(dc, pen);
  EXPECT_EQ(old, GetStockObject(BLACK_PEN));
  EXPECT_FALSE(DeleteObject(pen));
  int saved = SaveDC(dc);
  SelectObject(dc, old);
  EXPECT_FALSE(DeleteObject(pen)) << "still named by the saved state";
  // Restoring makes the pen current again, so it has to be deselected a second time before it can
  // be deleted.
  RestoreDC(dc, saved);
  SelectObject(dc, old);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen)) << "stale";
  DeleteDC(dc);
}

TEST(Objects, ABitmapLivesInOneDcAtATime) {
  HDC a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
  HBITMAP bm = CreateBitmap(4, 4, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(a, bm);
  ASSERT_NE(old, 0);
  // The bitmap is still selected in the first DC, so the second gets 0. Once the first takes its
  // old bitmap back, the same call succeeds.
  EXPECT_EQ(SelectObject(b, bm), 0);
  SelectObject(a, old);
  EXPECT_NE(SelectObject(b, bm), 0);
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(SelectObject(screen, bm), 0) << "bitmaps only go into memory DCs";
  // The bitmap is left selected on purpose: deleting the DC must release it, or the DeleteObject
  // that follows would fail.
  DeleteDC(b);
  EXPECT_TRUE(DeleteObject(bm)) << "deleting the DC let it go";
  DeleteDC(a);
  DeleteDC(screen);
}

TEST(Objects, GetObjectAnswersEachKind) {
  HPEN pen = CreatePen(PS_DOT, 3, RGB(9, 8, 7));
  LOGPEN lp;
  ASSERT_EQ(GetObject(pen, sizeof lp, &lp), int(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, PS_DOT);
  EXPECT_EQ(lp.lopnWidth.x, 3);
  EXPECT_EQ(lp.lopnColor, RGB(9, 8, 7));
  HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(1, 1, 1));
  LOGBRUSH lb;
  ASSERT_EQ(GetObject(brush, sizeof lb, &lb), int(sizeof lb));
  EXPECT_EQ(lb.lbStyle, BS_HATCHED);
  EXPECT_EQ(lb.lbHatch, HS_CROSS);
  HBITMAP bm = CreateBitmap(17, 3, 1, 1, nullptr);
  BITMAP info;
  ASSERT_EQ(GetObject(bm, sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmWidth, 17);
  EXPECT_EQ(info.bmHeight, 3);
  // 17 one-bit pixels need 3 bytes, which rounds up to 4.
  EXPECT_EQ(info.bmWidthBytes, 4) << "rows are padded to 16 bits";
  EXPECT_EQ(info.bmBitsPixel, 1);
  // GetObject returns the number of bytes it copied, so a short buffer gets a truncated structure
  // rather than an error.
  EXPECT_EQ(GetObject(pen, 4, &lp), 4) << "no more than the buffer";
  HDC dc = CreateCompatibleDC(0);
  EXPECT_EQ(GetObject(dc, sizeof lp, &lp), 0) << "a DC is no object";
  DeleteDC(dc);
  for (HGDIOBJ h : {HGDIOBJ(pen), HGDIOBJ(brush), HGDIOBJ(bm)}) DeleteObject(h);
}

TEST(Objects, StaleAndForeignHandlesFail) {
  HDC dc = CreateCompatibleDC(0);
  HBRUSH brush = CreateSolidBrush(0);
  DeleteObject(brush);
  RECT r{0, 0, 1, 1};
  EXPECT_EQ(SelectObject(dc, brush), 0);
  EXPECT_FALSE(FillRect(dc, &r, brush));
  EXPECT_FALSE(DeleteObject(dc)) << "DCs go through DeleteDC";
  // The two delete calls do not accept each other's handles, and the cast only gets the brush past
  // the type check.
  EXPECT_FALSE(DeleteDC(HDC(brush)));
  EXPECT_FALSE(DeleteDC(0));
  DeleteDC(dc);
  // From here the DC itself is stale. Each call reports that with its own failure value: FALSE,
  // COLORREF(-1) or 0.
  EXPECT_FALSE(Rectangle(dc, 0, 0, 2, 2));
  EXPECT_FALSE(TextOut(dc, 0, 0, "x", 1));
  EXPECT_EQ(GetPixel(dc, 0, 0), COLORREF(-1));
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 0);
  EXPECT_EQ(SaveDC(dc), 0);
  EXPECT_EQ(SelectObject(0, GetStockObject(BLACK_PEN)), 0);
  EXPECT_EQ(SelectObject(HDC(0xFFFF), GetStockObject(BLACK_PEN)), 0);
}

TEST(DeviceCaps, DescribeAColourRasterDisplay) {
  HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(dc, 0);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1024);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 768);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  // The size in millimetres follows from pixels and resolution: 1024 * 25.4 / 96 is 270.9, giving
  // 271, and 768 * 25.4 / 96 is 203.2, giving 203.
  EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 271);
  EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), 203);
  EXPECT_GT(GetDeviceCaps(dc, NUMCOLORS), 2);
  // Only the product is fixed, so one plane of 24 bits and three planes of 8 bits would both pass.
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES), 24);
  EXPECT_EQ(GetDeviceCaps(dc, ASPECTX), 36);
  EXPECT_EQ(GetDeviceCaps(dc, ASPECTY), 36);
  // This is the diagonal of the two aspects above: the square root of 36 * 36 + 36 * 36 is 50.9,
  // rounded to 51.
  EXPECT_EQ(GetDeviceCaps(dc, ASPECTXY), 51);
  EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_BITBLT);
  EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHBLT);
  EXPECT_FALSE(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE);
  EXPECT_EQ(GetDeviceCaps(dc, CLIPCAPS), CP_REGION);
  // An information context answers but draws nothing.
  EXPECT_TRUE(Rectangle(dc, 0, 0, 5, 5));
  // Rectangle succeeded, yet there is no pixel to read back.
  EXPECT_EQ(GetPixel(dc, 1, 1), COLORREF(-1));
  TEXTMETRIC tm;
  EXPECT_TRUE(GetTextMetrics(dc, &tm));
  DeleteDC(dc);
  EXPECT_EQ(CreateDC("NOSUCH", nullptr, nullptr, nullptr), 0);
}

}  // namespace

namespace {

TEST(DeviceCaps, FollowTheHostScreen) {
  w16::gdi::DisplayMetrics m;
  m.width = 640;
  m.height = 480;
  m.dpi_x = 120;
  m.dpi_y = 60;
  m.monochrome = true;
  w16::gdi::set_display_metrics(m);
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 640);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 120);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 60);
  EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), 2);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 1);
  // Pixels twice as tall as wide.
  EXPECT_EQ(GetDeviceCaps(dc, ASPECTY) * 2, GetDeviceCaps(dc, ASPECTX) * 4);
  SetMapMode(dc, MM_LOENGLISH);
  POINT p{100, 100};
  LPtoDP(dc, &p, 1);
  // 100 units are one inch, so the point lands 120 pixels across and 60 up, each axis using its
  // own resolution.
  EXPECT_EQ(p.x, 120);
  EXPECT_EQ(p.y, -60);
  HBITMAP bm = CreateCompatibleBitmap(dc, 4, 4);
  BITMAP info;
  GetObject(bm, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 1);
  SetMapMode(dc, MM_TEXT);
  SetPixel(dc, 0, 0, RGB(255, 255, 0));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255)) << "a monochrome screen shows black or white";
  DeleteObject(bm);
  DeleteDC(dc);
  // Other tests expect the default 1024 by 768 colour screen. The checks above are EXPECTs, which
  // do not return early, so a failing one cannot skip this reset.
  w16::gdi::set_display_metrics(w16::gdi::DisplayMetrics{});
}

}  // namespace

namespace {

// The DC is created before the screen changes. It must still draw afterwards, and its HORZRES must
// follow the new metrics rather than those at creation.
TEST(DeviceCaps, ADisplayDcOutlivesAChangeOfScreen) {
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  w16::gdi::DisplayMetrics m;
  m.width = 800;
  m.height = 600;
  w16::gdi::set_display_metrics(m);
  EXPECT_TRUE(PatBlt(dc, 0, 0, 10, 10, BLACKNESS));
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 0));
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);
  DeleteDC(dc);
  w16::gdi::set_display_metrics(w16::gdi::DisplayMetrics{});
}

}  // namespace
