// KVUTIL's instance handle and its own strings.
#pragma once

#include <w16/wintypes.h>

namespace kvutil {

// KVUTIL's instance: the one its entry kept, or the loaded module's.
HINSTANCE library_instance();

// LoadString from KVUTIL's instance: the number of characters copied, 0 when the string
// is missing (the buffer then holds an empty string).
int load_library_string(UINT id, char* buffer, int size);

}  // namespace kvutil
