// Searching an index for a key: down from the root through the first entry whose key is
// not below the search key; record numbers are not compared.
#include "ndx_page.h"
#include "ndx_walk.h"

namespace kvdbw {

WORD find_key(DBINDEXSLOT& s, const void* key, DWORD* record) {
  const BYTE* wanted = static_cast<const BYTE*>(key);
  set_position_flag(s, 0);
  DWORD page_number = s.root;
  for (int level = 0;; ++level) {
    s.workingLevel = BYTE(level);
    if (WORD rc = load_page(s, level, page_number)) {
      reset_after_failure(s);
      return rc;
    }
    Page page = page_at(s, level);
    const DWORD n = page.count();
    if (n == 0) {
      set_position_flag(s, DB_LEVEL_BEFORE_FIRST);
      return DB_NOTFOUND;
    }
    if (page.branch()) {
      unsigned pos = lower_bound_key(s, page, n - 1, wanted);
      s.levels[level].position = BYTE(pos);
      page_number = page.child(pos);
      continue;
    }
    unsigned pos = lower_bound_key(s, page, n, wanted);
    if (pos > n) {
      s.levels[level].position = BYTE(n);
      s.currentLevel = BYTE(level);
      set_position_flag(s, DB_LEVEL_PAST_END);
      return DB_EOF;
    }
    s.levels[level].position = BYTE(pos);
    s.currentLevel = BYTE(level);
    if (record) *record = page.record(pos);
    return compare_keys(s, page.key(pos), wanted) == 0 ? DB_OK : DB_NEXTKEY;
  }
}

}  // namespace kvdbw
