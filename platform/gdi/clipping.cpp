// Clip regions of a DC (device coordinates) and the visibility queries.
#include "gdi/metafile.h"
#include "gdi/gdi_objects.h"
#include "gdi/mapping.h"

using namespace w16::gdi;

namespace {

// Everything a 16-bit device coordinate can reach.
const Rect kEverything{-32768, -32768, 32767, 32767};

// The DC's clip in device coordinates (visible region and surface included).
Region device_clip(Dc& d) {
  // clip_of answers in surface coordinates, so the DC's origin is taken off: with an origin of
  // 100, a clip from 100 to 300 on the surface becomes 0 to 200 here.
  Region r = clip_of(d);
  r.offset(-d.origin_x, -d.origin_y);
  return r;
}

int clip_kind(Dc& d) {
  // The cache must be marked stale first, or clip_of would answer with the clip as it was before
  // the caller's change.
  clip_changed(d);
  return device_clip(d).kind();
}

}  // namespace

int SelectClipRgn(HDC dc, HRGN rgn) {
  Dc* d = get_dc(dc);
  if (!d) return ERROR;
  if (!rgn) {
    d->a.clip.reset();
  } else {
    Region* r = get<Region>(rgn);
    if (!r) return ERROR;
    // The DC keeps its own value, so later changes to the region object leave this clip as it is.
    d->a.clip = *r;
  }
  return clip_kind(*d);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  Dc* d = get_dc(dc);
  if (!d) return ERROR;
  if (recording(*d)) return meta_record(*d, META_INTERSECTCLIPRECT, {bottom, right, top, left}), SIMPLEREGION;
  Region r(to_dev_rect(d->a, left, top, right, bottom));
  // Without a clip the rectangle becomes the clip; the surface and visible region are applied
  // later, in clip_of.
  d->a.clip = d->a.clip ? (*d->a.clip & r) : r;
  return clip_kind(*d);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  Dc* d = get_dc(dc);
  if (!d) return ERROR;
  if (recording(*d)) return meta_record(*d, META_EXCLUDECLIPRECT, {bottom, right, top, left}), COMPLEXREGION;
  Region r(to_dev_rect(d->a, left, top, right, bottom));
  // No clip means no limit, so the subtraction needs a region covering the whole coordinate range
  // to start from.
  d->a.clip = (d->a.clip ? *d->a.clip : Region(kEverything)) - r;
  return clip_kind(*d);
}

int OffsetClipRgn(HDC dc, int dx, int dy) {
  Dc* d = get_dc(dc);
  if (!d) return ERROR;
  if (recording(*d)) return meta_record(*d, META_OFFSETCLIPRGN, {dy, dx}), SIMPLEREGION;
  // A distance is scaled by the extents without the origins: with vex 2 and wex 1, a dx of 5 moves
  // the clip by 10.
  if (d->a.clip) d->a.clip->offset(mul_div(dx, d->a.vex, d->a.wex), mul_div(dy, d->a.vey, d->a.wey));
  return clip_kind(*d);
}

int GetClipBox(HDC dc, RECT* box) {
  Dc* d = get_dc(dc);
  if (!d || !box) return ERROR;
  Region r = device_clip(*d);
  Rect b = r.bounds();
  int l = to_log_x(d->a, b.left), t = to_log_y(d->a, b.top);
  int rr = to_log_x(d->a, b.right), bb = to_log_y(d->a, b.bottom);
  // An axis that runs the other way in logical units turns the edges round, so they are put back
  // in order.
  if (l > rr) std::swap(l, rr);
  if (t > bb) std::swap(t, bb);
  *box = Rect{l, t, rr, bb}.to_rect();
  return r.kind();
}

BOOL RectVisible(HDC dc, const RECT* rect) {
  Dc* d = get_dc(dc);
  if (!d || !rect) return FALSE;
  Rect r = to_dev_rect(d->a, rect->left, rect->top, rect->right, rect->bottom);
  // The clip is held in surface coordinates, so the device rectangle needs the DC's origin added
  // before the test.
  Rect s{r.left + d->origin_x, r.top + d->origin_y, r.right + d->origin_x, r.bottom + d->origin_y};
  return clip_of(*d).intersects(s);
}

BOOL PtVisible(HDC dc, int x, int y) {
  Dc* d = get_dc(dc);
  if (!d) return FALSE;
  return clip_of(*d).contains(to_dev_x(d->a, x) + d->origin_x, to_dev_y(d->a, y) + d->origin_y);
}
