// The texts of the error boxes.
#pragma once

#include "core/library_internal.h"

#include <w16/wintypes.h>

#include <string>

namespace kvutil {

// String id of the instance's table (at most 199 characters), or the text that says it
// could not be loaded.
KVUTIL_INTERNAL std::string error_text(HINSTANCE instance, UINT string_id);
// One of KVUTIL's allocation texts with the caller's code in hexadecimal.
KVUTIL_INTERNAL std::string allocation_error_text(UINT string_id, WORD code);

}  // namespace kvutil
