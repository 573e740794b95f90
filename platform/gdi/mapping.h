// Logical to device coordinates: one transform per DC, from the window and viewport
// origins and extents, computed in integers and rounded as MulDiv rounds (to nearest,
// halves away from zero), so drawing and LPtoDP always agree.
#pragma once

#include "gdi/gdi_objects.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace w16::gdi {

// a * b / c rounded as MulDiv rounds, in 64 bits.
inline int64_t mul_div64(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  int64_t p = a * b;
  bool negative = (p < 0) != (c < 0);
  int64_t r = (std::llabs(p) + std::llabs(c) / 2) / std::llabs(c);
  return negative ? -r : r;
}

// Results are held to the range of an int.
inline int clamp_int(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }
inline int mul_div(int a, int b, int c) { return clamp_int(mul_div64(a, b, c)); }

// Device coordinates and lengths are held to +-2^27 pixels: far beyond any surface, yet
// a few of them added (a box and a pen around it) never overflow an int.
constexpr int64_t kDeviceLimit = int64_t(1) << 27;
inline int device(int64_t v) { return int(std::clamp(v, -kDeviceLimit, kDeviceLimit)); }

inline int to_dev_x(const DcAttrs& a, int x) {
  return device(mul_div64(int64_t(x) - a.wox, a.vex, a.wex) + a.vox);
}
inline int to_dev_y(const DcAttrs& a, int y) {
  return device(mul_div64(int64_t(y) - a.woy, a.vey, a.wey) + a.voy);
}
inline int to_log_x(const DcAttrs& a, int x) {
  return clamp_int(mul_div64(int64_t(x) - a.vox, a.wex, a.vex) + a.wox);
}
inline int to_log_y(const DcAttrs& a, int y) {
  return clamp_int(mul_div64(int64_t(y) - a.voy, a.wey, a.vey) + a.woy);
}
// Lengths (pen widths, font heights, text extents) without direction.
inline int dev_len_x(const DcAttrs& a, int n) { return device(std::llabs(mul_div64(n, a.vex, a.wex))); }
inline int dev_len_y(const DcAttrs& a, int n) { return device(std::llabs(mul_div64(n, a.vey, a.wey))); }
inline int log_len_x(const DcAttrs& a, int n) { return clamp_int(std::llabs(mul_div64(n, a.wex, a.vex))); }
inline int log_len_y(const DcAttrs& a, int n) { return clamp_int(std::llabs(mul_div64(n, a.wey, a.vey))); }
inline bool identity_scale(const DcAttrs& a) { return a.wex == a.vex && a.wey == a.vey; }

// A logical rectangle in device coordinates, normalised so left <= right, top <= bottom.
Rect to_dev_rect(const DcAttrs& a, int left, int top, int right, int bottom);

}  // namespace w16::gdi
