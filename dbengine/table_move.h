// Moving a run of a file's bytes up or down within the file, in large blocks.
#pragma once

#include <w16/wintypes.h>

#include <cstdint>

namespace kvdbw {

// Moves length bytes from offset to offset + by (up: copies from the end towards the
// front) or to offset - by (down: from the front towards the end). A run the file ends
// inside moves as far as it reaches. DB_OK, DB_FAIL (seek, read or memory) or
// DB_WRITEERR.
WORD move_up(HFILE file, uint64_t offset, uint64_t length, uint64_t by);
WORD move_down(HFILE file, uint64_t offset, uint64_t length, uint64_t by);

}  // namespace kvdbw
