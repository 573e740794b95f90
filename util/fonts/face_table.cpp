// Face tables: the faces of one document in order, in a movable block of KVUTIL's local
// heap. Fonts refer to a face by its index; the caller keeps the count.
#include <kvutil.h>
#include <w16/byte_io.h>
#include <w16/windows.h>

#include <algorithm>
#include <cstring>

// Keeps a growing array of fixed-size face records and moves it to and from files and streams.
// Calls that use the records lock the block through LockedFaces and limit the caller's count to
// what the block holds, so a count that is too large cannot lead past its end. Adding and reading
// go through grow_table, which may replace the handle, so those calls take the table by address. A
// stored table is a 2-byte word followed by the records, and the word tells the readers how long
// each record is.
static_assert(sizeof(FaceRecord) == 30, "a face record is 30 bytes");

namespace {

constexpr size_t kNameMax = 27;
constexpr int kStoredRecord = 30;
constexpr int kOldRecord = 29;  // files written before the character set was kept
// Keeps the size of a table within 16 bits: 65535 / 30 gives 2184 faces, or 65520 bytes.
constexpr int kMaxFaces = 65535 / kStoredRecord;

// A locked view of a face table, unlocked when it goes.
class LockedFaces {
 public:
  // A null handle or a failed lock leaves get() null and capacity() 0, so callers test get()
  // before they touch a record.
  explicit LockedFaces(HLOCAL table)
      : table_(table), faces_(table ? static_cast<FaceRecord*>(LocalLock(table)) : nullptr) {}
  ~LockedFaces() {
    if (faces_) LocalUnlock(table_);
  }
  LockedFaces(const LockedFaces&) = delete;
  LockedFaces& operator=(const LockedFaces&) = delete;
  FaceRecord* get() const { return faces_; }
  // How many whole records the block holds.
  int capacity() const { return faces_ ? LocalSize(table_) / kStoredRecord : 0; }

 private:
  HLOCAL table_;
  FaceRecord* faces_;
};

// The count the caller passes, limited to the records the block really holds.
int usable_count(const LockedFaces& faces, int count) {
  return std::clamp(count, 0, faces.capacity());
}

// Grows a table to hold `records` records (at least one), zero-filling the new room.
bool grow_table(HLOCAL* table, int records) {
  if (records > kMaxFaces) return false;
  const UINT bytes = static_cast<UINT>(std::max(records, 1) * kStoredRecord);
  const UINT old_bytes = *table ? LocalSize(*table) : 0;
  // A request that already fits keeps the block and its contents; nothing here shrinks a table.
  if (bytes <= old_bytes) return true;
  HLOCAL grown = *table ? LocalReAlloc(*table, bytes, LMEM_MOVEABLE | LMEM_ZEROINIT)
                        : LocalAlloc(LHND, bytes);
  if (!grown) return false;
  *table = grown;
  LockedFaces faces(grown);
  if (!faces.get()) return false;
  // Clears from the old size up to the size the heap really gave, which may be rounded up. Growing
  // from 30 to 60 bytes clears bytes 30 to 59 and leaves record 0 alone.
  std::memset(reinterpret_cast<char*>(faces.get()) + old_bytes, 0, LocalSize(grown) - old_bytes);
  return true;
}

void store_name(FaceRecord& face, LPCSTR name) {
  std::memset(face.name, 0, sizeof face.name);
  // At most 27 characters are copied, so the zeroed byte after them ends even a name that was cut.
  std::strncpy(face.name, name, kNameMax);
}

// The index of the name as it would be stored (cut to 27 characters), or count.
int find_face(const FaceRecord* faces, int count, LPCSTR name) {
  for (int i = 0; i < count; ++i) {
    if (std::strncmp(faces[i].name, name, kNameMax) == 0) return i;
  }
  return count;
}

}  // namespace

extern "C" {

W16EXPORT HLOCAL _CREATEFACES(WORD, int16_t* count) {
  HLOCAL table = LocalAlloc(LHND, kStoredRecord);
  if (table && count) *count = 0;
  return table;
}

W16EXPORT void _DESTROYFACES(HLOCAL table) {
  if (table) LocalFree(table);
}

// Returns the index of an equal name, leaving its pitch and character set as they were, or appends
// a new record. Records keep their order, so indexes given out earlier still name the same faces.
W16EXPORT int _ADDFACE(HLOCAL* table, int16_t* count, LPCSTR name, BYTE pitch_and_family,
                       BYTE char_set) {
  if (!table || !count || !name) return 0;
  int known = 0;
  {
    // This view ends with the inner block, so the table is unlocked before grow_table, which may
    // move it; the pointer is then taken afresh.
    LockedFaces faces(*table);
    known = usable_count(faces, *count);
    if (faces.get()) {
      const int found = find_face(faces.get(), known, name);
      if (found < known) return found;
    }
  }
  if (!grow_table(table, known + 1)) return 0;
  LockedFaces faces(*table);
  if (!faces.get()) return 0;
  FaceRecord& face = faces.get()[known];
  store_name(face, name);
  face.pitch_and_family = pitch_and_family;
  face.char_set = char_set;
  *count = static_cast<int16_t>(known + 1);
  return known;
}

// A name that is not found gives back the caller's own count, not the limited one, so the caller
// can compare the result with what it passed.
W16EXPORT int _GETFACEINDEX(HLOCAL table, int count, LPCSTR name) {
  LockedFaces faces(table);
  if (!faces.get() || !name) return count;
  const int known = usable_count(faces, count);
  const int found = find_face(faces.get(), known, name);
  return found < known ? found : count;
}

// Packs pitch and family into the low byte and the character set into the high one: 0x22 and 0x02
// give 0x0222. The name buffer needs 28 bytes and becomes empty when the index is out of range.
W16EXPORT WORD _GETFACE(HLOCAL table, int count, int index, LPSTR name) {
  LockedFaces faces(table);
  if (!faces.get() || index < 0 || index >= usable_count(faces, count)) {
    if (name) name[0] = '\0';
    return 0;
  }
  const FaceRecord& face = faces.get()[index];
  if (name) {
    std::memcpy(name, face.name, kNameMax);
    name[kNameMax] = '\0';
  }
  return static_cast<WORD>(face.pitch_and_family | (face.char_set << 8));
}

// Index -1 visits the faces in order until the callback returns zero; any other index visits that
// face alone, if it exists. The block stays locked during the callbacks, so the record pointer
// holds until they return.
W16EXPORT void _ENUMERATEFACES(HLOCAL table, int count, LPARAM data, int index,
                               FaceEnumProc callback) {
  LockedFaces faces(table);
  if (!faces.get() || !callback) return;
  const int known = usable_count(faces, count);
  if (index == -1) {
    for (int i = 0; i < known; ++i) {
      if (!callback(data, i, &faces.get()[i])) return;
    }
  } else if (index >= 0 && index < known) {
    callback(data, index, &faces.get()[index]);
  }
}

// A count of 0 may come with a null buffer and gives a table with room for one zeroed record.
W16EXPORT HLOCAL _SETFACENAMES(int count, const void* buffer) {
  if (count < 0 || count > kMaxFaces || (count > 0 && !buffer)) return 0;
  HLOCAL table = 0;
  if (!grow_table(&table, count)) return 0;
  LockedFaces faces(table);
  if (count > 0) std::memcpy(faces.get(), buffer, static_cast<size_t>(count) * kStoredRecord);
  return table;
}

W16EXPORT void _GETFACENAMES(HLOCAL table, int count, void* buffer) {
  LockedFaces faces(table);
  if (!faces.get() || !buffer) return;
  std::memcpy(buffer, faces.get(), static_cast<size_t>(usable_count(faces, count)) * kStoredRecord);
}

W16EXPORT HLOCAL _COPYFACENAMES(HLOCAL table, int count) {
  LockedFaces faces(table);
  if (!faces.get()) return 0;
  // The source stays locked while the copy is allocated, so its pointer holds even if the heap
  // moves other blocks.
  return _SETFACENAMES(usable_count(faces, count), faces.get());
}

W16EXPORT int _GETFACEHDRSIZE(void) { return 2; }

W16EXPORT BOOL _READFACES(HLOCAL* table, int16_t* count, HFILE file, int n, BOOL with_word) {
  if (!table || !count || n < 0 || !grow_table(table, n)) return FALSE;
  *count = static_cast<int16_t>(n);
  WORD flag = with_word ? 1 : 0;
  if (with_word) {
    unsigned char word[2];
    if (_lread(file, word, 2) != 2) return FALSE;
    flag = w16::ByteReader(std::span<const uint8_t>(word)).u16();
  }
  // A nonzero word from the file means 30-byte records and zero means 29-byte ones; without the
  // word the records are taken as 29 bytes.
  const UINT record = flag ? kStoredRecord : kOldRecord;
  LockedFaces faces(*table);
  if (!faces.get()) return FALSE;
  for (int i = 0; i < n; ++i) {
    FaceRecord& face = faces.get()[i];
    // A 29-byte read does not reach this field, and the table may still hold an earlier face here,
    // so it is cleared first.
    face.char_set = 0;
    if (_lread(file, &face, record) != record) return FALSE;
    face.name[kNameMax] = '\0';
  }
  return TRUE;
}

// Takes the same steps as _READFACES on a stream, but returns 0 for success, 1 for a failed read,
// and 6 when the arguments are refused or the table cannot be grown or locked.
W16EXPORT int _DUALREADFACES(DualStream* stream, HLOCAL* table, int16_t* count, int n,
                             BOOL with_word) {
  if (!table || !count || n < 0 || !grow_table(table, n)) return 6;
  *count = static_cast<int16_t>(n);
  WORD flag = with_word ? 1 : 0;
  if (with_word) {
    unsigned char word[2];
    if (_XREAD(stream, word, 2) != KV_STREAM_OK) return 1;
    flag = w16::ByteReader(std::span<const uint8_t>(word)).u16();
  }
  const LONG record = flag ? kStoredRecord : kOldRecord;
  LockedFaces faces(*table);
  if (!faces.get()) return 6;
  for (int i = 0; i < n; ++i) {
    FaceRecord& face = faces.get()[i];
    face.char_set = 0;
    if (_XREAD(stream, &face, record) != KV_STREAM_OK) return 1;
    face.name[kNameMax] = '\0';
  }
  return 0;
}

W16EXPORT int _WRITEFACES(HLOCAL table, int count, HFILE file) {
  LockedFaces faces(table);
  const int known = faces.get() ? usable_count(faces, count) : 0;
  // This nonzero word makes the readers, called with with_word set, take 30-byte records. It is
  // written even when there are no faces.
  const unsigned char word[2] = {1, 0};
  if (_lwrite(file, word, 2) != 2) return 0;
  for (int i = 0; i < known; ++i) {
    if (_lwrite(file, &faces.get()[i], kStoredRecord) != kStoredRecord) return 0;
  }
  return known;
}

W16EXPORT int _DUALWRITEFACES(DualStream* stream, HLOCAL table, int count) {
  LockedFaces faces(table);
  const int known = faces.get() ? usable_count(faces, count) : 0;
  const unsigned char word[2] = {1, 0};
  int result = _XWRITE(stream, word, 2);
  for (int i = 0; i < known && result == KV_STREAM_OK; ++i) {
    result = _XWRITE(stream, &faces.get()[i], kStoredRecord);
  }
  return result;
}

}  // extern "C"
