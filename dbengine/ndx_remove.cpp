// Removing a key: the leaf entry with the key and the record number goes; a leaf left
// empty is dropped from its parent, a branch left with one child is bypassed, and the
// greatest entries above follow a removed last entry. Pages are never merged.
#include "ndx_insert.h"
#include "ndx_page.h"

namespace kvdbw {

namespace {

struct Outcome {
  WORD rc = DB_OK;
  bool emptied = false;            // the page lost its last entry: drop it
  DWORD bypass_to = 0;             // the page kept one child: point at it instead
  bool greatest_changed = false;   // the page's last entry changed: greatest holds it
  Entry greatest;
};

Outcome failed(WORD rc) {
  Outcome out;
  out.rc = rc;
  return out;
}

// Forgets an abandoned page held by a level.
void drop_level(DBINDEXSLOT& s, int level) {
  if (level < DB_PAGE_LEVELS) s.levels[level].flags = uint8_t(s.levels[level].flags & kPositionFlags);
}

Outcome remove_below(DBINDEXSLOT& s, int level, DWORD page_number, const BYTE* key, DWORD record) {
  if (level >= DB_PAGE_LEVELS) return failed(DB_FAIL);
  if (WORD rc = load_page(s, level, page_number)) return failed(rc);
  Page page = page_at(s, level);
  const DWORD n = page.count();
  if (n == 0) return failed(DB_NOTFOUND);

  Outcome out;
  if (!page.branch()) {
    unsigned i = lower_bound_key(s, page, n, key);
    while (i <= n && compare_keys(s, page.key(i), key) == 0 && page.record(i) != record) ++i;
    if (i > n || compare_keys(s, page.key(i), key) != 0) return failed(DB_NOTFOUND);
    if (n == 1) {
      out.emptied = true;
      return out;
    }
    make_writable(s, level);
    page.remove(i);
    if (i == n) {
      out.greatest_changed = true;
      page.get(n - 1, out.greatest);
    }
    return out;
  }

  // Equal keys may run over several children: go on while the entry's key is the key.
  unsigned i = lower_bound_key(s, page, n - 1, key);
  Outcome below;
  for (;;) {
    s.levels[level].position = BYTE(i);
    below = remove_below(s, level + 1, page.child(i), key, record);
    if (below.rc == DB_NOTFOUND && i < n && compare_keys(s, page.key(i), key) == 0) {
      ++i;
      continue;
    }
    break;
  }
  if (below.rc != DB_OK) return below;

  if (below.emptied) {
    drop_level(s, level + 1);
    make_writable(s, level);
    page.remove(i);
    const DWORD left = n - 1;
    if (left == 0) {
      out.emptied = true;
      return out;
    }
    if (i == n) {
      out.greatest_changed = true;
      page.get(left, out.greatest);
    }
    if (left == 1) out.bypass_to = page.child(1);
    return out;
  }
  if (below.bypass_to) {
    drop_level(s, level + 1);
    make_writable(s, level);
    w16::put_u32(page.entry(i), below.bypass_to);
  }
  if (below.greatest_changed) {
    make_writable(s, level);
    page.put_branch_key(i, below.greatest);
    if (i == n) {
      out.greatest_changed = true;
      out.greatest = below.greatest;
    }
  }
  return out;
}

// The index holds no key any more: an empty root.
WORD make_empty(DBINDEXSLOT& s) {
  if (WORD rc = settle_stack(s)) return rc;
  if (WORD rc = load_page(s, 0, s.root)) return rc;
  if (s.committedNextFree <= 2) {
    // Nothing but page 1 was ever committed: the index starts again as a new one.
    s.root = 1;
    s.nextFree = 2;
    s.levels[0].page = 1;
    if (s.openRoot == 1) s.committedRootEmpty = 1;
  } else {
    // Pages of the committed tree stay as they are until the header names a new root.
    s.root = s.nextFree++;
    s.levels[0].page = s.root;
  }
  std::memset(s.levels[0].buffer, 0, kNdxPage);
  s.levels[0].flags |= kLevelChanged;
  return write_level(s, 0);
}

}  // namespace

WORD remove_key(DBINDEXSLOT& s, const void* key, DWORD record) {
  set_position_flag(s, 0);
  Outcome out = remove_below(s, 0, s.root, static_cast<const BYTE*>(key), record);
  WORD rc = out.rc;
  if (rc == DB_OK && out.emptied) {
    rc = make_empty(s);
  } else if (rc == DB_OK && out.bypass_to) {
    s.root = out.bypass_to;
    rc = settle_stack(s);
  }
  if (rc == DB_FAIL || rc == DB_WRITEERR) {
    reset_after_failure(s);
    return rc;
  }
  set_position_flag(s, DB_LEVEL_BEFORE_FIRST);
  return rc;
}

}  // namespace kvdbw
