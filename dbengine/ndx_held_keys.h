// Keys added to an index and not yet put into its tree.
//
// Adding keys one by one in random order to a tree larger than the page cache costs a
// page read and a page write for most keys. So an added key is held in memory, and the
// held keys go into the tree together, in key order, before anything reads or changes
// the tree another way (a search, a step, a removal, a flush, a close) or when the held
// keys fill their limit. In key order, consecutive keys meet the pages the level stack
// already holds, and a run of keys past the end of a leaf fills the leaf before it
// splits, so a build of a whole index touches each page about once.
//
// A failure while the held keys go in surfaces at the call that put them in, and takes
// the index back to its last flush, as a failed add always did.
#pragma once

#include <kvdbw.h>

#include <cstddef>

namespace kvdbw {

// Adds an entry, holding it when it can. DB_OK, or a status of putting held keys in.
WORD hold_key(DBINDEXSLOT& s, const void* key, DWORD record);
// Puts every held key into the tree; the position stays as it was. DB_OK, DB_FAIL or
// DB_WRITEERR.
WORD put_held_keys(DBINDEXSLOT& s);
// Forgets the held keys (after a failure: the index goes back to its last flush).
void forget_held_keys(DBINDEXSLOT& s);
// Forgets the held keys and frees their memory (at close).
void drop_held_keys(DBINDEXSLOT& s);

// The bytes of held entries an index keeps at most; a test control makes it small to
// show that the limit changes nothing in the files. 0 restores the normal limit.
void set_held_key_bytes(size_t bytes);

}  // namespace kvdbw
