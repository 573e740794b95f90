/*
 * Moves charts between files and global memory blocks. Reading goes from open_chart_file, which
 * leaves the file just behind a valid header, to load_chart, which gathers reference, faces and
 * block in local buffers and touches the caller's block only once they have passed their checks.
 * Writing runs through write_chart_file, which wraps save_chart in a header written twice. The two
 * directions share the module's faces_with_word flag: it must match the file's version while
 * load_chart runs.
 */
#include "chart_file.h"

#include "chart_block.h"
#include "chart_check.h"
#include "chart_module.h"
#include "selection_marks.h"

#include <document_header.h>
#include <kvutil.h>
#include <w16/byte_io.h>
#include <w16/kernel_file.h>
#include <whole_file_save.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace kvchrt {

namespace {

constexpr size_t kReferenceSize = sizeof(ChartReference);

// A short read counts as failure, as does a request above 0xFFFF bytes, which is refused without
// touching the file.
bool read_exact(HFILE file, void* buffer, size_t n) {
  if (n == 0) return true;
  return n <= 0xFFFF && _lread(file, buffer, static_cast<UINT>(n)) == n;
}

bool write_exact(HFILE file, const void* buffer, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  while (n > 0) {
    // Long data goes out in pieces of at most 0xFFFF bytes: 70000 bytes become 65535 and 4465.
    const UINT part = static_cast<UINT>(std::min<size_t>(n, 0xFFFF));
    if (_lwrite(file, p, part) != part) return false;
    p += part;
    n -= part;
  }
  return true;
}

// A name that fills its field without a terminator has the field's size as its length, so the
// search never leaves the field.
size_t c_length(const char* s, size_t field) {
  const void* nul = std::memchr(s, 0, field);
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - s) : field;
}

}  // namespace

DWORD load_chart(HGLOBAL& block, HFILE file, ChartReference* reference, bool* short_of_memory) {
  bool memory_short = false;
  // A caller who does not ask gets a local flag, so the code below can set it without testing.
  if (!short_of_memory) short_of_memory = &memory_short;
  *short_of_memory = false;
  if (!block || !reference) return 0;
  ChartModule& m = chart_module();
  // The reference and the faces, checked before anything is kept.
  std::vector<uint8_t> head(kReferenceSize + 2);
  if (!read_exact(file, head.data(), head.size())) return 0;
  if (!check_chart_reference(head, false)) return 0;
  const size_t faces = get_u16(head, kReferenceSize);
  if (faces > 255) return 0;
  size_t record = kOldFaceRecordSize;
  size_t face_bytes = 0;
  if (m.faces_with_word) {
    uint8_t word[2];
    if (!read_exact(file, word, 2)) return 0;
    face_bytes = 2;
    // The word decides the record size: nonzero means 30-byte records, while zero means the old
    // 29-byte ones even though the word itself is present.
    if (word[0] | word[1]) record = kFaceRecordSize;
  }
  std::vector<uint8_t> face_records(record * faces);
  if (!read_exact(file, face_records.data(), face_records.size())) return 0;
  if (!check_face_records(face_records, 0, faces, record)) return 0;
  face_bytes += face_records.size();
  std::vector<uint8_t> chart(CB_HEADER_SIZE);
  if (!read_exact(file, chart.data(), chart.size())) return 0;
  const size_t stored = get_u16(chart, CB_STORED_SIZE);
  // The fixed header is read first because it holds the stored size; a size below the header's own
  // would make the remaining count wrap around.
  if (stored < CB_HEADER_SIZE) return 0;
  chart.resize(stored);
  if (!read_exact(file, chart.data() + CB_HEADER_SIZE, stored - CB_HEADER_SIZE)) return 0;
  if (!check_chart_block(chart, ChartForm::kStoredPart)) return 0;
  repair_chart_block(chart, ChartForm::kStoredPart);

  // Faces as the suite's table holds them: 30 bytes, the character set 0 in old files.
  std::vector<uint8_t> table_records(kFaceRecordSize * faces, 0);
  for (size_t i = 0; i < faces; ++i) std::memcpy(&table_records[i * kFaceRecordSize], &face_records[i * record], record);
  const HLOCAL table = _SETFACENAMES(static_cast<int>(faces), faces ? table_records.data() : nullptr);
  *short_of_memory = true;
  // The flag is up from before this test until the reallocation has succeeded, so a return in
  // between reports lack of memory and the earlier returns report a refused chart.
  if (!table) return 0;
  HGLOBAL grown = GlobalReAlloc(block, stored, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (!grown) {
    _DESTROYFACES(table);
    return 0;
  }
  *short_of_memory = false;
  // The caller's handle is replaced at once, since the old one may no longer be valid after the
  // reallocation.
  block = grown;
  LockedBlock lock(block);
  if (!lock || lock.bytes().size() < stored) {
    _DESTROYFACES(table);
    return 0;
  }
  // The new table's handle travels in the block from here on. Until this point each failure path
  // has to destroy the table itself.
  put_u16(chart, CB_FACE_TABLE, static_cast<uint16_t>(table));
  put_u16(chart, CB_FACE_COUNT, static_cast<uint16_t>(faces));
  std::memcpy(lock.bytes().data(), chart.data(), stored);
  std::memcpy(reference, head.data(), kReferenceSize);
  // Counts what was taken from the file: with 3 faces, the header word and 1000 stored bytes that
  // is 264 + 2 + 92 + 1000 = 1358.
  return static_cast<DWORD>(kReferenceSize + 2 + face_bytes + stored);
}

DWORD save_chart(HGLOBAL block, HFILE file, const ChartReference* reference) {
  if (!block || !reference) return 0;
  LockedBlock lock(block);
  if (!lock) return 0;
  const std::span<const uint8_t> b = lock.bytes();
  const size_t stored = get_u16(b, CB_STORED_SIZE);
  if (stored < CB_HEADER_SIZE || stored > b.size()) return 0;
  ChartReference written = *reference;
  if (written.path[0] == 0) {
    // A chart without a file to link to: its name ends in "?" once, when that fits.
    const size_t n = c_length(written.name, kNameSize);
    // The mark and its terminator both need room in the 60 bytes: a name of 58 characters still
    // gets the "?", one of 59 does not. A name already ending in it is left alone, so repeated
    // saves add no more.
    if ((n == 0 || written.name[n - 1] != '?') && n + 1 < kNameSize) {
      written.name[n] = '?';
      written.name[n + 1] = 0;
    }
    written.update_mode = 0;
  }
  const HLOCAL table = static_cast<HLOCAL>(get_u16(b, CB_FACE_TABLE));
  const size_t faces = table ? get_u16(b, CB_FACE_COUNT) : 0;
  std::vector<uint8_t> records(kFaceRecordSize * faces, 0);
  if (faces) _GETFACENAMES(table, static_cast<int>(faces), records.data());

  w16::ByteWriter w;
  w.raw(&written, kReferenceSize);
  w.u16(static_cast<uint16_t>(faces));
  w.u16(1);  // the face-table header word: 30-byte records
  w.raw(records.data(), records.size());
  // The block's place in the output is kept so that two fields can be changed in the copy, while
  // the locked block stays untouched.
  const size_t block_at = w.size();
  w.raw(b.data(), stored);
  put_u16(std::span<uint8_t>(w.bytes).subspan(block_at), kSelectionOffset, kSelectNothing);
  // The face table's handle means nothing outside this session (a reader makes its own
  // table): written as 0, so that saving an unchanged chart again gives the same bytes.
  put_u16(std::span<uint8_t>(w.bytes).subspan(block_at), CB_FACE_TABLE, 0);
  if (!write_exact(file, w.bytes.data(), w.size())) return 0;
  return static_cast<DWORD>(w.size());
}

int read_chart_header(HFILE file) {
  if (_llseek(file, 0, 0) != 0) return 0;
  uint8_t bytes[kv::kHeaderBytes];
  if (!read_exact(file, bytes, sizeof bytes)) return 0;
  const std::optional<kv::DocumentHeader> h = kv::readDocumentHeader(bytes);
  if (!h || h->typeName() != kChartTypeName || h->reserved != 0) return 0;
  if (h->version != kVersion && h->version != kOldVersion) return 0;
  if (_llseek(file, kv::kHeaderBytes, 0) != static_cast<LONG>(kv::kHeaderBytes)) return 0;
  return h->version;
}

bool write_chart_header(HFILE file, DWORD length) {
  if (_llseek(file, 0, 0) != 0) return false;
  uint8_t bytes[kv::kHeaderBytes];
  char notice[64] = {};
  _GETCOPYRIGHTNOTICE(notice);
  // The length passed in leaves out the header, which is added here for the total.
  kv::writeDocumentHeader(std::span<uint8_t, kv::kHeaderBytes>(bytes), kChartTypeName, kVersion, notice,
                          length + static_cast<DWORD>(kv::kHeaderBytes));
  return write_exact(file, bytes, sizeof bytes);
}

HFILE open_chart_file(const char* path, int* version) {
  // The limit counts the terminator, so the longest path accepted has 79 characters.
  if (!path || std::strlen(path) >= kPathSize) return HFILE_ERROR;
  OFSTRUCT of{};
  const HFILE file = OpenFile(path, &of, OF_READ);
  if (file == HFILE_ERROR) return HFILE_ERROR;
  const int v = read_chart_header(file);
  if (!v) {
    _lclose(file);
    return HFILE_ERROR;
  }
  if (version) *version = v;
  return file;
}

bool is_chart_file(const char* path) {
  // Only the header is examined; a damaged chart behind a good header still answers true and is
  // refused later by read_chart_file.
  const HFILE file = open_chart_file(path, nullptr);
  if (file == HFILE_ERROR) return false;
  _lclose(file);
  return true;
}

int read_chart_file(const char* path, HGLOBAL* block, ChartReference* link) {
  int version = 0;
  const HFILE file = open_chart_file(path, &version);
  if (file == HFILE_ERROR) return kNotAChartFile;
  HGLOBAL made = createEmptyChartBlock();
  if (!made) {
    _lclose(file);
    return kCannotRead;
  }
  ChartModule& m = chart_module();
  // The flag is module-wide, so it is set for this one load and put back straight afterwards,
  // ahead of any return; other loads then expect the header word again.
  m.faces_with_word = version == kVersion;
  ChartReference read{};
  bool short_of_memory = false;
  const DWORD count = load_chart(made, file, &read, &short_of_memory);
  m.faces_with_word = true;
  _lclose(file);
  if (!count) {
    GlobalFree(made);
    // A chart that does not pass its check is refused as a file that is not a chart.
    return short_of_memory ? kCannotRead : kNotAChartFile;
  }
  // Only the spreadsheet is a link's source; a file naming another module holds no link.
  if (read.module_index != SHEET_MODULE_INDEX) {
    read.link_state = 0;
    read.update_mode = 0;
  }
  // The handle in the stored reference means nothing in this session; the caller receives the new
  // block through its own pointer.
  read.block = 0;
  *block = made;
  *link = read;
  return kReadOk;
}

bool write_chart_file(const char* path, HGLOBAL block, const ChartReference& link) {
  if (!path || std::strlen(path) >= kPathSize) return false;
  WholeFileSave save(path);
  if (!save.open()) return false;
  const HFILE file = save.file();
  // This first header has length 0 and only takes up its space, as the length is known once
  // save_chart has answered. The second call overwrites it in place.
  bool ok = write_chart_header(file, 0);
  if (ok) {
    ok = _llseek(file, kv::kHeaderBytes, 0) == static_cast<LONG>(kv::kHeaderBytes);
    const DWORD count = ok ? save_chart(block, file, &link) : 0;
    ok = count != 0 && write_chart_header(file, count);
  }
  // An unfinished save is dropped when `save` goes: the old file stays as it was.
  return ok && save.commit();
}

}  // namespace kvchrt
