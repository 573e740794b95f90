// Lines and shapes: the current position, polylines, polygons, rectangles, ellipses and
// the elliptic arcs, rectangles filled, framed and inverted, and single pixels.
#include "gdi/metafile.h"
#include "gdi/mapping.h"
#include "gdi/printer.h"
#include "gdi/raster.h"
#include "gdi/shape_raster.h"

#include <algorithm>
#include <cmath>

namespace w16::gdi {

namespace {

const Pen kBlackPen{PS_SOLID, 0, 0};

// A DC that can be drawn on; null for stale handles and information contexts.
Dc* drawable(HDC h) {
  Dc* d = get_dc(h);
  return d && d->kind != DcKind::Info ? d : nullptr;
}

const Pen& pen_of(const Dc& d) {
  const Pen* p = get<Pen>(d.a.pen);
  return p ? *p : kBlackPen;
}

// The pen's width in device pixels; 0 and 1 are one pixel.
int pen_pixels(const Dc& d, const Pen& p) {
  if (p.width <= 1) return 1;
  return std::max(1, dev_len_x(d.a, p.width));
}

// Styled pens are styled only when one pixel wide.
bool thin(const Dc& d, const Pen& p) { return pen_pixels(d, p) <= 1; }

// Shapes are rasterised only on the pixels the DC can show, and one more on each side,
// which tells the outline of a shape from its inside at the clip's edge.
struct ClipRows {
  ShapeWindow window;
  explicit ClipRows(Dc& d) : window(area(d)) {}
  static Rect area(Dc& d) {
    Rect clip = clip_of(d).bounds();
    return {clip.left - d.origin_x - 1, clip.top - d.origin_y - 1, clip.right - d.origin_x + 1,
            clip.bottom - d.origin_y + 1};
  }
};

// The outer box of an outline drawn with a pen of w pixels around the one-pixel frame of box.
Rect outer_box(const Rect& box, const Pen& p, int w) {
  if (w <= 1 || p.style == PS_INSIDEFRAME) return box;
  int h = w / 2;
  return {box.left - h, box.top - h, box.right - 1 - h + w, box.bottom - 1 - h + w};
}

Rect shrink(const Rect& r, int n) { return {r.left + n, r.top + n, r.right - n, r.bottom - n}; }

// Device points keep full ints: a scaled-up logical point may not fit 16 bits.
struct DevPoint {
  int x, y;
};

void draw_segments(Dc& d, const std::vector<DevPoint>& dev, bool closed) {
  const Pen& p = pen_of(d);
  if (p.style == PS_NULL || dev.size() < 2) return;
  if (printer_page(d)) {
    printer_shape(d, [&](cairo_t* cr) {
      for (const DevPoint& q : dev) cairo_line_to(cr, q.x + 0.5, q.y + 0.5);
      if (closed) cairo_close_path(cr);
    }, false, true);
    return;
  }
  size_t n = dev.size() - (closed ? 0 : 1);
  if (thin(d, p)) {
    int pos = 0;
    for (size_t i = 0; i < n; ++i) {
      const DevPoint& a = dev[i];
      const DevPoint& b = dev[(i + 1) % dev.size()];
      thin_line(d, a.x, a.y, b.x, b.y, p, &pos);
    }
    return;
  }
  int w = pen_pixels(d, p);
  ClipRows rows(d);
  Region all;
  for (size_t i = 0; i < n; ++i) {
    const DevPoint& a = dev[i];
    const DevPoint& b = dev[(i + 1) % dev.size()];
    all = all | wide_line_region(a.x, a.y, b.x, b.y, w);
  }
  fill_region(d, all, pen_paint(d, p));
}

std::vector<DevPoint> to_device(const Dc& d, const POINT* pts, int count) {
  std::vector<DevPoint> out(size_t(std::max(count, 0)));
  for (int i = 0; i < count; ++i) out[size_t(i)] = {to_dev_x(d.a, pts[i].x), to_dev_y(d.a, pts[i].y)};
  return out;
}

enum class ArcKind { Arc, Chord, Pie };

// The elliptic arcs on a printer page: counter-clockwise on the page from the start
// radial to the end one.
BOOL printer_arc(Dc& d, ArcKind kind, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  Rect box = to_dev_rect(d.a, l, t, r, b);
  double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  double rx = (box.right - box.left - 1) / 2.0, ry = (box.bottom - box.top - 1) / 2.0;
  if (rx <= 0 || ry <= 0) return TRUE;
  int dx1 = to_dev_x(d.a, x1), dy1 = to_dev_y(d.a, y1);
  int dx2 = to_dev_x(d.a, x2), dy2 = to_dev_y(d.a, y2);
  bool flipped = (d.a.vey < 0) != (d.a.wey < 0);
  bool mirrored = (d.a.vex < 0) != (d.a.wex < 0);
  if (flipped != mirrored) {
    std::swap(dx1, dx2);
    std::swap(dy1, dy2);
  }
  double a1 = std::atan2((dy1 - cy) / ry, (dx1 - cx) / rx);
  double a2 = std::atan2((dy2 - cy) / ry, (dx2 - cx) / rx);
  if (a2 >= a1) a2 -= 2 * M_PI;
  printer_shape(d, [&](cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    if (kind == ArcKind::Pie) cairo_move_to(cr, 0, 0);
    cairo_arc_negative(cr, 0, 0, 1, a1, a2);
    if (kind != ArcKind::Arc) cairo_close_path(cr);
    cairo_restore(cr);
  }, kind != ArcKind::Arc, true);
  return TRUE;
}

BOOL arc_shape_draw(HDC dc, ArcKind kind, int l, int t, int r, int b, int x1, int y1, int x2,
                    int y2) {
  Dc* d = get_dc(dc);
  if (!d) return FALSE;
  if (recording(*d)) {
    uint16_t fn = kind == ArcKind::Arc ? META_ARC : kind == ArcKind::Pie ? META_PIE : META_CHORD;
    meta_record(*d, fn, {y2, x2, y1, x1, b, r, t, l});
    return TRUE;
  }
  if (d->kind == DcKind::Info) return TRUE;
  if (printer_page(*d)) return printer_arc(*d, kind, l, t, r, b, x1, y1, x2, y2);
  ClipRows rows(*d);
  Rect box = to_dev_rect(d->a, l, t, r, b);
  const Pen& p = pen_of(*d);
  int w = pen_pixels(*d, p);
  Rect outer = outer_box(box, p, w);
  int dx1 = to_dev_x(d->a, x1), dy1 = to_dev_y(d->a, y1);
  int dx2 = to_dev_x(d->a, x2), dy2 = to_dev_y(d->a, y2);
  // The device y axis may run upward in logical terms; the sweep is counter-clockwise on
  // the page either way, so a flipped axis swaps the ends.
  bool flipped = (d->a.vey < 0) != (d->a.wey < 0);
  bool mirrored = (d->a.vex < 0) != (d->a.wex < 0);
  if (flipped != mirrored) {
    std::swap(dx1, dx2);
    std::swap(dy1, dy2);
  }
  ArcShape outer_arc = arc_shape(outer, dx1, dy1, dx2, dy2);
  ArcShape inner_arc = arc_shape(p.style == PS_NULL ? outer : shrink(outer, w), dx1, dy1, dx2, dy2);
  if (kind != ArcKind::Arc) {
    Region fill = kind == ArcKind::Pie ? pie_region(inner_arc) : chord_region(inner_arc);
    fill_region(*d, fill, brush_paint(*d, d->a.brush, d->a.rop2));
  }
  if (p.style == PS_NULL) return TRUE;
  Region ring = arc_ring_region(outer_arc, w);
  Paint pen = pen_paint(*d, p);
  auto pt = [](PointD q) { return DevPoint{int(std::floor(q.x)), int(std::floor(q.y))}; };
  ArcShape centre_line = arc_shape(box, dx1, dy1, dx2, dy2);
  DevPoint s = pt(centre_line.p_start);
  DevPoint e = pt(centre_line.p_end);
  DevPoint c{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  if (thin(*d, p)) {
    fill_region(*d, ring, pen);
    if (kind == ArcKind::Pie) {
      thin_line(*d, c.x, c.y, s.x, s.y, p, nullptr);
      thin_line(*d, c.x, c.y, e.x, e.y, p, nullptr);
    } else if (kind == ArcKind::Chord) {
      thin_line(*d, s.x, s.y, e.x, e.y, p, nullptr);
    }
    return TRUE;
  }
  if (kind == ArcKind::Pie)
    ring = ring | wide_line_region(c.x, c.y, s.x, s.y, w) | wide_line_region(c.x, c.y, e.x, e.y, w);
  else if (kind == ArcKind::Chord)
    ring = ring | wide_line_region(s.x, s.y, e.x, e.y, w);
  fill_region(*d, ring, pen);
  return TRUE;
}

// Fills a closed shape with the brush and outlines it with the pen; `shape(box, inset)`
// gives the pixels of the shape in box, inset by a pen of that many pixels. Styled pens
// outline curved shapes solid.
template <typename ShapeFn>
BOOL filled_shape(HDC dc, int l, int t, int r, int b, ShapeFn shape) {
  Dc* d = get_dc(dc);
  if (!d) return FALSE;
  if (d->kind == DcKind::Info) return TRUE;
  ClipRows rows(*d);
  Rect box = to_dev_rect(d->a, l, t, r, b);
  const Pen& p = pen_of(*d);
  int w = pen_pixels(*d, p);
  Paint brush = brush_paint(*d, d->a.brush, d->a.rop2);
  if (p.style == PS_NULL) {
    // Without a pen the filled shape is one pixel smaller at the right and bottom.
    fill_region(*d, shape(Rect{box.left, box.top, box.right - 1, box.bottom - 1}, 0), brush);
    return TRUE;
  }
  Rect outer = outer_box(box, p, w);
  Region whole = shape(outer, 0);
  Region ring, inner;
  if (w <= 1) {
    ring = boundary(whole);
    inner = whole - ring;
  } else {
    inner = shape(shrink(outer, w), w);
    ring = whole - inner;
  }
  fill_region(*d, inner, brush);
  fill_region(*d, ring, pen_paint(*d, p));
  return TRUE;
}

}  // namespace

}  // namespace w16::gdi

using namespace w16::gdi;

DWORD MoveTo(HDC dc, int x, int y) {
  Dc* d = get_dc(dc);
  if (!d) return 0;
  if (recording(*d)) meta_record(*d, META_MOVETO, {y, x});
  DWORD old = DWORD(WORD(d->a.cur_x)) | DWORD(WORD(d->a.cur_y)) << 16;
  d->a.cur_x = int16_t(x);
  d->a.cur_y = int16_t(y);
  return old;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
  Dc* d = get_dc(dc);
  if (!d) return FALSE;
  if (old) *old = {int16_t(d->a.cur_x), int16_t(d->a.cur_y)};
  MoveTo(dc, x, y);
  return TRUE;
}

DWORD GetCurrentPosition(HDC dc) {
  Dc* d = get_dc(dc);
  if (!d) return 0;
  return DWORD(WORD(d->a.cur_x)) | DWORD(WORD(d->a.cur_y)) << 16;
}

BOOL LineTo(HDC dc, int x, int y) {
  Dc* d = get_dc(dc);
  if (!d) return FALSE;
  if (recording(*d)) meta_record(*d, META_LINETO, {y, x});
  POINT pts[2] = {{int16_t(d->a.cur_x), int16_t(d->a.cur_y)}, {int16_t(x), int16_t(y)}};
  d->a.cur_x = int16_t(x);
  d->a.cur_y = int16_t(y);
  if (d->kind == DcKind::Info) return TRUE;
  const Pen& p = pen_of(*d);
  if (thin(*d, p)) {
    thin_line(*d, to_dev_x(d->a, pts[0].x), to_dev_y(d->a, pts[0].y), to_dev_x(d->a, x),
              to_dev_y(d->a, y), p, nullptr);
    return TRUE;
  }
  draw_segments(*d, to_device(*d, pts, 2), false);
  return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
  Dc* d = get_dc(dc);
  if (!d || !points || count < 2) return FALSE;
  if (recording(*d)) return meta_poly(*d, META_POLYLINE, points, &count, 1), TRUE;
  if (d->kind != DcKind::Info) draw_segments(*d, to_device(*d, points, count), false);
  return TRUE;
}

BOOL PolyPolygon(HDC dc, const POINT* points, const int* counts, int polygons) {
  Dc* d = get_dc(dc);
  if (!d || !points || !counts || polygons <= 0) return FALSE;
  if (recording(*d)) {
    for (int i = 0; i < polygons; ++i)
      if (counts[i] < 2) return FALSE;
    meta_poly(*d, polygons == 1 ? META_POLYGON : META_POLYPOLYGON, points, counts, polygons);
    return TRUE;
  }
  if (d->kind == DcKind::Info) return TRUE;
  if (printer_page(*d)) {
    std::vector<std::vector<DevPoint>> polys;
    int at = 0;
    for (int i = 0; i < polygons; ++i) {
      if (counts[i] < 2) return FALSE;
      polys.push_back(to_device(*d, points + at, counts[i]));
      at += counts[i];
    }
    printer_shape(*d, [&](cairo_t* cr) {
      for (const auto& poly : polys) {
        cairo_new_sub_path(cr);
        for (const DevPoint& q : poly) cairo_line_to(cr, q.x + 0.5, q.y + 0.5);
        cairo_close_path(cr);
      }
    }, true, true);
    return TRUE;
  }
  ClipRows rows(*d);
  std::vector<std::vector<DevPoint>> dev;
  std::vector<std::vector<PointD>> shapes;
  int at = 0;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 2) return FALSE;
    dev.push_back(to_device(*d, points + at, counts[i]));
    at += counts[i];
    std::vector<PointD> s;
    for (const DevPoint& p : dev.back()) s.push_back({double(p.x), double(p.y)});
    shapes.push_back(std::move(s));
  }
  fill_region(*d, polygon_region(shapes, d->a.poly_fill == WINDING),
              brush_paint(*d, d->a.brush, d->a.rop2));
  for (const auto& poly : dev) draw_segments(*d, poly, true);
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
  return PolyPolygon(dc, points, &count, 1);
}

BOOL Rectangle(HDC dc, int l, int t, int r, int b) {
  Dc* d = get_dc(dc);
  if (!d) return FALSE;
  if (recording(*d)) return meta_record(*d, META_RECTANGLE, {b, r, t, l}), TRUE;
  if (d->kind == DcKind::Info) return TRUE;
  Rect box = to_dev_rect(d->a, l, t, r, b);
  if (printer_page(*d)) {
    printer_shape(*d, [&](cairo_t* cr) {
      cairo_rectangle(cr, box.left + 0.5, box.top + 0.5, box.right - box.left - 1, box.bottom - box.top - 1);
    }, true, true);
    return TRUE;
  }
  const Pen& p = pen_of(*d);
  Paint brush = brush_paint(*d, d->a.brush, d->a.rop2);
  if (p.style == PS_NULL) {
    fill_rect(*d, {box.left, box.top, box.right - 1, box.bottom - 1}, brush);
    return TRUE;
  }
  int w = pen_pixels(*d, p);
  Rect outer = outer_box(box, p, w);
  Rect inner = shrink(outer, w);
  fill_rect(*d, inner, brush);
  if (thin(*d, p) && p.style != PS_SOLID && p.style != PS_INSIDEFRAME) {
    int pos = 0;
    int x0 = outer.left, y0 = outer.top, x1 = outer.right - 1, y1 = outer.bottom - 1;
    thin_line(*d, x0, y0, x1, y0, p, &pos);
    thin_line(*d, x1, y0, x1, y1, p, &pos);
    thin_line(*d, x1, y1, x0, y1, p, &pos);
    thin_line(*d, x0, y1, x0, y0, p, &pos);
    return TRUE;
  }
  Paint pen = pen_paint(*d, p);
  if (inner.empty()) {
    fill_rect(*d, outer, pen);
    return TRUE;
  }
  fill_rect(*d, {outer.left, outer.top, outer.right, inner.top}, pen);
  fill_rect(*d, {outer.left, inner.bottom, outer.right, outer.bottom}, pen);
  fill_rect(*d, {outer.left, inner.top, inner.left, inner.bottom}, pen);
  fill_rect(*d, {inner.right, inner.top, outer.right, inner.bottom}, pen);
  return TRUE;
}

BOOL Ellipse(HDC dc, int l, int t, int r, int b) {
  Dc* d = get_dc(dc);
  if (d && recording(*d)) return meta_record(*d, META_ELLIPSE, {b, r, t, l}), TRUE;
  if (d && printer_page(*d)) {
    Rect box = to_dev_rect(d->a, l, t, r, b);
    printer_shape(*d, [&](cairo_t* cr) {
      ellipse_path(cr, box.left + 0.5, box.top + 0.5, box.right - 0.5, box.bottom - 0.5);
    }, true, true);
    return TRUE;
  }
  return filled_shape(dc, l, t, r, b, [](const Rect& box, int) { return ellipse_region(box); });
}

BOOL RoundRect(HDC dc, int l, int t, int r, int b, int cw, int ch) {
  Dc* d = get_dc(dc);
  if (!d) return FALSE;
  if (recording(*d)) return meta_record(*d, META_ROUNDRECT, {ch, cw, b, r, t, l}), TRUE;
  int ew = dev_len_x(d->a, cw), eh = dev_len_y(d->a, ch);
  if (printer_page(*d)) {
    Rect box = to_dev_rect(d->a, l, t, r, b);
    printer_shape(*d, [&](cairo_t* cr) {
      double x0 = box.left + 0.5, y0 = box.top + 0.5, x1 = box.right - 0.5, y1 = box.bottom - 0.5;
      double rx = std::min(ew / 2.0, (x1 - x0) / 2), ry = std::min(eh / 2.0, (y1 - y0) / 2);
      if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
        return;
      }
      auto corner = [&](double cx, double cy, double from) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
        cairo_restore(cr);
      };
      corner(x1 - rx, y0 + ry, -M_PI / 2);
      corner(x1 - rx, y1 - ry, 0);
      corner(x0 + rx, y1 - ry, M_PI / 2);
      corner(x0 + rx, y0 + ry, M_PI);
      cairo_close_path(cr);
    }, true, true);
    return TRUE;
  }
  return filled_shape(dc, l, t, r, b, [&](const Rect& box, int inset) {
    return round_rect_region(box, ew - 2 * inset, eh - 2 * inset);
  });
}

BOOL Arc(HDC dc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  return arc_shape_draw(dc, ArcKind::Arc, l, t, r, b, x1, y1, x2, y2);
}

BOOL Chord(HDC dc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  return arc_shape_draw(dc, ArcKind::Chord, l, t, r, b, x1, y1, x2, y2);
}

BOOL Pie(HDC dc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  return arc_shape_draw(dc, ArcKind::Pie, l, t, r, b, x1, y1, x2, y2);
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  Dc* d = get_dc(dc);
  if (!d || !rect || !get<Brush>(brush)) return FALSE;
  if (recording(*d)) {
    // As the brush selected and a pattern blit: the brush stays selected in the metafile.
    meta_select(*d, brush);
    meta_record(*d, META_PATBLT, {lo_word(PATCOPY), hi_word(PATCOPY), rect->bottom - rect->top,
                                  rect->right - rect->left, rect->top, rect->left});
    return TRUE;
  }
  fill_rect(*d, to_dev_rect(d->a, rect->left, rect->top, rect->right, rect->bottom),
            brush_paint(*d, brush, R2_COPYPEN));
  return TRUE;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  Dc* d = get_dc(dc);
  if (!d || !rect || !get<Brush>(brush)) return FALSE;
  Rect r = to_dev_rect(d->a, rect->left, rect->top, rect->right, rect->bottom);
  if (r.empty()) return TRUE;
  int wx = std::max(1, dev_len_x(d->a, 1)), wy = std::max(1, dev_len_y(d->a, 1));
  Paint p = brush_paint(*d, brush, R2_COPYPEN);
  fill_rect(*d, {r.left, r.top, r.right, r.top + wy}, p);
  fill_rect(*d, {r.left, r.bottom - wy, r.right, r.bottom}, p);
  fill_rect(*d, {r.left, r.top + wy, r.left + wx, r.bottom - wy}, p);
  fill_rect(*d, {r.right - wx, r.top + wy, r.right, r.bottom - wy}, p);
  return TRUE;
}

void InvertRect(HDC dc, const RECT* rect) {
  Dc* d = get_dc(dc);
  if (!d || !rect) return;
  Paint p;
  p.none = false;
  p.rop2 = R2_NOT;
  fill_rect(*d, to_dev_rect(d->a, rect->left, rect->top, rect->right, rect->bottom), p);
}

void DrawFocusRect(HDC dc, const RECT* rect) {
  Dc* d = get_dc(dc);
  if (!d || !rect) return;
  Rect r = to_dev_rect(d->a, rect->left, rect->top, rect->right, rect->bottom);
  if (r.empty()) return;
  // Every other pixel of the frame inverted, so a second call takes it away again.
  Paint p;
  p.none = false;
  p.solid = false;
  p.rop2 = R2_XORPEN;
  p.org_x = d->origin_x;
  p.org_y = d->origin_y;
  for (int i = 0; i < 64; ++i) {
    bool on = ((i / 8) + (i % 8)) % 2 == 0;
    p.pattern[size_t(i)] = 0xFFFFFF;
    if (!on) p.holes |= uint64_t(1) << i;
  }
  Region frame = Region(r) - Region(shrink(r, 1));
  fill_region(*d, frame, p);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  Dc* d = drawable(dc);
  if (!d) return COLORREF(-1);
  if (recording(*d)) return meta_record(*d, META_SETPIXEL, {lo_word(color), hi_word(color), y, x}), color;
  int sx = to_dev_x(d->a, x) + d->origin_x, sy = to_dev_y(d->a, y) + d->origin_y;
  Pixels px(*d);
  if (!px.ok() || !px.clip().contains(sx, sy)) return COLORREF(-1);
  uint32_t v = device_pixel(*d, color);
  px.row(sy)[sx] = v | 0xFF000000u;
  return colorref_of(v);
}

COLORREF GetPixel(HDC dc, int x, int y) {
  Dc* d = drawable(dc);
  if (!d) return COLORREF(-1);
  int sx = to_dev_x(d->a, x) + d->origin_x, sy = to_dev_y(d->a, y) + d->origin_y;
  Pixels px(*d);
  if (!px.ok() || !px.clip().contains(sx, sy)) return COLORREF(-1);
  return colorref_of(px.row(sy)[sx] & 0xFFFFFF);
}
