#include "record_buffer.h"

#include "byte_order.h"
#include "dbf_header.h"
#include "dos_file.h"
#include "table_move.h"

namespace kvdbw {

namespace {

uint64_t record_offset(const DBTABLESLOT& slot, DWORD record) {
  return uint64_t(slot.headerLength) + uint64_t(record - 1) * slot.recordLength;
}

const BYTE kEndMark[1] = {kEndOfData};

}  // namespace

int64_t table_size(const DBTABLESLOT& slot) {
  switch (slot.state) {
    case DB_STATE_APPEND:
    case DB_STATE_INSERT: return int64_t(slot.diskCount) + slot.bufferedCount;
    case DB_STATE_REMOVE: return int64_t(slot.diskCount) - slot.bufferedCount;
    case DB_STATE_CLEAN:
    case DB_STATE_CHANGE: return slot.diskCount;
    default: return -1;
  }
}

bool buffer_holds(const DBTABLESLOT& slot, DWORD record) {
  return slot.bufferedCount > 0 && record >= slot.firstBuffered &&
         record - slot.firstBuffered < slot.bufferedCount;
}

bool changes_pending(const DBTABLESLOT& slot) {
  return slot.bufferedCount > 0 && slot.state != DB_STATE_CLEAN;
}

WORD write_header_counts(DBTABLESLOT& slot) {
  BYTE bytes[7];
  today(bytes[0], bytes[1], bytes[2]);
  put_u32(bytes + 3, slot.diskCount);
  WORD rc = write_at(slot.file, 1, bytes, sizeof bytes);
  if (rc == DB_OK) {
    slot.updateYear = bytes[0];
    slot.updateMonth = bytes[1];
    slot.updateDay = bytes[2];
  }
  return rc;
}

WORD flush_records(DBTABLESLOT& slot) {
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
    case DB_STATE_INSERT: {
      uint64_t later = uint64_t(count - first + 1) * slot.recordLength;
      rc = move_up(slot.file, record_offset(slot, first), later, length);
      if (rc == DB_OK) rc = write_at(slot.file, record_offset(slot, first), slot.buffer, size_t(length));
      new_count = count + slot.bufferedCount;
      if (rc == DB_OK) rc = write_at(slot.file, record_offset(slot, new_count + 1), kEndMark, 1);
      break;
    }
    case DB_STATE_CHANGE:
      rc = write_at(slot.file, record_offset(slot, first), slot.buffer, size_t(length));
      break;
    case DB_STATE_REMOVE: {
      uint64_t later = uint64_t(count - slot.bufferedCount - first + 1) * slot.recordLength;
      rc = move_down(slot.file, record_offset(slot, first) + length, later, length);
      new_count = count - slot.bufferedCount;
      if (rc == DB_OK) rc = write_at(slot.file, record_offset(slot, new_count + 1), kEndMark, 1);
      break;
    }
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
