// Moving the records of a table file for an insert before the end or for removals, so
// that neither a process that dies nor a write that fails part way loses a record.
//
// Before a move touches the table, a journal beside it ("NAME.jnl" for "NAME.DBF") is
// written and brought to disk: what moves where (the inserted records, or the removed
// record numbers), and room for two step records. The move runs in steps of at most
// about a megabyte; before each step writes, it records its number in the journal with
// the bytes of its own source that its writing covers (the only bytes a step destroys
// before they have moved), so that any step can be done again from the journal with the
// same result. After the last step come the inserted records or the cut, the end mark,
// the record count in the header, and the journal is deleted.
//
// At the next open, a journal that is whole finishes its move; one that is not whole
// was never followed by a write to the table and is deleted. A table is therefore
// always as before the flush or as after it.
#pragma once

#include <w16/wintypes.h>

#include <cstdint>
#include <span>

namespace kvdbw {

struct TableFile {
  HFILE file;
  LPCSTR path;  // for the journal's name
  uint32_t header_length;
  uint32_t record_length;
};

enum class MoveResult {
  kDone,         // the table is as after the move
  kRolledBack,   // the table is as before: the journal or the room could not be written
  kLeftForOpen,  // a write failed part way and finishing failed too: the next open finishes
};

// Inserts records before file record first of a table of count records: the later
// records move up, the new ones are written in their place.
MoveResult insert_records(const TableFile& table, uint32_t count, uint32_t first, std::span<const uint8_t> records);
// Removes file records (ascending, each within 1..count): the later records move down
// over them in one pass, each read and written once, and the file is cut after the end
// mark.
MoveResult remove_records(const TableFile& table, uint32_t count, std::span<const DWORD> removed);

// Finishes the move a journal beside the table describes, when there is one: DB_OK
// (nothing to do, or finished), DB_FAIL when the journal belongs to another table or a
// read failed, DB_WRITEERR when a write failed (the journal stays).
WORD finish_interrupted_move(HFILE file, LPCSTR path);

}  // namespace kvdbw
