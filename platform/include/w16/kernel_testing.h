// Controls for tests of code that runs on the layer: forced allocation failures, the
// Windows version and mode the layer reports, and the free disk space it reports.
#pragma once

#include <w16/wintypes.h>

// Makes the nth memory allocation from now fail (1: the next one): GlobalAlloc,
// LocalAlloc, and GlobalReAlloc or LocalReAlloc that need new memory. 0 or less cancels.
W16API void w16_fail_allocation(int nth);

// What GetVersion and GetWinFlags report from now on; 0 restores the layer's own answer.
W16API void w16_set_version(DWORD version);
W16API void w16_set_win_flags(DWORD flags);

// What DosGetDiskFree reports as free from now on, on every drive (its total stays the
// disk's own); a negative figure restores the real free space.
W16API void w16_set_disk_free(int64_t bytes);
