// The module's slot tables for the database file engine: one each for tables, indexes
// and memo files.
#pragma once

#include <kvdbw.h>

namespace kvdbmn {

struct EngineSlots {
  DBTABLESLOT tables[DB_SLOTS];
  DBINDEXSLOT indexes[DB_SLOTS];
  DBMEMOSLOT memos[DB_SLOTS];
};
EngineSlots& engineSlots();
inline LPVOID tableSlots() { return engineSlots().tables; }
inline LPVOID indexSlots() { return engineSlots().indexes; }
inline LPVOID memoSlots() { return engineSlots().memos; }

}  // namespace kvdbmn
