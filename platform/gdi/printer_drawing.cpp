// Drawing on a printer page: the fills, lines and shapes as cairo paths in device dots,
// so the page stays vector. The raster operations have no meaning on paper: a fill or
// line paints its colour, except R2_NOP, which paints nothing.
#include "gdi/printer.h"

#include "gdi/mapping.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace w16::gdi {

namespace {

// Takes a 0xRRGGBB pixel and scales each byte to cairo's 0..1 range: 0xFF8000 becomes 1.0, about
// 0.5 and 0. The top byte is ignored.
void set_rgb(cairo_t* cr, uint32_t p) {
  cairo_set_source_rgb(cr, ((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, (p & 0xFF) / 255.0);
}

// The paint as the source of cr; false when it paints nothing.
bool set_paint(cairo_t* cr, const Paint& paint) {
  // On false the source of cr is left as it was, so a caller that went on to fill would paint with
  // an earlier colour; each caller must test the result.
  if (paint.none || paint.rop2 == R2_NOP) return false;
  if (paint.rop2 == R2_BLACK) return set_rgb(cr, 0), true;
  if (paint.rop2 == R2_WHITE) return set_rgb(cr, 0xFFFFFF), true;
  if (paint.solid) return set_rgb(cr, paint.color), true;
  cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(cell));
  int stride = cairo_image_surface_get_stride(cell) / 4;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      int sx = x + paint.org_x, sy = y + paint.org_y;
      // A hole becomes a fully transparent pixel, so the page below shows through. Other cells get
      // alpha 255 forced on, because ARGB32 would treat a colour with a zero top byte as
      // transparent.
      px[y * stride + x] = paint.hole(sx, sy) ? 0 : (paint.at(sx, sy) | 0xFF000000u);
    }
  // Cairo has to be told that the pixels were written behind its back before it uses the surface.
  cairo_surface_mark_dirty(cell);
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(cell);
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
  cairo_set_source(cr, pat);
  // The context keeps its own reference to the pattern, and the pattern one to the cell, so both
  // local references can be dropped here.
  cairo_pattern_destroy(pat);
  cairo_surface_destroy(cell);
  return true;
}

}  // namespace

// Gives the context ready for one drawing operation, with the clip up to date and an empty path,
// or null when there is no page. The printer_ drawing functions below start with this call and
// draw nothing on null.
cairo_t* printer_context(Dc& d) {
  if (!printer_page(d)) return nullptr;
  // The clip is rebuilt only when this flag is set, so code that changes the DC's clip must set it
  // or drawing continues under the old clip.
  if (d.cr_clip_dirty) {
    const Region& clip = clip_of(d);
    // cairo_clip can only narrow the current clip, so the old one is dropped first. The rectangles
    // then go into one path and are clipped once, which gives their union; clipping one by one
    // would give their intersection. An empty region leaves an empty path, which clips everything
    // away.
    cairo_reset_clip(d.cr);
    cairo_new_path(d.cr);
    for (const Rect& r : clip.rects()) cairo_rectangle(d.cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(d.cr);
    d.cr_clip_dirty = false;
  }
  printer_page_drawn(d);
  cairo_new_path(d.cr);
  return d.cr;
}

void printer_fill_rect(Dc& d, const Rect& r, const Paint& paint) {
  cairo_t* cr = printer_context(d);
  if (!cr || !set_paint(cr, paint)) return;
  // Right and bottom are exclusive: left 10 and right 12 cover the two dots 10 and 11.
  cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_fill(cr);
}

void printer_fill_region(Dc& d, const Region& region, const Paint& paint) {
  cairo_t* cr = printer_context(d);
  if (!cr || !set_paint(cr, paint)) return;
  // The rectangles are collected in one path, so a single fill paints the whole region.
  for (const Rect& r : region.rects()) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_fill(cr);
}

void printer_line(Dc& d, int x0, int y0, int x1, int y1, const Pen& pen) {
  cairo_t* cr = printer_context(d);
  if (!cr) return;
  Paint p = pen_paint(d, pen);
  if (!set_paint(cr, p)) return;
  // The half dot puts the line on dot centres. A horizontal line at y0 = 10 runs along 10.5 and,
  // being one wide, covers exactly 10 to 11 instead of straddling two rows.
  cairo_move_to(cr, x0 + 0.5, y0 + 0.5);
  cairo_line_to(cr, x1 + 0.5, y1 + 0.5);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// Has the callback add its outline to an empty path, then fills it with the DC's brush and strokes
// it with the DC's pen. The fill comes first so that the outline lies on top of it.
void printer_shape(Dc& d, const PrinterPath& path, bool fill, bool stroke) {
  cairo_t* cr = printer_context(d);
  if (!cr) return;
  cairo_new_path(cr);
  path(cr);
  if (fill) {
    // For a five-pointed star drawn in one stroke, WINDING fills the centre too, while the
    // even-odd rule leaves it open.
    cairo_set_fill_rule(cr, d.a.poly_fill == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    // The preserving fill keeps the path for the stroke below; a plain cairo_fill would clear it
    // and the outline would be lost.
    if (set_paint(cr, brush_paint(d, d.a.brush, d.a.rop2))) cairo_fill_preserve(cr);
  }
  const Pen* pen = get<Pen>(d.a.pen);
  // A DC whose pen handle yields no Pen is stroked with a thin solid black one.
  Pen black{PS_SOLID, 0, 0};
  if (!pen) pen = &black;
  if (stroke && pen->style != PS_NULL && set_paint(cr, pen_paint(d, *pen))) {
    // Widths 0 and 1 mean one dot whatever the mapping. Wider pens are scaled to device dots, but
    // never below one, so a shrinking mapping cannot make the outline vanish.
    double w = pen->width <= 1 ? 1.0 : std::max(1, dev_len_x(d.a, pen->width));
    cairo_set_line_width(cr, w);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Styled pens are styled only when one dot wide, as on the screen, with dashes long
    // enough to be seen at 300 dots per inch.
    static const double dash[] = {36, 12};
    // Entries alternate on and off. The round caps add half a dot at each end, so at width 1 this
    // shows as about 7 on and 5 off.
    static const double dot[] = {6, 6};
    static const double dashdot[] = {24, 12, 6, 12};
    static const double dashdotdot[] = {24, 6, 6, 6, 6, 6};
    if (w <= 1) switch (pen->style) {
        case PS_DASH: cairo_set_dash(cr, dash, 2, 0); break;
        case PS_DOT: cairo_set_dash(cr, dot, 2, 0); break;
        case PS_DASHDOT: cairo_set_dash(cr, dashdot, 4, 0); break;
        case PS_DASHDOTDOT: cairo_set_dash(cr, dashdotdot, 6, 0); break;
        default: break;
      }
    cairo_stroke(cr);
    // The dash pattern stays in the context after the stroke; without this reset a later
    // printer_line would come out dashed.
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  // Drops the path that the preserving fill leaves behind when no stroke follows.
  cairo_new_path(cr);
}

// Copies the wanted source pixels into a temporary image of w by h, then paints that image scaled,
// and mirrored if need be, onto the destination rectangle.
void printer_image(Dc& d, Dc& src, const Rect& to, const Rect& from) {
  cairo_t* cr = printer_context(d);
  if (!cr || !src.surface) return;
  // Either rectangle may be reversed. From left 10 to right 4 reads 6 columns starting at 4; the
  // direction is recovered later from the signs of sx and sy.
  int sl = std::min(from.left, from.right) + src.origin_x, st = std::min(from.top, from.bottom) + src.origin_y;
  int w = std::abs(from.right - from.left), h = std::abs(from.bottom - from.top);
  // Leaving on an empty source also keeps the divisions for sx and sy from dividing by zero.
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return;
  int iw = cairo_image_surface_get_width(src.surface), ih = cairo_image_surface_get_height(src.surface);
  cairo_surface_flush(src.surface);
  const uint8_t* data = cairo_image_surface_get_data(src.surface);
  int stride = cairo_image_surface_get_stride(src.surface);
  if (!data) return;
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  auto* out = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(img));
  int out_stride = cairo_image_surface_get_stride(img) / 4;
  bool mono = target_is_mono(src);
  uint32_t fg = pixel_of(d.a.text_color), bg = pixel_of(d.a.bk_color);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int px = sl + x, py = st + y;
      // Source positions outside the surface count as white.
      uint32_t v = 0xFFFFFF;
      if (px >= 0 && py >= 0 && px < iw && py < ih)
        v = reinterpret_cast<const uint32_t*>(data + size_t(py) * size_t(stride))[px] & 0xFFFFFF;
      // A monochrome source takes the destination's colours: zero pixels become its text colour,
      // others its background colour.
      if (mono) v = v ? bg : fg;
      out[y * out_stride + x] = v;
    }
  cairo_surface_mark_dirty(img);
  cairo_save(cr);
  double sx = double(to.right - to.left) / (from.right - from.left);
  double sy = double(to.bottom - to.top) / (from.bottom - from.top);
  cairo_translate(cr, std::min(to.left, to.right), std::min(to.top, to.bottom));
  cairo_scale(cr, std::abs(sx), std::abs(sy));
  // A negative scale means that one rectangle runs backwards relative to the other. With w = 100
  // and sx = -3, image column 0 lands 300 dots right of the destination's left edge and column 100
  // on that edge.
  if (sx < 0) {
    cairo_translate(cr, w, 0);
    cairo_scale(cr, -1, 1);
  }
  if (sy < 0) {
    cairo_translate(cr, 0, h);
    cairo_scale(cr, 1, -1);
  }
  cairo_set_source_surface(cr, img, 0, 0);
  // The filter belongs to the pattern that the line above has just created, so it must be set
  // after it. Nearest keeps enlarged pixels sharp.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_surface_destroy(img);
}

// Adds an ellipse to the path as a scaled unit circle: l = 10 and r = 30 give centre 20 and radius
// 10. The scale is undone before the caller strokes, so the pen keeps an even width. An empty box
// adds nothing, since a zero scale would put cr into an error state. If the path has a current
// point, cairo_arc joins it to the ellipse with a line.
void ellipse_path(cairo_t* cr, double l, double t, double r, double b) {
  double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
  if (rx <= 0 || ry <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_restore(cr);
  cairo_close_path(cr);
}

}  // namespace w16::gdi
