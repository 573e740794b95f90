/*
 * Moves records between the open database and comma-separated text. An import goes over the file
 * up to three times: for the number of values in its first line, for the line count behind the
 * space estimate, and to build each record in the shared record buffer and append it. Values pass
 * through a filter and conversion by field type, which rely on the record having been prepared
 * with blanks and zeros. An export reads records into its own buffer, gathers text into blocks and
 * commits the new file only after the last write succeeds.
 */
#include "csv_transfer.h"

#include <kvdbw.h>
#include <whole_file_save.h>
#include <w16/kernel.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "csv_text.h"
#include "date_display.h"
#include "index_table.h"
#include "record_access.h"

namespace kvdbmn {

namespace {

// The letters a logical field takes as typed: true ones, then false ones.
constexpr std::string_view kLogicalLetters = "TtYyFfNn";
constexpr size_t kDateTextRoom = 10;  // two two-digit parts, a four-digit year, two separators
constexpr size_t kWriteBlock = 32 * 1024;  // _lwrite counts in 16 bits

bool takes(uint8_t type, char ch) {
  const IntlDate& intl = intlDate();
  switch (type) {
    case kNumeric: return (ch >= '0' && ch <= '9') || ch == intl.decimal || ch == '-';
    // strchr would also match a NUL against the string's terminator; storeTextValue drops control
    // characters before it asks, so none gets here.
    case kDate: return ch == intl.separator || std::strchr("0123456789-/", ch) != nullptr;
    case kLogical: return kLogicalLetters.find(ch) != std::string_view::npos;
    default: return true;
  }
}

// The free bytes of the drive a DOS directory lies on; false when it cannot be read.
bool freeSpaceOf(const char* directory, uint64_t* bytes, char* letter) {
  UINT drive = 0;
  if (directory[0] && directory[1] == ':') {
    *letter = char(std::toupper(static_cast<unsigned char>(directory[0])));
    // Drive numbers start at 1 for A, so C: gives 3; 0 stands for the current drive.
    drive = UINT(*letter - 'A' + 1);
  } else {
    *letter = char('A' + DosGetDrive());
  }
  DOSDISKFREE space{};
  if (DosGetDiskFree(drive, &space) != 0) return false;
  *bytes = space.avail_bytes;
  return true;
}

}  // namespace

void prepareNewRecord(DBCONTEXT* c) {
  char* record = recordBuffer(c);
  std::memset(record, ' ', c->recordLength);
  for (const FIELDOBJ* f = firstFieldObject(); f; f = nextFieldObject(f)) {
    if (f->typeCode != kNumeric) continue;
    const DBFIELDDEF* d = fieldDef(f->fieldNumber);
    char zero[] = "0";
    _DBATOFLD(zero, d->width, d->decimals, record + f->recordOffset);
  }
}

// Filters the value first, then converts it by type. Room counts only the characters kept: for a
// numeric field of width 5 with a point as decimal sign, $1,234 loses the $ and the comma, and
// 1234 goes on to the conversion.
bool storeTextValue(DBCONTEXT* c, const FIELDOBJ* field, std::string_view value) {
  const DBFIELDDEF* d = fieldDef(field->fieldNumber);
  if (!d || field->typeCode == kMemo) return true;
  const size_t width = d->width;
  const size_t room = field->typeCode == kDate ? kDateTextRoom : width;
  std::string text;
  for (char ch : value) {
    if (text.size() >= room) break;
    if (static_cast<unsigned char>(ch) < 0x20 || !takes(field->typeCode, ch)) continue;
    text.push_back(ch);
  }
  char* at = recordBuffer(c) + field->recordOffset;
  switch (field->typeCode) {
    case kNumeric: {
      if (text.empty()) return true;  // the prepared zero stays
      std::string number = cleanNumberText(text, intlDate().decimal);
      if (_DBATOFLD(number.data(), d->width, d->decimals, at) == 0) return true;
      std::memset(at, ' ', width);
      return false;
    }
    case kDate: {
      // Blanked before any check, so a refused date leaves nothing of an earlier value. The text
      // may take ten characters, as 12/31/1999 does, while the stored form 19991231 takes eight.
      std::memset(at, ' ', width);
      if (text.empty()) return true;
      const std::string stored = displayToDate(text);
      if (!checkStoredDate(stored)) return false;
      std::memcpy(at, stored.data(), std::min<size_t>(width, 8));
      return true;
    }
    case kLogical:
      std::memset(at, ' ', width);
      if (!text.empty()) at[0] = text[0];
      return true;
    default:
      std::memset(at, ' ', width);
      // The filter loop stopped at the field's width, so this copy cannot run into the next field.
      std::memcpy(at, text.data(), text.size());
      return true;
  }
}

ImportOutcome importCsv(DBCONTEXT* c, const char* path) {
  ImportOutcome out;
  uint64_t free = 0;
  const bool knowFree = freeSpaceOf(c->directory, &free, &out.drive);
  const int first = countCsvValues(path, &out.valuesPerRecord);

  std::vector<std::string> values;
  OFSTRUCT of{};
  HFILE file = OpenFile(path, &of, OF_READ);
  if (file != HFILE_ERROR) {
    CsvReader counter(file);
    while (counter.readRecord(values, std::max<size_t>(out.valuesPerRecord, 1))) ++out.lines;
    _lclose(file);
  }
  // Estimated in 64 bits so that large files do not wrap. For 1000 lines, 80-byte records and one
  // index with 10-byte keys: 80000 + 3000 + 10000 + 512 = 93512 bytes.
  uint64_t need = uint64_t(out.lines) * c->recordLength + 3000;
  for (int i = 1; i <= c->indexes; ++i)
    if (const INDEXDESC* d = indexDesc(i)) need += uint64_t(out.lines) * d->keyLength + 512;
  if (knowFree && need > free) {
    out.result = ImportOutcome::noSpace;
    out.needed = need;
    return out;
  }
  // Comes after the space test, so a lack of room is reported ahead of a bad first line. A first
  // line that the file's end cuts off also stops here, as its count answers -1.
  if (first < 1) {
    out.result = ImportOutcome::unreadable;
    return out;
  }
  file = OpenFile(path, &of, OF_READ);
  if (file == HFILE_ERROR) {
    out.result = ImportOutcome::unreadable;
    return out;
  }
  std::vector<const FIELDOBJ*> fields;
  for (const FIELDOBJ* f = firstFieldObject(); f; f = nextFieldObject(f)) fields.push_back(f);
  CsvReader reader(file);
  uint32_t line = 0;
  while (reader.readRecord(values, out.valuesPerRecord)) {
    ++line;
    prepareNewRecord(c);
    // Values beyond the form's fields are dropped; fields beyond the values keep what
    // prepareNewRecord gave them.
    const size_t n = std::min(values.size(), fields.size());
    for (size_t i = 0; i < n; ++i) {
      if (storeTextValue(c, fields[i], values[i])) continue;
      // The count is tested before it is raised, so the line number is taken from the first
      // refused value alone.
      if (out.refused++ == 0) out.firstRefusedLine = line;
    }
    if (int st = writeRecord(c, 1)) {
      out.result = ImportOutcome::notWritten;
      out.status = st;
      break;
    }
    ++out.written;
  }
  _lclose(file);
  if (out.result == ImportOutcome::done) {
    if (int st = flushTable(c)) {
      out.result = ImportOutcome::notWritten;
      out.status = st;
    }
  }
  return out;
}

ExportResult exportCsv(DBCONTEXT* c, const char* path, std::span<const uint32_t> records) {
  WholeFileSave save(path);
  if (!save.open()) return ExportResult::cannotCreate;
  struct Column {
    const FIELDOBJ* field;
    uint16_t offset;
    uint8_t width;
  };
  std::vector<Column> columns;
  for (const FIELDOBJ* f = firstFieldObject(); f; f = nextFieldObject(f))
    columns.push_back({f, f->recordOffset, fieldDef(f->fieldNumber)->width});
  const IntlDate& intl = intlDate();
  std::vector<char> record(size_t(c->recordLength) + 1);
  std::string out;
  out.reserve(kWriteBlock + 4096);
  bool ok = true;
  // Unless always is set, text waits until a full block has gathered. It is then written in pieces
  // of at most 32768 bytes, so 40000 bytes go as 32768 and 7232. A short write counts as a
  // failure.
  auto flush = [&](bool always) {
    if (!ok || out.empty() || (!always && out.size() < kWriteBlock)) return;
    for (size_t at = 0; ok && at < out.size(); at += kWriteBlock) {
      const UINT n = UINT(std::min(kWriteBlock, out.size() - at));
      ok = _lwrite(save.file(), out.data() + at, n) == n;
    }
    out.clear();
  };
  for (uint32_t n : records) {
    uint8_t removed = 0;
    if (!readRecordInto(c, n, record.data(), &removed) || removed) continue;
    for (size_t i = 0; i < columns.size(); ++i) {
      // The comma is written before the type is looked at, so blank dates and memo fields still
      // hold their column.
      if (i) out.push_back(',');
      std::string_view v(record.data() + columns[i].offset, columns[i].width);
      switch (columns[i].field->typeCode) {
        case kCharacter: {
          const size_t end = v.find_last_not_of(' ');
          appendQuoted(out, end == std::string_view::npos ? std::string_view() : v.substr(0, end + 1));
          break;
        }
        case kNumeric: {
          const size_t start = v.find_first_not_of(' ');
          if (start != std::string_view::npos) out.append(v.substr(start));
          break;
        }
        case kDate: {
          if (v.size() < 8 || v.substr(0, 8) == "19000000" || v.find_first_not_of(' ') == std::string_view::npos) break;
          const std::string_view year = v.substr(0, 4), month = v.substr(4, 2), day = v.substr(6, 2);
          const std::string_view parts[3][3] = {{month, day, year}, {day, month, year}, {year, month, day}};
          // Orders 0, 1 and 2 put the month, the day or the year first, and other settings fall
          // back to 0. With order 1 and a slash, 19991231 becomes 31/12/1999.
          const auto& order = parts[intl.order >= 0 && intl.order <= 2 ? intl.order : 0];
          out.append(order[0]).push_back(intl.separator);
          out.append(order[1]).push_back(intl.separator);
          out.append(order[2]);
          break;
        }
        case kLogical:
          if (!v.empty() && v[0]) out.append(v);
          break;
        default: break;  // memo texts are not exported
      }
    }
    out.append("\r\n");
    flush(false);
    if (!ok) return ExportResult::writeFailed;
  }
  flush(true);
  if (!ok) return ExportResult::writeFailed;
  return save.commit() ? ExportResult::done : ExportResult::writeFailed;
}

}  // namespace kvdbmn
