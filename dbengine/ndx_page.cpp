// The index's page stack: one page per tree level, loaded on the way down from the root
// through the index's page cache, handed back to it when the level is loaded with
// another page or at a flush.
#include "ndx_page.h"

#include "dos_file.h"
#include "global_buffer.h"
#include "ndx_held_keys.h"

#include <w16/kernel_text.h>

namespace kvdbw {

// The caller makes sure the page has room and that i is within 1 to count + 1. With 5 entries and
// i = 3, entries 3 to 5 move up one place; with i = 6 nothing moves.
void Page::insert(unsigned i, const Entry& e) {
  DWORD n = count();
  std::memmove(entry(i + 1), entry(i), size_t(n + 1 - i) * entry_size);
  put(i, e);
  set_count(n + 1);
}

// With 5 entries and i = 2, entries 3 to 5 move down and the fifth place is zeroed. Zeroing
// matters when the last entry goes: page_is_sound looks at the first child even at count 0, and a
// stale number there would make the page a branch.
void Page::remove(unsigned i) {
  DWORD n = count();
  std::memmove(entry(i), entry(i + 1), size_t(n - i) * entry_size);
  std::memset(entry(n), 0, entry_size);
  set_count(n - 1);
}

namespace {

struct Collation {
  BYTE weight[256];
  Collation() { w16_collation_weights(weight); }
};

}  // namespace

const BYTE* collation_weights() {
  // Built at the first call and shared by every index from then on.
  static const Collation collation;
  return collation.weight;
}

namespace {

// Text keys over the key length; a NUL ends a key early.
int compare_texts(const BYTE* a, const BYTE* b, unsigned length) {
  const BYTE* w = collation_weights();
  for (unsigned i = 0; i < length; ++i) {
    const int x = w[a[i]], y = w[b[i]];
    // Weight 0 is the lowest, so a key that ends first sorts before a longer one with the same
    // beginning.
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

}  // namespace

int compare_keys(const DBINDEXSLOT& s, const BYTE* a, const BYTE* b) {
  if (s.numberKeys) {
    double x, y;
    // Copied out because a key in a page need not be aligned for a double: the first one starts at
    // byte 12.
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  return compare_texts(a, b, s.keyLength);
}

int compare_entries(const DBINDEXSLOT& s, const BYTE* key_a, DWORD record_a, const BYTE* key_b, DWORD record_b) {
  if (int c = compare_keys(s, key_a, key_b)) return c;
  if (record_a == record_b) return 0;
  // Record number 0 marks a branch entry. Counting it as the greater makes a search for a key and
  // record stop at the child whose greatest key equals that key, where the record may be.
  if (record_a == 0) return 1;
  if (record_b == 0) return -1;
  return record_a < record_b ? -1 : 1;
}

// A binary search that ends on the first of equal keys: for 20 among 10, 20, 20, 30 it returns 2.
// With last = 0 it returns 1.
unsigned lower_bound_key(const DBINDEXSLOT& s, const Page& page, unsigned last, const BYTE* key) {
  unsigned lo = 1, hi = last + 1;
  while (lo < hi) {
    unsigned mid = lo + (hi - lo) / 2;
    if (compare_keys(s, page.key(mid), key) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

WORD write_page(DBINDEXSLOT& s, DWORD page, const BYTE* data) {
  // The count is lowered in a copy, since the page in memory goes on in use with its pointer-only
  // entry counted. A branch with 3 children is stored with count 2.
  BYTE out[kNdxPage];
  std::memcpy(out, data, kNdxPage);
  Page view{out, s.entrySize};
  if (view.branch()) view.set_count(view.count() - 1);
  return cache_of(s).write(page, out);
}

WORD write_level(DBINDEXSLOT& s, int level) {
  DBPAGELEVEL& lv = s.levels[level];
  WORD rc = write_page(s, lv.page, lv.buffer);
  // The mark goes even when the write failed; add_key answers such a failure by dropping the whole
  // stack.
  lv.flags = uint8_t(lv.flags & ~kLevelChanged);
  return rc;
}

namespace {

// A page read from the file is used only when its counts and children are possible.
bool page_is_sound(const DBINDEXSLOT& s, int level, DWORD page_number, BYTE* data) {
  Page page{data, s.entrySize};
  DWORD n = page.count();
  if (n > s.maxEntries) return false;
  // Read straight from the bytes because Page::branch() is false at count 0, while a stored branch
  // with a single child has just that count.
  if (w16::get_u32(data + kNdxEntryStart) == 0) return true;  // a leaf: children are not followed
  // A branch: its pointer-only entry joins the count.
  if (n + 1 > s.maxEntries) return false;
  page.set_count(n + 1);
  for (unsigned i = 1; i <= n + 1; ++i) {
    DWORD child = page.child(i);
    // A child must be a page already given out, and neither this page nor one above it, so that a
    // descent cannot circle back.
    if (child == 0 || child >= s.nextFree || child == page_number) return false;
    for (int k = 0; k < level; ++k)
      if (s.levels[k].page == child) return false;
  }
  return true;
}

}  // namespace

WORD load_page(DBINDEXSLOT& s, int level, DWORD page) {
  if (level < 0 || level >= DB_PAGE_LEVELS) return DB_FAIL;
  DBPAGELEVEL& lv = s.levels[level];
  if (lv.buffer && (lv.flags & kLevelLoaded) && lv.page == page) return DB_OK;
  // The buffer is about to be reused, so a changed page has to reach the cache first.
  if (lv.buffer && (lv.flags & kLevelChanged) && (lv.flags & kLevelLoaded))
    if (WORD rc = write_level(s, level)) return rc;
  if (!lv.buffer) {
    GlobalBlock block = allocate_block(kNdxPage);
    if (!block.data) return DB_FAIL;
    lv.block = block.handle;
    lv.buffer = block.data;
    if (s.deepestLevel < level + 1) s.deepestLevel = BYTE(level + 1);
  }
  // Level 0 also carries the index's position flags, which must outlast a change of page. Dropping
  // the loaded mark now keeps a failed read from passing for a loaded page.
  lv.flags = uint8_t(lv.flags & kPositionFlags);
  lv.position = 0;
  if (page == 0 || page >= s.nextFree) return DB_FAIL;
  for (int k = 0; k < level; ++k)
    if (s.levels[k].page == page) return DB_FAIL;
  if (WORD rc = cache_of(s).read(page, lv.buffer)) return rc;
  if (!page_is_sound(s, level, page, lv.buffer)) return DB_FAIL;
  lv.page = page;
  lv.flags |= kLevelLoaded;
  return DB_OK;
}

WORD write_changed_levels(DBINDEXSLOT& s) {
  WORD rc = DB_OK;
  for (int level = 0; level < DB_PAGE_LEVELS; ++level) {
    DBPAGELEVEL& lv = s.levels[level];
    if (!(lv.flags & kLevelChanged)) continue;
    if (rc == DB_OK && lv.buffer && (lv.flags & kLevelLoaded))
      rc = write_level(s, level);
    lv.flags = uint8_t(lv.flags & ~kLevelChanged);
  }
  return rc;
}

void make_writable(DBINDEXSLOT& s, int level) {
  DBPAGELEVEL& lv = s.levels[level];
  // Numbers below committedNextFree may belong to the tree on disk. Pages given out since the last
  // flush are not in it and can change in place, as can a committed root that is empty.
  bool committed = lv.page < s.committedNextFree && !(lv.page == s.openRoot && s.committedRootEmpty);
  if (committed && !(lv.flags & kLevelChanged)) {
    DWORD moved = s.nextFree++;
    lv.page = moved;
    if (level == 0) {
      s.root = moved;
    } else {
      // The parent changes too, so it may have to move first, and so on up to the root. Its
      // position must already name the entry for this child, which is why insert_below sets it
      // before going down.
      make_writable(s, level - 1);
      Page parent = page_at(s, level - 1);
      w16::put_u32(parent.entry(s.levels[level - 1].position), moved);
    }
  }
  lv.flags |= kLevelChanged;
}

void reset_stack(DBINDEXSLOT& s) {
  for (int level = DB_PAGE_LEVELS - 1; level >= 0; --level) {
    DBPAGELEVEL& lv = s.levels[level];
    free_block(lv.block, lv.buffer);
    lv.page = 0;
    lv.position = 0;
    lv.flags = 0;
  }
  s.deepestLevel = 0;
  s.workingLevel = 0;
  s.currentLevel = 0;
  set_position_flag(s, DB_LEVEL_BEFORE_FIRST);
}

void reset_after_failure(DBINDEXSLOT& s) {
  reset_stack(s);
  forget_held_keys(s);
  if (s.pageCache) cache_of(s).forget();
  s.root = s.openRoot;
  // Numbers given out since the last flush will be given out again, so the cache had to forget the
  // pages stored under them.
  s.nextFree = s.committedNextFree;
}

// After a root split every page sits one level deeper than the stack has it, so all levels are
// loaded afresh from the new root.
WORD settle_stack(DBINDEXSLOT& s) {
  WORD rc = write_changed_levels(s);
  for (int level = 0; level < DB_PAGE_LEVELS; ++level) {
    s.levels[level].flags = uint8_t(s.levels[level].flags & kPositionFlags);
    s.levels[level].page = 0;
    s.levels[level].position = 0;
  }
  return rc;
}

WORD commit_header(DBINDEXSLOT& s) {
  // Only the cache is flushed here: changed levels must have been handed to it before. The header
  // follows, so it never names a page not yet written.
  if (WORD rc = cache_of(s).flush()) return rc;
  if (s.root != s.openRoot || s.nextFree != s.openNextFree) {
    BYTE bytes[8];
    w16::put_u32(bytes, s.root);
    w16::put_u32(bytes + 4, s.nextFree);
    if (WORD rc = write_at(s.file, 0, bytes, sizeof bytes)) return rc;
    s.openRoot = s.root;
    s.openNextFree = s.nextFree;
  }
  // From here on, make_writable moves the pages of this tree before they change.
  s.committedNextFree = s.nextFree;
  BYTE count[4];
  if (read_at(s.file, uint64_t(s.root) * kNdxPage, count, sizeof count) != int64_t(sizeof count)) return DB_FAIL;
  s.committedRootEmpty = w16::get_u32(count) == 0 ? 1 : 0;
  return DB_OK;
}

}  // namespace kvdbw
