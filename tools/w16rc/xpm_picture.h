// Pictures for BITMAP, ICON and CURSOR resources, kept in the sources as XPM text, and
// their Windows 3.x resource forms.
//
// BITMAP: a packed DIB, as a .bmp file holds it after its file header:
//   BITMAPINFOHEADER (40 bytes: size 40, width, height, planes 1, bit count, compression 0,
//   image size, 0, 0, colours used 0, important 0), then the colour table (1 << bit count
//   RGBQUADs: blue, green, red, 0) for 1, 4 and 8 bits, then the rows bottom-up, each
//   padded to 4 bytes. The bit count is the least of 1, 4, 8 that holds the picture's
//   colours, or 24 (no table) beyond 256. The table holds the colours in ascending RGB
//   order, unused entries black, so a black-and-white picture has black at index 0 and
//   white at 1, as a monochrome bitmap. XPM "None" pixels are white, the window
//   background, since a bitmap has no transparency.
// ICON: the same packed DIB with the height doubled, the XOR image rows followed by the
//   AND mask (1 bit per pixel, rows bottom-up padded to 4 bytes; image size counts both).
//   "None" pixels have AND 1 and XOR index black, so the screen shows through.
// CURSOR: the hotspot (WORD x, WORD y, from the XPM header's hotspot or 0, 0) followed by
//   the ICON form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace w16rc {

struct Picture {
  int width = 0;
  int height = 0;
  int hot_x = 0;
  int hot_y = 0;
  static constexpr int32_t kNone = -1;
  std::vector<int32_t> pixels;  // 0xRRGGBB, or kNone; rows top-down
};

// Throws std::runtime_error with a message (without the file name) for a bad picture.
Picture read_xpm(std::string_view text);

std::vector<uint8_t> bitmap_resource(const Picture& picture);
std::vector<uint8_t> icon_resource(const Picture& picture);
std::vector<uint8_t> cursor_resource(const Picture& picture);

}  // namespace w16rc
