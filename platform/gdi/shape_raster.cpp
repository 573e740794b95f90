#include "gdi/shape_raster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

namespace w16::gdi {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The window shapes are made in; everything while none is set.
Rect g_window{INT_MIN, INT_MIN, INT_MAX, INT_MAX};

// Pixels [left, right) cut to the window's columns; false when none is left. Doubles
// hold every coordinate and width exactly, and nothing is converted out of range.
bool clipped_span(double left, double right, Span& span) {
  left = std::max(left, double(g_window.left));
  right = std::min(right, double(g_window.right));
  if (!(left < right)) return false;  // NaN too
  span = {int(left), int(right)};
  return true;
}

// Pixels whose centre x + 0.5 lies in [a, b].
bool centre_span(double a, double b, Span& span) {
  return clipped_span(std::ceil(a - 0.5), std::floor(b - 0.5) + 1, span);
}

void add_centre_span(double a, double b, std::vector<Span>& spans) {
  Span s;
  if (centre_span(a, b, s)) spans.push_back(s);
}

// Half the width of an ellipse of semi-axes (ra, rb) at vertical distance dy from its centre;
// negative outside.
double half_width(double ra, double rb, double dy) {
  if (rb <= 0 || std::abs(dy) >= rb) return -1;
  return ra * std::sqrt(1 - (dy / rb) * (dy / rb));
}

template <typename RowFn>
Region rows(double top, double bottom, RowFn row) {
  top = std::max(top, double(g_window.top));
  bottom = std::min(bottom, double(g_window.bottom));
  RegionBuilder b;
  if (!(top < bottom)) return b.finish();
  for (int y = int(top), end = int(bottom); y < end; ++y) {
    std::vector<Span> spans;
    row(y + 0.5, spans);
    b.add_row(y, y + 1, std::move(spans));
  }
  return b.finish();
}

struct Ellipse {
  double cx, cy, ra, rb;
  explicit Ellipse(const Rect& box)
      : cx((double(box.left) + box.right) / 2), cy((double(box.top) + box.bottom) / 2),
        ra((double(box.right) - box.left) / 2), rb((double(box.bottom) - box.top) / 2) {}
};

// The range of x (as [lo, hi]) on the row at height vy above the centre where
// nx * x + ny * vy >= 0, x measured from the centre; lo > hi when there is none.
struct Range {
  double lo = -HUGE_VAL, hi = HUGE_VAL;
  void keep(double nx, double ny, double vy) {
    double c = ny * vy;
    if (nx > 0) lo = std::max(lo, -c / nx);
    else if (nx < 0) hi = std::min(hi, -c / nx);
    else if (c < 0) hi = -HUGE_VAL;
  }
};

// The sector from `start` counterclockwise by `sweep` (angles with y up), for a sweep of at
// most half a turn: where both edges' half-planes meet. `range` gives, for a row at height
// vy above the centre, its x range (from the centre) inside the sector.
struct Sector {
  double sx, sy, ex, ey;
  Sector(double start, double sweep)
      : sx(std::cos(start)), sy(std::sin(start)), ex(std::cos(start + sweep)), ey(std::sin(start + sweep)) {}
  Range range(double vy) const {
    Range r;
    r.keep(-sy, sx, vy);  // left of the start edge
    r.keep(ey, -ex, vy);  // right of the end edge
    return r;
  }
};

// The ellipse's pixels on each row, reduced row by row to what `within` leaves of the
// span [left, right] (surface x of pixel centres).
template <typename Within>
Region ellipse_rows(const Rect& box, Within within) {
  Ellipse e(box);
  return rows(box.top, box.bottom, [&](double yc, std::vector<Span>& spans) {
    double w = half_width(e.ra, e.rb, yc - e.cy);
    if (w >= 0) within(e.cx - w, e.cx + w, e.cx, -(yc - e.cy), spans);
  });
}

}  // namespace

ShapeWindow::ShapeWindow(const Rect& area) : saved_(g_window) {
  g_window = {std::max(area.left, g_window.left), std::max(area.top, g_window.top),
              std::min(area.right, g_window.right), std::min(area.bottom, g_window.bottom)};
}

ShapeWindow::~ShapeWindow() { g_window = saved_; }

Region ellipse_region(const Rect& box) {
  if (box.empty()) return {};
  Ellipse e(box);
  return rows(box.top, box.bottom, [&](double yc, std::vector<Span>& spans) {
    double w = half_width(e.ra, e.rb, yc - e.cy);
    if (w >= 0) add_centre_span(e.cx - w, e.cx + w, spans);
  });
}

Region boundary(const Region& shape) {
  Region inner = shape;
  for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
    Region moved = shape;
    moved.offset(dx, dy);
    inner = inner & moved;
  }
  return shape - inner;
}

Region round_rect_region(const Rect& box, int cw, int ch) {
  if (box.empty()) return {};
  double ra = std::clamp(double(cw), 0.0, double(box.right) - box.left) / 2;
  double rb = std::clamp(double(ch), 0.0, double(box.bottom) - box.top) / 2;
  if (ra < 1 || rb < 1) return Region(box);
  double top_c = box.top + rb, bottom_c = box.bottom - rb;
  return rows(box.top, box.bottom, [&](double yc, std::vector<Span>& spans) {
    double inset = 0;
    if (yc < top_c || yc > bottom_c) {
      double w = half_width(ra, rb, yc < top_c ? yc - top_c : yc - bottom_c);
      if (w < 0) return;
      inset = ra - w;
    }
    add_centre_span(box.left + inset, box.right - inset, spans);
  });
}

Region polygon_region(const std::vector<std::vector<PointD>>& polygons, bool winding) {
  double top = HUGE_VAL, bottom = -HUGE_VAL;
  for (const auto& p : polygons)
    for (const PointD& q : p) {
      top = std::min(top, q.y);
      bottom = std::max(bottom, q.y);
    }
  if (top >= bottom) return {};
  struct Cross {
    double x;
    int dir;
  };
  std::vector<Cross> xs;
  return rows(std::floor(top), std::ceil(bottom), [&](double yc, std::vector<Span>& spans) {
    xs.clear();
    for (const auto& p : polygons)
      for (size_t i = 0; i < p.size(); ++i) {
        const PointD& a = p[i];
        const PointD& b = p[(i + 1) % p.size()];
        if (a.y == b.y) continue;
        bool down = a.y < b.y;
        double y0 = down ? a.y : b.y, y1 = down ? b.y : a.y;
        if (yc < y0 || yc >= y1) continue;
        double x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
        xs.push_back({x, down ? 1 : -1});
      }
    std::sort(xs.begin(), xs.end(), [](const Cross& p, const Cross& q) { return p.x < q.x; });
    int count = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      count += winding ? xs[i].dir : 1;
      bool inside = winding ? count != 0 : (count & 1);
      if (!inside) continue;
      // Centres in [a, b): the right edge stays out.
      Span s;
      if (clipped_span(std::ceil(xs[i].x - 0.5), std::ceil(xs[i + 1].x - 0.5), s)) spans.push_back(s);
    }
  });
}

Region wide_line_region(int x0, int y0, int x1, int y1, int width) {
  double r = width / 2.0;
  PointD a{x0 + 0.5, y0 + 0.5}, b{x1 + 0.5, y1 + 0.5};
  double theta = std::atan2(b.y - a.y, b.x - a.x);
  std::vector<PointD> hull;
  constexpr int kSteps = 12;
  for (int i = 0; i <= kSteps; ++i) {
    double t = theta + kPi / 2 + kPi * i / kSteps;
    hull.push_back({a.x + r * std::cos(t), a.y + r * std::sin(t)});
  }
  for (int i = 0; i <= kSteps; ++i) {
    double t = theta - kPi / 2 + kPi * i / kSteps;
    hull.push_back({b.x + r * std::cos(t), b.y + r * std::sin(t)});
  }
  return polygon_region({hull}, true);
}

ArcShape arc_shape(const Rect& box, int x1, int y1, int x2, int y2) {
  ArcShape s;
  s.box = box;
  Ellipse e(box);
  double cx = e.cx, cy = e.cy, ra = std::max(0.5, e.ra), rb = std::max(0.5, e.rb);
  auto meet = [&](int x, int y, double& angle) {
    double dx = x - cx, dy = y - cy;
    if (dx == 0 && dy == 0) dx = 1;
    angle = std::atan2(-dy, dx);
    double t = 1 / std::sqrt((dx / ra) * (dx / ra) + (dy / rb) * (dy / rb));
    return PointD{cx + dx * t, cy + dy * t};
  };
  double a2;
  s.p_start = meet(x1, y1, s.start);
  s.p_end = meet(x2, y2, a2);
  s.sweep = std::fmod(a2 - s.start, 2 * kPi);
  if (s.sweep <= 1e-9) s.sweep += 2 * kPi;
  return s;
}

namespace {

bool empty(const Span& s) { return s.left >= s.right; }

// Pixels [left, right) of each row of the ellipse in box, from the first row shown less one
// to the last shown plus one (empty spans outside the ellipse), so each row can look at its
// neighbours. Columns are not cut to the window here: a pixel at the window's edge is not
// an edge of the ellipse.
struct EllipseRows {
  int top;
  std::vector<Span> spans;
  explicit EllipseRows(const Rect& box) : top(std::max(box.top, g_window.top) - 1) {
    Ellipse e(box);
    int bottom = std::min(box.bottom, g_window.bottom);
    for (int y = top; y <= bottom; ++y) {
      double w = y >= box.top && y < box.bottom ? half_width(e.ra, e.rb, y + 0.5 - e.cy) : -1;
      Span s{0, 0};
      if (w >= 0) s = {int(std::ceil(e.cx - w - 0.5)), int(std::floor(e.cx + w - 0.5)) + 1};
      spans.push_back(s);
    }
  }
  Span at(int y) const {
    return y >= top && y < top + int(spans.size()) ? spans[size_t(y - top)] : Span{0, 0};
  }
};

// What of the span lies outside the hole: up to two spans.
void add_minus(const Span& s, const Span& hole, std::vector<Span>& out) {
  if (empty(s)) return;
  if (empty(hole) || hole.right <= s.left || hole.left >= s.right) {
    out.push_back(s);
    return;
  }
  if (s.left < hole.left) out.push_back({s.left, hole.left});
  if (hole.right < s.right) out.push_back({hole.right, s.right});
}

// The sector of an arc, for rows: a sweep of at most half a turn is `inside`, a larger one
// all but the inside of the other sector (its edges belong to the pie).
struct SectorRows {
  std::optional<Sector> inside, outside;
  explicit SectorRows(const ArcShape& arc) {
    if (arc.sweep <= kPi) inside.emplace(arc.start, arc.sweep);
    else outside.emplace(arc.start + arc.sweep, 2 * kPi - arc.sweep);
  }
  // The pixels of the row at height vy above the centre cx that lie in the sector.
  void spans(double cx, double vy, std::vector<Span>& out) const {
    if (inside) {
      Range r = inside->range(vy);
      add_centre_span(cx + r.lo, cx + r.hi, out);
      return;
    }
    Range other = outside->range(vy);
    if (!(other.lo <= other.hi)) {
      add_centre_span(-HUGE_VAL, HUGE_VAL, out);
      return;
    }
    add_centre_span(-HUGE_VAL, cx + other.lo, out);
    add_centre_span(cx + other.hi, HUGE_VAL, out);
  }
};

// Each overlap of a span of a with a span of b (both at most two spans), cut to the window.
void intersect(const std::vector<Span>& a, const std::vector<Span>& b, std::vector<Span>& out) {
  for (const Span& p : a)
    for (const Span& q : b) {
      Span s{std::max({p.left, q.left, g_window.left}), std::min({p.right, q.right, g_window.right})};
      if (!empty(s)) out.push_back(s);
    }
}

const std::vector<Span> kEverything{{INT_MIN, INT_MAX}};

}  // namespace

// Row by row from the spans of the ellipse (and of the inner one), never through region
// operations: a ring of one pixel is each row's pixels that are not inside all four
// neighbours, a wider one the outer span less the inner; the sector comes from its edges'
// lines, never from an angle per pixel.
Region arc_ring_region(const ArcShape& arc, int ring_width) {
  if (arc.box.empty()) return {};
  // A ring wider than the box leaves no inside; 64 bits hold every sum.
  auto inset = [&](int v, int64_t by) {
    return int(std::clamp<int64_t>(v + by, INT_MIN, INT_MAX));
  };
  Rect inner_box{inset(arc.box.left, ring_width), inset(arc.box.top, ring_width),
               inset(arc.box.right, -int64_t(ring_width)), inset(arc.box.bottom, -int64_t(ring_width))};
  EllipseRows outer(arc.box);
  std::optional<EllipseRows> inner;
  if (ring_width > 1 && !inner_box.empty()) inner.emplace(inner_box);
  std::optional<SectorRows> sector;
  if (arc.sweep < 2 * kPi) sector.emplace(arc);
  Ellipse e(arc.box);
  return rows(arc.box.top, arc.box.bottom, [&](double yc, std::vector<Span>& spans) {
    int y = int(std::floor(yc));
    Span row = outer.at(y);
    std::vector<Span> ring;
    if (ring_width <= 1) {
      Span above = outer.at(y - 1), below = outer.at(y + 1);
      Span core{std::max({row.left + 1, above.left, below.left}), std::min({row.right - 1, above.right, below.right})};
      add_minus(row, core, ring);
    } else {
      add_minus(row, inner ? inner->at(y) : Span{0, 0}, ring);
    }
    if (!sector) {
      intersect(ring, kEverything, spans);
      return;
    }
    std::vector<Span> in_sector;
    sector->spans(e.cx, -(yc - e.cy), in_sector);
    intersect(ring, in_sector, spans);
  });
}

Region pie_region(const ArcShape& arc) {
  if (arc.sweep >= 2 * kPi) return ellipse_region(arc.box);
  SectorRows sector(arc);
  return ellipse_rows(arc.box, [&](double left, double right, double cx, double vy, std::vector<Span>& spans) {
    std::vector<Span> row, in_sector;
    add_centre_span(left, right, row);
    sector.spans(cx, vy, in_sector);
    intersect(row, in_sector, spans);
  });
}

Region chord_region(const ArcShape& arc) {
  if (arc.sweep >= 2 * kPi) return ellipse_region(arc.box);
  PointD p = arc.p_start, q = arc.p_end;
  double cx = (double(arc.box.left) + arc.box.right) / 2, cy = (double(arc.box.top) + arc.box.bottom) / 2;
  // In y-up terms the counter-clockwise arc lies right of the chord from p to q:
  // dx * (vy - py) - dy * (vx - px) <= 0, with p, q and v measured from the centre.
  double dx = q.x - p.x, dy = -(q.y - p.y), px = p.x - cx, py = -(p.y - cy);
  return ellipse_rows(arc.box, [&](double left, double right, double centre, double vy, std::vector<Span>& spans) {
    Range r;
    r.keep(dy, -dx, vy - py);  // dy * (vx - px) - dx * (vy - py) >= 0
    add_centre_span(std::max(left, centre + px + r.lo), std::min(right, centre + px + r.hi), spans);
  });
}

}  // namespace w16::gdi
