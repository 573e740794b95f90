// Logical to device coordinates: one transform per DC, from the window and viewport
// origins and extents, computed in integers and rounded as MulDiv rounds (to nearest,
// halves away from zero), so drawing and LPtoDP always agree.
#pragma once

#include "gdi/gdi_objects.h"

#include <cstdint>
#include <cstdlib>

namespace w16::gdi {

inline int mul_div(int a, int b, int c) {
  if (c == 0) return 0;
  int64_t p = int64_t(a) * b;
  int64_t q = c;
  bool negative = (p < 0) != (q < 0);
  int64_t r = (std::llabs(p) + std::llabs(q) / 2) / std::llabs(q);
  return int(negative ? -r : r);
}

inline int to_dev_x(const DcAttrs& a, int x) { return mul_div(x - a.wox, a.vex, a.wex) + a.vox; }
inline int to_dev_y(const DcAttrs& a, int y) { return mul_div(y - a.woy, a.vey, a.wey) + a.voy; }
inline int to_log_x(const DcAttrs& a, int x) { return mul_div(x - a.vox, a.wex, a.vex) + a.wox; }
inline int to_log_y(const DcAttrs& a, int y) { return mul_div(y - a.voy, a.wey, a.vey) + a.woy; }
// Lengths (pen widths, font heights, text extents) without direction.
inline int dev_len_x(const DcAttrs& a, int n) { return std::abs(mul_div(n, a.vex, a.wex)); }
inline int dev_len_y(const DcAttrs& a, int n) { return std::abs(mul_div(n, a.vey, a.wey)); }
inline int log_len_x(const DcAttrs& a, int n) { return std::abs(mul_div(n, a.wex, a.vex)); }
inline int log_len_y(const DcAttrs& a, int n) { return std::abs(mul_div(n, a.wey, a.vey)); }
inline bool identity_scale(const DcAttrs& a) { return a.wex == a.vex && a.wey == a.vey; }

// A logical rectangle in device coordinates, normalised so left <= right, top <= bottom.
Rc to_dev_rect(const DcAttrs& a, int left, int top, int right, int bottom);

}  // namespace w16::gdi
