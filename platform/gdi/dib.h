// Device-independent bitmaps: decoding the packed form (a BITMAPINFOHEADER or the older
// 12-byte core header, the colour table, then the rows, bottom row first) into pixels,
// and encoding pixels back for GetDIBits.
#pragma once

#include <w16/wingdi.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace w16::gdi {

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, top row first
  // A two-colour picture in black and white, kept as a monochrome bitmap.
  bool black_and_white = false;
};

// Every offset, count and size is checked against the bytes.
std::optional<Image> decode_packed_dib(std::span<const uint8_t> bytes);

// The caller's header and bits, as the API receives them; `bits` spans the rows given by
// the header. Rows start..start+lines (bottom-up numbering) only, when lines > 0.
std::optional<Image> decode_dib(const BITMAPINFOHEADER& header, std::span<const uint8_t> colors,
                                std::span<const uint8_t> bits, UINT usage);

// An icon or cursor picture: the colour (XOR) pixels and the AND mask, 1 where the screen
// shows through.
struct IconImage {
  int width = 0, height = 0;
  std::vector<uint32_t> xor_pixels;  // 0xRRGGBB, top row first
  std::vector<uint8_t> and_mask;     // one byte per pixel, top row first
};

// The packed icon form: a DIB header whose height counts both halves (twice the picture's),
// the colour table, the XOR rows, then the 1-bit AND rows; both bottom row first.
std::optional<IconImage> decode_packed_icon(std::span<const uint8_t> bytes);

// The rows of a DIB whose header gives this height (negative: top row first), or 0 when
// no bitmap has it: zero, beyond the largest side, or -2^31, which has no positive twin.
constexpr int kMaxDibSide = 16384;
inline int dib_rows(int64_t height) {
  int64_t rows = height < 0 ? -height : height;
  return rows > kMaxDibSide ? 0 : int(rows);
}

// Bytes of one DIB row of the given width and bit count.
inline size_t dib_stride(int width, int bit_count) {
  return ((size_t(width) * size_t(bit_count) + 31) / 32) * 4;
}

}  // namespace w16::gdi
