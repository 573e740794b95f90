// The table entry points: create, open, close, flush, field table, size, and reading and
// writing records through the record buffer.
#include <kvdbw.h>

#include "dbf_header.h"
#include "dos_file.h"
#include "global_buffer.h"
#include "record_buffer.h"
#include "slot_table.h"
#include "table_access.h"
#include "table_move.h"

#include <algorithm>
#include <cstring>

namespace kvdbw {

namespace {

// Record buffer size by the sum of the field widths.
WORD buffer_size_for(unsigned widths) {
  if (widths <= 64) return 512;
  if (widths <= 128) return 1024;
  if (widths <= 256) return 2048;
  if (widths <= 512) return 4096;
  if (widths <= 1024) return 8192;
  return 16384;
}

// Zeroing the slot also clears its state, which is what makes table_slot refuse it and
// free_table_slot hand it out again. The file is not closed here; callers do that themselves.
void release(DBTABLESLOT& slot) {
  free_removals(slot);
  free_block(slot.pathBlock, slot.path);
  free_block(slot.bufferBlock, slot.buffer);
  free_block(slot.fieldBlock, slot.fields);
  std::memset(&slot, 0, sizeof slot);
}

// Checks 1 <= record <= size (+ 1 when appending is allowed).
WORD check_record(const DBTABLESLOT& slot, DWORD record, bool may_append) {
  int64_t size = table_size(slot);
  if (size < 0) return DB_FAIL;
  // The comparison is made in 64 bits so that size + 1 cannot wrap. With 10 records, 10 is the
  // last number accepted for a read or change, and 11 passes only when appending.
  if (record < 1 || int64_t(record) > size + (may_append ? 1 : 0)) return DB_BADRECNO;
  return DB_OK;
}

// Writes waiting removals, so that the buffer holds records by the callers' numbers.
WORD settle_removals(DBTABLESLOT& slot) {
  if (slot.removalCount == 0) return DB_OK;
  return flush_records(slot) == DB_OK ? DB_OK : DB_WRITEERR;
}

// Brings the record into the buffer for a change in place.
WORD buffer_for_change(DBTABLESLOT& slot, DWORD record) {
  // Removals are settled first because buffer_holds compares the callers' number with the buffer,
  // and the two numberings differ while removals wait. Other changes are then flushed before
  // read_records replaces what the buffer holds.
  if (WORD rc = settle_removals(slot)) return rc;
  if (buffer_holds(slot, record)) return DB_OK;
  if (flush_records(slot) != DB_OK) return DB_WRITEERR;
  return read_records(slot, record);
}

// Only a clean buffer becomes a changed one. A buffer of appended or inserted records keeps its
// state, since its records still have to be written as new ones and the edit goes out with them.
void mark_changed(DBTABLESLOT& slot) {
  if (slot.state == DB_STATE_CLEAN) slot.state = DB_STATE_CHANGE;
}

}  // namespace

// Serves the record from the buffer, loading a new bufferful only on a miss. The direction chooses
// which neighbours are loaded with it, never which record is returned.
WORD read_record(DBTABLESLOT& slot, DWORD record, bool backward, LPSTR image, BYTE* deleted) {
  if (slot.moveLeft) return DB_WRITEERR;
  if (WORD rc = check_record(slot, record, false)) return rc;
  // While removals wait, the buffer is clean and holds records by the file's numbers.
  if (slot.removalCount) record = file_record(slot, record);
  if (!buffer_holds(slot, record)) {
    // The flush is skipped while removals wait: it would carry them out, and the file number just
    // worked out would no longer name the same record.
    if (slot.removalCount == 0 && flush_records(slot) != DB_OK) return DB_WRITEERR;
    DWORD first = record;
    // Going backward, the wanted record is placed last in the buffer so that the ones before it
    // are at hand for the next calls. With 10 records to a buffer, record 50 loads from 41, and
    // record 5 loads from 1.
    if (backward) first = record > slot.recordsPerBuffer ? record + 1 - slot.recordsPerBuffer : 1;
    if (read_records(slot, first) != DB_OK || !buffer_holds(slot, record)) return DB_FAIL;
  }
  record_to_image(slot, buffered_record(slot, record), image, deleted);
  return DB_OK;
}

namespace {

// Inserted records go to the file with one move of the records after them; a block of
// inserts at one place therefore grows the buffer up to this many bytes rather than
// moving the table at every buffer-full.
constexpr size_t kMostInsertBytes = 1 << 20;

// An insertCapacity of zero means the buffer still has the size it was opened with; otherwise it
// holds the record capacity of the grown block.
DWORD buffer_capacity(const DBTABLESLOT& slot) {
  return slot.insertCapacity ? slot.insertCapacity : slot.recordsPerBuffer;
}

// Gives the buffer room for more inserted records: false when it is as large as it may
// be or memory runs out (the caller flushes instead).
bool grow_for_inserts(DBTABLESLOT& slot) {
  const DWORD now = buffer_capacity(slot);
  // The limit follows from the record length: at 101 bytes, 1048576 / 101 gives 10381 records. A
  // buffer of 10 then doubles up to 10240, grows once more to 10381, and after that wanted no
  // longer exceeds now, so the caller flushes.
  const DWORD most = DWORD(std::min<size_t>(kMostInsertBytes / slot.recordLength, 0xFFFF));
  const DWORD wanted = std::min<DWORD>(now * 2, most);
  if (wanted <= now) return false;
  GlobalBlock grown = allocate_block(size_t(wanted) * slot.recordLength + 1);
  if (!grown.data) return false;
  // Only the records filled so far are copied, and the old block is freed after that. When the
  // allocation fails the slot has not been touched and its records can still be flushed.
  std::memcpy(grown.data, slot.buffer, size_t(slot.bufferedCount) * slot.recordLength);
  free_block(slot.bufferBlock, slot.buffer);
  slot.bufferBlock = grown.handle;
  slot.buffer = grown.data;
  slot.insertCapacity = wanted;
  return true;
}

}  // namespace

// After the flush of a grown insert block the buffer goes back to its own size.
void shrink_after_inserts(DBTABLESLOT& slot) {
  // The block is replaced without copying, so it must be clean and empty; records left by a failed
  // flush stay where they are. If the smaller block cannot be had, the large one simply remains in
  // use.
  if (!slot.insertCapacity || slot.state != DB_STATE_CLEAN || slot.bufferedCount != 0) return;
  GlobalBlock own = allocate_block(slot.bufferSize);
  if (!own.data) return;
  free_block(slot.bufferBlock, slot.buffer);
  slot.bufferBlock = own.handle;
  slot.buffer = own.data;
  slot.insertCapacity = 0;
}

// Gathers new records that follow one another, so that a run of them reaches the file in one
// write. A record number up to one past the end is accepted; a number inside the table inserts
// before the record that has it now.
WORD put_record(DBTABLESLOT& slot, DWORD record, LPSTR image) {
  if (!image) return DB_FAIL;
  if (WORD rc = check_record(slot, record, true)) return rc;
  if (WORD rc = settle_removals(slot)) return rc;
  // A record joins only when it continues the run: with firstBuffered 5 and 3 records buffered,
  // record 8 joins. Any other number flushes the run and starts a new one at that record.
  bool joins = (slot.state == DB_STATE_APPEND || slot.state == DB_STATE_INSERT) && slot.bufferedCount > 0 &&
               record == slot.firstBuffered + slot.bufferedCount;
  if (!joins) {
    if (flush_records(slot) != DB_OK) return DB_WRITEERR;
    shrink_after_inserts(slot);
    slot.bufferedCount = 0;
    slot.firstBuffered = record;
  }
  image_to_record(slot, image, slot.buffer + size_t(slot.bufferedCount) * slot.recordLength);
  ++slot.bufferedCount;
  // The run's first record decides its kind: with 10 records on disk, a run from 11 is an append,
  // and one from 5 is an insert that has to move later records.
  slot.state = slot.firstBuffered == slot.diskCount + 1 ? DB_STATE_APPEND : DB_STATE_INSERT;
  if (slot.bufferedCount >= buffer_capacity(slot)) {
    // Only inserts try to grow, as each of their flushes moves the tail of the table; a full run
    // of appends is flushed at once.
    if (slot.state == DB_STATE_INSERT && grow_for_inserts(slot)) return DB_OK;
    WORD rc = flush_records(slot);
    shrink_after_inserts(slot);
    return rc;
  }
  return DB_OK;
}

WORD update_record(DBTABLESLOT& slot, DWORD record, LPSTR image) {
  if (!image) return DB_FAIL;
  if (WORD rc = check_record(slot, record, false)) return rc;
  if (WORD rc = buffer_for_change(slot, record)) return rc;
  // The conversion works in place, so the caller's image comes back with "." in its number fields
  // where another decimal sign is set.
  image_to_record(slot, image, buffered_record(slot, record));
  mark_changed(slot);
  return DB_OK;
}

}  // namespace kvdbw

using namespace kvdbw;

namespace {

// Changes nothing but the first byte of the buffered record, the deletion byte. The record keeps
// its place and number, and the change reaches the file with a later flush.
WORD set_deletion(LPVOID handle, DWORD record, LPVOID table, BYTE mark) {
  DBTABLESLOT* slot = table_slot(handle, table);
  if (!slot) return DB_FAIL;
  if (WORD rc = check_record(*slot, record, false)) return rc;
  if (WORD rc = buffer_for_change(*slot, record)) return rc;
  *buffered_record(*slot, record) = mark;
  mark_changed(*slot);
  return DB_OK;
}

}  // namespace

extern "C" {

WORD _DBCREAT(LPCSTR path, WORD field_count, const DBFIELDDEF* fields) {
  if (!path) return DB_FAIL;
  ScopedBlock header(kDbfHeaderRead);
  if (!header) return DB_FAIL;
  // The header is built in memory before the file is created, so a field list that is refused does
  // not touch the path.
  size_t length = build_new_table(header.data(), field_count, fields);
  if (length == 0) return DB_FAIL;
  HFILE file = create_file(path);
  if (file == HFILE_ERROR) return DB_FAIL;
  WORD rc = write_at(file, 0, header.data(), length);
  if (close_file(file) != DB_OK && rc == DB_OK) rc = DB_WRITEERR;
  return rc == DB_OK ? DB_OK : DB_WRITEERR;
}

WORD _DBOPEN(LPCSTR path, LPVOID* handle, LPVOID table) {
  if (!path || !handle) return DB_FAIL;
  DBTABLESLOT* slot = free_table_slot(table);
  if (!slot) return DB_FAIL;
  HFILE file = open_for_update(path);
  if (file == HFILE_ERROR) return DB_FAIL;
  // A move that a process left half done is finished before anything is read.
  if (finish_interrupted_move(file, path) != DB_OK) {
    close_file(file);
    return DB_FAIL;
  }
  // The slot needs its own copy of the path for as long as the table is open. Until the slot takes
  // it over near the end, every failing exit has to free it.
  GlobalBlock path_copy = allocate_block(std::strlen(path) + 1);
  if (!path_copy.data) {
    close_file(file);
    return DB_FAIL;
  }
  std::memcpy(path_copy.data, path, std::strlen(path) + 1);

  WORD rc;
  {
    ScopedBlock bytes(kDbfHeaderRead);
    DbfHeader header;
    int64_t got = bytes ? read_at(file, 0, bytes.data(), kDbfHeaderRead) : -1;
    if (got < 0) {
      rc = DB_FAIL;
    } else {
      rc = parse_header({bytes.data(), size_t(got)}, file_length(file), header);
    }
    if (rc == DB_OK) {
      std::memset(slot, 0, sizeof *slot);
      GlobalBlock fields = allocate_block(sizeof(DBFIELDDEF) * header.field_count);
      WORD size = buffer_size_for(header.record_length - 1u);
      GlobalBlock buffer = allocate_block(size);
      // Both blocks are stored in the slot before they are tested, so that release frees whichever
      // one was obtained. pathBlock is still zero at that point, which leaves the path copy to be
      // freed once, at the common exit below.
      slot->fieldBlock = fields.handle;
      slot->fields = reinterpret_cast<DBFIELDDEF*>(fields.data);
      slot->bufferBlock = buffer.handle;
      slot->buffer = buffer.data;
      if (!fields.data || !buffer.data) {
        release(*slot);
        rc = DB_FAIL;
      } else {
        std::memcpy(slot->fields, header.fields, sizeof(DBFIELDDEF) * header.field_count);
        slot->file = file;
        slot->diskCount = header.count;
        slot->recordLength = header.record_length;
        slot->bufferSize = size;
        // One byte of the buffer is kept out of the division. With fields 100 wide the record
        // length is 101 and the buffer 1024, so 1023 / 101 gives 10 records.
        slot->recordsPerBuffer = WORD((size - 1) / header.record_length);
        slot->updateYear = header.year;
        slot->updateMonth = header.month;
        slot->updateDay = header.day;
        slot->fieldCount = header.field_count;
        slot->headerLength = header.header_length;
        slot->state = DB_STATE_CLEAN;
        slot->pathBlock = path_copy.handle;
        slot->path = reinterpret_cast<char*>(path_copy.data);
      }
    }
  }
  if (rc != DB_OK) {
    free_block(path_copy.handle, path_copy.data);
    close_file(file);
    return rc;
  }
  *handle = slot;
  return DB_OK;
}

// Closes the file and frees the slot even when a write fails, so the handle is finished whatever
// is returned. The first error met is the one reported. The header counts are written before the
// close because they need the open file.
WORD _DBCLOSE(LPVOID handle, LPVOID table) {
  DBTABLESLOT* slot = table_slot(handle, table);
  if (!slot) return DB_FAIL;
  WORD rc = DB_OK;
  if (changes_pending(*slot) && flush_records(*slot) != DB_OK) rc = DB_WRITEERR;
  if (slot->moveLeft) {
    // The next open finishes the move and writes the count.
    rc = DB_WRITEERR;
  } else if (slot->written) {
    WORD header = write_header_counts(*slot);
    if (rc == DB_OK) rc = header;
  }
  if (close_file(slot->file) != DB_OK && rc == DB_OK) rc = DB_FAIL;
  release(*slot);
  return rc;
}

WORD _DBFLUSH(LPVOID handle, LPVOID table) {
  DBTABLESLOT* slot = table_slot(handle, table);
  if (!slot) return DB_FAIL;
  WORD rc = flush_records(*slot);
  shrink_after_inserts(*slot);
  return rc;
}

// Each output may be null and is then skipped. The image length leaves out the deletion byte, and
// fields needs room for as many entries as field_count reports.
WORD _DBGETF(LPVOID handle, WORD* image_length, BYTE* month, BYTE* day, BYTE* year, BYTE* field_count,
             DBFIELDDEF* fields, LPVOID table) {
  DBTABLESLOT* slot = table_slot(handle, table);
  if (!slot) return DB_FAIL;
  if (image_length) *image_length = WORD(slot->recordLength - 1);
  if (month) *month = slot->updateMonth;
  if (day) *day = slot->updateDay;
  if (year) *year = slot->updateYear;
  if (field_count) *field_count = slot->fieldCount;
  if (fields) std::memcpy(fields, slot->fields, sizeof(DBFIELDDEF) * slot->fieldCount);
  return DB_OK;
}

WORD _DBSIZE(LPVOID handle, DWORD* count, LPVOID table) {
  DBTABLESLOT* slot = table_slot(handle, table);
  if (!slot || !count) return DB_FAIL;
  int64_t size = table_size(*slot);
  if (size < 0) return DB_FAIL;
  *count = DWORD(size);
  return DB_OK;
}

WORD _DBGETR(LPVOID handle, DWORD record, LPSTR image, BYTE* deleted, LPVOID table) {
  DBTABLESLOT* slot = table_slot(handle, table);
  if (!slot) return DB_FAIL;
  return read_record(*slot, record, false, image, deleted);
}

// Direction 1 reads backward; any other value reads forward, just as _DBGETR does.
WORD __RECREAD(LPVOID handle, DWORD record, WORD direction, LPSTR image, BYTE* deleted, LPVOID table) {
  DBTABLESLOT* slot = table_slot(handle, table);
  if (!slot) return DB_FAIL;
  return read_record(*slot, record, direction == 1, image, deleted);
}

WORD _DBPUTR(LPVOID handle, DWORD record, LPSTR image, LPVOID table) {
  DBTABLESLOT* slot = table_slot(handle, table);
  if (!slot) return DB_FAIL;
  return put_record(*slot, record, image);
}

WORD _DBUPDR(LPVOID handle, DWORD record, LPSTR image, LPVOID table) {
  DBTABLESLOT* slot = table_slot(handle, table);
  if (!slot) return DB_FAIL;
  return update_record(*slot, record, image);
}

WORD _DBDELETE(LPVOID handle, DWORD record, LPVOID table) { return set_deletion(handle, record, table, '*'); }

WORD _DBRECALL(LPVOID handle, DWORD record, LPVOID table) { return set_deletion(handle, record, table, ' '); }

WORD _DBRMVR(LPVOID handle, DWORD record, LPVOID table) {
  DBTABLESLOT* slot = table_slot(handle, table);
  if (!slot) return DB_FAIL;
  if (slot->moveLeft) return DB_WRITEERR;
  if (WORD rc = check_record(*slot, record, false)) return rc;
  // Pending writes go first; the removal itself waits for a flush, and the later
  // records take their new numbers at once.
  if (slot->state != DB_STATE_CLEAN && changes_pending(*slot) && flush_records(*slot) != DB_OK) return DB_WRITEERR;
  if (slot->state != DB_STATE_CLEAN) {
    // Whatever the buffer still holds is dropped, so that the next read loads it afresh.
    slot->bufferedCount = 0;
    slot->state = DB_STATE_CLEAN;
  }
  return add_removal(*slot, record);
}

}  // extern "C"
