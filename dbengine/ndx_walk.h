// Searching and stepping through an open index. Each answers the record number and the
// key of the entry it lands on.
#pragma once

#include <kvdbw.h>

namespace kvdbw {

// DB_OK on an equal key, DB_NEXTKEY on the next greater one, DB_EOF past the last,
// DB_NOTFOUND for an empty page, DB_FAIL or DB_WRITEERR.
WORD find_key(DBINDEXSLOT& s, const void* key, DWORD* record);
// DB_OK, DB_EOF past the last key, DB_NOTFOUND for an empty index, DB_FAIL, DB_WRITEERR.
WORD next_key(DBINDEXSLOT& s, void* key, DWORD* record);
// DB_OK, DB_BOF before the first key, DB_NOTFOUND, DB_FAIL, DB_WRITEERR.
WORD previous_key(DBINDEXSLOT& s, void* key, DWORD* record);
// DB_OK, DB_BOF, DB_EOF.
WORD current_key(DBINDEXSLOT& s, void* key, DWORD* record);

}  // namespace kvdbw
