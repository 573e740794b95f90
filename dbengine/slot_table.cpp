/*
 * Turns a handle, which is the address of a slot inside a table the caller owns, into a typed slot
 * pointer, and finds room for a new slot. The lookups share one address check and then test the
 * slot's own in-use field; the searches scan the table with the opposite test. The exported calls
 * at the end report a lookup as 0 for a slot in use and 1 otherwise.
 */
#include "slot_table.h"

#include <cstdint>

namespace kvdbw {
namespace {

// A slot table at an address its slots cannot live at is refused, before any of its
// fields is read.
bool aligned(LPVOID table) { return reinterpret_cast<uintptr_t>(table) % DB_SLOTTABLE_ALIGN == 0; }

// The slot at a handle that lies on a slot boundary of the table, or null.
template <typename Slot>
Slot* slot_at(LPVOID handle, LPVOID table) {
  if (!handle || !table || !aligned(table)) return nullptr;
  auto h = reinterpret_cast<uintptr_t>(handle);
  auto t = reinterpret_cast<uintptr_t>(table);
  // The unsigned subtraction below would wrap for a handle before the table.
  if (h < t) return nullptr;
  uintptr_t off = h - t;
  // If a slot took 100 bytes, offset 200 would name the third slot and 250 would be refused.
  // Nothing is read through the handle before this check passes.
  if (off >= DB_SLOTS * sizeof(Slot) || off % sizeof(Slot) != 0) return nullptr;
  return static_cast<Slot*>(handle);
}

template <typename Slot, typename InUse>
Slot* first_free(LPVOID table, InUse in_use) {
  if (!table || !aligned(table)) return nullptr;
  auto* slots = static_cast<Slot*>(table);
  for (int i = 0; i < DB_SLOTS; ++i)
    if (!in_use(slots[i])) return &slots[i];
  return nullptr;
}

}  // namespace

DBTABLESLOT* table_slot(LPVOID handle, LPVOID table) {
  auto* slot = slot_at<DBTABLESLOT>(handle, table);
  return slot && slot->state ? slot : nullptr;
}
DBINDEXSLOT* index_slot(LPVOID handle, LPVOID table) {
  auto* slot = slot_at<DBINDEXSLOT>(handle, table);
  return slot && slot->inUse ? slot : nullptr;
}
DBMEMOSLOT* memo_slot(LPVOID handle, LPVOID table) {
  auto* slot = slot_at<DBMEMOSLOT>(handle, table);
  return slot && slot->inUse ? slot : nullptr;
}

DBTABLESLOT* free_table_slot(LPVOID table) {
  return first_free<DBTABLESLOT>(table, [](const DBTABLESLOT& s) { return s.state != 0; });
}
DBINDEXSLOT* free_index_slot(LPVOID table) {
  return first_free<DBINDEXSLOT>(table, [](const DBINDEXSLOT& s) { return s.inUse != 0; });
}
DBMEMOSLOT* free_memo_slot(LPVOID table) {
  return first_free<DBMEMOSLOT>(table, [](const DBMEMOSLOT& s) { return s.inUse != 0; });
}

}  // namespace kvdbw

extern "C" {

WORD __DBFOFF(LPVOID handle, LPVOID table) { return kvdbw::table_slot(handle, table) ? 0 : 1; }
WORD __NDXOFF(LPVOID handle, LPVOID table) { return kvdbw::index_slot(handle, table) ? 0 : 1; }
WORD __DBTOFF(LPVOID handle, LPVOID table) { return kvdbw::memo_slot(handle, table) ? 0 : 1; }

}
