// The window manager's rectangles and regions are GDI's: update regions, visible regions
// and clipping are computed with them, and become region objects only where a caller or a
// device context needs an HRGN.
#pragma once

#include <w16/wintypes.h>

#include "gdi/region_bands.h"

namespace w16::user {

using gdi::Rect;
using gdi::Region;

// As a GDI region object (the caller owns it), and back.
HRGN to_hrgn(const Region& region);
Region from_hrgn(HRGN rgn);

}  // namespace w16::user
