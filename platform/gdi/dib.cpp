#include "gdi/dib.h"

#include <w16/byte_io.h>

#include <cstring>

namespace w16::gdi {

namespace {

// The default palette's 20 colours, for DIB_PAL_COLORS tables.
constexpr uint32_t kPalette[20] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
    0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
    0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

constexpr int kMaxSide = kMaxDibSide;

}  // namespace

std::optional<Image> decode_dib(const BITMAPINFOHEADER& h, std::span<const uint8_t> colors,
                                std::span<const uint8_t> bits, UINT usage) {
  int bpp = h.biBitCount;
  if (h.biCompression != BI_RGB) return std::nullopt;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return std::nullopt;
  int w = h.biWidth;
  int height = dib_rows(h.biHeight);
  if (w <= 0 || height <= 0 || w > kMaxSide) return std::nullopt;
  bool top_down = h.biHeight < 0;
  // Colour table.
  std::vector<uint32_t> table;
  if (bpp <= 8) {
    size_t n = h.biClrUsed ? h.biClrUsed : (size_t(1) << bpp);
    if (n > (size_t(1) << bpp)) n = size_t(1) << bpp;
    size_t entry = usage == DIB_PAL_COLORS ? 2 : (h.biSize == 12 ? 3 : 4);
    if (colors.size() < n * entry) return std::nullopt;
    ByteReader r(colors);
    for (size_t i = 0; i < n; ++i) {
      if (usage == DIB_PAL_COLORS) {
        table.push_back(kPalette[r.u16() % 20]);
      } else {
        // RGBQUAD or RGBTRIPLE: blue, green, red (and a reserved byte).
        uint32_t blue = r.u8(), green = r.u8(), red = r.u8();
        r.skip(entry - 3);
        table.push_back(red << 16 | green << 8 | blue);
      }
    }
    table.resize(size_t(1) << bpp, 0);
  }
  size_t stride = dib_stride(w, bpp);
  if (bits.size() < stride * size_t(height)) return std::nullopt;
  Image img;
  img.width = w;
  img.height = height;
  img.pixels.resize(size_t(w) * size_t(height));
  for (int r = 0; r < height; ++r) {
    const uint8_t* row = bits.data() + stride * size_t(r);
    int y = top_down ? r : height - 1 - r;
    uint32_t* out = img.pixels.data() + size_t(y) * size_t(w);
    for (int x = 0; x < w; ++x) {
      switch (bpp) {
        case 1: out[x] = table[(row[x / 8] >> (7 - x % 8)) & 1]; break;
        case 4: out[x] = table[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF]; break;
        case 8: out[x] = table[row[x]]; break;
        case 16: {
          unsigned v = row[2 * x] | row[2 * x + 1] << 8;
          out[x] = ((v >> 10) & 31) * 255 / 31 << 16 | ((v >> 5) & 31) * 255 / 31 << 8 | (v & 31) * 255 / 31;
          break;
        }
        case 24: out[x] = uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x]; break;
        case 32: out[x] = uint32_t(row[4 * x + 2]) << 16 | uint32_t(row[4 * x + 1]) << 8 | row[4 * x]; break;
      }
    }
  }
  img.black_and_white = bpp == 1 && ((table[0] == 0 && table[1] == 0xFFFFFF) ||
                                     (table[0] == 0xFFFFFF && table[1] == 0));
  return img;
}

// Packed DIB:
//   offset 0   u32 header size (40, or 12 for the core header)
//   40-byte header: i32 width, i32 height, u16 planes, u16 bit count, u32 compression,
//                   u32 image size, i32 x and y pixels per metre, u32 colours used, important
//   12-byte header: u16 width, u16 height, u16 planes, u16 bit count
//   then the colour table (4-byte RGBQUAD, or 3-byte RGBTRIPLE after a core header),
//   then the rows, each padded to 4 bytes.
std::optional<Image> decode_packed_dib(std::span<const uint8_t> bytes) {
  ByteReader r(bytes);
  BITMAPINFOHEADER h{};
  h.biSize = r.u32();
  if (h.biSize == 12) {
    h.biWidth = r.i16();
    h.biHeight = r.i16();
    h.biPlanes = r.u16();
    h.biBitCount = r.u16();
  } else if (h.biSize >= 40) {
    h.biWidth = r.i32();
    h.biHeight = r.i32();
    h.biPlanes = r.u16();
    h.biBitCount = r.u16();
    h.biCompression = r.u32();
    h.biSizeImage = r.u32();
    r.skip(8);  // pixels per metre
    h.biClrUsed = r.u32();
    h.biClrImportant = r.u32();
    if (!r.seek(h.biSize)) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (!r.ok) return std::nullopt;
  size_t entries = 0;
  if (h.biBitCount <= 8) {
    entries = h.biClrUsed ? h.biClrUsed : (size_t(1) << h.biBitCount);
    if (entries > 256) return std::nullopt;
  }
  size_t table_bytes = entries * (h.biSize == 12 ? 3 : 4);
  std::span<const uint8_t> colors = r.span(table_bytes);
  if (!r.ok) return std::nullopt;
  auto bits = bytes.subspan(r.at);
  return decode_dib(h, colors, bits, DIB_RGB_COLORS);
}

std::optional<IconImage> decode_packed_icon(std::span<const uint8_t> bytes) {
  if (bytes.size() < 40) return std::nullopt;
  ByteReader r(bytes);
  uint32_t size = r.u32();
  int32_t w = r.i32();
  int32_t h2 = r.i32();
  r.skip(2);  // planes
  int bpp = r.u16();
  r.skip(16);  // compression, image size, pixels per metre across and down
  uint32_t used = r.u32();
  if (size < 40 || size > bytes.size() || w <= 0 || h2 <= 0 || h2 % 2 || w > 256 || h2 > 512) return std::nullopt;
  int h = h2 / 2;
  // The XOR half is an ordinary DIB of half the height.
  std::vector<uint8_t> copy(bytes.begin(), bytes.end());
  copy[8] = uint8_t(h & 0xFF);
  copy[9] = uint8_t((h >> 8) & 0xFF);
  copy[10] = copy[11] = 0;
  std::optional<Image> colour = decode_packed_dib(copy);
  if (!colour) return std::nullopt;
  size_t entries = 0;
  if (bpp <= 8) {
    entries = used ? used : (size_t(1) << bpp);
  }
  size_t mask_at = size + entries * 4 + dib_stride(w, bpp) * size_t(h);
  size_t mask_stride = dib_stride(w, 1);
  if (mask_at > bytes.size() || bytes.size() - mask_at < mask_stride * size_t(h)) return std::nullopt;
  IconImage icon;
  icon.width = w;
  icon.height = h;
  icon.xor_pixels = std::move(colour->pixels);
  icon.and_mask.resize(size_t(w) * size_t(h));
  for (int row = 0; row < h; ++row) {
    const uint8_t* bits = bytes.data() + mask_at + mask_stride * size_t(row);
    int y = h - 1 - row;
    for (int x = 0; x < w; ++x) icon.and_mask[size_t(y) * size_t(w) + size_t(x)] = (bits[x / 8] >> (7 - x % 8)) & 1;
  }
  return icon;
}

}  // namespace w16::gdi
