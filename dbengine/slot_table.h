// The caller-owned slot tables: finding a free slot and checking a handle against its
// table.
#pragma once

#include <kvdbw.h>

namespace kvdbw {

// The slot a handle names, or null when it is not a slot boundary of the table, or
// when the slot is free.
DBTABLESLOT* table_slot(LPVOID handle, LPVOID table);
DBINDEXSLOT* index_slot(LPVOID handle, LPVOID table);
DBMEMOSLOT* memo_slot(LPVOID handle, LPVOID table);

// The first free slot of a table, or null.
DBTABLESLOT* free_table_slot(LPVOID table);
DBINDEXSLOT* free_index_slot(LPVOID table);
DBMEMOSLOT* free_memo_slot(LPVOID table);

// For the combined calls, which get an index handle without its table: the slot when
// it is in use.
inline DBINDEXSLOT* index_in_use(LPVOID handle) {
  auto* slot = static_cast<DBINDEXSLOT*>(handle);
  return slot && slot->inUse ? slot : nullptr;
}

}  // namespace kvdbw
