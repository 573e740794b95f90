#include "record_buffer.h"

#include <w16/byte_io.h>

#include "dbf_header.h"
#include "dos_file.h"
#include "global_buffer.h"
#include "table_move.h"

#include <algorithm>
#include <cstring>

namespace kvdbw {

namespace {

uint64_t record_offset(const DBTABLESLOT& slot, DWORD record) {
  return uint64_t(slot.headerLength) + uint64_t(record - 1) * slot.recordLength;
}

}  // namespace

int64_t table_size(const DBTABLESLOT& slot) {
  const int64_t on_disk = int64_t(slot.diskCount) - slot.removalCount;
  switch (slot.state) {
    case DB_STATE_APPEND:
    case DB_STATE_INSERT: return on_disk + slot.bufferedCount;
    case DB_STATE_REMOVE: return on_disk - slot.bufferedCount;
    case DB_STATE_CLEAN:
    case DB_STATE_CHANGE: return on_disk;
    default: return -1;
  }
}

DWORD file_record(const DBTABLESLOT& slot, DWORD record) {
  // The i-th removed record (from 0) stood at the caller's number removals[i] - i; the
  // file's number is the caller's plus the removed records standing at or before it.
  DWORD lo = 0, hi = slot.removalCount;
  while (lo < hi) {
    DWORD mid = lo + (hi - lo) / 2;
    if (slot.removals[mid] - mid <= record)
      lo = mid + 1;
    else
      hi = mid;
  }
  return record + lo;
}

WORD add_removal(DBTABLESLOT& slot, DWORD record) {
  const DWORD file = file_record(slot, record);
  if (slot.removalCount == slot.removalCapacity) {
    DWORD capacity = slot.removalCapacity ? slot.removalCapacity * 2 : 64;
    GlobalBlock grown = allocate_block(size_t(capacity) * sizeof(DWORD));
    if (!grown.data) return DB_FAIL;
    if (slot.removalCount) std::memcpy(grown.data, slot.removals, size_t(slot.removalCount) * sizeof(DWORD));
    BYTE* old = reinterpret_cast<BYTE*>(slot.removals);
    free_block(slot.removalBlock, old);
    slot.removalBlock = grown.handle;
    slot.removals = reinterpret_cast<DWORD*>(grown.data);
    slot.removalCapacity = capacity;
  }
  DWORD* end = slot.removals + slot.removalCount;
  DWORD* at = std::lower_bound(slot.removals, end, file);
  std::memmove(at + 1, at, size_t(end - at) * sizeof(DWORD));
  *at = file;
  ++slot.removalCount;
  return DB_OK;
}

void free_removals(DBTABLESLOT& slot) {
  BYTE* data = reinterpret_cast<BYTE*>(slot.removals);
  free_block(slot.removalBlock, data);
  slot.removals = nullptr;
  slot.removalCount = 0;
  slot.removalCapacity = 0;
}

bool buffer_holds(const DBTABLESLOT& slot, DWORD record) {
  return slot.bufferedCount > 0 && record >= slot.firstBuffered &&
         record - slot.firstBuffered < slot.bufferedCount;
}

bool changes_pending(const DBTABLESLOT& slot) {
  return slot.removalCount > 0 || (slot.bufferedCount > 0 && slot.state != DB_STATE_CLEAN);
}

WORD write_header_counts(DBTABLESLOT& slot) {
  BYTE bytes[7];
  today(bytes[0], bytes[1], bytes[2]);
  w16::put_u32(bytes + 3, slot.diskCount);
  WORD rc = write_at(slot.file, 1, bytes, sizeof bytes);
  if (rc == DB_OK) {
    slot.updateYear = bytes[0];
    slot.updateMonth = bytes[1];
    slot.updateDay = bytes[2];
  }
  return rc;
}

namespace {

TableFile table_file(const DBTABLESLOT& slot) {
  return TableFile{slot.file, slot.path, slot.headerLength, slot.recordLength};
}

// A move that failed half done and could not be finished: the table is left to the
// next open, which finishes it from the journal; until then the slot refuses records.
WORD move_left(DBTABLESLOT& slot) {
  slot.moveLeft = 1;
  slot.bufferedCount = 0;
  slot.state = DB_STATE_CLEAN;
  free_removals(slot);
  return DB_WRITEERR;
}

// Moves the records behind the removed ones down in one pass.
WORD flush_removals(DBTABLESLOT& slot) {
  switch (remove_records(table_file(slot), slot.diskCount, {slot.removals, slot.removalCount})) {
    case MoveResult::kDone: break;
    case MoveResult::kRolledBack: return DB_WRITEERR;
    case MoveResult::kLeftForOpen: return move_left(slot);
  }
  slot.diskCount -= slot.removalCount;
  free_removals(slot);
  // The buffer held records by the file's old numbers.
  slot.bufferedCount = 0;
  slot.state = DB_STATE_CLEAN;
  slot.written = 1;
  return write_header_counts(slot) == DB_OK ? DB_OK : DB_WRITEERR;
}

}  // namespace

WORD flush_records(DBTABLESLOT& slot) {
  if (slot.moveLeft) return DB_WRITEERR;
  if (slot.removalCount) {
    if (slot.bufferedCount > 0 && slot.state != DB_STATE_CLEAN) return DB_FAIL;  // never: writes flush removals first
    if (WORD rc = flush_removals(slot)) return rc;
  }
  if (slot.state == DB_STATE_CLEAN || slot.bufferedCount == 0) {
    if (slot.state != DB_STATE_CLEAN && slot.state != DB_STATE_APPEND && slot.state != DB_STATE_INSERT &&
        slot.state != DB_STATE_CHANGE && slot.state != DB_STATE_REMOVE)
      return DB_FAIL;
    slot.state = DB_STATE_CLEAN;
    return DB_OK;
  }
  const uint64_t length = uint64_t(slot.bufferedCount) * slot.recordLength;
  const DWORD count = slot.diskCount;
  const DWORD first = slot.firstBuffered;
  WORD rc = DB_OK;
  DWORD new_count = count;
  switch (slot.state) {
    case DB_STATE_APPEND:
      // The records and the end mark in one write: the buffer keeps a byte for it.
      slot.buffer[length] = kEndOfData;
      rc = write_at(slot.file, record_offset(slot, count + 1), slot.buffer, size_t(length + 1));
      new_count = count + slot.bufferedCount;
      break;
    case DB_STATE_INSERT:
      switch (insert_records(table_file(slot), count, first, {slot.buffer, size_t(length)})) {
        case MoveResult::kDone: break;
        case MoveResult::kRolledBack: return DB_WRITEERR;
        case MoveResult::kLeftForOpen: return move_left(slot);
      }
      new_count = count + slot.bufferedCount;
      break;
    case DB_STATE_CHANGE:
      rc = write_at(slot.file, record_offset(slot, first), slot.buffer, size_t(length));
      break;
    default: return DB_FAIL;
  }
  if (rc != DB_OK) return DB_WRITEERR;
  // The records are in the file: they are no longer pending, even when the count that
  // follows them cannot be written (close writes it again).
  slot.written = 1;
  slot.bufferedCount = 0;
  slot.state = DB_STATE_CLEAN;
  if (new_count != count) {
    slot.diskCount = new_count;
    if (write_header_counts(slot) != DB_OK) return DB_WRITEERR;
  }
  return DB_OK;
}

WORD read_records(DBTABLESLOT& slot, DWORD first) {
  slot.state = DB_STATE_CLEAN;
  slot.bufferedCount = 0;
  if (first < 1 || first > slot.diskCount) return DB_FAIL;
  DWORD records = slot.recordsPerBuffer;
  if (records > slot.diskCount - first + 1) records = slot.diskCount - first + 1;
  int64_t got = read_at(slot.file, record_offset(slot, first), slot.buffer, size_t(records) * slot.recordLength);
  if (got < 0) return DB_FAIL;
  DWORD whole = DWORD(got / slot.recordLength);
  if (whole == 0) return DB_FAIL;
  slot.firstBuffered = first;
  slot.bufferedCount = WORD(whole);
  return DB_OK;
}

}  // namespace kvdbw
