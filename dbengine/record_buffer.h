// A table's record buffer: which records it holds, and writing them back.
//
// The buffer holds up to recordsPerBuffer consecutive records starting at firstBuffered,
// in one of the states DB_STATE_*: clean, append pending (the records follow the last
// one on disk), insert pending (they go before the record that now has the first
// number), change pending (read from the file and changed in place), removal pending.
//
// Removals wait beside the buffer: the slot keeps the file's numbers of the removed
// records, and the record numbers of calls skip them, so that the later records are
// renumbered at once. A flush then moves every record behind the first removed one down
// in one pass. While removals wait the buffer holds only records read from the file, by
// the file's numbers; every write flushes the removals first.
//
// Moves (inserts before the end, removals) go through the journal of table_move.h. The
// record count in the header is written after the records it counts, at every flush
// that changes it, so that a file left by a process that died holds a count its records
// back; a flush that fails keeps its records pending, unless a move failed half done and
// could not be finished, which leaves the table to the next open.
#pragma once

#include <kvdbw.h>

namespace kvdbw {

// Records the table holds, pending appends, inserts and removals included; -1 for a
// state the buffer cannot be in.
int64_t table_size(const DBTABLESLOT& slot);

bool buffer_holds(const DBTABLESLOT& slot, DWORD record);
// The file's number of a record while removals wait.
DWORD file_record(const DBTABLESLOT& slot, DWORD record);
// Marks a record (by the caller's number, within the table) removed: DB_OK, or DB_FAIL
// when memory runs out. The buffer must hold no pending writes.
WORD add_removal(DBTABLESLOT& slot, DWORD record);
void free_removals(DBTABLESLOT& slot);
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
