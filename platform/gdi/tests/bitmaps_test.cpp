/*
 * Checks that pixels survive the way into and out of bitmaps, DIBs and icons: objects are made
 * from hand-written bytes, selected or drawn, and read back pixel by pixel. Two row orders meet
 * here, with plain bitmap bits starting at the top row and the DIB and packed icon data at the
 * bottom one. The packed DIB from small_dib is shared by the decoding, damage and resource tests,
 * and the damage test changes copies of it. Where a bitmap is selected into a memory DC, the old
 * object goes back before the bitmap is deleted.
 */
#include "canvas.h"

#include "gdi/gdi_internal.h"

#include <w16/module_abi.h>

#include <gtest/gtest.h>

#include <cstring>

#include <vector>

namespace {

TEST(Bitmaps, MonochromeBitsRoundTripWithWordAlignedRows) {
  // 10 pixels wide: two bytes of each 2-byte row are used, 1 is white.
  const uint8_t bits[] = {0b10100000, 0b01000000, 0xFF, 0b11000000};
  HBITMAP bm = CreateBitmap(10, 2, 1, 1, bits);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, bm);
  // The highest bit is the leftmost pixel, so 0b10100000 starts white, black. Pixels 8 and 9 are
  // the top two bits of the second byte, 0b01000000: black, then white.
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 9, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 8, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 9, 1), RGB(255, 255, 255));
  SelectObject(dc, old);
  uint8_t back[4] = {};
  // Ten pixels fit in two bytes, already a whole word, so two rows make 4 bytes.
  EXPECT_EQ(GetBitmapBits(bm, sizeof back, back), 4);
  EXPECT_EQ(back[0], bits[0]);
  EXPECT_EQ(back[1], bits[1]);
  EXPECT_EQ(back[3], bits[3]);
  DeleteDC(dc);
  DeleteObject(bm);
}

TEST(Bitmaps, ColourBitsAreBlueGreenRed) {
  HBITMAP bm = CreateBitmap(1, 1, 1, 24, nullptr);
  const uint8_t bgr[4] = {0x30, 0x20, 0x10, 0};
  // One 24-bit pixel needs 3 bytes, and word alignment pads the row to 4, hence the spare zero and
  // the count of 4.
  EXPECT_EQ(SetBitmapBits(bm, sizeof bgr, bgr), 4);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, bm);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0x10, 0x20, 0x30));
  SelectObject(dc, old);
  uint8_t back[4] = {};
  EXPECT_EQ(GetBitmapBits(bm, 4, back), 4);
  EXPECT_EQ(back[0], 0x30);
  EXPECT_EQ(back[2], 0x10);
  EXPECT_EQ(GetBitmapBits(bm, 2, back), 2) << "no more than asked";
  DeleteDC(dc);
  DeleteObject(bm);
}

TEST(Bitmaps, CompatibleBitmapOfAMonochromeMemoryDcIsMonochrome) {
  HDC dc = CreateCompatibleDC(0);
  HBITMAP a = CreateCompatibleBitmap(dc, 8, 8);
  BITMAP info;
  GetObject(a, sizeof info, &info);
  // Depth is bits per pixel times planes, so the product holds however a format splits the two.
  EXPECT_EQ(info.bmBitsPixel * info.bmPlanes, 1) << "a new memory DC holds a 1x1 monochrome bitmap";
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HBITMAP b = CreateCompatibleBitmap(screen, 8, 8);
  GetObject(b, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel * info.bmPlanes, 24);
  // Drawing in colour on a monochrome bitmap gives black or white only.
  HGDIOBJ old = SelectObject(dc, a);
  // One clearly light and one dark colour are used, so the test does not fix the exact threshold
  // between white and black.
  SetPixel(dc, 0, 0, RGB(250, 250, 200));
  SetPixel(dc, 1, 0, RGB(90, 0, 200));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0));
  SelectObject(dc, old);
  for (HBITMAP h : {a, b}) DeleteObject(h);
  DeleteDC(screen);
  DeleteDC(dc);
  // Refused sizes and formats give 0: a negative width, a width beyond 16 bits, and 7 bits per
  // pixel.
  EXPECT_EQ(CreateBitmap(-1, 4, 1, 1, nullptr), 0);
  EXPECT_EQ(CreateBitmap(100000, 4, 1, 1, nullptr), 0);
  EXPECT_EQ(CreateBitmap(4, 4, 1, 7, nullptr), 0);
}

// A 2x2 packed DIB, 4 bits per pixel, bottom row first.
std::vector<uint8_t> small_dib() {
  // A 40-byte header, 16 palette entries of 4 bytes and two rows: 112 bytes. Two 4-bit pixels fill
  // one byte, but each DIB row is padded to 4.
  std::vector<uint8_t> d(40 + 16 * 4 + 8, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = uint8_t(v >> (8 * i));
  };
  // Header fields are little-endian: size at 0, width at 4, height at 8, planes at 12, bits per
  // pixel at 14.
  put32(0, 40);
  put32(4, 2);
  put32(8, 2);
  d[12] = 1;
  d[14] = 4;
  // Colours 0 black, 1 red, 2 green, 3 blue.
  d[40 + 4 + 2] = 0xFF;
  // Palette entries are stored blue, green, red, spare. Entry 2 starts at 40 + 8, so its second
  // byte is green.
  d[40 + 8 + 1] = 0xFF;
  d[40 + 12 + 0] = 0xFF;
  size_t rows = 40 + 64;
  // The high four bits are the left pixel, so 0x12 is colour 1, then colour 2.
  d[rows] = 0x12;      // bottom row: red, green
  d[rows + 4] = 0x30;  // top row: blue, black
  return d;
}

TEST(Dibs, PackedDibDecodesBottomUp) {
  std::vector<uint8_t> d = small_dib();
  HBITMAP bm = w16::gdi::bitmap_from_packed_dib(d);
  ASSERT_NE(bm, 0);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, bm);
  // The row stored last, 0x30, must appear at y = 0 as blue and black; the first, 0x12, at y = 1.
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 255, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bm);
}

TEST(Dibs, DamagedPackedDibsAreRefused) {
  std::vector<uint8_t> d = small_dib();
  // The cuts end inside the header (0, 12, 39), inside the palette (60) and one byte before the
  // end, where only row padding is lost; that too is refused.
  for (size_t cut : {size_t(0), size_t(12), size_t(39), size_t(60), d.size() - 1})
    EXPECT_EQ(w16::gdi::bitmap_from_packed_dib(std::span(d.data(), cut)), 0) << cut;
  std::vector<uint8_t> huge = d;
  // That is 32514 pixels, over 16000 bytes a row at 4 bits, while the buffer holds 8 bytes for
  // both rows.
  huge[5] = 0x7F;  // width 0x7F02
  EXPECT_EQ(w16::gdi::bitmap_from_packed_dib(huge), 0);
  std::vector<uint8_t> colours = d;
  // Offset 32 is the count of colours used, here 65535 where 4 bits can name 16.
  colours[32] = 0xFF;
  colours[33] = 0xFF;  // more colours than the bits can name
  EXPECT_EQ(w16::gdi::bitmap_from_packed_dib(colours), 0);
  // Heights no bitmap can have: zero, and the one negative number without a positive
  // counterpart.
  for (uint32_t height : {0u, 0x80000000u}) {
    std::vector<uint8_t> bad = d;
    for (int i = 0; i < 4; ++i) bad[8 + size_t(i)] = uint8_t(height >> (8 * i));
    EXPECT_EQ(w16::gdi::bitmap_from_packed_dib(bad), 0) << height;
    BITMAPINFOHEADER h{};
    std::memcpy(&h, bad.data(), sizeof h);
    // The same heights must fail through the public call as well. The pixel rows start at 104,
    // after 40 header and 64 palette bytes.
    EXPECT_EQ(CreateDIBitmap(0, &h, CBM_INIT, bad.data() + 104,
                             reinterpret_cast<const BITMAPINFO*>(bad.data()), DIB_RGB_COLORS),
              0)
        << height;
  }
}

TEST(Dibs, SetAndGetDIBitsRoundTrip) {
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[2];
  } info{};
  info.h.biSize = 40;
  info.h.biWidth = 3;
  info.h.biHeight = 2;
  info.h.biPlanes = 1;
  info.h.biBitCount = 24;
  // Three 24-bit pixels take 9 bytes, padded to 12 a row.
  const uint8_t rows[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0,   // bottom
                          9, 9, 9, 8, 8, 8, 7, 7, 7, 0, 0, 0};  // top
  HBITMAP bm = CreateDIBitmap(0, &info.h, CBM_INIT, rows, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  ASSERT_NE(bm, 0);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, bm);
  // Bytes 1, 2, 3 are blue, green, red of the first stored row, which is the bottom one, so they
  // read as RGB(3, 2, 1) at y = 1.
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(3, 2, 1));
  EXPECT_EQ(GetPixel(dc, 2, 0), RGB(7, 7, 7));
  SelectObject(dc, old);
  uint8_t back[24] = {};
  EXPECT_EQ(GetDIBits(dc, bm, 0, 2, back, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 2);
  // The comparison includes the padding; back starts zeroed, so it matches whether GetDIBits
  // writes zeros there or leaves it alone.
  EXPECT_EQ(std::vector<uint8_t>(back, back + 24), std::vector<uint8_t>(rows, rows + 24));
  DeleteDC(dc);
  DeleteObject(bm);
}

TEST(Icons, DrawIconMasksAndXors) {
  // 32x32: the AND mask keeps the left half, the XOR picture is red on the right half.
  std::vector<uint8_t> and_bits(32 * 4), xor_bits(32 * 32 * 3);
  for (int y = 0; y < 32; ++y) {
    // A mask row is 4 bytes for 32 pixels, and the first two cover columns 0 to 15. In the XOR
    // picture, byte 2 of each pixel is red.
    and_bits[size_t(y * 4)] = 0xFF;
    and_bits[size_t(y * 4 + 1)] = 0xFF;
    for (int x = 16; x < 32; ++x) xor_bits[size_t((y * 32 + x) * 3 + 2)] = 0xFF;
  }
  HICON icon = CreateIcon(0, 32, 32, 1, 24, and_bits.data(), xor_bits.data());
  ASSERT_NE(icon, 0);
  Canvas c(40, 40);
  // Green differs from both the white canvas and the red icon, so it proves that the masked half
  // leaves the old pixel in place.
  SetPixel(c.dc, 5, 5, RGB(0, 255, 0));
  ASSERT_TRUE(DrawIcon(c.dc, 2, 2, icon));
  // The icon sits at (2, 2): canvas x 5 is its column 3, in the masked half; 20 is column 18, in
  // the red half; 35 would be column 33, past its 32.
  EXPECT_EQ(c.at(5, 5), RGB(0, 255, 0)) << "the screen shows through";
  EXPECT_EQ(c.at(20, 5), RGB(255, 0, 0));
  EXPECT_EQ(c.at(35, 5), RGB(255, 255, 255)) << "outside the icon";
  EXPECT_TRUE(DestroyIcon(icon));
  // Once destroyed, the handle is refused for destroying and for drawing.
  EXPECT_FALSE(DestroyIcon(icon));
  EXPECT_FALSE(DrawIcon(c.dc, 0, 0, icon));
}

TEST(Icons, StockIconsExistAndAreShared) {
  for (LPCSTR id : {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK}) {
    HICON icon = LoadIcon(0, id);
    ASSERT_NE(icon, 0);
    EXPECT_EQ(LoadIcon(0, id), icon);
    Canvas c(32, 32);
    DrawIcon(c.dc, 0, 0, icon);
    // Only a minimum is asked for, so the pictures can change in detail without breaking the test.
    EXPECT_GT(c.count(RGB(0, 0, 0)), 20) << "an outline";
    EXPECT_GT(c.count(RGB(255, 255, 255)), 20) << "transparent corners";
    // Destroying a stock icon reports success, yet the next LoadIcon must return the same handle.
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(LoadIcon(0, id), icon) << "a stock icon is not destroyed";
  }
  EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(1)), 0);
}

TEST(Icons, PackedIconPictureDecodes) {
  // 2x2 at 1 bit: XOR rows then AND rows, bottom row first.
  std::vector<uint8_t> d(40 + 8 + 8 + 8, 0);
  d[0] = 40;
  d[4] = 2;
  // The stored height counts the XOR and AND rows together, so 4 here decodes to a picture 2 high.
  d[8] = 4;
  d[12] = 1;
  d[14] = 1;
  d[44] = d[45] = d[46] = 0xFF;  // colour 1 white
  d[48] = 0x80;                  // XOR bottom row: white, black
  d[52] = 0x40;                  // XOR top row: black, white
  d[56] = 0x00;                  // AND bottom row: opaque
  d[60] = 0xC0;                  // AND top row: transparent
  w16::gdi::IconPicture p;
  ASSERT_TRUE(w16::gdi::decode_icon_picture(d, p));
  EXPECT_EQ(p.width, 2);
  EXPECT_EQ(p.height, 2);
  // Decoded pixels run from the top row: index 1 is the top right one, from 0x40, and index 2 the
  // bottom left one, from 0x80.
  EXPECT_EQ(p.xor_pixels[1], 0xFFFFFFu);
  EXPECT_EQ(p.xor_pixels[2], 0xFFFFFFu);
  // The mask is unpacked to one value per pixel, 1 where the background shows through.
  EXPECT_EQ(p.and_mask[0], 1);
  EXPECT_EQ(p.and_mask[2], 0);
  EXPECT_FALSE(w16::gdi::decode_icon_picture(std::span(d.data(), d.size() - 1), p));
}

}  // namespace

namespace {

TEST(Resources, LoadBitmapAndLoadIconReadTheModulesPictures) {
  // The table holds plain pointers to these bytes, so both buffers are static and stay valid as
  // long as it is registered.
  static const std::vector<uint8_t> bitmap = small_dib();
  static std::vector<uint8_t> icon(40 + 8 + 8 + 8, 0);
  icon[0] = 40;
  icon[4] = 2;
  icon[8] = 4;
  icon[12] = 1;
  icon[14] = 1;
  icon[44] = 0xFF;  // colour 1 blue
  // Both pixels of each XOR row take colour 1, while the AND rows stay zero, which makes the whole
  // 2x2 icon opaque.
  icon[48] = icon[52] = 0xC0;
  static const W16Resource table[] = {
      {2, nullptr, 7, nullptr, bitmap.data(), uint32_t(bitmap.size())},
      {3, nullptr, 0, "LOGO", icon.data(), uint32_t(icon.size())},
  };
  w16_register_resources("GDIPICS", table, 2);
  HINSTANCE module = GetModuleHandle("GDIPICS");
  ASSERT_NE(module, 0);
  HBITMAP bm = LoadBitmap(module, MAKEINTRESOURCE(7));
  ASSERT_NE(bm, 0);
  BITMAP info;
  GetObject(bm, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 2);
  // An id missing from the table gives 0, not some other bitmap.
  EXPECT_EQ(LoadBitmap(module, MAKEINTRESOURCE(8)), 0);
  // The resource is registered as LOGO, so this also checks that names match without regard to
  // case.
  HICON logo = LoadIcon(module, "logo");
  ASSERT_NE(logo, 0);
  Canvas c(4, 4);
  DrawIcon(c.dc, 1, 1, logo);
  // Drawn at (1, 1), the icon covers canvas pixels 1 and 2 each way, and (0, 0) keeps its white.
  EXPECT_EQ(c.at(1, 1), RGB(0, 0, 255));
  EXPECT_EQ(c.at(0, 0), RGB(255, 255, 255));
  DestroyIcon(logo);
  DeleteObject(bm);
  w16_unregister_resources("GDIPICS", table);
}

}  // namespace
