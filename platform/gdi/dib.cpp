#include "gdi/dib.h"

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

struct Reader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
  bool ok = true;
  uint32_t u(int n) {
    if (at + size_t(n) > bytes.size()) {
      ok = false;
      return 0;
    }
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint32_t(bytes[at + size_t(i)]) << (8 * i);
    at += size_t(n);
    return v;
  }
};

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
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* e = colors.data() + i * entry;
      if (usage == DIB_PAL_COLORS)
        table.push_back(kPalette[(e[0] | e[1] << 8) % 20]);
      else
        table.push_back(uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0]);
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
  Reader r{bytes};
  BITMAPINFOHEADER h{};
  h.biSize = r.u(4);
  if (h.biSize == 12) {
    h.biWidth = int16_t(r.u(2));
    h.biHeight = int16_t(r.u(2));
    h.biPlanes = WORD(r.u(2));
    h.biBitCount = WORD(r.u(2));
  } else if (h.biSize >= 40) {
    h.biWidth = int32_t(r.u(4));
    h.biHeight = int32_t(r.u(4));
    h.biPlanes = WORD(r.u(2));
    h.biBitCount = WORD(r.u(2));
    h.biCompression = r.u(4);
    h.biSizeImage = r.u(4);
    r.u(4);
    r.u(4);
    h.biClrUsed = r.u(4);
    h.biClrImportant = r.u(4);
    if (h.biSize > bytes.size()) return std::nullopt;
    r.at = h.biSize;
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
  if (r.at + table_bytes > bytes.size()) return std::nullopt;
  auto colors = bytes.subspan(r.at, table_bytes);
  auto bits = bytes.subspan(r.at + table_bytes);
  return decode_dib(h, colors, bits, DIB_RGB_COLORS);
}

std::optional<IconImage> decode_packed_icon(std::span<const uint8_t> bytes) {
  if (bytes.size() < 40) return std::nullopt;
  Reader r{bytes};
  uint32_t size = r.u(4);
  int32_t w = int32_t(r.u(4));
  int32_t h2 = int32_t(r.u(4));
  r.u(2);
  int bpp = int(r.u(2));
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
    uint32_t used = uint32_t(bytes[32]) | uint32_t(bytes[33]) << 8 | uint32_t(bytes[34]) << 16 | uint32_t(bytes[35]) << 24;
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
