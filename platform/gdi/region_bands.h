// Rectangles and regions, for GDI and for the window manager above it: a region is a set of
// pixels kept as sorted rectangle bands.
//
// The rectangles are grouped in bands of equal top and bottom, bands run top to bottom,
// rectangles in a band left to right without touching; two bands that meet and hold the
// same spans are one. Two regions with the same pixels therefore have the same rectangles,
// which makes comparison and the result codes (NULLREGION, SIMPLEREGION, COMPLEXREGION) exact.
#pragma once

#include <w16/wintypes.h>

#include <algorithm>
#include <vector>

namespace w16::gdi {

// A rectangle in int coordinates, right and bottom outside.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  Rect offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  Rect intersect(const Rect& o) const {
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
           std::min(bottom, o.bottom)};
    return r.empty() ? Rect{} : r;
  }
  bool operator==(const Rect&) const = default;
  static Rect from(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
  RECT to_rect() const;  // clamped to 16 bits
};

// A horizontal run of pixels [left, right) on rows [top, bottom).
struct Span {
  int left, right;
};

class Region {
 public:
  enum class Op { And, Or, Xor, Diff };

  Region() = default;
  explicit Region(const Rect& r) {
    if (!r.empty()) rects_.push_back(r);
  }

  bool empty() const { return rects_.empty(); }
  const std::vector<Rect>& rects() const { return rects_; }
  Rect bounds() const;
  bool contains(int x, int y) const;
  bool intersects(const Rect& r) const;
  void offset(int dx, int dy);
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int kind() const;

  static Region combine(const Region& a, const Region& b, Op op);
  Region operator&(const Region& o) const { return combine(*this, o, Op::And); }
  Region operator|(const Region& o) const { return combine(*this, o, Op::Or); }
  Region operator-(const Region& o) const { return combine(*this, o, Op::Diff); }
  // In place, as the window manager edits update and visible regions.
  void clear() { rects_.clear(); }
  void add(const Region& o) { *this = *this | o; }
  void add(const Rect& r) { add(Region(r)); }
  void subtract(const Region& o) { *this = *this - o; }
  void subtract(const Rect& r) { subtract(Region(r)); }
  void intersect(const Region& o) { *this = *this & o; }
  void intersect(const Rect& r) { intersect(Region(r)); }
  bool operator==(const Region&) const = default;

  friend class RegionBuilder;

 private:
  void push_band(int top, int bottom, const std::vector<Span>& spans);
  std::vector<Rect> rects_;
};

// Builds a region one row band at a time, top to bottom; spans may overlap and come in
// any order within a row.
class RegionBuilder {
 public:
  void add_row(int top, int bottom, std::vector<Span> spans);
  Region finish() { return std::move(region_); }

 private:
  Region region_;
};

}  // namespace w16::gdi
