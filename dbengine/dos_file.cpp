/*
 * Splits each positioned transfer into chunks and joins the results into one. A read and a write
 * part ways at a shortfall: the read ends there and reports the bytes it has, the write fails.
 * Writing and resizing share one observer, asked once per call, after the range check and before
 * the file is touched.
 */
#include "dos_file.h"

#include <kvdbw.h>
#include <w16/kernel_file.h>

namespace kvdbw {
namespace {

// The file calls move at most a 16-bit count at a time.
constexpr size_t kChunk = 0xF000;
// Offsets are 32-bit signed in the file formats.
constexpr uint64_t kMaxOffset = 0x7FFFFFFF;

WriteObserver g_observer = nullptr;

}  // namespace

HFILE open_for_update(LPCSTR path) { return _lopen(path, READ_WRITE | OF_SHARE_DENY_NONE); }

HFILE create_file(LPCSTR path) { return _lcreat(path, 0); }

WORD close_file(HFILE file) { return _lclose(file) == HFILE_ERROR ? DB_FAIL : DB_OK; }

int64_t read_at(HFILE file, uint64_t offset, void* buffer, size_t count) {
  if (offset > kMaxOffset) return -1;
  size_t done = 0;
  auto* out = static_cast<BYTE*>(buffer);
  while (done < count) {
    size_t want = count - done < kChunk ? count - done : kChunk;
    UINT got = w16_read_at(file, offset + done, out + done, UINT(want));
    if (got == UINT(HFILE_ERROR)) return -1;
    done += got;
    // A short chunk means the end of the file; without the break, reads of 0 bytes would repeat
    // forever.
    if (got < want) break;
  }
  return int64_t(done);
}

WORD write_at(HFILE file, uint64_t offset, const void* buffer, size_t count) {
  // The end of the write is tested, not its start: 10 bytes at 7FFFFFFAh fail before anything is
  // written.
  if (offset + count > kMaxOffset) return DB_FAIL;
  if (g_observer && g_observer()) return DB_WRITEERR;
  size_t done = 0;
  auto* in = static_cast<const BYTE*>(buffer);
  while (done < count) {
    size_t want = count - done < kChunk ? count - done : kChunk;
    UINT put = w16_write_at(file, offset + done, in + done, UINT(want));
    // Chunks before the short one stay in the file; nothing is rolled back.
    if (put != want) return DB_WRITEERR;
    done += put;
  }
  return DB_OK;
}

int64_t file_length(HFILE file) {
  LONG end = _llseek(file, 0, 2);
  return end < 0 ? -1 : int64_t(end);
}

WORD set_file_length(HFILE file, uint64_t length) {
  if (length > kMaxOffset) return DB_FAIL;
  if (g_observer && g_observer()) return DB_WRITEERR;
  return w16_set_length(file, length) == 0 ? DB_OK : DB_WRITEERR;
}

WORD commit_file(HFILE file) { return w16_commit_file(file) == 0 ? DB_OK : DB_WRITEERR; }

bool lock_file(HFILE file) { return w16_lock_file(file) == 0; }

void set_write_observer(WriteObserver observer) { g_observer = observer; }

}  // namespace kvdbw
