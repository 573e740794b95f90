// Opening, creating, converting, packing and closing the book's files.
//
// A pack builds the new pair XXTMPXX.DBF and XXTMPXX.NDX beside the book, flushes and
// closes it, then renames XXTMPXX.DBF over Address.DBF (the commit point) and XXTMPXX.NDX
// over Address.NDX. An open that finds XXTMPXX.DBF discards the unfinished pack; one that
// finds XXTMPXX.NDX alone finishes the committed one.
#include "address_book.h"

#include <document_header.h>
#include <kvutil.h>
#include <w16/windows.h>

#include <cstring>
#include <vector>

namespace addrbook {
namespace {

constexpr const char kTable[] = "Address.DBF";
constexpr const char kIndex[] = "Address.NDX";
constexpr const char kMarker[] = "Address.ADF";
constexpr const char kNewTable[] = "XXTMPXX.DBF";
constexpr const char kNewIndex[] = "XXTMPXX.NDX";
constexpr const char kMarkerType[] = "KAVELDOR AD DEFINITION";
constexpr WORD kMarkerVersion = 1000;
constexpr int kSpareNames = 999;
constexpr uint64_t kPackReserve = 45000;

bool fileExists(const std::string& path) {
  OFSTRUCT of{};
  return OpenFile(path.c_str(), &of, OF_EXIST) != HFILE_ERROR;
}

void removeFile(const std::string& path) {
  OFSTRUCT of{};
  OpenFile(path.c_str(), &of, OF_DELETE);
}

DWORD fileSize(const std::string& path) {
  OFSTRUCT of{};
  HFILE f = OpenFile(path.c_str(), &of, OF_READ);
  if (f == HFILE_ERROR) return 0;
  LONG size = _llseek(f, 0, 2);
  _lclose(f);
  return size > 0 ? DWORD(size) : 0;
}

// Puts a finished file in the place of another in one step: the target holds its old
// bytes or the new ones, whatever happens. The finished file is committed first.
bool replaceFile(const std::string& from, const std::string& to) {
  OFSTRUCT of{};
  HFILE file = OpenFile(from.c_str(), &of, OF_READWRITE);
  if (file == HFILE_ERROR) return false;
  const bool committed = DosCommit(file) == 0;
  _lclose(file);
  if (!committed) return false;
  std::string oem_from(from), oem_to(to);
  AnsiToOem(from.c_str(), oem_from.data());
  AnsiToOem(to.c_str(), oem_to.data());
  return DosReplaceFile(oem_from.c_str(), oem_to.c_str()) == 0;
}

// "Address.0" to "Address.998": the first name no file has yet.
bool spareName(std::string& out) {
  for (int n = 0; n < kSpareNames; ++n) {
    char name[20];
    wsprintf(name, "Address.%d", n);
    std::string path = bookPath(name);
    if (!fileExists(path)) {
      out = path;
      return true;
    }
  }
  return false;
}

WORD writeMarker() {
  char notice[64] = {};
  _GETCOPYRIGHTNOTICE(notice);
  notice[63] = '\0';
  std::array<uint8_t, kv::kHeaderBytes> header{};
  kv::writeDocumentHeader(header, kMarkerType, kMarkerVersion, notice);
  OFSTRUCT of{};
  HFILE f = OpenFile(bookPath(kMarker).c_str(), &of, OF_CREATE | OF_WRITE);
  if (f == HFILE_ERROR) return kFailed;
  const UINT written = _lwrite(f, header.data(), UINT(header.size()));
  _lclose(f);
  return written == header.size() ? DB_OK : kFailed;
}

WORD createIndex(const std::string& path) {
  const std::string expression(keyExpression());
  return _DBICREAT(path.c_str(), expression.c_str(), WORD(kKeyBytes), 'C');
}

// Whether an open index has the book's key: the expression, length and type.
bool indexFits(LPVOID index, Book& b) {
  char type = 0;
  char expression[DB_MAX_KEYEXPR + 1] = {};
  WORD length = 0;
  BYTE key_length = 0;
  if (_DBKEXPR(index, &type, expression, &length, &key_length, b.index_slots) != DB_OK) return false;
  return type == 'C' && key_length == kKeyBytes && lstrcmpi(expression, std::string(keyExpression()).c_str()) == 0;
}

void closeFiles(Book& b) {
  if (b.table) _DBCLOSE(b.table, b.table_slots);
  if (b.index) _DBICLOSE(b.index, b.index_slots);
  b.table = b.index = nullptr;
}

// Reads the table's header: which layout it has.
WORD checkLayout(LPVOID table, Book& b, Layout& layout) {
  WORD image_length = 0;
  BYTE count = 0;
  if (WORD rc = _DBGETF(table, &image_length, nullptr, nullptr, nullptr, &count, nullptr, b.table_slots)) return rc;
  std::vector<DBFIELDDEF> fields(count);
  if (WORD rc = _DBGETF(table, nullptr, nullptr, nullptr, nullptr, nullptr, fields.data(), b.table_slots)) return rc;
  layout = tableLayout(fields, image_length);
  return DB_OK;
}

// Carries every record of an old-layout Address.DBF into a new table, which then takes
// its name. Old deleted records come back active, as they always have. On any failure the
// new table is removed and the book stays as it was.
WORD convertOldLayout(Book& b) {
  std::string spare;
  if (!spareName(spare)) return kFailed;
  if (WORD rc = _DBCREAT(spare.c_str(), kFieldCount, fieldDefinitions())) {
    removeFile(spare);
    return rc;
  }
  LPVOID old_table = nullptr, new_table = nullptr;
  WORD rc = _DBOPEN(bookPath(kTable).c_str(), &old_table, b.table_slots);
  if (rc == DB_OK) rc = _DBOPEN(spare.c_str(), &new_table, b.table_slots);
  DWORD count = 0;
  if (rc == DB_OK) rc = _DBSIZE(old_table, &count, b.table_slots);
  char old_image[kOldImageBytes];
  Image image;
  for (DWORD n = 1; rc == DB_OK && n <= count; ++n) {
    BYTE deleted = 0;
    rc = _DBGETR(old_table, n, old_image, &deleted, b.table_slots);
    if (rc != DB_OK) break;
    convertOldImage(old_image, image);
    rc = _DBPUTR(new_table, n, image.data(), b.table_slots);
  }
  if (new_table) {
    WORD close_rc = _DBCLOSE(new_table, b.table_slots);
    if (rc == DB_OK) rc = close_rc;
  }
  if (old_table) _DBCLOSE(old_table, b.table_slots);
  if (rc == DB_OK && !replaceFile(spare, bookPath(kTable))) rc = kFailed;
  if (rc != DB_OK) removeFile(spare);
  return rc;
}

// An interrupted pack: before its commit point its new pair is dropped; after it the
// index still to be moved is put in place.
void finishInterruptedPack() {
  const std::string new_table = bookPath(kNewTable), new_index = bookPath(kNewIndex);
  if (fileExists(new_table)) {
    removeFile(new_table);
    removeFile(new_index);
    return;
  }
  if (fileExists(new_index)) replaceFile(new_index, bookPath(kIndex));
}

// Counts every record: a record that cannot be read fails the open, so that the pack that
// follows never cuts the book short.
WORD countRecords(Book& b) {
  DWORD size = 0;
  if (WORD rc = _DBSIZE(b.table, &size, b.table_slots)) return rc;
  b.total = size;
  b.active = 0;
  b.blank = false;
  Image image;
  bool first_active = true;
  for (DWORD n = 1; n <= size; ++n) {
    BYTE deleted = 0;
    if (WORD rc = _DBGETR(b.table, n, image.data(), &deleted, b.table_slots)) return rc;
    if (deleted) continue;
    ++b.active;
    if (first_active && imageBlank(image.data())) b.blank = true;
    first_active = false;
  }
  if (b.active > 1) b.blank = false;
  return DB_OK;
}

// Opens Address.DBF and, when it is there and has the book's key, Address.NDX.
WORD openFiles(Book& b, bool& index_usable) {
  if (WORD rc = _DBOPEN(bookPath(kTable).c_str(), &b.table, b.table_slots)) {
    b.table = nullptr;
    return rc;
  }
  index_usable = false;
  LPVOID index = nullptr;
  if (_DBIOPEN(bookPath(kIndex).c_str(), &index, b.index_slots) == DB_OK) {
    if (indexFits(index, b)) {
      b.index = index;
      index_usable = true;
    } else {
      _DBICLOSE(index, b.index_slots);
    }
  }
  return DB_OK;
}

// The current record after an open.
WORD settleCurrent(Book& b) {
  b.current = 1;
  if (b.total == 0) return makePlaceholder();
  if (b.total == 1 && b.blank) {
    clearRecord(b.record);
    showRecord(b.record);
    if (WORD rc = moveFirst()) return rc;
    if (WORD rc = readCurrent()) return rc;
    b.blank = true;
    return DB_OK;
  }
  if (b.blank) return DB_OK;  // the pack that follows removes the deleted records first
  if (WORD rc = moveFirst()) return rc;
  return readCurrent();
}

WORD openExisting(Book& b, bool& index_usable) {
  if (WORD rc = openFiles(b, index_usable)) return rc;
  WORD rc = countRecords(b);
  if (rc == DB_OK && index_usable) rc = settleCurrent(b);
  if (rc != DB_OK) closeFiles(b);
  return rc;
}

WORD createBook(Book& b) {
  if (WORD rc = _DBCREAT(bookPath(kTable).c_str(), kFieldCount, fieldDefinitions())) return rc;
  if (WORD rc = createIndex(bookPath(kIndex))) return rc;
  bool index_usable = false;
  if (WORD rc = openFiles(b, index_usable)) return rc;
  if (!index_usable) {
    closeFiles(b);
    return kFailed;
  }
  b.total = b.active = 0;
  b.current = 1;
  if (WORD rc = makePlaceholder()) {
    closeFiles(b);
    return rc;
  }
  return writeMarker();
}

WORD copyActiveRecords(Book& b, LPVOID table, LPVOID index) {
  Image image;
  DWORD written = 0;
  for (DWORD n = 1; n <= b.total; ++n) {
    BYTE deleted = 0;
    if (WORD rc = _DBGETR(b.table, n, image.data(), &deleted, b.table_slots)) return rc;
    if (deleted) continue;
    const Key key = imageKey(image.data());
    if (WORD rc = _DBPUTR(table, ++written, image.data(), b.table_slots)) return rc;
    if (WORD rc = _DBAKEY(index, key.data(), written, b.index_slots)) return rc;
  }
  if (WORD rc = _DBFLUSH(table, b.table_slots)) return rc;
  return _DBIFLSH(index, b.index_slots);
}

}  // namespace

Book& book() {
  static Book b;
  return b;
}

std::string bookPath(const char* name) { return book().folder + name; }

std::string bookFolder(const char* data_directory) {
  std::string folder = data_directory ? data_directory : "";
  if (folder.empty()) {
    OFSTRUCT of{};
    OpenFile(kTable, &of, OF_PARSE);
    char ansi[OFS_MAXPATHNAME];
    OemToAnsi(of.szPathName, ansi);
    folder = ansi;
    const size_t slash = folder.rfind('\\');
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    return folder;
  }
  if (folder.back() != '\\' && folder.back() != ':') folder += '\\';
  return folder;
}

bool isOpen() { return book().table != nullptr; }

bool bookEmpty() {
  const Book& b = book();
  return b.active == 0 || (b.active == 1 && b.blank);
}

WORD flushBook() {
  Book& b = book();
  WORD rc = b.table ? _DBFLUSH(b.table, b.table_slots) : DB_FAIL;
  if (rc == DB_OK) rc = b.index ? _DBIFLSH(b.index, b.index_slots) : DB_FAIL;
  return rc;
}

WORD openBook(bool& created) {
  Book& b = book();
  created = false;
  b.can_undelete = false;
  b.suspended = false;
  closeFiles(b);
  finishInterruptedPack();
  if (!fileExists(bookPath(kTable))) {
    WORD rc = createBook(b);
    if (rc == DB_OK) created = true;
    return rc;
  }
  LPVOID table = nullptr;
  if (WORD rc = _DBOPEN(bookPath(kTable).c_str(), &table, b.table_slots)) return rc;
  Layout layout = Layout::Foreign;
  WORD rc = checkLayout(table, b, layout);
  _DBCLOSE(table, b.table_slots);
  if (rc != DB_OK) return rc;
  if (layout == Layout::Foreign) return kFailed;
  bool index_usable = false;
  if (layout == Layout::Old) {
    if (WORD convert_rc = convertOldLayout(b)) return convert_rc;
    removeFile(bookPath(kIndex));  // its record numbers belonged to the old table
  }
  if (!fileExists(bookPath(kMarker))) {
    if (WORD marker_rc = writeMarker()) return marker_rc;
  }
  rc = openExisting(b, index_usable);
  if (rc != DB_OK) return rc;
  if (!index_usable) return packBook(true);  // the pack builds the index anew
  return DB_OK;
}

WORD openBookForWindow(bool& created) {
  WORD rc = openBook(created);
  if (rc != DB_OK || created) return rc;
  return packBook(true);
}

WORD packBook(bool reopen) {
  Book& b = book();
  const std::string new_table = bookPath(kNewTable), new_index = bookPath(kNewIndex);
  WORD rc = _DBCREAT(new_table.c_str(), kFieldCount, fieldDefinitions());
  if (rc == DB_OK) rc = createIndex(new_index);
  LPVOID table = nullptr, index = nullptr;
  if (rc == DB_OK) rc = _DBOPEN(new_table.c_str(), &table, b.table_slots);
  if (rc == DB_OK) rc = _DBIOPEN(new_index.c_str(), &index, b.index_slots);
  if (rc == DB_OK && !b.table) rc = kFailed;
  if (rc == DB_OK) rc = copyActiveRecords(b, table, index);
  if (table) {
    WORD close_rc = _DBCLOSE(table, b.table_slots);
    if (rc == DB_OK) rc = close_rc;
  }
  if (index) {
    WORD close_rc = _DBICLOSE(index, b.index_slots);
    if (rc == DB_OK) rc = close_rc;
  }
  if (b.table) {
    WORD flush_rc = _DBFLUSH(b.table, b.table_slots);
    if (rc == DB_OK && flush_rc != DB_OK) rc = flush_rc;
  }
  closeFiles(b);
  if (rc == DB_OK && !replaceFile(new_table, bookPath(kTable))) rc = kFailed;
  if (rc == DB_OK) {
    if (!replaceFile(new_index, bookPath(kIndex))) rc = kFailed;
  } else {
    removeFile(new_table);
    removeFile(new_index);
  }
  if (reopen) {
    bool index_usable = false;
    WORD open_rc = openExisting(b, index_usable);
    if (open_rc == DB_OK && !index_usable) {
      closeFiles(b);
      open_rc = kFailed;
    }
    if (rc == DB_OK) rc = open_rc;
  }
  return rc;
}

WORD closeBook() {
  Book& b = book();
  if (!b.table) return DB_OK;
  if (b.active != b.total) return packBook(false);
  WORD rc = flushBook();
  WORD table_rc = _DBCLOSE(b.table, b.table_slots);
  WORD index_rc = b.index ? _DBICLOSE(b.index, b.index_slots) : DB_OK;
  b.table = b.index = nullptr;
  if (rc == DB_OK) rc = table_rc;
  if (rc == DB_OK) rc = index_rc;
  return rc;
}

bool enoughDiskSpace() {
  const std::string& folder = book().folder;
  UINT drive = 0;
  if (folder.size() >= 2 && folder[1] == ':') drive = UINT(_UTTOUPPER(BYTE(folder[0])) - 'A' + 1);
  DOSDISKFREE space{};
  if (DosGetDiskFree(drive, &space) != 0) return true;  // nothing known: no warning
  const uint64_t needed = uint64_t(fileSize(bookPath(kTable))) + fileSize(bookPath(kIndex)) + kPackReserve;
  return space.avail_bytes >= needed;
}

WORD suspendFor(const char* path) {
  Book& b = book();
  if (!path || !b.table || b.suspended) return DB_OK;
  OFSTRUCT ours{}, theirs{};
  if (OpenFile(bookPath(kTable).c_str(), &ours, OF_PARSE) == HFILE_ERROR) return DB_OK;
  if (OpenFile(path, &theirs, OF_PARSE) == HFILE_ERROR) return DB_OK;
  if (!DosSameFile(ours.szPathName, theirs.szPathName)) return DB_OK;
  WORD rc = flushBook();
  closeFiles(b);
  b.suspended = true;
  return rc;
}

WORD resumeBook() {
  Book& b = book();
  if (!b.suspended) return DB_OK;
  b.suspended = false;
  bool index_usable = false;
  if (WORD rc = openFiles(b, index_usable)) return rc;
  WORD rc = index_usable ? DB_OK : kFailed;
  DWORD size = 0;
  if (rc == DB_OK) rc = _DBSIZE(b.table, &size, b.table_slots);
  if (rc == DB_OK) b.total = size;
  // The record goes into the book's state, not into the card: what the user typed stays.
  if (rc == DB_OK) rc = readRecord(b.current, b.record);
  if (rc == DB_OK) rc = positionAtCurrent();
  if (rc != DB_OK) closeFiles(b);
  return rc;
}

}  // namespace addrbook
