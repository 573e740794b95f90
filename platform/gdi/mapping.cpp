// Mapping modes: window and viewport origins and extents, and the conversions.
#include "gdi/gdi_internal.h"
#include "gdi/mapping.h"
#include "gdi/metafile.h"
#include "gdi/printer.h"

#include <cstdlib>

using namespace w16::gdi;

namespace {

// Puts x in the low word and y in the high word. Going through WORD stops a negative x from
// spreading its sign into y: (-1, 2) gives 0x0002FFFF.
DWORD pack(int x, int y) { return DWORD(WORD(int16_t(x))) | DWORD(WORD(int16_t(y))) << 16; }

// Logical units per inch of the fixed metric modes, x and y alike.
int units_per_inch(int mode) {
  // An inch is 25.4 mm, so tenths of a millimetre give 254 units. Modes without a fixed scale give
  // 0, which SetMapMode uses as its test.
  switch (mode) {
    case MM_LOMETRIC: return 254;
    case MM_HIMETRIC: return 2540;
    case MM_LOENGLISH: return 100;
    case MM_HIENGLISH: return 1000;
    case MM_TWIPS: return 1440;
    default: return 0;
  }
}

// In MM_ISOTROPIC one logical unit is as long in x as in y: the viewport extent of the
// axis with the larger scale shrinks to the other's scale.
void make_isotropic(DcAttrs& a) {
  // Cross-multiplying compares the two scales without dividing. Window 100x100 with viewport
  // 300x200 gives 30000 against 20000, so the x extent shrinks from 300 to 200.
  int64_t sx = int64_t(std::abs(a.vex)) * std::abs(a.wey);  // |vex/wex| * |wex*wey|
  int64_t sy = int64_t(std::abs(a.vey)) * std::abs(a.wex);
  if (sx < sy) {
    int v = mul_div(std::abs(a.wey), std::abs(a.vex), std::abs(a.wex));
    // Only the size changes; the sign holds the direction of the axis and is kept.
    a.vey = a.vey < 0 ? -v : v;
  } else if (sy < sx) {
    int v = mul_div(std::abs(a.wex), std::abs(a.vey), std::abs(a.wey));
    a.vex = a.vex < 0 ? -v : v;
  }
}

// The other modes fix their extents in SetMapMode, and the extent calls leave those alone.
bool scalable(const DcAttrs& a) { return a.map_mode == MM_ISOTROPIC || a.map_mode == MM_ANISOTROPIC; }

Dc* dc_of(HDC h) { return get_dc(h); }

}  // namespace

// Returns the previous mode, or 0 for a bad DC or mode. Origins are never touched, and
// MM_ANISOTROPIC keeps the extents the previous mode left.
int SetMapMode(HDC dc, int mode) {
  Dc* d = dc_of(dc);
  if (!d || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  DcAttrs& a = d->a;
  if (recording(*d)) meta_record(*d, META_SETMAPMODE, {mode});
  int old = a.map_mode;
  a.map_mode = mode;
  const DisplayMetrics& m = display_metrics();
  if (mode == MM_TEXT) {
    a.wex = a.wey = a.vex = a.vey = 1;
  } else if (int u = units_per_inch(mode)) {
    // One inch of logical units is set against one inch of pixels: at 96 dpi in MM_LOENGLISH, 100
    // units become 96 pixels.
    a.wex = a.wey = u;
    bool printer = d->kind == DcKind::Printer;
    a.vex = printer ? kPrinterDpi : m.dpi_x;
    // The negative extent makes logical y grow upwards.
    a.vey = -(printer ? kPrinterDpi : m.dpi_y);
  } else if (mode == MM_ISOTROPIC) {
    make_isotropic(a);
  }
  return old;
}

int GetMapMode(HDC dc) {
  Dc* d = dc_of(dc);
  return d ? d->a.map_mode : 0;
}

DWORD SetWindowOrg(HDC dc, int x, int y) {
  Dc* d = dc_of(dc);
  if (!d) return 0;
  // Parameters are recorded last first, y before x, as the metafile format stores them.
  if (recording(*d)) meta_record(*d, META_SETWINDOWORG, {y, x});
  DWORD old = pack(d->a.wox, d->a.woy);
  d->a.wox = int16_t(x);
  d->a.woy = int16_t(y);
  return old;
}

DWORD GetWindowOrg(HDC dc) {
  Dc* d = dc_of(dc);
  return d ? pack(d->a.wox, d->a.woy) : 0;
}

DWORD SetViewportOrg(HDC dc, int x, int y) {
  Dc* d = dc_of(dc);
  if (!d) return 0;
  if (recording(*d)) meta_record(*d, META_SETVIEWPORTORG, {y, x});
  DWORD old = pack(d->a.vox, d->a.voy);
  d->a.vox = int16_t(x);
  d->a.voy = int16_t(y);
  return old;
}

DWORD GetViewportOrg(HDC dc) {
  Dc* d = dc_of(dc);
  return d ? pack(d->a.vox, d->a.voy) : 0;
}

DWORD OffsetViewportOrg(HDC dc, int dx, int dy) {
  Dc* d = dc_of(dc);
  if (!d) return 0;
  if (recording(*d)) meta_record(*d, META_OFFSETVIEWPORTORG, {dy, dx});
  DWORD old = pack(d->a.vox, d->a.voy);
  // The sum is cut to 16 bits like a directly set origin, so 32767 plus 1 becomes -32768.
  d->a.vox = int16_t(d->a.vox + dx);
  d->a.voy = int16_t(d->a.voy + dy);
  return old;
}

DWORD OffsetWindowOrg(HDC dc, int dx, int dy) {
  Dc* d = dc_of(dc);
  if (!d) return 0;
  if (recording(*d)) meta_record(*d, META_OFFSETWINDOWORG, {dy, dx});
  DWORD old = pack(d->a.wox, d->a.woy);
  d->a.wox = int16_t(d->a.wox + dx);
  d->a.woy = int16_t(d->a.woy + dy);
  return old;
}

DWORD SetWindowExt(HDC dc, int x, int y) {
  Dc* d = dc_of(dc);
  if (!d) return 0;
  if (recording(*d)) meta_record(*d, META_SETWINDOWEXT, {y, x});
  DWORD old = pack(d->a.wex, d->a.wey);
  // In a fixed mode the call changes nothing but still returns the current extents. It has already
  // been recorded by this point.
  if (!scalable(d->a)) return old;
  // Tested after the cut to 16 bits, so 65536 counts as 0. The extents are divisors in the
  // conversions and must not be zero.
  if (int16_t(x) == 0 || int16_t(y) == 0) return 0;
  d->a.wex = int16_t(x);
  d->a.wey = int16_t(y);
  if (d->a.map_mode == MM_ISOTROPIC) make_isotropic(d->a);
  return old;
}

DWORD GetWindowExt(HDC dc) {
  Dc* d = dc_of(dc);
  return d ? pack(d->a.wex, d->a.wey) : 0;
}

DWORD SetViewportExt(HDC dc, int x, int y) {
  Dc* d = dc_of(dc);
  if (!d) return 0;
  if (recording(*d)) meta_record(*d, META_SETVIEWPORTEXT, {y, x});
  DWORD old = pack(d->a.vex, d->a.vey);
  if (!scalable(d->a)) return old;
  if (int16_t(x) == 0 || int16_t(y) == 0) return 0;
  d->a.vex = int16_t(x);
  d->a.vey = int16_t(y);
  // This makes the order of calls matter. Starting from 1x1 extents, window 100x50 and then
  // viewport 300x200 ends at 300x150; the viewport first ends at 200x100.
  if (d->a.map_mode == MM_ISOTROPIC) make_isotropic(d->a);
  return old;
}

DWORD GetViewportExt(HDC dc) {
  Dc* d = dc_of(dc);
  return d ? pack(d->a.vex, d->a.vey) : 0;
}

DWORD ScaleViewportExt(HDC dc, int xn, int xd, int yn, int yd) {
  Dc* d = dc_of(dc);
  if (!d) return 0;
  if (recording(*d)) meta_record(*d, META_SCALEVIEWPORTEXT, {yd, yn, xd, xn});
  DWORD old = pack(d->a.vex, d->a.vey);
  if (!scalable(d->a)) return old;
  if (xd == 0 || yd == 0) return 0;
  // Multiplying before dividing keeps the fraction: 100 scaled by 3/2 is 150. The division drops
  // any remainder, so an extent of 1 halved becomes 0 and is refused below.
  int x = d->a.vex * xn / xd, y = d->a.vey * yn / yd;
  if (x == 0 || y == 0) return 0;
  d->a.vex = int16_t(x);
  d->a.vey = int16_t(y);
  if (d->a.map_mode == MM_ISOTROPIC) make_isotropic(d->a);
  return old;
}

DWORD ScaleWindowExt(HDC dc, int xn, int xd, int yn, int yd) {
  Dc* d = dc_of(dc);
  if (!d) return 0;
  if (recording(*d)) meta_record(*d, META_SCALEWINDOWEXT, {yd, yn, xd, xn});
  DWORD old = pack(d->a.wex, d->a.wey);
  if (!scalable(d->a)) return old;
  if (xd == 0 || yd == 0) return 0;
  int x = d->a.wex * xn / xd, y = d->a.wey * yn / yd;
  if (x == 0 || y == 0) return 0;
  d->a.wex = int16_t(x);
  d->a.wey = int16_t(y);
  if (d->a.map_mode == MM_ISOTROPIC) make_isotropic(d->a);
  return old;
}

namespace {

// Checks the DC itself, because a 0 from the setter may also be the packed origin (0,0). Both
// outputs must be null or neither, as only the first is tested.
template <typename Setter>
BOOL set_ex(HDC dc, int x, int y, int16_t* out_x, int16_t* out_y, Setter set) {
  if (!get_dc(dc)) return FALSE;
  // The plain setter does the recording, so both forms of a call leave the same record.
  DWORD old = set(dc, x, y);
  if (out_x) {
    *out_x = int16_t(LOWORD(old));
    *out_y = int16_t(HIWORD(old));
  }
  return TRUE;
}

}  // namespace

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) {
  return set_ex(dc, x, y, old ? &old->x : nullptr, old ? &old->y : nullptr, SetWindowOrg);
}
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
  return set_ex(dc, x, y, old ? &old->x : nullptr, old ? &old->y : nullptr, SetViewportOrg);
}
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old) {
  return set_ex(dc, x, y, old ? &old->cx : nullptr, old ? &old->cy : nullptr, SetWindowExt);
}
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old) {
  return set_ex(dc, x, y, old ? &old->cx : nullptr, old ? &old->cy : nullptr, SetViewportExt);
}

BOOL LPtoDP(HDC dc, POINT* points, int count) {
  Dc* d = dc_of(dc);
  // A null array is accepted when there is nothing to convert.
  if (!d || (count > 0 && !points)) return FALSE;
  for (int i = 0; i < count; ++i) {
    // Converts in place and keeps the low 16 bits, so a device x of 40000 is stored as -25536.
    points[i].x = int16_t(to_dev_x(d->a, points[i].x));
    points[i].y = int16_t(to_dev_y(d->a, points[i].y));
  }
  return TRUE;
}

// Undoes LPtoDP only up to rounding: at three logical units to a pixel, 4 becomes pixel 1, which
// comes back as 3.
BOOL DPtoLP(HDC dc, POINT* points, int count) {
  Dc* d = dc_of(dc);
  if (!d || (count > 0 && !points)) return FALSE;
  for (int i = 0; i < count; ++i) {
    points[i].x = int16_t(to_log_x(d->a, points[i].x));
    points[i].y = int16_t(to_log_y(d->a, points[i].y));
  }
  return TRUE;
}
