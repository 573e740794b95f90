// Index files (.NDX): a B-tree of 512-byte pages, page k at byte 512 x k.
//
// Page 0, the header:
//   0   4    root page (1 in a new file)
//   4   4    next free page (2 in a new file); pages are never reused
//   8   4    zero
//   12  2    key length: 1 to 100 for text keys, 8 for number and date keys (doubles)
//   14  2    most entries a page holds: 504 / (key length + 8)
//   16  2    key type: 0 text, 1 number or date
//   18  2    entry size: key length + 8
//   20  4    zero
//   24  ...  key expression, NUL-terminated
// Pages 1 and up:
//   0   4    number of keyed entries
//   4   ...  entries: child page (0 in a leaf), record number, key
// A branch page holds one more entry after its keyed ones, of which only the child
// counts; in memory the count includes it. A branch entry carries the greatest key of
// the subtree under its child and record number 0, as other readers of the format expect
// (a record number there would be read as one more entry). Equal keys are ordered by
// record number.
//
// Crash safety: the tree that the header on disk names is never written over. A page of
// it that changes is first given a new page number (its parent's entry, and so on up to
// the root, follow); the header is written last, at a flush, after every changed page.
// A file left by a process that died therefore holds the tree of its last flush, plus
// pages nothing names. The one exception is an empty root, which holds nothing to lose.
#pragma once

#include <kvdbw.h>
#include <w16/byte_io.h>

#include "ndx_page_cache.h"

#include <cstdint>
#include <cstring>

namespace kvdbw {

constexpr size_t kNdxPage = 512;
constexpr size_t kNdxEntryStart = 4;
constexpr size_t kNdxKeyAt = 8;
constexpr size_t kNdxExpressionAt = 24;
constexpr uint8_t kLevelLoaded = DB_LEVEL_LOADED;
constexpr uint8_t kLevelChanged = 0x02;
constexpr uint8_t kPositionFlags = DB_LEVEL_PAST_END | DB_LEVEL_BEFORE_FIRST;

// One entry as bytes: child page, record number, key.
struct Entry {
  BYTE bytes[4 + 4 + 104] = {};
  DWORD child() const { return w16::get_u32(bytes); }
  DWORD record() const { return w16::get_u32(bytes + 4); }
  const BYTE* key() const { return bytes + kNdxKeyAt; }
  void set_child(DWORD c) { w16::put_u32(bytes, c); }
  // The entry a branch page holds for a child whose greatest entry this is.
  Entry for_branch(DWORD c) const {
    Entry e = *this;
    w16::put_u32(e.bytes, c);
    w16::put_u32(e.bytes + 4, 0);
    return e;
  }
};

// A page in memory.
struct Page {
  BYTE* data;
  unsigned entry_size;

  DWORD count() const { return w16::get_u32(data); }
  void set_count(DWORD n) { w16::put_u32(data, n); }
  BYTE* entry(unsigned i) const { return data + kNdxEntryStart + size_t(i - 1) * entry_size; }  // 1-based
  DWORD child(unsigned i) const { return w16::get_u32(entry(i)); }
  DWORD record(unsigned i) const { return w16::get_u32(entry(i) + 4); }
  const BYTE* key(unsigned i) const { return entry(i) + kNdxKeyAt; }
  bool branch() const { return count() > 0 && child(1) != 0; }
  void get(unsigned i, Entry& e) const { std::memcpy(e.bytes, entry(i), entry_size); }
  void put(unsigned i, const Entry& e) { std::memcpy(entry(i), e.bytes, entry_size); }
  // A branch entry for a subtree whose greatest entry is e: e's key, record number 0;
  // the child stays.
  void put_branch_key(unsigned i, const Entry& e) {
    w16::put_u32(entry(i) + 4, 0);
    std::memcpy(entry(i) + kNdxKeyAt, e.bytes + kNdxKeyAt, entry_size - kNdxKeyAt);
  }
  void insert(unsigned i, const Entry& e);
  void remove(unsigned i);
};

inline PageCache& cache_of(const DBINDEXSLOT& s) { return *static_cast<PageCache*>(s.pageCache); }

inline Page page_at(const DBINDEXSLOT& s, int level) { return Page{s.levels[level].buffer, s.entrySize}; }

// lstrcmpi's order as byte weights (see w16_collation_weights): comparing weights in the
// engine saves a call and two copies per comparison, which is most of an index's work.
const BYTE* collation_weights();
// Key order: text keys without regard to case by the system's collation, over at most
// the key length (a NUL ends a key early); number and date keys as doubles.
int compare_keys(const DBINDEXSLOT& s, const BYTE* a, const BYTE* b);
// Key, then record number; an entry with record number 0 counts as the greater.
int compare_entries(const DBINDEXSLOT& s, const BYTE* key_a, DWORD record_a, const BYTE* key_b, DWORD record_b);
// The first keyed entry (1..last) whose key is not below key, or last + 1.
unsigned lower_bound_key(const DBINDEXSLOT& s, const Page& page, unsigned last, const BYTE* key);

// Loads a page into a level, writing back the page the level held when it changed, and
// checks it. DB_OK, DB_FAIL (seek, read, memory, a damaged page) or DB_WRITEERR.
WORD load_page(DBINDEXSLOT& s, int level, DWORD page);
// Writes a level's page; it is clean afterwards.
WORD write_level(DBINDEXSLOT& s, int level);
// Hands a page image from memory to the cache (branch count without its pointer-only
// entry).
WORD write_page(DBINDEXSLOT& s, DWORD page, const BYTE* data);
// Writes every changed level; the first failure stops the writing, and every level is
// clean afterwards.
WORD write_changed_levels(DBINDEXSLOT& s);
// Makes a level's page ready for a change: a page of the committed tree moves to a new
// page number first, and its parent's entry with it.
void make_writable(DBINDEXSLOT& s, int level);
// Drops every level's page and buffer, unwritten changes included; the position becomes
// before the first key.
void reset_stack(DBINDEXSLOT& s);
// reset_stack after a failure: the tree goes back to that of the last flush, and the
// cache forgets every page.
void reset_after_failure(DBINDEXSLOT& s);
// Writes the changed levels, then forgets every page but keeps the buffers.
WORD settle_stack(DBINDEXSLOT& s);

// Writes the cache's dirty pages, then root and next free page into the header when they
// changed, and takes the tree now on disk as the committed one.
WORD commit_header(DBINDEXSLOT& s);

inline void set_position_flag(DBINDEXSLOT& s, uint8_t flag) {
  s.levels[0].flags = uint8_t((s.levels[0].flags & ~kPositionFlags) | flag);
}
inline uint8_t position_flags(const DBINDEXSLOT& s) { return s.levels[0].flags & kPositionFlags; }

}  // namespace kvdbw
