// The calls that combine an index step or search with a record read or write. The index
// handle comes without its slot table: it must name a slot in use.
#include <kvdbw.h>

#include "ndx_held_keys.h"
#include "ndx_walk.h"
#include "record_buffer.h"
#include "slot_table.h"
#include "table_access.h"

namespace kvdbw {

namespace {

// A record number from the index, read from the table.
WORD read_keyed(DBTABLESLOT& table, DWORD record, bool backward, LPSTR image, BYTE* deleted) {
  int64_t size = table_size(table);
  if (size < 0) return DB_FAIL;
  // Record numbers run from 1 to the table's size. An entry outside that range, such as record 13
  // in a table of 12, is answered here and never reaches the read.
  if (record < 1 || int64_t(record) > size) return DB_BADKEYREC;
  WORD rc = read_record(table, record, backward, image, deleted);
  if (rc == DB_OK || rc == DB_WRITEERR) return rc;
  // The number came from the index and not from the caller, so a record number the table refuses
  // is reported as a bad entry. Other failures become DB_FAIL.
  return rc == DB_BADRECNO ? DB_BADKEYREC : DB_FAIL;
}

WORD step_and_read(LPVOID table_handle, LPVOID index_handle, LPSTR image, BYTE* deleted, LPVOID tables,
                   bool backward) {
  DBTABLESLOT* table = table_slot(table_handle, tables);
  DBINDEXSLOT* index = index_in_use(index_handle);
  if (!table || !index) return DB_FAIL;
  // Held keys must be in the tree before it is walked, or the step would pass over them. The
  // position flags come through unchanged.
  if (WORD rc = put_held_keys(*index)) return rc;
  BYTE key[DB_MAX_KEYLEN];
  DWORD record = 0;
  WORD rc = backward ? previous_key(*index, key, &record) : next_key(*index, key, &record);
  if (rc != DB_OK) return rc;
  return read_keyed(*table, record, backward, image, deleted);
}

}  // namespace

}  // namespace kvdbw

using namespace kvdbw;

extern "C" {

WORD _DBGETNR(LPVOID table_handle, LPVOID index_handle, LPSTR image, BYTE* deleted, LPVOID tables) {
  return step_and_read(table_handle, index_handle, image, deleted, tables, false);
}

WORD _DBGETPR(LPVOID table_handle, LPVOID index_handle, LPSTR image, BYTE* deleted, LPVOID tables) {
  return step_and_read(table_handle, index_handle, image, deleted, tables, true);
}

WORD _DBGETRK(LPVOID table_handle, LPVOID index_handle, LPCVOID key, LPSTR image, BYTE* deleted,
              LPVOID tables) {
  DBTABLESLOT* table = table_slot(table_handle, tables);
  DBINDEXSLOT* index = index_in_use(index_handle);
  if (!table || !index || !key) return DB_FAIL;
  if (WORD rc = put_held_keys(*index)) return rc;
  DWORD record = 0;
  WORD rc = find_key(*index, key, &record);
  // _DBPUTRK takes the same three statuses as an absent key; here they fold into one, and image is
  // left alone.
  if (rc == DB_NOTFOUND || rc == DB_NEXTKEY || rc == DB_EOF) return DB_NOTFOUND;
  if (rc != DB_OK) return rc;
  return read_keyed(*table, record, false, image, deleted);
}

WORD _DBPUTRK(LPVOID table_handle, LPVOID index_handle, LPCVOID key, LPSTR image, LPVOID tables) {
  DBTABLESLOT* table = table_slot(table_handle, tables);
  DBINDEXSLOT* index = index_in_use(index_handle);
  if (!table || !index || !key || !image) return DB_FAIL;
  if (WORD rc = put_held_keys(*index)) return rc;
  DWORD record = 0;
  WORD rc = find_key(*index, key, &record);
  // Both paths below need the size: as the upper bound for a found record, and as the base of a
  // new record's number.
  int64_t size = table_size(*table);
  if (size < 0) return DB_FAIL;
  if (rc == DB_OK) {
    if (record < 1 || int64_t(record) > size) return DB_BADKEYREC;
    // The index already holds this key with this record number, so only the record is written.
    rc = update_record(*table, record, image);
    return rc == DB_OK || rc == DB_WRITEERR ? rc : DB_FAIL;
  }
  if (rc != DB_NOTFOUND && rc != DB_NEXTKEY && rc != DB_EOF) return rc;
  // A new record goes right after the last: with 12 records in the table it becomes number 13.
  DWORD added = DWORD(size + 1);
  rc = put_record(*table, added, image);
  if (rc != DB_OK) return rc == DB_WRITEERR ? rc : DB_FAIL;
  // The key comes after the record, so that a failed record write leaves no entry naming a missing
  // record.
  return hold_key(*index, key, added);
}

}  // extern "C"
