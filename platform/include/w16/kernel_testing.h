// Controls for tests of code that runs on the layer: forced allocation and file failures,
// the Windows version and mode the layer reports, and the free disk space it reports.
#pragma once

#include <w16/wintypes.h>

// Makes the nth memory allocation from now fail (1: the next one): GlobalAlloc,
// LocalAlloc, and GlobalReAlloc or LocalReAlloc that need new memory. 0 or less cancels.
W16API void w16_fail_allocation(int nth);

// Makes the nth file write from now fail as a full disk does (1: the next one): nothing
// of it reaches the file and _lwrite answers HFILE_ERROR. Counts _lwrite, w16_write_at
// and the layer's own writes (profiles). 0 or less cancels.
W16API void w16_fail_write(int nth);

// Leaves room for only this many more written bytes from now, as a nearly full disk: a
// write that crosses the limit puts what fits and answers the short count (HFILE_ERROR
// when nothing fits), and every later write fails. Negative removes the limit.
W16API void w16_limit_written_bytes(long long bytes);

// Ends the process at once (exit status 86, nothing closed or flushed) just before the
// nth step from now that changes a file: a write, a creation, a commit, a rename, a
// replacement or a deletion. A test forks a child, arms this, saves, and looks at what
// the disk holds after each possible step. 0 or less cancels.
W16API void w16_end_process_at_file_step(int nth);

// What GetVersion and GetWinFlags report from now on; 0 restores the layer's own answer.
W16API void w16_set_version(DWORD version);
W16API void w16_set_win_flags(DWORD flags);

// What DosGetDiskFree reports as free from now on, on every drive (its total stays the
// disk's own); a negative figure restores the real free space.
W16API void w16_set_disk_free(int64_t bytes);
