// The name and extension answers of _CONVERT, from a converter's own string table, and the
// whole _CONVERT of a converter that only reads.
#pragma once

#include <kvconverter.h>
#include <w16/wintypes.h>

#include <cstdint>

namespace kvconv {

// Loads string id into the host's buffer of size bytes; a missing string leaves the
// buffer as it was.
void load_string(HINSTANCE instance, UINT id, int16_t size, void* buffer);

using ImportProc = int16_t (*)(HINSTANCE instance, WORD context, HFILE file, void* host_data,
                               ConverterHostProc host);

// _CONVERT for a reader: its name, its extension and the import; 0 for anything else
// (CV_EXPORT among them).
int16_t convert_reader(HINSTANCE instance, ImportProc import, WORD context, WORD message, int16_t word,
                       void* pointer, ConverterHostProc host);

}  // namespace kvconv
