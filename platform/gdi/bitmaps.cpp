// Bitmap objects: monochrome and colour device bitmaps, their bits in the Windows 3.x
// device format (rows top first, each padded to 16 bits; monochrome bit 7 leftmost and
// 1 white; colour 24-bit blue, green, red), and device-independent bitmaps.
#include "gdi/dib.h"
#include "gdi/gdi_internal.h"
#include "gdi/gdi_objects.h"

#include <algorithm>
#include <cstring>

namespace w16::gdi {

namespace {

// Also keeps the int arithmetic on row sizes small: 16384 pixels of 32 bits are 524288 bits.
constexpr int kMaxSide = 16384;

// The 16 colours of a 4-bit device bitmap.
constexpr uint32_t kVga16[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// Rounds the row's bits up to whole 16-bit words. 10 monochrome pixels take 2 bytes; 3 pixels of
// 24 bits are 72 bits, so 5 words or 10 bytes.
int row_bytes(const Bitmap& b) { return ((b.width * b.planes * b.bits_pixel + 15) / 16) * 2; }

// The cairo stride is in bytes, so the offset is added before the cast. Callers flush the surface
// before they touch pixels and mark it dirty after writing, or cairo could work from stale
// contents.
uint32_t* pixel_row(const Bitmap& b, int y) {
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(b.surface) +
                                     size_t(y) * size_t(cairo_image_surface_get_stride(b.surface)));
}

// Compares squared distances in red, green and blue. The largest possible is 3 * 255 * 255 =
// 195075, well below the starting value, so an entry is always chosen; on a tie the lower index
// wins.
int nearest16(uint32_t p) {
  int best = 0;
  long best_d = 1L << 30;
  for (int i = 0; i < 16; ++i) {
    long dr = long((p >> 16) & 0xFF) - long((kVga16[i] >> 16) & 0xFF);
    long dg = long((p >> 8) & 0xFF) - long((kVga16[i] >> 8) & 0xFF);
    long db = long(p & 0xFF) - long(kVga16[i] & 0xFF);
    long d = dr * dr + dg * dg + db * db;
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

// Copies device-format bits into the bitmap, as many whole or partial rows as the count holds.
LONG set_bits(Bitmap& b, size_t count, const uint8_t* bits) {
  int stride = row_bytes(b);
  // Bytes beyond the bitmap's size are ignored, and the clipped count is also the return value.
  size_t total = std::min(count, size_t(stride) * size_t(b.height));
  cairo_surface_flush(b.surface);
  int bpp = b.planes * b.bits_pixel;
  for (int y = 0; y < b.height && size_t(y) * size_t(stride) < total; ++y) {
    const uint8_t* row = bits + size_t(y) * size_t(stride);
    size_t avail = std::min(size_t(stride), total - size_t(y) * size_t(stride));
    uint32_t* out = pixel_row(b, y);
    for (int x = 0; x < b.width; ++x) {
      // The bytes the row must hold for pixel x to be complete. With 5 bytes left at 24 bits,
      // pixel 0 needs 3 and is set, pixel 1 needs 6 and ends the row, keeping its old value.
      size_t need = (size_t(x + 1) * size_t(bpp) + 7) / 8;
      if (need > avail) break;
      uint32_t p = 0;
      switch (bpp) {
        case 1: p = (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0; break;
        // The left pixel of a pair is in the high four bits.
        case 4: p = kVga16[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF]; break;
        case 8: p = pixel_of(PALETTEINDEX(row[x])); break;
        case 24: p = uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x]; break;
        case 32: p = uint32_t(row[4 * x + 2]) << 16 | uint32_t(row[4 * x + 1]) << 8 | row[4 * x]; break;
        default: break;
      }
      out[x] = p | 0xFF000000u;
    }
  }
  cairo_surface_mark_dirty(b.surface);
  return LONG(total);
}

}  // namespace

// Pixels are held as 32-bit RGB24 whatever the depth; planes and bits_pixel set the format in
// which bits come in and go out. Their product has to be 1, 4, 8, 24 or 32, so 4 planes of 1 bit
// count as 4. Returns 0 on refusal.
HBITMAP new_bitmap(int width, int height, int planes, int bits_pixel) {
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return 0;
  // An empty size becomes a 1 by 1 monochrome bitmap instead of failing, and the requested depth
  // is dropped.
  if (width == 0 || height == 0) width = height = 1, planes = bits_pixel = 1;
  int bpp = planes * bits_pixel;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return 0;
  auto b = std::make_unique<Bitmap>();
  b->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(b->surface) != CAIRO_STATUS_SUCCESS) return 0;
  b->width = width;
  b->height = height;
  b->planes = planes;
  b->bits_pixel = bits_pixel;
  // New bitmaps are black, as Windows' are.
  unsigned char* data = cairo_image_surface_get_data(b->surface);
  for (int y = 0; y < height; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(cairo_image_surface_get_stride(b->surface)));
    std::fill(row, row + width, 0xFF000000u);
  }
  cairo_surface_mark_dirty(b->surface);
  // The object table takes ownership here, so b must not be used afterwards.
  return add_object(Kind::Bitmap, std::move(b));
}

// The image's pixels are row after row, top first, with no padding, hence the index y * width + x.
// The top byte is set to 0xFF as elsewhere in these bitmaps.
HBITMAP bitmap_from_image(const Image& img) {
  HBITMAP h = img.black_and_white ? new_bitmap(img.width, img.height, 1, 1)
                                  : new_bitmap(img.width, img.height, 1, 24);
  Bitmap* b = get_bitmap(h);
  if (!b) return 0;
  for (int y = 0; y < img.height; ++y) {
    uint32_t* row = pixel_row(*b, y);
    for (int x = 0; x < img.width; ++x) row[x] = img.pixels[size_t(y) * size_t(img.width) + size_t(x)] | 0xFF000000u;
  }
  cairo_surface_mark_dirty(b->surface);
  return h;
}

HBITMAP bitmap_from_packed_dib(std::span<const uint8_t> bytes) {
  std::optional<Image> img = decode_packed_dib(bytes);
  return img ? bitmap_from_image(*img) : 0;
}

}  // namespace w16::gdi

using namespace w16::gdi;

// There is no count for bits, so the caller must supply full rows: 10 by 4 monochrome needs 2 * 4
// = 8 bytes. The size is taken from the created bitmap because new_bitmap may have replaced an
// empty size by 1 by 1.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_pixel, const void* bits) {
  HBITMAP h = new_bitmap(width, height, planes, bits_pixel);
  if (h && bits) {
    Bitmap* b = get_bitmap(h);
    set_bits(*b, size_t(row_bytes(*b)) * size_t(b->height), static_cast<const uint8_t*>(bits));
  }
  return h;
}

// bmWidthBytes is not consulted; rows are taken to be padded to 16 bits, as CreateBitmap expects.
HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) return 0;
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  Dc* d = get_dc(dc);
  if (!d) return 0;
  // The depth follows what the context draws on, so a context with a monochrome target yields a
  // monochrome bitmap.
  bool mono = target_is_mono(*d);
  return new_bitmap(width, height, 1, mono ? 1 : 24);
}

HBITMAP CreateDiscardableBitmap(HDC dc, int width, int height) {
  return CreateCompatibleBitmap(dc, width, height);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits) {
  Bitmap* b = get_bitmap(bitmap);
  if (!b || !bits || count <= 0) return 0;
  int stride = row_bytes(*b);
  size_t total = std::min(size_t(count), size_t(stride) * size_t(b->height));
  auto* out = static_cast<uint8_t*>(bits);
  std::memset(out, 0, total);
  cairo_surface_flush(b->surface);
  int bpp = b->planes * b->bits_pixel;
  for (int y = 0; y < b->height; ++y) {
    size_t base = size_t(y) * size_t(stride);
    if (base >= total) break;
    const uint32_t* row = pixel_row(*b, y);
    // A whole row is built first and then cut to the space left. With a stride of 4 and a count of
    // 6, the second row delivers 2 bytes. Starting from zeros gives clean padding and lets the
    // cases below OR their bits in.
    std::vector<uint8_t> line(size_t(stride), 0);
    for (int x = 0; x < b->width; ++x) {
      uint32_t p = row[x] & 0xFFFFFF;
      switch (bpp) {
        case 1:
          // Pure white alone gives a 1 bit; any other stored colour reads as 0.
          if (p == 0xFFFFFF) line[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
          break;
        case 4: line[size_t(x / 2)] |= uint8_t(nearest16(p) << (x % 2 ? 0 : 4)); break;
        case 8: line[size_t(x)] = uint8_t(nearest16(p)); break;
        case 24:
        case 32: {
          // At 32 bits the fourth byte of a pixel is left at 0.
          int n = bpp / 8;
          line[size_t(n * x)] = uint8_t(p & 0xFF);
          line[size_t(n * x + 1)] = uint8_t((p >> 8) & 0xFF);
          line[size_t(n * x + 2)] = uint8_t((p >> 16) & 0xFF);
          break;
        }
      }
    }
    std::memcpy(out + base, line.data(), std::min(size_t(stride), total - base));
  }
  return LONG(total);
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits) {
  Bitmap* b = get_bitmap(bitmap);
  if (!b || !bits) return 0;
  return set_bits(*b, count, static_cast<const uint8_t*>(bits));
}

namespace {

// Zero in biClrUsed means a full table, and larger counts are clamped to it. A 4-bit DIB claiming
// 1000 colours gets 16 entries: 64 bytes as RGB, or 32 as 2-byte palette indexes.
size_t color_table_bytes(const BITMAPINFOHEADER& h, UINT usage) {
  if (h.biBitCount > 8) return 0;
  size_t n = h.biClrUsed ? h.biClrUsed : (size_t(1) << h.biBitCount);
  n = std::min(n, size_t(1) << h.biBitCount);
  return n * (usage == DIB_PAL_COLORS ? 2 : 4);
}

std::optional<Image> image_of(const BITMAPINFO* info, const void* bits, UINT usage, int lines) {
  if (!info || !bits) return std::nullopt;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < 40 || h.biWidth <= 0 || h.biWidth > 16384 || h.biBitCount == 0) return std::nullopt;
  BITMAPINFOHEADER hh = h;
  // The bits may hold just a band of the picture, so the line count replaces the height, while the
  // sign keeps the row direction.
  if (lines > 0) hh.biHeight = h.biHeight < 0 ? -dib_rows(lines) : dib_rows(lines);
  int rows = dib_rows(hh.biHeight);
  if (rows <= 0 || dib_rows(h.biHeight) <= 0) return std::nullopt;
  // The table follows the header at its stated size, so headers longer than 40 bytes work too.
  auto* colors = reinterpret_cast<const uint8_t*>(info) + h.biSize;
  std::span<const uint8_t> table(colors, color_table_bytes(h, usage));
  std::span<const uint8_t> data(static_cast<const uint8_t*>(bits), dib_stride(h.biWidth, h.biBitCount) * size_t(rows));
  return decode_dib(hh, table, data, usage);
}

}  // namespace

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  if (!header || (dc && !get_dc(dc))) return 0;
  int h = dib_rows(header->biHeight);
  if (h <= 0) return 0;
  HBITMAP bm = new_bitmap(header->biWidth, h, 1, 24);
  // Without CBM_INIT the bitmap is returned black, and bits and info are not read.
  if (!bm || !(init & CBM_INIT)) return bm;
  // A failed fill deletes the new bitmap, so the caller gets either a filled one or 0.
  if (SetDIBits(dc, bm, 0, UINT(h), bits, info, usage) == 0) {
    DeleteObject(bm);
    return 0;
  }
  return bm;
}

int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
              UINT usage) {
  Bitmap* b = get_bitmap(bitmap);
  if (!b || lines == 0) return 0;
  // Capping before the cast keeps a huge count from turning into a negative int, which image_of
  // would take as no line count.
  std::optional<Image> img = image_of(info, bits, usage, int(std::min<UINT>(lines, kMaxDibSide + 1)));
  if (!img || img->width != b->width) return 0;
  bool bottom_up = info->bmiHeader.biHeight > 0;
  cairo_surface_flush(b->surface);
  for (int r = 0; r < img->height; ++r) {
    // Scan line numbers count from the bottom of a bottom-up DIB.
    int y = bottom_up ? b->height - 1 - int(start) - (img->height - 1 - r) : int(start) + r;
    // Rows that fall outside the bitmap are skipped, yet the result is still the number of lines
    // asked for.
    if (y < 0 || y >= b->height) continue;
    uint32_t* row = pixel_row(*b, y);
    for (int x = 0; x < b->width; ++x) {
      uint32_t p = img->pixels[size_t(r) * size_t(img->width) + size_t(x)];
      // Colours become white when their components average 128 or more: 128 + 128 + 128 is 384.
      if (b->mono()) p = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) >= 384 ? 0xFFFFFF : 0;
      row[x] = p | 0xFF000000u;
    }
  }
  cairo_surface_mark_dirty(b->surface);
  return int(lines);
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT) {
  Bitmap* b = get_bitmap(bitmap);
  if (!b || !info || info->bmiHeader.biSize < 40) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  // A call without bits is a query: it fills in the header, keeping a depth the caller has already
  // set, so that the caller can size the buffer from biSizeImage.
  if (!bits) {
    h.biWidth = b->width;
    h.biHeight = b->height;
    h.biPlanes = 1;
    if (h.biBitCount == 0) h.biBitCount = b->mono() ? 1 : 24;
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(dib_stride(b->width, h.biBitCount) * size_t(b->height));
    return b->height;
  }
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 24 && bpp != 32) return 0;
  if (bpp == 1) {
    // At 1 bit two colours are written, black then white, so the caller's record needs room for a
    // second entry after bmiColors[0].
    info->bmiColors[0] = {0, 0, 0, 0};
    (&info->bmiColors[0])[1] = {255, 255, 255, 0};
  }
  size_t stride = dib_stride(b->width, bpp);
  auto* out = static_cast<uint8_t*>(bits);
  cairo_surface_flush(b->surface);
  int done = 0;
  for (UINT i = 0; i < lines; ++i) {
    // Lines go out bottom first: with a height of 10 and start 0, the first line is y = 9. Running
    // past the top ends the loop, so the result can be less than lines.
    int y = b->height - 1 - int(start + i);
    if (y < 0 || y >= b->height) break;
    uint8_t* line = out + stride * i;
    // Clears the padding and gives the 1-bit case zeros to OR into.
    std::memset(line, 0, stride);
    const uint32_t* row = pixel_row(*b, y);
    for (int x = 0; x < b->width; ++x) {
      uint32_t p = row[x] & 0xFFFFFF;
      if (bpp == 1) {
        if ((((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) >= 384) line[x / 8] |= uint8_t(0x80 >> (x % 8));
      } else {
        int n = bpp / 8;
        line[n * x] = uint8_t(p & 0xFF);
        line[n * x + 1] = uint8_t((p >> 8) & 0xFF);
        line[n * x + 2] = uint8_t((p >> 16) & 0xFF);
      }
    }
    ++done;
  }
  return done;
}
