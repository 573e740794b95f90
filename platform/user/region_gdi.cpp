// Regions cross into GDI only at the edges: device contexts and the HRGN calls.
#include <w16/wingdi.h>

#include "gdi/gdi_internal.h"
#include "user/rect_region.h"

namespace w16::user {

HRGN Region::to_hrgn() const {
  HRGN out = CreateRectRgn(0, 0, 0, 0);
  if (!out) return 0;
  for (const Rect& r : rects_) {
    HRGN part = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    CombineRgn(out, out, part, RGN_OR);
    DeleteObject(part);
  }
  return out;
}

Region Region::from_hrgn(HRGN rgn) {
  Region out;
  for (const RECT& rc : gdi::region_rects(rgn)) out.add(Rect::from(rc));
  return out;
}

}  // namespace w16::user
