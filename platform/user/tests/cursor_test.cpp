// Cursors: the standard ones, CreateCursor's masks and RT_CURSOR resources.
#include <gtest/gtest.h>

#include <w16/module_abi.h>
#include <w16/windows.h>

#include "user/cursor.h"

#include <vector>

namespace {

bool bit(const uint8_t* mask, int x, int y) { return mask[y * 4 + x / 8] & (0x80 >> (x % 8)); }

// An RT_CURSOR resource: hot spot, then a 32x32 one-bit packed DIB of twice the height
// (XOR rows, then AND rows, both bottom-up). Rows 0-7: white opaque; rows 8-15: black
// opaque; the rest shows the screen.
std::vector<uint8_t> cursor_resource() {
  std::vector<uint8_t> b;
  auto u16 = [&](int v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(int(v & 0xFFFF)); u16(int(v >> 16)); };
  u16(3);
  u16(4);
  u32(40); u32(32); u32(64); u16(1); u16(1); u32(0); u32(256); u32(0); u32(0); u32(0); u32(0);
  u32(0x000000);  // black
  u32(0xFFFFFF);  // white
  for (int y = 31; y >= 0; --y) u32(y < 8 ? 0xFFFFFFFFu : 0);
  for (int y = 31; y >= 0; --y) u32(y < 16 ? 0 : 0xFFFFFFFFu);
  return b;
}

TEST(Cursors, StandardCursorsAreSharedAndStay) {
  HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  ASSERT_NE(arrow, 0);
  EXPECT_EQ(LoadCursor(0, IDC_ARROW), arrow);
  for (LPCSTR id : {IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_UPARROW, IDC_SIZE, IDC_ICON, IDC_SIZENWSE,
                    IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL}) {
    HCURSOR c = LoadCursor(0, id);
    EXPECT_NE(c, 0);
    EXPECT_NE(c, arrow);
  }
  EXPECT_EQ(LoadCursor(0, MAKEINTRESOURCE(1)), 0);
  EXPECT_TRUE(DestroyCursor(arrow));
  EXPECT_EQ(LoadCursor(0, IDC_ARROW), arrow);
  // The arrow's tip is its hot spot and is drawn; far corners show the screen.
  const w16::user::CursorImage* img = w16::user::cursor_image(arrow);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->hot_x, 0);
  EXPECT_FALSE(bit(img->and_mask, 0, 0));
  EXPECT_TRUE(bit(img->and_mask, 31, 31));
}

TEST(Cursors, ResourceCursorsKeepTheirHotSpotAndMasks) {
  static const std::vector<uint8_t> bytes = cursor_resource();
  static const W16Resource table[] = {
      {1, nullptr, 7, nullptr, bytes.data(), uint32_t(bytes.size())},
  };
  w16_register_resources("CURSORPICS", table, 1);
  HINSTANCE module = GetModuleHandle("CURSORPICS");
  ASSERT_NE(module, 0);
  HCURSOR c = LoadCursor(module, MAKEINTRESOURCE(7));
  ASSERT_NE(c, 0);
  EXPECT_EQ(LoadCursor(module, MAKEINTRESOURCE(7)), c);
  EXPECT_EQ(LoadCursor(module, MAKEINTRESOURCE(8)), 0);
  const w16::user::CursorImage* img = w16::user::cursor_image(c);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->hot_x, 3);
  EXPECT_EQ(img->hot_y, 4);
  struct Case { int y; bool and_bit, xor_bit; };
  const Case cases[] = {{2, false, true}, {12, false, false}, {20, true, false}};
  for (const Case& k : cases) {
    EXPECT_EQ(bit(img->and_mask, 5, k.y), k.and_bit) << k.y;
    EXPECT_EQ(bit(img->xor_mask, 5, k.y), k.xor_bit) << k.y;
  }
}

}  // namespace
