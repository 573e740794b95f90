// The engine's file I/O: positioned reads and writes on KERNEL file handles, each one
// call, with the results the entry points report (an offset out of reach is DB_FAIL, a
// short write DB_WRITEERR).
#pragma once

#include <w16/wintypes.h>

#include <cstddef>
#include <cstdint>

namespace kvdbw {

HFILE open_for_update(LPCSTR path);
HFILE create_file(LPCSTR path);
// 0 on success, else DB_FAIL.
WORD close_file(HFILE file);

// Bytes read (fewer at the end of the file), or -1 when the read failed.
int64_t read_at(HFILE file, uint64_t offset, void* buffer, size_t count);
// DB_OK, DB_FAIL when the offset is out of reach, DB_WRITEERR when the write was short.
WORD write_at(HFILE file, uint64_t offset, const void* buffer, size_t count);
// The file's length, or -1.
int64_t file_length(HFILE file);
// Sets the file's length: DB_OK or DB_WRITEERR.
WORD set_file_length(HFILE file, uint64_t length);
// Brings what was written onto the disk: DB_OK or DB_WRITEERR.
WORD commit_file(HFILE file);
// Takes the file for this handle alone until it closes: false when another holds it.
bool lock_file(HFILE file);

// Called before every write the engine makes; when it answers true the write fails as a
// short one. The crash test stops a process at a chosen write with it, the failure tests
// make a chosen write fail.
using WriteObserver = bool (*)();
void set_write_observer(WriteObserver observer);

}  // namespace kvdbw
