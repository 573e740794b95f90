/*
 * Fills rectangles and regions and draws one-pixel lines by writing 32-bit pixels straight into a
 * DC's image surface. Printer DCs are handed on early to the printer drawing functions; for others
 * a Pixels object opens the surface, supplies rows and clip, and reports the change to cairo when
 * it goes away. Brushes and pens are first turned into a Paint whose colours already suit the
 * target, so fill_row only has to pick a cell and combine it. Device coordinates are moved by the
 * DC's origin into surface coordinates before clipping.
 */
#include "gdi/raster.h"

#include "gdi/printer.h"

#include <algorithm>
#include <cstdlib>

namespace w16::gdi {

namespace {

// Put back on pixels as they are written, because raster operations work on the whole word and may
// leave any value in the top byte.
constexpr uint32_t kOpaque = 0xFF000000u;

// The six hatches as 8x8 bit rows (bit 7 is the leftmost pixel).
constexpr uint8_t kHatches[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal: top left down to bottom right
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal: bottom left up to top right
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

// On/off run lengths of the styled pens, in pixels.
struct Style {
  // Number of entries used in runs; even entries are on, odd ones off.
  int n;
  int runs[6];
};
// Indexed directly by pen style, so the order must follow PS_SOLID to PS_DASHDOTDOT.
constexpr Style kStyles[5] = {
    {0, {}},                    // solid
    {2, {18, 6}},               // dash
    {2, {3, 3}},                // dot
    {4, {9, 6, 3, 6}},          // dash dot
    {6, {9, 3, 3, 3, 3, 3}},    // dash dot dot
};

// Tells whether a pixel that many steps into the pattern is drawn. For a dash at position 20, the
// 18 on-pixels are passed, 2 falls in the gap of 6, and the answer is off. The solid style must
// not be passed: its total is 0 and the remainder would divide by zero.
bool style_on(int style, int pos) {
  const Style& s = kStyles[style];
  int total = 0;
  for (int i = 0; i < s.n; ++i) total += s.runs[i];
  pos %= total;
  for (int i = 0; i < s.n; ++i) {
    if (pos < s.runs[i]) return (i & 1) == 0;
    pos -= s.runs[i];
  }
  return true;
}

// Paints columns x0 up to but not including x1 in surface coordinates. Nothing is clipped here, so
// the caller must pass a span that lies within the row.
void fill_row(uint32_t* row, int y, int x0, int x1, const Paint& p) {
  if (p.solid) {
    uint32_t c = p.color | kOpaque;
    if (p.rop2 == R2_COPYPEN) {
      std::fill(row + x0, row + x1, c);
      return;
    }
    for (int x = x0; x < x1; ++x) row[x] = apply_rop2(p.rop2, c, row[x]) | kOpaque;
    return;
  }
  for (int x = x0; x < x1; ++x) {
    // Holes are skipped before the raster operation, so even one that ignores the pen colour
    // leaves them alone.
    if (p.holes && p.hole(x, y)) continue;
    row[x] = (p.rop2 == R2_COPYPEN ? p.at(x, y) : apply_rop2(p.rop2, p.at(x, y), row[x])) | kOpaque;
  }
}

}  // namespace

Pixels::Pixels(Dc& dc) : dc_(dc) {
  clip_ = &clip_of(dc);
  // Returning here leaves data_ null, which callers see through ok(); they must test it before
  // calling row().
  if (!dc.surface || dc.kind == DcKind::Info || clip_->empty()) return;
  // Finishes pending cairo drawing, so that the pixels read and combined here are current.
  cairo_surface_flush(dc.surface);
  data_ = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(dc.surface));
  stride_ = size_t(cairo_image_surface_get_stride(dc.surface)) / 4;
  width_ = cairo_image_surface_get_width(dc.surface);
  height_ = cairo_image_surface_get_height(dc.surface);
}

Pixels::~Pixels() {
  // Cairo must learn of the direct writes before it next uses the surface.
  if (data_) cairo_surface_mark_dirty(dc_.surface);
}

uint32_t device_pixel(const Dc& dc, COLORREF c) {
  uint32_t p = pixel_of(c);
  if (target_is_mono(dc)) {
    int sum = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
    // Brightness is split at 384 of 765: 0x808080 sums to exactly 384 and becomes white, while
    // pure red sums to 255 and becomes black.
    return sum >= 384 ? 0xFFFFFF : 0;
  }
  return p;
}

Paint brush_paint(const Dc& dc, HBRUSH h, int rop2) {
  Paint p;
  p.rop2 = rop2;
  const Brush* b = get<Brush>(h);
  // Paint starts with none set, so a missing or null brush paints nothing.
  if (!b || b->style == BS_NULL) return p;
  p.none = false;
  // The origin is stored in surface coordinates, because at() and hole() are asked with surface
  // positions.
  p.org_x = dc.a.brush_x + dc.origin_x;
  p.org_y = dc.a.brush_y + dc.origin_y;
  switch (b->style) {
    case BS_HATCHED: {
      p.solid = false;
      uint32_t fg = device_pixel(dc, b->color), bg = device_pixel(dc, dc.a.bk_color);
      for (int i = 0; i < 64; ++i) {
        // Cell i is row i / 8 and column i % 8, and the shift brings the leftmost column from bit
        // 7. For i = 9 on the forward diagonal, 0x40 >> 6 gives 1, so the cell is on.
        bool on = (kHatches[b->hatch][i / 8] >> (7 - i % 8)) & 1;
        p.pattern[size_t(i)] = on ? fg : bg;
        if (!on && dc.a.bk_mode == TRANSPARENT) p.holes |= uint64_t(1) << i;
      }
      break;
    }
    case BS_PATTERN: {
      p.solid = false;
      uint32_t fg = device_pixel(dc, dc.a.text_color), bg = device_pixel(dc, dc.a.bk_color);
      for (int i = 0; i < 64; ++i) {
        uint32_t v = b->pattern[size_t(i)];
        // In a monochrome pattern, nonzero cells take the background colour and zero cells the
        // text colour. Coloured cells are pixels and must become a COLORREF again before
        // device_pixel can take them.
        p.pattern[size_t(i)] = b->mono_pattern ? (v ? bg : fg) : device_pixel(dc, colorref_of(v));
      }
      break;
    }
    default: p.color = device_pixel(dc, b->color);
  }
  return p;
}

// Carries only the pen's colour and raster operation; width and dashes are left to the caller.
Paint pen_paint(const Dc& dc, const Pen& pen) {
  Paint p;
  p.rop2 = dc.a.rop2;
  p.none = pen.style == PS_NULL;
  p.color = device_pixel(dc, pen.color);
  return p;
}

// Inverting operations also flip the top byte, so callers must make the result opaque again. An
// unknown code leaves the destination unchanged.
uint32_t apply_rop2(int r, uint32_t p, uint32_t d) {
  switch (r) {
    case R2_BLACK: return 0;
    case R2_NOTMERGEPEN: return ~(p | d);
    case R2_MASKNOTPEN: return ~p & d;
    case R2_NOTCOPYPEN: return ~p;
    case R2_MASKPENNOT: return p & ~d;
    case R2_NOT: return ~d;
    case R2_XORPEN: return p ^ d;
    case R2_NOTMASKPEN: return ~(p & d);
    case R2_MASKPEN: return p & d;
    case R2_NOTXORPEN: return ~(p ^ d);
    case R2_NOP: return d;
    case R2_MERGENOTPEN: return ~p | d;
    case R2_COPYPEN: return p;
    case R2_MERGEPENNOT: return p | ~d;
    case R2_MERGEPEN: return p | d;
    case R2_WHITE: return 0xFFFFFF;
  }
  return d;
}

// Common operations are answered directly; the rest are assembled from the bits of index.
uint32_t apply_rop3(uint8_t index, uint32_t p, uint32_t s, uint32_t d) {
  switch (index) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    case 0xCC: return s;
    case 0x33: return ~s;
    case 0xF0: return p;
    case 0x0F: return ~p;
    case 0x55: return ~d;
    case 0xAA: return d;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x5A: return p ^ d;
    case 0xC0: return p & s;
    default: break;
  }
  uint32_t r = 0;
  // Bit i of index is the result for one combination of pattern, source and destination bits, and
  // the wanted combinations are joined with OR. For 0xB8, bits 3, 4, 5 and 7 are set, which gives
  // d where s is 1 and p where s is 0.
  for (int i = 0; i < 8; ++i) {
    if (!((index >> i) & 1)) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}

void fill_rect(Dc& dc, const Rect& r, const Paint& paint) {
  if (paint.none || r.empty()) return;
  if (dc.kind == DcKind::Printer) return printer_fill_rect(dc, r, paint);
  Pixels px(dc);
  if (!px.ok()) return;
  Rect s{r.left + dc.origin_x, r.top + dc.origin_y, r.right + dc.origin_x, r.bottom + dc.origin_y};
  for (const Rect& c : px.clip().rects()) {
    // This early exit relies on the clip's rectangles being ordered by their top edge.
    if (c.top >= s.bottom) break;
    int l = std::max(s.left, c.left), t = std::max(s.top, c.top);
    int rr = std::min(s.right, c.right), b = std::min(s.bottom, c.bottom);
    for (int y = t; y < b; ++y)
      if (l < rr) fill_row(px.row(y), y, l, rr, paint);
  }
}

void fill_region(Dc& dc, const Region& region, const Paint& paint) {
  if (paint.none || region.empty()) return;
  if (dc.kind == DcKind::Printer) return printer_fill_region(dc, region, paint);
  Pixels px(dc);
  if (!px.ok()) return;
  // Works on a copy, so that moving it to surface coordinates leaves the caller's region as it
  // was.
  Region s = region;
  s.offset(dc.origin_x, dc.origin_y);
  Region visible = s & px.clip();
  for (const Rect& c : visible.rects())
    for (int y = c.top; y < c.bottom; ++y) fill_row(px.row(y), y, c.left, c.right, paint);
}

// Draws only the visible steps of the line. style_pos may be null; otherwise it is read at the
// start and advanced at the end, so joined segments share one running pattern. It does not move
// for a null pen, a printer DC or a surface that cannot be opened.
void thin_line(Dc& dc, int x0, int y0, int x1, int y1, const Pen& pen, int* style_pos) {
  if (pen.style == PS_NULL) return;
  if (dc.kind == DcKind::Printer) return printer_line(dc, x0, y0, x1, y1, pen);
  Pixels px(dc);
  if (!px.ok()) return;
  uint32_t c = device_pixel(dc, pen.color) | kOpaque;
  uint32_t gap = device_pixel(dc, dc.a.bk_color) | kOpaque;
  bool styled = pen.style >= PS_DASH && pen.style <= PS_DASHDOTDOT;
  // Gaps are painted in the background colour only in OPAQUE mode; in other modes their pixels are
  // left alone.
  bool fill_gaps = styled && dc.a.bk_mode == OPAQUE;
  int rop = dc.a.rop2;
  const Region& clip = px.clip();
  // With a single clip rectangle the bounds test is exact, and the dearer contains() call is
  // spared for each pixel.
  bool simple = clip.rects().size() == 1;
  Rect box = clip.bounds();
  x0 += dc.origin_x;
  x1 += dc.origin_x;
  y0 += dc.origin_y;
  y1 += dc.origin_y;
  // The pixels of Bresenham's walk from (x0, y0), the end left out: step k moves k along
  // the major axis and (2k*minor + major - 1) / (2*major) along the other. Only the steps
  // whose major coordinate lies in the clip are visited, so a line millions of pixels
  // long costs what its visible part costs.
  const int64_t dx = std::llabs(int64_t(x1) - x0), dy = std::llabs(int64_t(y1) - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  const bool x_major = dx >= dy;
  const int64_t major = x_major ? dx : dy, minor = x_major ? dy : dx;
  const int64_t from = x_major ? x0 : y0;
  const int sign = x_major ? sx : sy;
  const int64_t low = x_major ? box.left : box.top, high = x_major ? box.right : box.bottom;
  // Steps k in [0, major) with low <= from + sign * k < high.
  int64_t k_first = sign > 0 ? low - from : from - (high - 1);
  // With a clip from 100 to 200, a line rightwards from 0 visits steps 100 to 199, and one
  // leftwards from 250 visits steps 51 to 150.
  int64_t k_last = sign > 0 ? high - 1 - from : from - low;
  k_first = std::max<int64_t>(k_first, 0);
  // The last step is major - 1, which leaves out the end point. For a line of no length this is
  // -1, so the loop never reaches the division by major.
  k_last = std::min<int64_t>(k_last, major - 1);
  const int pos = style_pos ? *style_pos : 0;
  for (int64_t k = k_first; k <= k_last; ++k) {
    // Rounds to the nearest pixel, with halves going back towards the start. For major 4 and minor
    // 2, steps 0 to 3 give 0, 0, 1, 1.
    int64_t across = (2 * k * minor + major - 1) / (2 * major);
    int64_t x = x_major ? x0 + sx * k : x0 + sx * across;
    int64_t y = x_major ? y0 + sy * across : y0 + sy * k;
    bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom &&
                  (simple || clip.contains(int(x), int(y)));
    if (!inside) continue;
    // k counts from the true start of the line, not from the first visible step, so clipping does
    // not shift the dashes.
    bool on = !styled || style_on(pen.style, int(pos + k));
    if (on || fill_gaps) {
      uint32_t& d = px.row(int(y))[x];
      uint32_t v = on ? c : gap;
      d = (rop == R2_COPYPEN ? v : apply_rop2(rop, v, d)) | kOpaque;
    }
  }
  // Advances by the full length, clipped steps included, so the next segment's dashes do not
  // depend on what was visible.
  if (style_pos) *style_pos = int(pos + major);
}

}  // namespace w16::gdi
