// Free space in the DOS form of clusters, sectors per cluster and bytes per sector.
#pragma once

#include <w16/kernel_file.h>

#include <cstdint>

// Seams of the layer, callable from its tests and other areas.
#pragma GCC visibility push(default)

namespace w16::dos {

// The DOS figures for a drive with so many bytes free and in all: 512-byte sectors,
// clusters of 1 to 64 sectors and at most 65535 of them, so that every product of the
// figures stays below 2 GB; the byte counts as they are.
DOSDISKFREE dos_disk_space(uint64_t avail_bytes, uint64_t total_bytes);

}  // namespace w16::dos

#pragma GCC visibility pop
