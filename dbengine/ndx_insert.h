// Adding and removing keys of an open index.
#pragma once

#include <kvdbw.h>

namespace kvdbw {

// DB_OK (also when the entry is there already), DB_FAIL or DB_WRITEERR.
WORD add_key(DBINDEXSLOT& s, const void* key, DWORD record);
// DB_OK, DB_NOTFOUND, DB_FAIL or DB_WRITEERR; the position is before the first key.
WORD remove_key(DBINDEXSLOT& s, const void* key, DWORD record);

}  // namespace kvdbw
