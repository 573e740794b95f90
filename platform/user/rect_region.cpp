// The window manager's rectangle sets: union, intersection and difference of non-overlapping rectangles.
#include "user/rect_region.h"

namespace w16::user {

namespace {

// Appends the parts of `a` outside `b`: the band above, the band below, then the pieces
// left and right of `b` within the overlapping rows.
void append_difference(const Rect& a, const Rect& b, std::vector<Rect>& out) {
  Rect both = a.intersect(b);
  // With no overlap, which includes an empty `b`, `a` survives in one piece.
  if (both.empty()) {
    out.push_back(a);
    return;
  }
  // Taking (3,4,6,7) from (0,0,10,10) gives (0,0,10,4) above, (0,7,10,10) below, (0,4,3,7) left
  // and (6,4,10,7) right. The bands have the full width and the side pieces just the shared rows,
  // so none overlap.
  if (a.top < both.top) out.push_back({a.left, a.top, a.right, both.top});
  if (both.bottom < a.bottom) out.push_back({a.left, both.bottom, a.right, a.bottom});
  if (a.left < both.left) out.push_back({a.left, both.top, both.left, both.bottom});
  if (both.right < a.right) out.push_back({both.right, both.top, a.right, both.bottom});
}

// Joins neighbours that share a whole edge, so repeated edits do not splinter a region.
void coalesce(std::vector<Rect>& rects) {
  bool merged = true;
  // The scan starts over after each merge, since the grown rectangle may now fit one that was
  // passed before. Each merge removes a rectangle, so the loop ends.
  while (merged && rects.size() > 1) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i) {
      for (size_t j = i + 1; j < rects.size(); ++j) {
        Rect& a = rects[i];
        const Rect& b = rects[j];
        bool side = a.top == b.top && a.bottom == b.bottom && (a.right == b.left || b.right == a.left);
        bool stack = a.left == b.left && a.right == b.right && (a.bottom == b.top || b.bottom == a.top);
        if (side || stack) {
          a = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom)};
          rects.erase(rects.begin() + j);
          merged = true;
          break;
        }
      }
    }
  }
}

}  // namespace

// An empty region gives an all-zero rectangle.
Rect Region::bounds() const {
  if (rects_.empty()) return {};
  Rect b = rects_.front();
  for (const Rect& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

bool Region::contains(int x, int y) const {
  for (const Rect& r : rects_)
    if (r.contains(x, y)) return true;
  return false;
}

// Only the parts not yet covered are stored, which keeps the rectangles from overlapping. With
// (0,0,10,10) present, adding (5,0,15,10) leaves the piece (10,0,15,10), and coalesce joins both
// to (0,0,15,10).
void Region::add(const Rect& r) {
  if (r.empty()) return;
  std::vector<Rect> pieces{r};
  for (const Rect& have : rects_) {
    std::vector<Rect> next;
    for (const Rect& p : pieces) append_difference(p, have, next);
    pieces.swap(next);
    // Nothing is left of the new rectangle: the region covers it already.
    if (pieces.empty()) return;
  }
  rects_.insert(rects_.end(), pieces.begin(), pieces.end());
  coalesce(rects_);
}

void Region::add(const Region& r) {
  for (const Rect& x : r.rects_) add(x);
}

void Region::subtract(const Rect& r) {
  if (r.empty() || rects_.empty()) return;
  std::vector<Rect> out;
  for (const Rect& have : rects_) append_difference(have, r, out);
  rects_.swap(out);
  coalesce(rects_);
}

void Region::subtract(const Region& r) {
  for (const Rect& x : r.rects_) subtract(x);
}

void Region::intersect(const Rect& r) {
  std::vector<Rect> out;
  for (const Rect& have : rects_) {
    Rect x = have.intersect(r);
    if (!x.empty()) out.push_back(x);
  }
  rects_.swap(out);
}

// Pairs from two sets without overlaps cannot overlap each other, so the shared parts are
// collected as they are and then joined.
void Region::intersect(const Region& r) {
  std::vector<Rect> out;
  for (const Rect& a : rects_)
    for (const Rect& b : r.rects_) {
      Rect x = a.intersect(b);
      if (!x.empty()) out.push_back(x);
    }
  rects_.swap(out);
  coalesce(rects_);
}

void Region::offset(int dx, int dy) {
  for (Rect& r : rects_) r = r.offset(dx, dy);
}

}  // namespace w16::user
