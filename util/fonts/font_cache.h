// The screen and printer font caches: two rings of ten fonts, newest last.
#pragma once

#include "core/library_internal.h"

#include <kvutil.h>
#include <w16/windows.h>

namespace kvutil {

// The logical font KVUTIL makes for a face record, height, style and quality.
KVUTIL_INTERNAL LOGFONT make_logical_font(const FaceRecord& face, int height, BYTE style,
                                          BYTE quality);

// Deletes a font now, or as soon as it is no longer selected into any context.
KVUTIL_INTERNAL void retire_font(HFONT font);
// Fonts waiting for their contexts to let them go.
KVUTIL_INTERNAL int retired_fonts_waiting();

// How many entries each ring holds now (for the library's tests).
KVUTIL_INTERNAL int screen_fonts_cached();
KVUTIL_INTERNAL int printer_fonts_cached();

// Forgets the face names of the device (after a cache clear).
void invalidate_face_names();

}  // namespace kvutil
