#include "table_move.h"

#include <kvdbw.h>

#include "dos_file.h"
#include "global_buffer.h"

#include <algorithm>

namespace kvdbw {

namespace {

constexpr uint64_t kMoveBlock = 1 << 20;

// The part of the run [offset, offset + length) that the file holds, or -1 when its
// length cannot be had.
int64_t length_in_file(HFILE file, uint64_t offset, uint64_t length) {
  int64_t end = file_length(file);
  if (end < 0) return -1;
  if (offset >= uint64_t(end)) return 0;
  return int64_t(std::min(length, uint64_t(end) - offset));
}

}  // namespace

WORD move_up(HFILE file, uint64_t offset, uint64_t length, uint64_t by) {
  int64_t held = length_in_file(file, offset, length);
  if (held < 0) return DB_FAIL;
  if (held == 0) return DB_OK;
  length = uint64_t(held);
  ScopedBlock block(size_t(std::min(length, kMoveBlock)));
  if (!block) return DB_FAIL;
  uint64_t remaining = length;
  while (remaining > 0) {
    uint64_t chunk = std::min(remaining, kMoveBlock);
    uint64_t from = offset + remaining - chunk;
    if (read_at(file, from, block.data(), size_t(chunk)) != int64_t(chunk)) return DB_FAIL;
    if (WORD rc = write_at(file, from + by, block.data(), size_t(chunk))) return rc;
    remaining -= chunk;
  }
  return DB_OK;
}

WORD move_down(HFILE file, uint64_t offset, uint64_t length, uint64_t by) {
  int64_t held = length_in_file(file, offset, length);
  if (held < 0) return DB_FAIL;
  if (held == 0) return DB_OK;
  length = uint64_t(held);
  ScopedBlock block(size_t(std::min(length, kMoveBlock)));
  if (!block) return DB_FAIL;
  for (uint64_t done = 0; done < length;) {
    uint64_t chunk = std::min(length - done, kMoveBlock);
    uint64_t from = offset + done;
    if (read_at(file, from, block.data(), size_t(chunk)) != int64_t(chunk)) return DB_FAIL;
    if (WORD rc = write_at(file, from - by, block.data(), size_t(chunk))) return rc;
    done += chunk;
  }
  return DB_OK;
}

}  // namespace kvdbw
