// The choice of a default face, for the library's own tests.
#pragma once

#include "core/library_internal.h"

#include <w16/wintypes.h>

namespace kvutil {

// The string of the default face for a pitch (VARIABLE_PITCH or other) and family
// (FF_ROMAN ...), by printer technology and Windows version.
KVUTIL_INTERNAL UINT default_face_string(bool tolvane, bool windows31, int pitch, int family);
KVUTIL_INTERNAL bool windows_31_or_later();
bool technology_is_tolvane(HDC dc);

}  // namespace kvutil
