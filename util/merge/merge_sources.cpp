// Mail merge sources: the field list, opening and counting a source, and fetching a field
// of a merge record. Tables are read through the database engine, loaded at run time (it
// links this library) with slot tables of our own; text files by MergeTextReader.
#include "merge/merge_sources.h"

#include <kvdbw.h>
#include <module_protocol.h>

#include <w16/byte_io.h>
#include <w16/windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/library_state.h"
#include "merge/merge_text_reader.h"

namespace kvutil {

// Opens merge sources, lists their fields, counts their records and fetches single values.
// _DATABASE opens the one source held in g_source, and _GETMAILMERGESTRING needs it for any record
// but 0, which stands for the field names. Record numbers count only records that take part, so
// the table searches translate them into physical numbers, helped by a cursor and by the ring
// _UTINITPRINT sets up. _READDATAFIELDS reads table headers from the file itself, without the
// engine. The pointers in g_merge stay the caller's and are read at each use.
MergeContext g_merge;

namespace {

// The engine calls the merge makes, bound by name.
struct Engine {
  HINSTANCE library = 0;
  decltype(&_DBOPEN) open = nullptr;
  decltype(&_DBCLOSE) close = nullptr;
  decltype(&_DBGETF) fields = nullptr;
  decltype(&_DBSIZE) size = nullptr;
  decltype(&_DBGETR) read = nullptr;
  decltype(&_DBIOPEN) index_open = nullptr;
  decltype(&_DBICLOSE) index_close = nullptr;
  decltype(&_DBREWIND) rewind = nullptr;
  decltype(&_DBNKEY) next_key = nullptr;

  // All or nothing: if one name is missing, the library is freed again and every pointer is null,
  // so a loaded engine needs no checks before its calls.
  bool load() {
    library = LoadLibrary("KVDBW");
    // LoadLibrary in 16-bit Windows reports failure by a value below 32, not only by 0.
    if (library < 32) {
      library = 0;
      return false;
    }
    auto bind = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(GetProcAddress(library, name));
      return fn != nullptr;
    };
    if (bind(open, "_DBOPEN") && bind(close, "_DBCLOSE") && bind(fields, "_DBGETF") &&
        bind(size, "_DBSIZE") && bind(read, "_DBGETR") && bind(index_open, "_DBIOPEN") &&
        bind(index_close, "_DBICLOSE") && bind(rewind, "_DBREWIND") && bind(next_key, "_DBNKEY"))
      return true;
    unload();
    return false;
  }
  void unload() {
    if (library) FreeLibrary(library);
    *this = Engine{};
  }
};

// A position the fetch can start from: the merge record number and its physical record.
struct Place {
  // Both numbers 0 mean the place before the first record, from which a scan starts at physical
  // record 1.
  DWORD physical = 0;
  DWORD merge = 0;
};

// An open table: its handles in our slot tables, field layout and the last image read.
struct OpenTable {
  Engine engine;
  alignas(DB_SLOTTABLE_ALIGN) DBTABLESLOT tables[DB_SLOTS] = {};
  alignas(DB_SLOTTABLE_ALIGN) DBINDEXSLOT indexes[DB_SLOTS] = {};
  LPVOID table = nullptr;
  LPVOID index = nullptr;
  DWORD size = 0;
  std::vector<DBFIELDDEF> defs;
  std::vector<size_t> offsets;
  std::vector<char> image;
  DWORD image_record = 0;  // physical number of the record in image, 0 none
  bool image_deleted = false;
  // Where the fetch stands: the last merge record found, and for the address book the
  // index positioned just after its key.
  Place cursor;

  // A false return may leave the library loaded or the table open, so the caller must call close()
  // in that case too. The record count is taken once here and bounds the later reads.
  bool open(const char* path, bool with_index) {
    if (!engine.load()) return false;
    if (engine.open(path, &table, tables) != DB_OK) {
      table = nullptr;
      return false;
    }
    WORD image_length = 0;
    BYTE month, day, year, count = 0;
    // The engine fills in the definitions before the count is known, so there must be room for
    // DB_MAX_FIELDS; the list is cut to the real count afterwards.
    defs.assign(DB_MAX_FIELDS, DBFIELDDEF{});
    if (engine.fields(table, &image_length, &month, &day, &year, &count, defs.data(), tables) != DB_OK ||
        engine.size(table, &size, tables) != DB_OK)
      return false;
    defs.resize(count);
    size_t at = 0;
    for (const DBFIELDDEF& d : defs) {
      offsets.push_back(at);
      // Fields lie one after another from byte 0: widths 1, 20 and 8 give the offsets 0, 1 and 21.
      at += d.width;
    }
    // The larger of the two lengths is used, so neither the engine's record nor a field's offset
    // and width can pass the end.
    image.assign(std::max<size_t>(at, image_length) + 1, ' ');
    if (with_index) {
      std::string index_path = path;
      // Finding the separators along with the dot keeps a directory's dot from being cut:
      // C:\DATA.OLD\BOOK becomes C:\DATA.OLD\BOOK.NDX, while C:\BOOK.DBF becomes C:\BOOK.NDX.
      const size_t dot = index_path.find_last_of(".\\/:");
      if (dot != std::string::npos && index_path[dot] == '.') index_path.resize(dot);
      index_path += ".NDX";
      if (engine.index_open(index_path.c_str(), &index, indexes) != DB_OK) {
        index = nullptr;
        return false;
      }
    }
    return true;
  }
  // The engine goes last because the two close calls live in its library. Cleared handles make a
  // second call do nothing.
  void close() {
    if (index) engine.index_close(index, indexes);
    if (table) engine.close(table, tables);
    index = table = nullptr;
    engine.unload();
  }
  // Reads physical record n into image; false past the table or on a failure.
  bool read(DWORD n) {
    // Fetching several fields of one record reads it from the table once. A failed read forgets
    // the image, since its contents can no longer be relied on.
    if (n == image_record) return true;
    BYTE deleted = 0;
    if (n < 1 || n > size || engine.read(table, n, image.data(), &deleted, tables) != DB_OK) {
      image_record = 0;
      return false;
    }
    image_record = n;
    image_deleted = deleted != 0;
    return true;
  }
  // The mark is the first byte of the record, the start of field 0; anything but a space counts as
  // marked.
  bool marked() const { return !image.empty() && image[0] != ' '; }
  // The index's next record in key order into image; false past the last key.
  bool step(DWORD* physical) {
    char key[DB_MAX_KEYLEN + 8];
    DWORD n = 0;
    // The end of the index and an engine error look the same to the caller.
    if (engine.next_key(index, key, &n, indexes) != DB_OK) return false;
    *physical = n;
    return read(n);
  }
};

// An open text file and the record last read.
struct OpenText {
  HFILE file = HFILE_ERROR;
  // Handed to the caller by _DATABASE but still owned here; close() frees it.
  HGLOBAL buffer = 0;
  std::unique_ptr<MergeTextReader> reader;
  size_t field_count = 0;
  DWORD last = 0;  // number of the record in values, 0 none
  std::vector<std::string> values;

  void close() {
    reader.reset();
    if (file != HFILE_ERROR) _lclose(file);
    if (buffer) GlobalFree(buffer);
    file = HFILE_ERROR;
    buffer = 0;
  }
};

// The one open source.
struct OpenSource {
  bool open = false;
  int type = 0;
  std::string path;
  OpenTable table;
  OpenText text;
};

// Owned here: open_source sets it and close_source deletes it. Null means no source is open.
OpenSource* g_source = nullptr;

// The position cache: a ring of places, oldest replaced when full.
struct PositionRing {
  std::vector<Place> places;
  size_t next = 0;
  size_t used = 0;
  // With three places, the fourth add overwrites the first. A ring without places ignores the
  // call, which also avoids a division by zero.
  void add(Place p) {
    if (places.empty()) return;
    places[next] = p;
    next = (next + 1) % places.size();
    used = std::min(used + 1, places.size());
  }
  // The place with the greatest merge number not above n, newest first among equals.
  Place before(DWORD n) const {
    Place best;
    for (size_t k = 0; k < used; ++k) {
      // Walks back from the newest entry; adding the size first keeps the unsigned sum from going
      // below zero. With 3 places and next at 1, the order is 0, 2, 1.
      const Place& p = places[(next + places.size() - 1 - k) % places.size()];
      if (p.merge <= n && p.merge > best.merge) best = p;
    }
    return best;
  }
};

std::unique_ptr<PositionRing> g_ring;

char list_separator() {
  const IntlSettings* intl = _ITGETSYSINTL();
  return intl && intl->sList[0] ? intl->sList[0] : ',';
}

bool only_selected() { return g_merge.only_selected && *g_merge.only_selected; }

void tell_frame(WPARAM word, LPCSTR file) {
  if (g_library.frame_window) SendMessage(g_library.frame_window, FM_FILEINUSE, word, reinterpret_cast<LPARAM>(file));
}

// The buffer must have room for kMergeValueMax characters and the NUL. The text itself needs no
// terminator, so a field can be copied straight from the record image.
void copy_value(LPSTR buffer, std::string_view text) {
  text = text.substr(0, kMergeValueMax);
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = 0;
}

int trimmed_length(LPSTR buffer) {
  int n = static_cast<int>(std::strlen(buffer));
  while (n > 0 && buffer[n - 1] == ' ') buffer[--n] = 0;
  return n;
}

// The field list, locked while it is read.
class LockedFields {
 public:
  explicit LockedFields(HGLOBAL block) : block_(block) {
    if (!block_) return;
    if (auto* p = static_cast<const MergeField*>(GlobalLock(block_))) list_ = {p, GlobalSize(block_) / sizeof(MergeField)};
  }
  ~LockedFields() {
    if (!list_.empty()) GlobalUnlock(block_);
  }
  // A copy would unlock the same block a second time.
  LockedFields(const LockedFields&) = delete;
  LockedFields& operator=(const LockedFields&) = delete;
  std::span<const MergeField> list() const { return list_; }

 private:
  HGLOBAL block_;
  std::span<const MergeField> list_;
};

// The field descriptors of a dBASE III table, or nothing when the file is not one.
bool read_table_fields(HFILE file, bool skip_mark, std::vector<MergeField>& out) {
  // Room for the 32-byte header, 32 bytes for each field and the closing carriage return.
  std::vector<uint8_t> bytes(32 + 32 * DB_MAX_FIELDS + 1);
  const UINT got = _lread(file, bytes.data(), static_cast<UINT>(bytes.size()));
  // Masking the top bit accepts 0x83, a table with memo fields, as well as 0x03.
  if (got == static_cast<UINT>(HFILE_ERROR) || got < 32 || (bytes[0] & 0x7F) != 3) return false;
  w16::ByteReader in(std::span<const uint8_t>(bytes.data(), got), 32);
  for (WORD number = 0; number < DB_MAX_FIELDS && in.has(1) && in.bytes[in.at] != '\r'; ++number) {
    if (!in.has(32)) break;
    const std::string_view name = in.field(11);
    // The 11 bytes of the name and these 21 make up one 32-byte descriptor.
    in.skip(21);
    // The number still advances, so the first listed field of an address book has number 1 and
    // matches the engine's numbering.
    if (skip_mark && number == 0) continue;
    MergeField f{};
    std::memcpy(f.name, name.data(), std::min<size_t>(name.size(), 10));
    f.number = number;
    out.push_back(f);
  }
  return true;
}

bool open_source(int type, LPCSTR file) {
  auto s = std::make_unique<OpenSource>();
  s->type = type;
  s->path = file ? file : "";
  if (type == KV_MERGE_TEXT) {
    s->text.file = _lopen(file, OF_READ);
    if (s->text.file == HFILE_ERROR) return false;
    s->text.reader = std::make_unique<MergeTextReader>(s->text.file, list_separator());
  } else if (!s->table.open(file, type == KV_MERGE_ADDRESS_BOOK)) {
    // OpenTable has no destructor that releases its handles, so a half-opened table must be closed
    // by hand.
    s->table.close();
    return false;
  }
  s->open = true;
  g_source = s.release();
  return true;
}

void close_source() {
  if (!g_source) return;
  g_source->text.close();
  g_source->table.close();
  delete g_source;
  g_source = nullptr;
}

// The n-th record that counts (not deleted, marked when asked) from a place before it.
bool find_in_table(OpenTable& t, DWORD n) {
  const bool selected = only_selected();
  Place from = g_ring ? g_ring->before(n) : Place{};
  if (t.cursor.merge <= n && t.cursor.merge > from.merge) from = t.cursor;
  if (from.merge == n && n > 0) return t.read(from.physical);
  DWORD merge = from.merge;
  for (DWORD physical = from.physical + 1; physical <= t.size; ++physical) {
    if (!t.read(physical)) return false;
    if (t.image_deleted || (selected && !t.marked())) continue;
    if (++merge == n) {
      t.cursor = {physical, n};
      if (g_ring) g_ring->add(t.cursor);
      return true;
    }
  }
  return false;
}

// The n-th record of the address book in name order; steps on from the last one found.
bool find_in_book(OpenTable& t, DWORD n) {
  if (t.cursor.merge == n && n > 0) return t.read(t.cursor.physical);
  if (n < t.cursor.merge) {
    if (g_ring) {
      const Place p = g_ring->before(n);
      if (p.merge == n && n > 0) return t.read(p.physical);
    }
    t.engine.rewind(t.index, t.indexes);
    t.cursor = {};
  }
  const bool selected = only_selected();
  DWORD physical = 0;
  while (t.cursor.merge < n) {
    if (!t.step(&physical)) {
      // Past the last key the index and the cursor go back to the start together, so that the next
      // search counts correctly.
      t.engine.rewind(t.index, t.indexes);
      t.cursor = {};
      return false;
    }
    if (t.image_deleted || (selected && !t.marked())) continue;
    t.cursor = {physical, t.cursor.merge + 1};
  }
  if (g_ring) g_ring->add(t.cursor);
  return true;
}

// The first letter of the Windows short date format sets the order. 19950704 gives 04-07-95 for D,
// 07-04-95 for M and 95-07-04 for anything else; without settings M applies. Blank, short or
// 19000000 dates give an empty text.
std::string date_text(std::string_view ymd) {
  if (ymd.find_first_not_of(' ') == std::string_view::npos || ymd == "19000000" || ymd.size() < 8) return {};
  const std::string yy(ymd.substr(2, 2)), mm(ymd.substr(4, 2)), dd(ymd.substr(6, 2));
  const IntlSettings* intl = _ITGETSYSINTL();
  const char order = intl ? static_cast<char>(_UTTOUPPER(static_cast<unsigned char>(intl->sShortDate[0]))) : 'M';
  if (order == 'D') return dd + "-" + mm + "-" + yy;
  if (order == 'M') return mm + "-" + dd + "-" + yy;
  return yy + "-" + mm + "-" + dd;
}

int table_value(OpenTable& t, int type, std::span<const MergeField> list, int field_index, DWORD record,
                LPSTR buffer) {
  if (list.empty()) return 0;
  // An index out of range is moved to the nearest field here, whereas text_value answers it with
  // 0.
  field_index = std::clamp(field_index, 0, static_cast<int>(list.size()) - 1);
  const WORD number = list[field_index].number;
  if (number >= t.defs.size()) return 0;
  bool found;
  // A physical number goes straight to the record, without regard to deletion or marks.
  if (type == KV_MERGE_PHYSICAL) found = t.read(record);
  else if (type == KV_MERGE_ADDRESS_BOOK) found = find_in_book(t, record);
  else found = find_in_table(t, record);
  if (!found) return 0;
  const DBFIELDDEF& d = t.defs[number];
  const std::string_view field(t.image.data() + t.offsets[number], d.width);
  // The record of a dBASE table holds only a reference to a memo, not its text.
  if (d.type == 'M') return 0;
  if (d.type == 'D') copy_value(buffer, date_text(field));
  else copy_value(buffer, field);
  return trimmed_length(buffer);
}

int text_value(OpenText& t, std::span<const MergeField> list, int field_index, DWORD record, LPSTR buffer) {
  if (field_index < 0 || field_index >= static_cast<int>(list.size())) return 0;
  // The reader only moves forward, so an earlier record means starting over: after record 5,
  // asking for 3 rewinds and reads three records. Asking for the same one again reuses the values.
  if (record < t.last) {
    t.reader->rewind();
    t.last = 0;
  }
  while (t.last < record) {
    if (!t.reader->next(t.values, kMergeTextFieldsMax)) {
      t.reader->rewind();
      t.last = 0;
      return 0;
    }
    ++t.last;
  }
  const WORD column = list[field_index].number;
  // A record with too few columns yields a single space, and so the length 1 rather than 0.
  copy_value(buffer, column < t.values.size() ? std::string_view(t.values[column]) : std::string_view(" "));
  return static_cast<int>(std::strlen(buffer));
}

// Deleted records are left out, unmarked ones are counted. The marked total goes to the caller's
// counter only for an address book; a failed read ends the count early.
DWORD count_table(OpenTable& t, int type) {
  DWORD count = 0, selected = 0;
  for (DWORD n = 1; n <= t.size; ++n) {
    if (!t.read(n)) break;
    if (t.image_deleted) continue;
    ++count;
    if (t.marked()) ++selected;
  }
  if (type == KV_MERGE_ADDRESS_BOOK && g_merge.selected_count) *g_merge.selected_count = selected;
  return count;
}

DWORD count_text(LPCSTR file) {
  const HFILE f = _lopen(file, OF_READ);
  if (f == HFILE_ERROR) return 0;
  // A file handle of its own leaves the position of an open text source alone. The limit of 0
  // values reads each record without storing anything.
  MergeTextReader reader(f, list_separator());
  std::vector<std::string> values;
  DWORD count = 0;
  while (reader.next(values, 0)) ++count;
  _lclose(f);
  return count;
}

}  // namespace
}  // namespace kvutil

using namespace kvutil;

extern "C" {

// A null info keeps the earlier one, but the other pointers are replaced even by null. They are
// stored, not copied from, so what they point to must outlive the merge.
W16EXPORT void SETMERGEINFO(MergeInfo* info, DWORD* selected_count, WORD* only_selected, WORD* option,
                            LPCSTR directory) {
  if (info) g_merge.info = info;
  g_merge.selected_count = selected_count;
  g_merge.only_selected = only_selected;
  g_merge.option = option;
  std::string folder = directory ? directory : "";
  if (folder.size() > 119) folder.resize(119);
  // C:\KV becomes C:\KV\, while C: stays as it is because a backslash would turn it into the root.
  if (!folder.empty() && folder.back() != '\\' && folder.back() != ':' && folder.size() < 119) folder += '\\';
  std::memcpy(g_merge.directory, folder.c_str(), folder.size() + 1);
}

// Frees the old field list before anything else, so a failure leaves the record with no list and a
// count of 0. On success info owns the new block until the next call.
W16EXPORT BOOL _READDATAFIELDS(MergeInfo* info, LPCSTR file) {
  if (!info) return FALSE;
  if (info->fields) GlobalFree(info->fields);
  info->fields = 0;
  info->count = 0;
  if (!file) return FALSE;
  const HFILE f = _lopen(file, OF_READ);
  if (f == HFILE_ERROR) return FALSE;
  std::vector<MergeField> list;
  // The table header is tried whatever the type, so a table picked as a text file is recognised
  // and its type changed to dBASE.
  if (read_table_fields(f, info->type == KV_MERGE_ADDRESS_BOOK, list)) {
    if (info->type == KV_MERGE_TEXT) info->type = KV_MERGE_DBASE;
  } else if (info->type == KV_MERGE_TEXT) {
    // The header test has already moved the file position.
    _llseek(f, 0, 0);
    MergeTextReader reader(f, list_separator());
    std::vector<std::string> values;
    // One value above the limit is allowed in, so that a record with too many fields shows itself
    // and is refused.
    if (reader.next(values, kMergeTextFieldsMax + 1) && values.size() <= kMergeTextFieldsMax)
      for (WORD n = 0; n < values.size(); ++n) {
        MergeField field{};
        const std::string name = std::to_string(n + 1);
        std::memcpy(field.name, name.c_str(), name.size());
        field.number = n;
        list.push_back(field);
      }
  }
  _lclose(f);
  if (list.empty()) return FALSE;
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, list.size() * sizeof(MergeField));
  if (!block) return FALSE;
  if (void* p = GlobalLock(block)) {
    std::memcpy(p, list.data(), list.size() * sizeof(MergeField));
    GlobalUnlock(block);
  }
  info->fields = block;
  info->count = static_cast<int16_t>(list.size());
  return TRUE;
}

// Closes the previous source first, even if the new one then fails. Text gives the buffer handle,
// or -1 when the file cannot be opened or has too many fields; a table gives 1, or 0 on failure.
// Lack of memory for the buffer also gives 0.
W16EXPORT int _DATABASE(int type, LPCSTR file, BOOL open) {
  close_source();
  if (!open) return 1;
  if (!open_source(type, file)) return type == KV_MERGE_TEXT ? -1 : 0;
  if (type != KV_MERGE_TEXT) return 1;
  OpenText& t = g_source->text;
  std::vector<std::string> first;
  if (t.reader->next(first, kMergeTextFieldsMax + 1) && first.size() > kMergeTextFieldsMax) {
    close_source();
    return -1;
  }
  t.field_count = first.size();
  // Undoes the trial read, so that the first fetch begins at record 1.
  t.reader->rewind();
  t.buffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kMergeRecordArea + 1);
  if (!t.buffer) {
    close_source();
    return 0;
  }
  return t.buffer;
}

W16EXPORT DWORD _GETTOTALRECORDS(int type, LPCSTR file) {
  tell_frame(0, file);
  DWORD count = 0;
  if (type == KV_MERGE_TEXT) {
    count = count_text(file);
  } else if (g_source && g_source->type == type && g_source->path == (file ? file : "")) {
    count = count_table(g_source->table, type);
  } else {
    OpenTable t;
    if (t.open(file, false)) count = count_table(t, type);
    // Needed after a failed open as well, to release what was opened before the failure.
    t.close();
  }
  tell_frame(1, file);
  return count;
}

W16EXPORT int _GETMAILMERGESTRING(HGLOBAL fields, int type, int field_index, DWORD record, LPSTR buffer) {
  if (!buffer) return 0;
  // Emptied first, so that the early returns of 0 leave an empty string.
  buffer[0] = 0;
  const LockedFields locked(fields);
  const std::span<const MergeField> list = locked.list();
  if (record == 0) {
    if (field_index < 0 || field_index >= static_cast<int>(list.size())) return 0;
    copy_value(buffer, std::string_view(list[field_index].name, strnlen(list[field_index].name, 10)));
    return static_cast<int>(std::strlen(buffer));
  }
  if (!g_source) return 0;
  if (type == KV_MERGE_TEXT) return g_source->type == KV_MERGE_TEXT ? text_value(g_source->text, list, field_index, record, buffer) : 0;
  if (g_source->type == KV_MERGE_TEXT || !g_source->table.table) return 0;
  return table_value(g_source->table, type, list, field_index, record, buffer);
}

// Sets up or drops the ring of known places. A second open while one exists, or a size below 1, is
// refused and leaves the ring as it is.
W16EXPORT BOOL _UTINITPRINT(int first, BOOL open, int n) {
  if (first != 0) return FALSE;
  if (!open) {
    g_ring.reset();
    return TRUE;
  }
  if (g_ring || n < 1) return FALSE;
  g_ring = std::make_unique<PositionRing>();
  g_ring->places.resize(static_cast<size_t>(n));
  return TRUE;
}

}  // extern "C"
