// The window manager's own regions: a set of non-overlapping rectangles in int
// coordinates. Update regions, visible regions and clipping are computed with these;
// they become GDI regions only where a caller or a device context needs an HRGN.
#pragma once

#include <w16/wintypes.h>

#include <algorithm>
#include <vector>

namespace w16::user {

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

  static Rect from(const RECT& rc) { return {rc.left, rc.top, rc.right, rc.bottom}; }
  RECT to_rect() const {
    return {int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
  }
};

class Region {
 public:
  Region() = default;
  explicit Region(const Rect& r) { if (!r.empty()) rects_.push_back(r); }

  bool empty() const { return rects_.empty(); }
  const std::vector<Rect>& rects() const { return rects_; }
  Rect bounds() const;
  bool contains(int x, int y) const;

  void clear() { rects_.clear(); }
  void add(const Rect& r);
  void add(const Region& r);
  void subtract(const Rect& r);
  void subtract(const Region& r);
  void intersect(const Rect& r);
  void intersect(const Region& r);
  void offset(int dx, int dy);

  // As a GDI region (the caller owns it), and back.
  HRGN to_hrgn() const;
  static Region from_hrgn(HRGN rgn);

 private:
  std::vector<Rect> rects_;
};

}  // namespace w16::user
