// The suite's settings file, read and written inside the library.
#pragma once

#include "core/library_internal.h"

#include <w16/wintypes.h>

namespace kvutil {

// Unsigned 32-bit values kept as decimal text ("%lu").
KVUTIL_INTERNAL DWORD read_settings_unsigned(LPCSTR section, LPCSTR key, DWORD default_value);
KVUTIL_INTERNAL BOOL write_settings_unsigned(LPCSTR section, LPCSTR key, DWORD value);

}  // namespace kvutil
