// The index entry points: create, open, close, flush, key expression, and the key calls.
#include <kvdbw.h>

#include "dos_file.h"
#include "global_buffer.h"
#include "ndx_held_keys.h"
#include "ndx_insert.h"
#include "ndx_page.h"
#include "ndx_walk.h"
#include "slot_table.h"

#include <w16/byte_io.h>

#include <cstring>

namespace kvdbw {

namespace {

constexpr size_t kMinEntries = 2;

// The most entries of an entry size that a page holds.
unsigned entries_per_page(unsigned entry_size) { return (kNdxPage - 8) / entry_size; }

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Reads and checks the header of an open index file into the slot: DB_OK, DB_FAIL when it
// cannot be read, DB_BADNDX when it cannot be an index.
WORD read_header(HFILE file, DBINDEXSLOT& s) {
  BYTE header[kNdxPage];
  // A file shorter than one page ends here as DB_FAIL, not as DB_BADNDX.
  if (read_at(file, 0, header, kNdxPage) != int64_t(kNdxPage)) return DB_FAIL;
  w16::ByteReader r(std::span<const uint8_t>(header, kNdxPage));
  DWORD root = r.u32();
  DWORD next_free = r.u32();
  r.skip(4);
  unsigned key_length = r.u16();
  unsigned max_entries = r.u16();
  unsigned key_type = r.u16();
  unsigned entry_size = r.u16();
  if (key_type > 1) return DB_BADNDX;
  // Number keys are doubles, so key type 1 allows no length but 8.
  if (key_length < 1 || key_length > DB_MAX_KEYLEN || (key_type == 1 && key_length != 8)) return DB_BADNDX;
  // Writers round the entry size up to four bytes, or not.
  if (entry_size < key_length + 8 || entry_size > ((key_length + 8 + 3) & ~3u)) return DB_BADNDX;
  // Keeps the last entry a full page can have inside the page.
  if (max_entries < kMinEntries || kNdxEntryStart + size_t(max_entries) * entry_size > kNdxPage) return DB_BADNDX;
  int64_t length = file_length(file);
  if (length < 0) return DB_FAIL;
  // Rounded up, so a cut-off last page still counts as a page. The root is held to more: it must
  // lie whole within the file.
  DWORD pages = DWORD((uint64_t(length) + kNdxPage - 1) / kNdxPage);
  // root < next_free is known by the time root + 1 is formed, so the sum cannot wrap.
  if (root < 1 || root >= next_free || next_free > pages || uint64_t(root + 1) * kNdxPage > uint64_t(length))
    return DB_BADNDX;
  BYTE count[4];
  if (read_at(file, uint64_t(root) * kNdxPage, count, sizeof count) != int64_t(sizeof count)) return DB_FAIL;

  // Nothing in the slot is set before the last check has passed. The opened, current and committed
  // values start out equal, since nothing has changed yet.
  s.openRoot = s.root = root;
  s.openNextFree = s.nextFree = next_free;
  s.committedNextFree = next_free;
  // A page begins with its entry count; 0 in the root means an empty tree.
  s.committedRootEmpty = w16::get_u32(count) == 0 ? 1 : 0;
  s.keyLength = BYTE(key_length);
  s.entrySize = BYTE(entry_size);
  s.maxEntries = BYTE(max_entries);
  s.numberKeys = BYTE(key_type);
  return DB_OK;
}

// Pages to the file, then the header. A failure takes the tree back to that of the last
// flush, which the file still holds whole.
WORD flush_index(DBINDEXSLOT& s) {
  // The order matters. Held keys go into the tree first, since that changes pages which the next
  // step must write. The header goes last, so that the file does not name a root whose page is not
  // written yet.
  WORD rc = put_held_keys(s);
  if (rc != DB_OK) return rc;
  rc = write_changed_levels(s);
  if (rc == DB_OK) rc = commit_header(s);
  if (rc != DB_OK) reset_after_failure(s);
  return rc;
}

void drop_cache(DBINDEXSLOT& s) {
  PageCache::destroy(static_cast<PageCache*>(s.pageCache));
  s.pageCache = nullptr;
}

}  // namespace

}  // namespace kvdbw

using namespace kvdbw;

extern "C" {

WORD _DBICREAT(LPCSTR path, LPCSTR expression, WORD key_length, WORD type_letter) {
  if (!path || !expression) return DB_FAIL;
  char type = upper(char(type_letter));
  // Only the low byte counts: 010Ah asks for 10. Types D and N ignore it and take 8, the size of a
  // double.
  unsigned length = key_length & 0xFF;
  if (type == 'D' || type == 'N')
    length = 8;
  else if (type != 'C')
    return DB_FAIL;
  if (length == 0 || length > DB_MAX_KEYLEN) return DB_FAIL;
  // Looks at most one character past the limit, so a text that is too long is noticed without
  // being read to its end.
  size_t text = strnlen(expression, DB_MAX_KEYEXPR + 1);
  if (text == 0 || text > DB_MAX_KEYEXPR) return DB_BADEXPR;

  ScopedBlock file_bytes(2 * kNdxPage);
  if (!file_bytes) return DB_FAIL;
  BYTE* h = file_bytes.data();
  // Page 0 is the header, page 1 the root and page 2 the next free one. The block comes
  // zero-filled, so the root page has an entry count of 0 and needs no further setup.
  w16::put_u32(h + 0, 1);
  w16::put_u32(h + 4, 2);
  w16::put_u16(h + 12, uint16_t(length));
  w16::put_u16(h + 14, uint16_t(entries_per_page(length + 8)));
  w16::put_u16(h + 16, type == 'C' ? 0 : 1);
  // The entry size is stored unrounded, 18 for a key of 10, the least that read_header accepts.
  w16::put_u16(h + 18, uint16_t(length + 8));
  // The NUL is not copied; the zero-filled block supplies it.
  std::memcpy(h + kNdxExpressionAt, expression, text);
  HFILE file = create_file(path);
  if (file == HFILE_ERROR) return DB_FAIL;
  WORD rc = write_at(file, 0, h, 2 * kNdxPage);
  // The file is closed whatever the write gave, and a failed close spoils only a result that was
  // good so far.
  if (close_file(file) != DB_OK && rc == DB_OK) rc = DB_WRITEERR;
  return rc == DB_OK ? DB_OK : DB_WRITEERR;
}

WORD _DBIOPEN(LPCSTR path, LPVOID* handle, LPVOID table) {
  if (!path || !handle) return DB_FAIL;
  // The slot is looked for before the file is opened, so a full table leaves no file to close.
  DBINDEXSLOT* slot = free_index_slot(table);
  if (!slot) return DB_FAIL;
  HFILE file = open_for_update(path);
  if (file == HFILE_ERROR) return DB_FAIL;
  std::memset(slot, 0, sizeof *slot);
  // read_header fills the slot while inUse is still 0. The failure paths below clear it again and
  // close the file, and the slot is marked taken only once file and cache both exist.
  WORD rc = read_header(file, *slot);
  if (rc != DB_OK) {
    std::memset(slot, 0, sizeof *slot);
    close_file(file);
    return rc;
  }
  slot->pageCache = PageCache::create(file);
  if (!slot->pageCache) {
    std::memset(slot, 0, sizeof *slot);
    close_file(file);
    return DB_FAIL;
  }
  slot->file = file;
  slot->inUse = 1;
  // The position starts before the first key, as after _DBREWIND.
  set_position_flag(*slot, DB_LEVEL_BEFORE_FIRST);
  *handle = slot;
  return DB_OK;
}

WORD _DBICLOSE(LPVOID handle, LPVOID table) {
  DBINDEXSLOT* slot = index_slot(handle, table);
  if (!slot) return DB_FAIL;
  // The flush needs the held keys, the cache and the file, so it comes before they are dropped. If
  // it fails, the rest is still released and the handle is gone; the caller learns of it as
  // DB_WRITEERR.
  WORD rc = flush_index(*slot);
  if (rc != DB_OK) rc = DB_WRITEERR;
  reset_stack(*slot);
  drop_held_keys(*slot);
  drop_cache(*slot);
  if (close_file(slot->file) != DB_OK && rc == DB_OK) rc = DB_FAIL;
  std::memset(slot, 0, sizeof *slot);
  return rc;
}

WORD _DBIFLSH(LPVOID handle, LPVOID table) {
  DBINDEXSLOT* slot = index_slot(handle, table);
  if (!slot) return DB_FAIL;
  return flush_index(*slot);
}

WORD _DBKEXPR(LPVOID handle, LPSTR type_letter, LPSTR expression, WORD* expression_length, BYTE* key_length,
              LPVOID table) {
  DBINDEXSLOT* slot = index_slot(handle, table);
  if (!slot) return DB_FAIL;
  BYTE header[kNdxPage];
  // The slot does not keep the expression, so the header page is read again on each call.
  if (read_at(slot->file, 0, header, kNdxPage) != int64_t(kNdxPage)) {
    reset_after_failure(*slot);
    return DB_FAIL;
  }
  const char* text = reinterpret_cast<const char*>(header + kNdxExpressionAt);
  size_t length = strnlen(text, DB_MAX_KEYEXPR + 1);
  // No NUL within the limit means that the header holds no valid expression.
  if (length > DB_MAX_KEYEXPR) {
    reset_after_failure(*slot);
    return DB_BADNDX;
  }
  if (expression) {
    std::memcpy(expression, text, length);
    // The caller's buffer needs room for the text and this NUL, up to DB_MAX_KEYEXPR + 1 bytes.
    expression[length] = 0;
  }
  if (expression_length) *expression_length = WORD(length);
  if (key_length) *key_length = slot->keyLength;
  // A date index answers 'N' too, because _DBICREAT stores D and N as the same key type.
  if (type_letter) *type_letter = slot->numberKeys ? 'N' : 'C';
  return DB_OK;
}

WORD _DBAKEY(LPVOID handle, LPCVOID key, DWORD record, LPVOID table) {
  DBINDEXSLOT* slot = index_slot(handle, table);
  if (!slot || !key) return DB_FAIL;
  if (record < 1) return DB_BADRECNO;
  // The key is only held here. It reaches the tree with the next flush, close, removal, search or
  // move.
  return hold_key(*slot, key, record);
}

WORD _DBRMVKEY(LPVOID handle, LPCVOID key, DWORD record, LPVOID table) {
  DBINDEXSLOT* slot = index_slot(handle, table);
  if (!slot || !key) return DB_FAIL;
  // Held keys go into the tree first, here and in the search and walking calls below, so that a
  // key just added can be found, passed or removed.
  if (WORD rc = put_held_keys(*slot)) return rc;
  return remove_key(*slot, key, record);
}

WORD _DBTKEY(LPVOID handle, LPCVOID key, DWORD* record, LPVOID table) {
  DBINDEXSLOT* slot = index_slot(handle, table);
  if (!slot || !key) return DB_FAIL;
  if (WORD rc = put_held_keys(*slot)) return rc;
  return find_key(*slot, key, record);
}

WORD _DBNKEY(LPVOID handle, LPVOID key, DWORD* record, LPVOID table) {
  DBINDEXSLOT* slot = index_slot(handle, table);
  if (!slot) return DB_FAIL;
  if (WORD rc = put_held_keys(*slot)) return rc;
  return next_key(*slot, key, record);
}

WORD _DBPKEY(LPVOID handle, LPVOID key, DWORD* record, LPVOID table) {
  DBINDEXSLOT* slot = index_slot(handle, table);
  if (!slot) return DB_FAIL;
  if (WORD rc = put_held_keys(*slot)) return rc;
  return previous_key(*slot, key, record);
}

WORD _DBCKEY(LPVOID handle, LPVOID key, DWORD* record, LPVOID table) {
  DBINDEXSLOT* slot = index_slot(handle, table);
  if (!slot) return DB_FAIL;
  if (WORD rc = put_held_keys(*slot)) return rc;
  return current_key(*slot, key, record);
}

WORD _DBREWIND(LPVOID handle, LPVOID table) {
  DBINDEXSLOT* slot = index_slot(handle, table);
  if (!slot) return DB_FAIL;
  // Sets the position only; held keys wait for the next call that needs the tree.
  set_position_flag(*slot, DB_LEVEL_BEFORE_FIRST);
  return DB_OK;
}

WORD _DBFWD(LPVOID handle, LPVOID table) {
  DBINDEXSLOT* slot = index_slot(handle, table);
  if (!slot) return DB_FAIL;
  // The counterpart of _DBREWIND, for walking back with _DBPKEY.
  set_position_flag(*slot, DB_LEVEL_PAST_END);
  return DB_OK;
}

}  // extern "C"
