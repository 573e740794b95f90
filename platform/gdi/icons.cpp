// Pictures from resources (LoadBitmap, LoadIcon), icons made in code (CreateIcon) and the
// stock icons, and DrawIcon.
#include "gdi/dib.h"
#include "gdi/gdi_internal.h"
#include "gdi/mapping.h"
#include "gdi/raster.h"
#include "kernel/resource_access.h"

#include <w16/kernel_resource.h>

#include <array>

namespace w16::gdi {

namespace {

// The stock icons, drawn at half size: each cell is 2x2 pixels of the 32x32 icon.
// '.' lets the screen through; K black, W white, R red, Y yellow, B blue, N navy, G grey.
struct StockIcon {
  // Compared with the integer name that LoadIcon passes on when it is called without an instance.
  WORD id;
  // Each icon needs 16 rows of 16 characters, because stock_icon indexes them by half the pixel
  // coordinate with no bounds check.
  const char* rows[16];
};

// The cache in stock_icon runs parallel to this table and is sized by hand, so a new entry here
// needs one more slot there.
const StockIcon kStockIcons[] = {
    {32512,  // application: a window with a caption
     {"................", ".KKKKKKKKKKKKKK.", ".KNNNNNNNNNNNNK.", ".KNNNNNNNNNNNNK.",
      ".KKKKKKKKKKKKKK.", ".KWWWWWWWWWWWWK.", ".KWWWWWWWWWWWWK.", ".KWWWWWWWWWWWWK.",
      ".KWWWWWWWWWWWWK.", ".KWWWWWWWWWWWWK.", ".KWWWWWWWWWWWWK.", ".KWWWWWWWWWWWWK.",
      ".KWWWWWWWWWWWWK.", ".KWWWWWWWWWWWWK.", ".KKKKKKKKKKKKKK.", "................"}},
    {32513,  // hand: a red stop sign
     {"................", ".....KKKKKK.....", "....KRRRRRRK....", "...KRRRRRRRRK...",
      "..KRRRRRRRRRRK..", ".KRRRRRRRRRRRRK.", ".KRRWWWWWWWWRRK.", ".KRRWWWWWWWWRRK.",
      ".KRRWWWWWWWWRRK.", ".KRRWWWWWWWWRRK.", ".KRRRRRRRRRRRRK.", "..KRRRRRRRRRRK..",
      "...KRRRRRRRRK...", "....KRRRRRRK....", ".....KKKKKK.....", "................"}},
    {32514,  // question mark in a white balloon
     {"................", ".....KKKKKK.....", "...KKWWWWWWKK...", "..KWWWKKKKWWWK..",
      ".KWWWKKWWKKWWWK.", ".KWWWWWWWKKWWWK.", ".KWWWWWWKKWWWWK.", ".KWWWWWKKWWWWWK.",
      ".KWWWWWKKWWWWWK.", "..KWWWWWWWWWWK..", "...KKWWKKWWKK...", ".....KWKKWK.....",
      ".....KWWWWK.....", "......KWWK......", ".......KK.......", "................"}},
    {32515,  // exclamation mark on yellow
     {"................", ".......KK.......", "......KYYK......", "......KYYK......",
      ".....KYYYYK.....", ".....KYKKYK.....", "....KYYKKYYK....", "....KYYKKYYK....",
      "...KYYYKKYYYK...", "...KYYYKKYYYK...", "..KYYYYYYYYYYK..", "..KYYYYKKYYYYK..",
      ".KYYYYYKKYYYYYK.", ".KYYYYYYYYYYYYK.", ".KKKKKKKKKKKKKK.", "................"}},
    {32516,  // information: a blue "i"
     {"................", ".....KKKKKK.....", "...KKWWWWWWKK...", "..KWWWWBBWWWWK..",
      ".KWWWWWBBWWWWWK.", ".KWWWWWWWWWWWWK.", ".KWWWWBBBWWWWWK.", ".KWWWWWBBWWWWWK.",
      ".KWWWWWBBWWWWWK.", "..KWWWWBBWWWWK..", "...KKWBBBBWKK...", ".....KWKKWK.....",
      ".....KWWWWK.....", "......KWWK......", ".......KK.......", "................"}},
};

// A '.' takes the default of 0: with its mask value of 1 the screen pixel is kept and then xored
// with nothing.
uint32_t cell_colour(char c) {
  switch (c) {
    case 'K': return 0x000000;
    case 'W': return 0xFFFFFF;
    case 'R': return 0xFF0000;
    case 'Y': return 0xFFFF00;
    case 'B': return 0x0000FF;
    case 'N': return 0x000080;
    case 'G': return 0x808080;
    default: return 0;
  }
}

// The stock mark is set on the table entry once the handle exists; DestroyIcon reads it to decide
// whether the icon may go.
HICON add_icon(Icon icon, bool stock) {
  HICON h = add_object(Kind::Icon, std::move(icon));
  if (Object* o = object(h)) o->stock = stock;
  return h;
}

// Builds an icon on its first request and hands out the same handle afterwards, so callers share
// it. An id not in the table gives 0.
HICON stock_icon(WORD id) {
  static std::array<HICON, 5> made{};
  for (size_t i = 0; i < std::size(kStockIcons); ++i) {
    if (kStockIcons[i].id != id) continue;
    // The cached handle is looked up again before reuse; if it no longer names an icon, a new one
    // is built and takes its slot.
    if (made[i] && get<Icon>(made[i])) return made[i];
    Icon icon;
    icon.width = icon.height = 32;
    icon.and_mask.resize(32 * 32);
    icon.xor_pixels.resize(32 * 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // Halving both coordinates doubles each cell: pixel x 5, y 9 reads column 2 of row 4.
        char c = kStockIcons[i].rows[y / 2][x / 2];
        icon.and_mask[size_t(y * 32 + x)] = c == '.' ? 1 : 0;
        icon.xor_pixels[size_t(y * 32 + x)] = cell_colour(c);
      }
    made[i] = add_icon(std::move(icon), true);
    return made[i];
  }
  return 0;
}

}  // namespace

// Copies the pixels, so the image stays the caller's. The icon is not a stock one, and DestroyIcon
// therefore really removes it.
HICON icon_from_image(const IconImage& img) {
  Icon icon;
  icon.width = img.width;
  icon.height = img.height;
  icon.and_mask = img.and_mask;
  icon.xor_pixels = img.xor_pixels;
  return add_icon(std::move(icon), false);
}

}  // namespace w16::gdi

using namespace w16::gdi;

// A zero instance fails here, whereas LoadIcon turns to its stock icons.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
  if (!instance || !name) return 0;
  return bitmap_from_packed_dib(w16::find_resource_bytes(instance, RT_BITMAP, name));
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  if (!name) return 0;
  // An integer name is carried in the pointer value itself, so it is converted and not read as a
  // string. A real string without an instance finds nothing.
  if (!instance) return IS_INTRESOURCE(name) ? stock_icon(WORD(uintptr_t(name))) : 0;
  std::optional<IconImage> img = decode_packed_icon(w16::find_resource_bytes(instance, RT_ICON, name));
  return img ? icon_from_image(*img) : 0;
}

// Builds the icon from two temporary bitmaps, one for each half, which leaves the unpacking of
// rows and colour formats to CreateBitmap. Sides are limited to 1 to 256 pixels.
HICON CreateIcon(HINSTANCE, int w, int h, BYTE planes, BYTE bpp, const void* and_bits,
                 const void* xor_bits) {
  if (w <= 0 || h <= 0 || w > 256 || h > 256 || !and_bits || !xor_bits) return 0;
  // Both halves in the device bitmap format, read through bitmaps of their own.
  HBITMAP mask = CreateBitmap(w, h, 1, 1, and_bits);
  HBITMAP colour = CreateBitmap(w, h, planes, bpp, xor_bits);
  Bitmap* m = get_bitmap(mask);
  Bitmap* c = get_bitmap(colour);
  HICON result = 0;
  // If either bitmap could not be made, the result stays 0 and control still reaches the two
  // deletions below.
  if (m && c) {
    Icon icon;
    icon.width = w;
    icon.height = h;
    // Cairo must finish any pending drawing before the pixels are read straight from the image
    // memory.
    cairo_surface_flush(m->surface);
    cairo_surface_flush(c->surface);
    for (int y = 0; y < h; ++y) {
      // The stride counts bytes, so the row offset is added before the cast to 32-bit pixels.
      auto* mr = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(m->surface) + y * cairo_image_surface_get_stride(m->surface));
      auto* cr = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(c->surface) + y * cairo_image_surface_get_stride(c->surface));
      for (int x = 0; x < w; ++x) {
        // The top byte of an RGB24 pixel carries no colour, so only the low 24 bits decide: any
        // nonzero colour keeps the screen.
        icon.and_mask.push_back((mr[x] & 0xFFFFFF) ? 1 : 0);
        icon.xor_pixels.push_back(cr[x] & 0xFFFFFF);
      }
    }
    result = add_icon(std::move(icon), false);
  }
  // The icon holds its own copies of the pixels by now, so neither bitmap is needed any longer.
  DeleteObject(mask);
  DeleteObject(colour);
  return result;
}

// Destroying a stock icon reports success but leaves it in the table, since stock_icon keeps
// handing out that handle.
BOOL DestroyIcon(HICON icon) {
  Object* o = object(icon);
  if (!o || o->kind != Kind::Icon) return FALSE;
  if (!o->stock) remove_object(icon);
  return TRUE;
}

// Only the position goes through the DC's mapping; the icon is drawn at its own size in pixels,
// whatever the scale. A DC that has nothing to draw on still reports success.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  Dc* d = get_dc(dc);
  const Icon* ic = get<Icon>(icon);
  if (!d || !ic) return FALSE;
  if (d->kind == DcKind::Info) return TRUE;
  Pixels px(*d);
  if (!px.ok()) return TRUE;
  int ox = to_dev_x(d->a, x) + d->origin_x, oy = to_dev_y(d->a, y) + d->origin_y;
  bool mono = target_is_mono(*d);
  // Intersecting with the icon's own rectangle keeps the index k inside both arrays. With ox at -3
  // and a clip starting at 0, the first column read is 3.
  Region area = Region(Rect{ox, oy, ox + ic->width, oy + ic->height}) & px.clip();
  for (const Rect& r : area.rects())
    for (int sy = r.top; sy < r.bottom; ++sy) {
      uint32_t* row = px.row(sy);
      for (int sx = r.left; sx < r.right; ++sx) {
        size_t k = size_t(sy - oy) * size_t(ic->width) + size_t(sx - ox);
        uint32_t v = ic->xor_pixels[k];
        if (mono) v = device_pixel(*d, colorref_of(v));
        // A mask of 0 blackens the pixel first, so the xor paints the icon's colour as it is. A
        // mask of 1 with white inverts the screen: 0x123456 becomes 0xEDCBA9.
        uint32_t dst = ic->and_mask[k] ? row[sx] : 0;
        row[sx] = ((dst ^ v) & 0xFFFFFF) | 0xFF000000u;
      }
    }
  return TRUE;
}

namespace w16::gdi {

// On failure the output is left untouched. The pixel arrays are moved, as the decoded image is
// local.
bool decode_icon_picture(std::span<const uint8_t> bytes, IconPicture& out) {
  std::optional<IconImage> img = decode_packed_icon(bytes);
  if (!img) return false;
  out.width = img->width;
  out.height = img->height;
  out.xor_pixels = std::move(img->xor_pixels);
  out.and_mask = std::move(img->and_mask);
  return true;
}

HICON icon_from_picture(const IconPicture& p) {
  IconImage img;
  img.width = p.width;
  img.height = p.height;
  img.xor_pixels = p.xor_pixels;
  img.and_mask = p.and_mask;
  // DrawIcon indexes both arrays by width and height without checking, so their sizes must match
  // here: a 32x32 picture needs 1024 entries in each.
  if (img.xor_pixels.size() != size_t(p.width) * size_t(p.height) || img.and_mask.size() != img.xor_pixels.size())
    return 0;
  return icon_from_image(img);
}

}  // namespace w16::gdi
