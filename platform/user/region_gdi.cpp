// Regions cross into GDI only at the edges: device contexts and the HRGN calls.
#include "gdi/gdi_internal.h"
#include "user/rect_region.h"

namespace w16::user {

HRGN to_hrgn(const Region& region) { return gdi::region_object(region); }

Region from_hrgn(HRGN rgn) { return gdi::region_of(rgn); }

}  // namespace w16::user
