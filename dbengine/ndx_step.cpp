// Stepping through an index in key order from the current position, up the page stack
// when a page runs out and down to the first (or last) leaf entry of the next subtree.
#include "ndx_page.h"
#include "ndx_walk.h"

namespace kvdbw {

namespace {

void report(const DBINDEXSLOT& s, int level, void* key, DWORD* record) {
  Page page = page_at(s, level);
  unsigned pos = s.levels[level].position;
  if (record) *record = page.record(pos);
  if (key) std::memcpy(key, page.key(pos), s.keyLength);
}

// Down from a level's position to a leaf, taking the first (or last) entry of every
// page on the way.
WORD descend(DBINDEXSLOT& s, int level, bool last, void* key, DWORD* record) {
  for (;;) {
    Page page = page_at(s, level);
    if (!page.branch()) break;
    DWORD child = page.child(s.levels[level].position);
    ++level;
    s.workingLevel = BYTE(level);
    if (WORD rc = load_page(s, level, child)) return rc;
    DWORD n = page_at(s, level).count();
    if (n == 0) return DB_FAIL;  // an empty page below a branch is damage
    s.levels[level].position = BYTE(last ? n : 1);
  }
  s.currentLevel = BYTE(level);
  report(s, level, key, record);
  return DB_OK;
}

// From the root: the first or the last key.
WORD from_root(DBINDEXSLOT& s, bool last, void* key, DWORD* record) {
  set_position_flag(s, 0);
  s.workingLevel = 0;
  if (WORD rc = load_page(s, 0, s.root)) return rc;
  DWORD n = page_at(s, 0).count();
  if (n == 0) {
    set_position_flag(s, DB_LEVEL_BEFORE_FIRST);
    return DB_NOTFOUND;
  }
  s.levels[0].position = BYTE(last ? n : 1);
  return descend(s, 0, last, key, record);
}

WORD finish(DBINDEXSLOT& s, WORD rc) {
  if (rc == DB_FAIL || rc == DB_WRITEERR) reset_after_failure(s);
  return rc;
}

// The current position is usable only while its pages are still in the stack.
bool positioned(const DBINDEXSLOT& s) {
  for (int level = 0; level <= s.currentLevel; ++level)
    if (!(s.levels[level].flags & kLevelLoaded) || !s.levels[level].buffer || s.levels[level].position == 0) return false;
  return true;
}

}  // namespace

WORD next_key(DBINDEXSLOT& s, void* key, DWORD* record) {
  if (position_flags(s) & DB_LEVEL_PAST_END) return DB_EOF;
  if ((position_flags(s) & DB_LEVEL_BEFORE_FIRST) || !positioned(s)) return finish(s, from_root(s, false, key, record));
  int level = s.currentLevel;
  unsigned pos = s.levels[level].position + 1u;
  while (pos > page_at(s, level).count()) {
    if (level == 0) {
      set_position_flag(s, DB_LEVEL_PAST_END);
      return DB_EOF;
    }
    --level;
    pos = s.levels[level].position + 1u;
  }
  s.levels[level].position = BYTE(pos);
  return finish(s, descend(s, level, false, key, record));
}

WORD previous_key(DBINDEXSLOT& s, void* key, DWORD* record) {
  if (position_flags(s) & DB_LEVEL_BEFORE_FIRST) return DB_BOF;
  if ((position_flags(s) & DB_LEVEL_PAST_END) || !positioned(s)) return finish(s, from_root(s, true, key, record));
  int level = s.currentLevel;
  unsigned pos = s.levels[level].position - 1u;
  while (pos == 0) {
    if (level == 0) {
      set_position_flag(s, DB_LEVEL_BEFORE_FIRST);
      return DB_BOF;
    }
    --level;
    pos = s.levels[level].position - 1u;
  }
  s.levels[level].position = BYTE(pos);
  return finish(s, descend(s, level, true, key, record));
}

WORD current_key(DBINDEXSLOT& s, void* key, DWORD* record) {
  if (position_flags(s) & DB_LEVEL_BEFORE_FIRST) return DB_BOF;
  if (position_flags(s) & DB_LEVEL_PAST_END) return DB_EOF;
  if (!positioned(s)) return DB_BOF;
  report(s, s.currentLevel, key, record);
  return DB_OK;
}

}  // namespace kvdbw
