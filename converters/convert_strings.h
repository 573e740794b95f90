// The name and extension answers of _CONVERT, from a converter's own string table.
#pragma once

#include <w16/wintypes.h>

#include <cstdint>

namespace kvconv {

// Loads string id into the host's buffer of size bytes; a missing string leaves the
// buffer as it was.
void load_string(HINSTANCE instance, UINT id, int16_t size, void* buffer);

}  // namespace kvconv
