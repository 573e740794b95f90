// Adding a key: down from the root to the leaf where the entry belongs, then back up,
// splitting full pages and carrying changed greatest entries into the parents.
#include "ndx_insert.h"

#include "ndx_page.h"

namespace kvdbw {

namespace {

struct Outcome {
  WORD rc = DB_OK;
  bool greatest_changed = false;  // the page's last entry changed: greatest holds it
  bool split = false;             // the page split: left and right with their greatest
  Entry greatest;
  DWORD left_page = 0, right_page = 0;
  Entry left_greatest, right_greatest;
};

Outcome failed(WORD rc) {
  Outcome out;
  out.rc = rc;
  return out;
}

// The greatest entry under a page: follow the last children down to a leaf.
WORD greatest_below(DBINDEXSLOT& s, int level, DWORD page, Entry& out) {
  for (;;) {
    if (WORD rc = load_page(s, level, page)) return rc;
    Page p = page_at(s, level);
    DWORD n = p.count();
    if (n == 0) return DB_FAIL;
    if (!p.branch()) {
      p.get(n, out);
      return DB_OK;
    }
    page = p.child(n);
    ++level;
  }
}

// The least entry under a page: follow the first children down to a leaf.
WORD least_below(DBINDEXSLOT& s, int level, DWORD page, Entry& out) {
  for (;;) {
    if (WORD rc = load_page(s, level, page)) return rc;
    Page p = page_at(s, level);
    if (p.count() == 0) return DB_FAIL;
    if (!p.branch()) {
      p.get(1, out);
      return DB_OK;
    }
    page = p.child(1);
    ++level;
  }
}

// Puts an entry at a position of the level's page, splitting the page when it is full.
Outcome insert_entry(DBINDEXSLOT& s, int level, unsigned pos, const Entry& e) {
  Outcome out;
  make_writable(s, level);
  Page page = page_at(s, level);
  const DWORD n = page.count();
  const bool branch = page.branch() || e.child() != 0;
  if (n < s.maxEntries) {
    page.insert(pos, e);
    if (pos == n + 1) {
      out.greatest_changed = true;
      out.greatest = e;
    }
    return out;
  }

  // Split: the old page keeps the first half, a new page takes the rest, and the new
  // entry goes into the half its position falls into. An entry past the end of a full
  // leaf starts the new page alone: keys added in order then fill every leaf, where
  // halves would leave each one half empty.
  unsigned keep = unsigned(n / 2);
  if (n % 2 == 1 && pos > keep + 1) ++keep;
  if (!branch && pos == n + 1) keep = unsigned(n);
  BYTE right_data[kNdxPage] = {};
  Page right{right_data, s.entrySize};
  std::memcpy(right.entry(1), page.entry(keep + 1), size_t(n - keep) * s.entrySize);
  right.set_count(n - keep);
  std::memset(page.entry(keep + 1), 0, size_t(n - keep) * s.entrySize);
  page.set_count(keep);
  if (pos <= keep)
    page.insert(pos, e);
  else
    right.insert(pos - keep, e);

  const DWORD right_number = s.nextFree++;
  if (WORD rc = write_page(s, right_number, right_data)) return failed(rc);
  if (WORD rc = write_level(s, level)) return failed(rc);

  out.left_page = s.levels[level].page;
  out.right_page = right_number;
  page.get(page.count(), out.left_greatest);
  if (branch) {
    if (WORD rc = greatest_below(s, level + 1, right.child(right.count()), out.right_greatest))
      return failed(rc);
  } else {
    right.get(right.count(), out.right_greatest);
  }

  if (level == 0) {
    // A new root over the two halves, on the page after the new one.
    const DWORD root_number = s.nextFree++;
    BYTE root_data[kNdxPage] = {};
    Page root{root_data, s.entrySize};
    root.insert(1, out.left_greatest.for_branch(out.left_page));
    root.insert(2, out.right_greatest.for_branch(out.right_page));
    if (WORD rc = write_page(s, root_number, root_data)) return failed(rc);
    s.root = root_number;
    if (WORD rc = settle_stack(s)) return failed(rc);
    return Outcome{};
  }
  out.split = true;
  return out;
}

Outcome insert_below(DBINDEXSLOT& s, int level, DWORD page_number, const Entry& e) {
  if (level >= DB_PAGE_LEVELS) return failed(DB_FAIL);
  if (WORD rc = load_page(s, level, page_number)) return failed(rc);
  Page page = page_at(s, level);
  const DWORD n = page.count();
  const BYTE* key = e.key();
  const DWORD record = e.record();

  if (!page.branch()) {
    unsigned pos = lower_bound_key(s, page, n, key);
    while (pos <= n && compare_entries(s, page.key(pos), page.record(pos), key, record) < 0) ++pos;
    if (pos <= n && compare_entries(s, page.key(pos), page.record(pos), key, record) == 0) return Outcome{};
    return insert_entry(s, level, pos, e);
  }

  // The child whose greatest key is not below the new one; the last child otherwise.
  // Equal keys may run on into the next children: the entry goes on past a child while
  // the next one starts at or below it, so that equal keys stay in record order.
  unsigned pos = lower_bound_key(s, page, n - 1, key);
  while (pos <= n - 1 && compare_entries(s, page.key(pos), page.record(pos), key, record) < 0) ++pos;
  while (pos <= n - 1 && compare_keys(s, page.key(pos), key) == 0) {
    Entry first;
    if (WORD rc = least_below(s, level + 1, page.child(pos + 1), first)) return failed(rc);
    page = page_at(s, level);
    if (compare_entries(s, first.key(), first.record(), key, record) > 0) break;
    ++pos;
  }
  s.levels[level].position = BYTE(pos);
  Outcome below = insert_below(s, level + 1, page.child(pos), e);
  if (below.rc != DB_OK || (!below.split && !below.greatest_changed)) return below;

  make_writable(s, level);
  page = page_at(s, level);
  if (below.split) {
    page.put(pos, below.left_greatest.for_branch(below.left_page));
    return insert_entry(s, level, pos + 1, below.right_greatest.for_branch(below.right_page));
  }
  page.put_branch_key(pos, below.greatest);
  Outcome out;
  if (pos == n) {
    out.greatest_changed = true;
    out.greatest = below.greatest;
  }
  return out;
}

}  // namespace

WORD add_key(DBINDEXSLOT& s, const void* key, DWORD record) {
  Entry e;
  std::memcpy(e.bytes + kNdxKeyAt, key, s.keyLength);
  w16::put_u32(e.bytes + 4, record);
  set_position_flag(s, 0);
  Outcome out = insert_below(s, 0, s.root, e);
  if (out.rc != DB_OK) {
    reset_after_failure(s);
    return out.rc;
  }
  // No entry is current after an insertion: stepping starts again from the first key.
  set_position_flag(s, DB_LEVEL_BEFORE_FIRST);
  return DB_OK;
}

}  // namespace kvdbw
