// The band engine behind GDI regions: building, combining and testing sorted rectangle bands.
#include "gdi/region_bands.h"

#include <w16/wingdi.h>

#include <algorithm>
#include <climits>

namespace w16::gdi {

namespace {

// Values beyond 16 bits stick at the nearest end instead of wrapping, so 40000 becomes 32767 and
// not a negative coordinate.
int16_t clamp16(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

// The spans of the band that covers row y, as [first, last) indexes into rects.
std::pair<size_t, size_t> band_at(const std::vector<Rect>& rects, size_t& cursor, int y) {
  while (cursor < rects.size() && rects[cursor].bottom <= y) ++cursor;
  // A row in the gap above the next band gives an empty range and leaves the cursor on that band.
  // The cursor only moves forward, so a caller has to ask for rows in ascending y.
  if (cursor >= rects.size() || rects[cursor].top > y) return {cursor, cursor};
  size_t end = cursor;
  while (end < rects.size() && rects[end].top == rects[cursor].top) ++end;
  return {cursor, end};
}

bool keep(Region::Op op, bool a, bool b) {
  switch (op) {
    case Region::Op::And: return a && b;
    case Region::Op::Or: return a || b;
    case Region::Op::Xor: return a != b;
    case Region::Op::Diff: return a && !b;
  }
  return false;
}

// Merges two sorted span lists through a boolean operation.
std::vector<Span> combine_spans(const Rect* a, size_t na, const Rect* b, size_t nb, Region::Op op) {
  std::vector<int> xs;
  xs.reserve(2 * (na + nb));
  // Each edge of either list becomes a cut, so between two neighbouring cuts neither list changes
  // and the first pixel decides for the whole cell. With a = [0,10) and b = [5,15) the cuts are 0,
  // 5, 10, 15: And keeps [5,10), Xor keeps [0,5) and [10,15).
  for (size_t i = 0; i < na; ++i) xs.insert(xs.end(), {a[i].left, a[i].right});
  for (size_t i = 0; i < nb; ++i) xs.insert(xs.end(), {b[i].left, b[i].right});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::vector<Span> out;
  size_t ia = 0, ib = 0;
  for (size_t k = 0; k + 1 < xs.size(); ++k) {
    int x = xs[k];
    while (ia < na && a[ia].right <= x) ++ia;
    while (ib < nb && b[ib].right <= x) ++ib;
    // Spans ending at or before x are already skipped, so the current one covers x unless it
    // starts later.
    bool in_a = ia < na && a[ia].left <= x;
    bool in_b = ib < nb && b[ib].left <= x;
    if (!keep(op, in_a, in_b)) continue;
    // Kept cells that meet are joined, because spans in a band may not touch: Or of [0,10) and
    // [5,15) gives the single span [0,15).
    if (!out.empty() && out.back().right == x)
      out.back().right = xs[k + 1];
    else
      out.push_back({x, xs[k + 1]});
  }
  return out;
}

}  // namespace

RECT Rect::to_rect() const { return {clamp16(left), clamp16(top), clamp16(right), clamp16(bottom)}; }

Rect Region::bounds() const {
  if (rects_.empty()) return {};
  // The band order gives top and bottom directly; left and right need the scan, as a middle band
  // may reach furthest.
  Rect b{INT_MAX, rects_.front().top, INT_MIN, rects_.back().bottom};
  for (const Rect& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.right = std::max(b.right, r.right);
  }
  return b;
}

bool Region::contains(int x, int y) const {
  for (const Rect& r : rects_) {
    // Later rectangles start no higher than this one, so none of them can hold y.
    if (r.top > y) break;
    if (y < r.bottom && x >= r.left && x < r.right) return true;
  }
  return false;
}

bool Region::intersects(const Rect& q) const {
  // Without this test a zero-width q at x = 5 would count as meeting a rectangle from 0 to 10.
  if (q.empty()) return false;
  for (const Rect& r : rects_) {
    if (r.top >= q.bottom) break;
    if (r.bottom > q.top && r.left < q.right && r.right > q.left) return true;
  }
  return false;
}

void Region::offset(int dx, int dy) {
  for (Rect& r : rects_) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
}

int Region::kind() const {
  if (rects_.empty()) return NULLREGION;
  return rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

void Region::push_band(int top, int bottom, const std::vector<Span>& spans) {
  if (spans.empty() || bottom <= top) return;
  // Coalesce with the band above when it ends here and holds the same spans.
  size_t n = spans.size();
  if (rects_.size() >= n) {
    size_t first = rects_.size() - n;
    const Rect& last = rects_.back();
    // The last n rectangles must be a whole band: one top among them, another top before them.
    // Otherwise a new [5,8) would match the tail of a band holding [0,2) and [5,8), and stretch
    // only half of it.
    bool same = last.bottom == top && (first == 0 || rects_[first - 1].top != last.top) &&
                rects_[first].top == last.top;
    for (size_t i = 0; same && i < n; ++i)
      same = rects_[first + i].left == spans[i].left && rects_[first + i].right == spans[i].right;
    if (same) {
      for (size_t i = first; i < rects_.size(); ++i) rects_[i].bottom = bottom;
      return;
    }
  }
  for (const Span& s : spans) rects_.push_back({s.left, top, s.right, bottom});
}

Region Region::combine(const Region& a, const Region& b, Op op) {
  std::vector<int> ys;
  ys.reserve(2 * (a.rects_.size() + b.rects_.size()));
  for (const Rect& r : a.rects_) ys.insert(ys.end(), {r.top, r.bottom});
  for (const Rect& r : b.rects_) ys.insert(ys.end(), {r.top, r.bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Region out;
  // The cursors live across the strips, so each region is walked once; this relies on ys being
  // sorted.
  size_t ca = 0, cb = 0;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    auto [a0, a1] = band_at(a.rects_, ca, ys[k]);
    auto [b0, b1] = band_at(b.rects_, cb, ys[k]);
    if (a0 == a1 && b0 == b1) continue;
    std::vector<Span> spans = combine_spans(a.rects_.data() + a0, a1 - a0, b.rects_.data() + b0,
                                            b1 - b0, op);
    out.push_band(ys[k], ys[k + 1], spans);
  }
  return out;
}

void RegionBuilder::add_row(int top, int bottom, std::vector<Span> spans) {
  // Sorting by left means a span can only overlap or touch the last merged one; [0,4) and [4,6)
  // become [0,6), and empty spans drop out. Rows must come top to bottom, since push_band only
  // appends or stretches the last band.
  std::sort(spans.begin(), spans.end(), [](const Span& p, const Span& q) { return p.left < q.left; });
  std::vector<Span> merged;
  for (const Span& s : spans) {
    if (s.right <= s.left) continue;
    if (!merged.empty() && s.left <= merged.back().right)
      merged.back().right = std::max(merged.back().right, s.right);
    else
      merged.push_back(s);
  }
  region_.push_band(top, bottom, merged);
}

}  // namespace w16::gdi
