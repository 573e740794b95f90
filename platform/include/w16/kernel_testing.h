// Controls for tests of code that runs on the layer: forced allocation failures and the
// Windows version and mode the layer reports.
#pragma once

#include <w16/wintypes.h>

// Makes the nth memory allocation from now fail (1: the next one): GlobalAlloc,
// LocalAlloc, and GlobalReAlloc or LocalReAlloc that need new memory. 0 or less cancels.
W16API void w16_fail_allocation(int nth);

// What GetVersion and GetWinFlags report from now on; 0 restores the layer's own answer.
W16API void w16_set_version(DWORD version);
W16API void w16_set_win_flags(DWORD flags);
