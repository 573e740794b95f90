// Block transfers: PatBlt, BitBlt and StretchBlt with the ternary raster operations,
// monochrome sources taking the destination's text and background colours.
#include "gdi/metafile.h"
#include "gdi/printer.h"
#include "gdi/mapping.h"
#include "gdi/raster.h"

#include <algorithm>

using namespace w16::gdi;

namespace {

uint8_t rop_index(DWORD rop) { return uint8_t((rop >> 16) & 0xFF); }
bool uses_source(uint8_t i) { return ((i >> 2) ^ i) & 0x33; }
bool uses_pattern(uint8_t i) { return ((i >> 4) ^ i) & 0x0F; }

// A device rectangle that may run backwards: origin and signed extent.
struct Extent {
  int x, y, w, h;
};

Extent dev_extent(const DcAttrs& a, int x, int y, int w, int h) {
  int x0 = to_dev_x(a, x), y0 = to_dev_y(a, y);
  return {x0, y0, to_dev_x(a, x + w) - x0, to_dev_y(a, y + h) - y0};
}

// Paints dest pixels [dest rectangle] from a pixel source and the brush.
template <typename SourceFn>
void transfer(Dc& d, const Extent& e, uint8_t index, SourceFn source) {
  Pixels px(d);
  if (!px.ok() || e.w == 0 || e.h == 0) return;
  Paint pat = uses_pattern(index) ? brush_paint(d, d.a.brush, R2_COPYPEN) : Paint{};
  int l = std::min(e.x, e.x + e.w), r = std::max(e.x, e.x + e.w);
  int t = std::min(e.y, e.y + e.h), b = std::max(e.y, e.y + e.h);
  Region target = Region(Rect{l + d.origin_x, t + d.origin_y, r + d.origin_x, b + d.origin_y}) & px.clip();
  for (const Rect& c : target.rects())
    for (int sy = c.top; sy < c.bottom; ++sy) {
      uint32_t* row = px.row(sy);
      for (int sx = c.left; sx < c.right; ++sx) {
        uint32_t p = pat.none ? 0 : (pat.solid ? pat.color : pat.at(sx, sy));
        uint32_t s = 0;
        if (!source(sx - d.origin_x, sy - d.origin_y, s)) continue;
        row[sx] = apply_rop3(index, p, s, row[sx]) | 0xFF000000u;
      }
    }
}

}  // namespace

BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) {
  Dc* d = get_dc(dc);
  if (!d) return FALSE;
  uint8_t index = rop_index(rop);
  if (uses_source(index)) return FALSE;
  if (recording(*d)) return meta_record(*d, META_PATBLT, {lo_word(rop), hi_word(rop), h, w, y, x}), TRUE;
  if (d->kind == DcKind::Info) return TRUE;
  Extent e = dev_extent(d->a, x, y, w, h);
  Rect r{std::min(e.x, e.x + e.w), std::min(e.y, e.y + e.h), std::max(e.x, e.x + e.w),
       std::max(e.y, e.y + e.h)};
  // The common cases as plain fills.
  Paint p;
  p.none = false;
  switch (index) {
    case 0xF0: {
      Paint b = brush_paint(*d, d->a.brush, R2_COPYPEN);
      b.holes = 0;
      fill_rect(*d, r, b);
      return TRUE;
    }
    case 0x00: p.color = 0; fill_rect(*d, r, p); return TRUE;
    case 0xFF: p.color = device_pixel(*d, RGB(255, 255, 255)); fill_rect(*d, r, p); return TRUE;
    case 0x55: p.rop2 = R2_NOT; fill_rect(*d, r, p); return TRUE;
    case 0xAA: return TRUE;
    default: break;
  }
  transfer(*d, e, index, [](int, int, uint32_t&) { return true; });
  return TRUE;
}

namespace {

// The transfer of the source extent onto the destination extent, nearest pixel; with
// `mirror` a source and destination running in opposite directions turn the picture.
BOOL stretch(Dc& d, Dc& s, Extent de, Extent se, uint8_t index, bool mirror, bool flip_x0 = false,
             bool flip_y0 = false) {
  if (!s.surface || s.kind == DcKind::Info) return FALSE;
  if (d.kind == DcKind::Info) return TRUE;
  if (de.w == 0 || de.h == 0 || se.w == 0 || se.h == 0) return TRUE;
  if (d.kind == DcKind::Printer) {
    if (s.kind == DcKind::Printer) return FALSE;
    printer_image(d, s, Rect{de.x, de.y, de.x + de.w, de.y + de.h}, Rect{se.x, se.y, se.x + se.w, se.y + se.h});
    return TRUE;
  }
  // The source pixels, copied first so that a transfer within one surface reads the old ones.
  int sl = std::min(se.x, se.x + se.w) + s.origin_x, st = std::min(se.y, se.y + se.h) + s.origin_y;
  int aw = std::abs(se.w), ah = std::abs(se.h);
  int surf_w = cairo_image_surface_get_width(s.surface), surf_h = cairo_image_surface_get_height(s.surface);
  cairo_surface_flush(s.surface);
  const uint8_t* data = cairo_image_surface_get_data(s.surface);
  int stride = cairo_image_surface_get_stride(s.surface);
  bool src_mono = target_is_mono(s), dst_mono = target_is_mono(d);
  uint32_t fg = device_pixel(d, d.a.text_color), bg = device_pixel(d, d.a.bk_color);
  uint32_t src_bk = pixel_of(s.a.bk_color);
  std::vector<uint32_t> copy(size_t(aw) * size_t(ah));
  std::vector<uint8_t> present(copy.size(), 0);
  for (int j = 0; j < ah; ++j) {
    int yy = st + j;
    if (yy < 0 || yy >= surf_h) continue;
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(yy) * size_t(stride));
    for (int i = 0; i < aw; ++i) {
      int xx = sl + i;
      if (xx < 0 || xx >= surf_w) continue;
      uint32_t v = row[xx] & 0xFFFFFF;
      if (src_mono && !dst_mono)
        v = v ? bg : fg;
      else if (!src_mono && dst_mono)
        v = v == src_bk ? 0xFFFFFF : 0;
      copy[size_t(j) * size_t(aw) + size_t(i)] = v;
      present[size_t(j) * size_t(aw) + size_t(i)] = 1;
    }
  }
  bool flip_x = flip_x0 != (mirror && (de.w < 0) != (se.w < 0));
  bool flip_y = flip_y0 != (mirror && (de.h < 0) != (se.h < 0));
  int dl = std::min(de.x, de.x + de.w), dt = std::min(de.y, de.y + de.h);
  int dw = std::abs(de.w), dh = std::abs(de.h);
  // Shrinking in BLACKONWHITE or WHITEONBLACK mode keeps black or white pixels: every
  // source pixel that falls on a destination pixel is ANDed or ORed into it.
  int mode = d.a.stretch_mode;
  bool combine = mode != COLORONCOLOR && (aw > dw || ah > dh);
  transfer(d, de, index, [&](int px, int py, uint32_t& out) {
    int i0 = int(int64_t(px - dl) * aw / dw), j0 = int(int64_t(py - dt) * ah / dh);
    int i1 = combine ? std::max(i0 + 1, int(int64_t(px - dl + 1) * aw / dw)) : i0 + 1;
    int j1 = combine ? std::max(j0 + 1, int(int64_t(py - dt + 1) * ah / dh)) : j0 + 1;
    bool any = false;
    uint32_t v = mode == WHITEONBLACK ? 0 : 0xFFFFFF;
    for (int j = j0; j < j1; ++j)
      for (int i = i0; i < i1; ++i) {
        int si = flip_x ? aw - 1 - i : i, sj = flip_y ? ah - 1 - j : j;
        size_t k = size_t(sj) * size_t(aw) + size_t(si);
        if (!present[k]) continue;
        if (!combine) v = copy[k];
        else if (mode == WHITEONBLACK) v |= copy[k];
        else v &= copy[k];
        any = true;
      }
    if (!any) return false;
    out = v;
    return true;
  });
  return TRUE;
}

}  // namespace

BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop) {
  Dc* d = get_dc(dest);
  if (!d) return FALSE;
  uint8_t index = rop_index(rop);
  if (!uses_source(index)) return PatBlt(dest, x, y, w, h, rop);
  if (recording(*d)) return meta_blt(*d, x, y, w, h, src, sx, sy, sw, sh, rop, true);
  Dc* s = get_dc(src);
  if (!s) return FALSE;
  // A negative extent mirrors: the pixels from x + w + 1 to x, as callers write it.
  bool fx = false, fy = false;
  auto normalise = [](int& v, int& n, bool& flip) {
    if (n < 0) {
      v += n + 1;
      n = -n;
      flip = !flip;
    }
  };
  normalise(x, w, fx);
  normalise(y, h, fy);
  normalise(sx, sw, fx);
  normalise(sy, sh, fy);
  return stretch(*d, *s, dev_extent(d->a, x, y, w, h), dev_extent(s->a, sx, sy, sw, sh), index,
                 true, fx, fy);
}

BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  Dc* d = get_dc(dest);
  if (!d) return FALSE;
  uint8_t index = rop_index(rop);
  if (!uses_source(index)) return PatBlt(dest, x, y, w, h, rop);
  if (recording(*d)) return meta_blt(*d, x, y, w, h, src, sx, sy, w, h, rop, false);
  Dc* s = get_dc(src);
  if (!s) return FALSE;
  // Equal device extents copy pixel for pixel; different scales stretch, never mirror.
  return stretch(*d, *s, dev_extent(d->a, x, y, w, h), dev_extent(s->a, sx, sy, w, h), index, false);
}
