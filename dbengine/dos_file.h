// The engine's file I/O: positioned reads and writes on KERNEL file handles, with the
// results the entry points report (a failed seek is DB_FAIL, a short write DB_WRITEERR).
#pragma once

#include <w16/wintypes.h>

#include <cstddef>
#include <cstdint>

namespace kvdbw {

HFILE open_for_update(LPCSTR path);
HFILE create_file(LPCSTR path);
// 0 on success, else DB_FAIL.
WORD close_file(HFILE file);

// Bytes read (fewer at the end of the file), or -1 when the seek or the read failed.
int64_t read_at(HFILE file, uint64_t offset, void* buffer, size_t count);
// DB_OK, DB_FAIL when the seek failed, DB_WRITEERR when the write was short.
WORD write_at(HFILE file, uint64_t offset, const void* buffer, size_t count);
// The file's length, or -1.
int64_t file_length(HFILE file);

// Called before every write the engine makes; the crash test uses it to stop a process
// at a chosen write.
using WriteObserver = void (*)();
void set_write_observer(WriteObserver observer);

}  // namespace kvdbw
