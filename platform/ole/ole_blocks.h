// Global blocks crossing between processes: each becomes bytes named by its format, and
// the receiver makes a new block of its own from them. A metafile picture crosses as its
// mapping mode, extents and the metafile's bits, and arrives as a new METAFILEPICT block
// holding a new metafile.
#pragma once

#include "ole/ole_wire.h"

#include <optional>

#pragma GCC visibility push(default)

namespace w16::ole {

// The format alone (a request for it), by number when standard and by name when registered.
WireData format_only(OLECLIPFORMAT format);
// The format a block names in this process (registered by name when needed); 0 when none.
OLECLIPFORMAT format_of(const WireData& data);
// The bytes of a block of the format; nothing when the block cannot be read. The block
// stays the caller's.
std::optional<WireData> data_of_block(OLECLIPFORMAT format, HANDLE block);
// A new shareable block from the bytes, owned by the caller; 0 when it cannot be made.
HANDLE block_of_data(const WireData& data);
// Frees a block of the format as its owner would (a picture's metafile with it).
void free_block(OLECLIPFORMAT format, HANDLE block);

}  // namespace w16::ole

#pragma GCC visibility pop
