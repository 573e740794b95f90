// A table's record buffer: which records it holds, and writing them back.
//
// The buffer holds up to recordsPerBuffer consecutive records starting at firstBuffered,
// in one of the states DB_STATE_*: clean, append pending (the records follow the last
// one on disk), insert pending (they go before the record that now has the first
// number), change pending (read from the file and changed in place), removal pending.
//
// The record count in the header is written after the records it counts, at every flush
// that changes it, so that a file left by a process that died holds a count its records
// back; a flush that fails keeps its records pending.
#pragma once

#include <kvdbw.h>

namespace kvdbw {

// Records the table holds, pending appends, inserts and removals included; -1 for a
// state the buffer cannot be in.
int64_t table_size(const DBTABLESLOT& slot);

bool buffer_holds(const DBTABLESLOT& slot, DWORD record);
bool changes_pending(const DBTABLESLOT& slot);

// Writes pending records: DB_OK, DB_WRITEERR (the records stay pending), DB_FAIL for a
// state the buffer cannot be in.
WORD flush_records(DBTABLESLOT& slot);

// Fills the buffer with records from the file, clean, starting at first: DB_OK or
// DB_FAIL. Pending records must have been flushed.
WORD read_records(DBTABLESLOT& slot, DWORD first);

// Writes the update date and the record count into the header.
WORD write_header_counts(DBTABLESLOT& slot);

// Address of a buffered record (its deletion byte).
inline BYTE* buffered_record(DBTABLESLOT& slot, DWORD record) {
  return slot.buffer + size_t(record - slot.firstBuffered) * slot.recordLength;
}

// The record's image for the caller (number fields with the decimal sign) and the
// caller's image into the record (number fields back to ".", in the caller's buffer too).
void record_to_image(const DBTABLESLOT& slot, const BYTE* record, LPSTR image, BYTE* deleted);
void image_to_record(const DBTABLESLOT& slot, LPSTR image, BYTE* record);

}  // namespace kvdbw
