// dBase tables as a source of new databases: the field descriptors give the fields and
// their labels, the records are appended with their memo texts.
#include <kvdbw.h>
#include <w16/byte_io.h>
#include <w16/kernel.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "csv_transfer.h"
#include "db_lifecycle.h"
#include "engine_slots.h"
#include "file_access.h"
#include "kdf_file.h"
#include "record_access.h"
#include "table_conversion.h"

namespace kvdbmn {

namespace {

constexpr size_t kHeaderBytes = 32;
constexpr size_t kDescriptorBytes = 32;
// Form coordinates are stored as int16_t, so whole-row steps stop here, well short of 32767.
constexpr int kRowLimit = 32000;
constexpr size_t kReadBytes = 32 * 1024;  // _lread counts in 16 bits

struct DbfField {
  std::string name;
  uint8_t type = kCharacter;
  uint8_t width = 0;
  uint8_t decimals = 0;
};

// recordLength includes the mark byte that stands before the first field, so readLayout accepts it
// only when it is one more than the sum of the field widths.
struct DbfLayout {
  uint32_t records = 0;
  uint16_t headerLength = 0;
  uint16_t recordLength = 0;
  std::vector<DbfField> fields;
};

RECT rectOf(int left, int top, int right, int bottom) {
  RECT r;
  r.left = int16_t(left);
  r.top = int16_t(top);
  r.right = int16_t(right);
  r.bottom = int16_t(bottom);
  return r;
}

// The -1 for an unknown letter has to be tested before the result is narrowed to uint8_t, where it
// would become 255.
int typeOfLetter(char letter) {
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'C': return kCharacter;
    case 'N':
    case 'F': return kNumeric;
    case 'D': return kDate;
    case 'L': return kLogical;
    case 'M': return kMemo;
    default: return -1;
  }
}

// Only widths that the new table keeps unchanged may pass, because readRecords copies each field's
// bytes as they are. A numeric width of 18 passes; for 19 storedFieldWidth gives 0, which differs
// from 19, so the field is refused.
bool widthAllowed(uint8_t type, uint8_t width, uint8_t decimals) {
  switch (type) {
    case kCharacter: return width >= 1 && width <= 254;
    case kNumeric: return width >= 1 && storedFieldWidth(kNumeric, width) == width && decimals < width;
    case kDate: return width == 8;
    case kLogical: return width == 1;
    default: return width == 10;
  }
}

// The header and field descriptors; false with the message of a refused source.
bool readLayout(HFILE file, DbfLayout* layout, ConversionOutcome* out) {
  uint8_t header[kHeaderBytes];
  if (_lread(file, header, kHeaderBytes) != kHeaderBytes) {
    out->message = kStringNotDbase;
    return false;
  }
  w16::ByteReader h(header);
  h.skip(4);
  layout->records = h.u32();
  layout->headerLength = h.u16();
  layout->recordLength = h.u16();
  // At least the end mark must follow the fixed header. A smaller length would also make the
  // subtraction below wrap round to a huge size.
  if (layout->headerLength < kHeaderBytes + 1) {
    out->message = kStringNotDbase;
    return false;
  }
  std::vector<uint8_t> rest(layout->headerLength - kHeaderBytes);
  const UINT got = _lread(file, rest.data(), UINT(rest.size()));
  if (got == UINT(HFILE_ERROR)) {
    out->message = kStringNotDbase;
    return false;
  }
  // After a short read the buffer shrinks to what arrived, so the has() tests below never accept
  // bytes that were not in the file.
  rest.resize(got);
  w16::ByteReader r(rest);
  uint32_t width = 1;
  while (r.has(1) && r.bytes[r.at] != 0x0D) {
    if (r.bytes[r.at] == 0 || !r.has(kDescriptorBytes)) {
      out->message = kStringNotDbase;
      return false;
    }
    // The loop relies on span moving r past all 32 bytes, since d reads only the first 18 of them
    // (11 + 1 + 4 + 1 + 1).
    w16::ByteReader d(r.span(kDescriptorBytes));
    DbfField f;
    f.name = std::string(d.field(11));
    const char letter = char(d.u8());
    d.skip(4);
    f.width = d.u8();
    f.decimals = d.u8();
    const int type = typeOfLetter(letter);
    if (type < 0) {
      out->message = kStringTypeRefused;
      out->detail = f.name;
      return false;
    }
    f.type = uint8_t(type);
    if (!widthAllowed(f.type, f.width, f.decimals)) {
      out->message = kStringFieldRefused;
      out->detail = f.name;
      return false;
    }
    width += f.width;
    layout->fields.push_back(f);
  }
  // Widths of 20, 8 and 1 need a recordLength of 30. As there is at least one field and none has
  // width 0, recordLength is at least 2 here, and readRecords can divide by it.
  if (!r.has(1) || layout->fields.empty() || width != layout->recordLength) {
    out->message = kStringNotDbase;
    return false;
  }
  return true;
}

// The fields and their labels into the open context, one row each.
bool defineFields(const DbfLayout& layout, const FormCell& cell, ConversionOutcome* out) {
  // Fields are added in source order into an empty context, so the n-th descriptor gets field
  // number n, counted from 0; readRecords finds its columns by that number. A failure leaves the
  // fields added so far, and convertTable then discards the context.
  DBCONTEXT& c = dbContext();
  const int row = cell.height * 3 / 2;
  int y = 0;
  auto snap = [&](RECT* r) {
    if (y < kRowLimit && cell.snap) cell.snap(r);
  };
  for (const DbfField& f : layout.fields) {
    // A memo field counts in both c.fields and c.memoFields and so takes two slots: three fields,
    // one of them a memo, use four.
    if (c.fields + c.memoFields + (f.type == kMemo ? 2 : 1) > kMaxFieldSlots) {
      out->message = kStringTooManyFields;
      return false;
    }
    std::string name = f.name;
    AnsiUpper(name.data());
    // Only a malformed name (-2) is refused. A name already taken (-1) goes on to be numbered
    // below.
    if (checkFieldName(nullptr, name) == -2) {
      out->message = kStringFieldRefused;
      out->detail = f.name;
      return false;
    }
    if (findFieldByName(name)) {
      // Seven characters and three digits keep the name at ten. A second CUSTOMERID becomes
      // CUSTOME001, or CUSTOME002 when that is taken too.
      const std::string stem = name.substr(0, 7);
      for (int n = 1; n <= 999 && findFieldByName(name); ++n) {
        char numbered[16];
        std::snprintf(numbered, sizeof numbered, "%s%03d", stem.c_str(), n);
        name = numbered;
      }
    }
    RECT label = rectOf(0, y, int(f.name.size() + 1) * cell.width, y + row);
    snap(&label);
    // Snapping may have moved the label, so its field and the rows after it go on from the snapped
    // position.
    y = label.top;
    // The widest label takes 12 cells (11 name bytes and one spare), so a field starting at cell
    // 13 does not touch it.
    RECT r = rectOf(13 * cell.width, y, 13 * cell.width + (f.width + 1) * cell.width, y + row);
    snap(&r);
    r.top = int16_t(r.top + 1);
    r.bottom = int16_t(r.top + row + 1);
    if (addTextObject(formTextHead(), &c.textObjects, f.name, label, 0, 0) != 0 ||
        addField(f.type, name, "", f.width, r, f.type == kMemo ? 1 : f.decimals) != 0) {
      out->message = kStringFieldRefused;
      out->detail = f.name;
      return false;
    }
    // Past the limit rows are one unit apart: they overlap, but each still starts below the one
    // before.
    y += y >= kRowLimit ? 1 : row;
  }
  return true;
}

// The source's memo file beside it: the same name with .DBT in any case.
std::string memoPathOf(const std::string& source) {
  const size_t dot = source.find_last_of('.');
  const std::string stem = dot == std::string::npos ? source : source.substr(0, dot);
  for (const char* e : {".DBT", ".dbt", ".Dbt"})
    if (fileExists(stem + e)) return stem + e;
  return {};
}

// Needs the new database open in c, with its fields numbered in source order. A record that cannot
// be written is counted in notWritten and the copying goes on.
void readRecords(HFILE file, DBCONTEXT* c, const DbfLayout& layout, bool oem, void* sourceMemo,
                 ConversionOutcome* out) {
  struct Column {
    uint16_t sourceOffset;
    const FIELDOBJ* field;
    uint8_t width;
  };
  std::vector<Column> columns;
  uint16_t offset = 1;
  int number = 0;
  for (const DbfField& f : layout.fields) {
    // Offset 0 is the record's mark byte, so widths of 20, 8 and 1 give the offsets 1, 21 and 29.
    columns.push_back({offset, findFieldByNumber(number++), f.width});
    offset = uint16_t(offset + f.width);
  }
  _llseek(file, layout.headerLength, 0);
  // Reads hold whole records only: with a length of 100, 327 records or 32700 bytes. A record
  // longer than kReadBytes is read singly.
  const uint32_t perRead = std::max<uint32_t>(1, uint32_t(kReadBytes / layout.recordLength));
  std::vector<uint8_t> block(size_t(layout.recordLength) * perRead);
  std::vector<char> memo(DB_MEMO_TEXT);
  char* record = recordBuffer(c);
  for (uint32_t done = 0; done < layout.records;) {
    const uint32_t want = std::min<uint32_t>(perRead, layout.records - done);
    const UINT got = _lread(file, block.data(), UINT(want * layout.recordLength));
    if (got == UINT(HFILE_ERROR)) break;
    // The division drops a record cut off at the end of the file, and the shorter count then ends
    // the loop below.
    const uint32_t whole = got / layout.recordLength;
    for (uint32_t i = 0; i < whole; ++i) {
      const uint8_t* source = block.data() + size_t(i) * layout.recordLength;
      // 0x1A in place of the mark byte ends the data, even when the header promises more records.
      if (source[0] == 0x1A) return;
      prepareNewRecord(c);
      for (const Column& col : columns) {
        if (!col.field) continue;
        char* at = record + col.field->recordOffset;
        const char* from = reinterpret_cast<const char*>(source + col.sourceOffset);
        if (col.field->typeCode == kMemo) {
          // The text comes over from the source's memo file; the reference is the new one.
          std::string_view reference(from, col.width);
          // A reference of blanks and zeros means the record has no memo. The record is still
          // written, with the memo column as prepareNewRecord left it.
          if (!sourceMemo || !c->memo || reference.find_first_not_of(" 0") == std::string_view::npos) continue;
          std::fill(memo.begin(), memo.end(), 0);
          if (_DBGETM(sourceMemo, std::string(reference).c_str(), memo.data(), memoSlots()) != DB_OK) continue;
          memo.back() = 0;
          if (!memo[0]) continue;
          char stored[11] = {};
          // The reference fills its ten-byte column without a terminator; the eleventh byte of
          // stored is only there to end the string.
          if (_DBPUTM(c->memo, memo.data(), stored, memoSlots()) == DB_OK) std::memcpy(at, stored, 10);
          continue;
        }
        std::memcpy(at, from, col.width);
        if (oem && col.field->typeCode == kCharacter) OemToAnsiBuff(at, at, col.width);
      }
      if (writeRecord(c, 1) == 0) ++out->written;
      else ++out->notWritten;
    }
    done += whole;
    if (whole < want) break;
  }
}

}  // namespace

// The source's definition is read before anything is created, so a refused source leaves no new
// files. Once created is set, a later failure leaves the new database on disk, and the caller has
// to look at both created and createStatus.
ConversionOutcome convertTable(SourceKind kind, const std::string& source, const std::string& newPath,
                               const FormCell& cell, bool oemText) {
  ConversionOutcome out;
  DBCONTEXT* c = &dbContext();
  closeDatabase(c);
  if (!initContext()) {
    out.createStatus = kStatusNoMemory;
    return out;
  }
  OFSTRUCT of{};
  HFILE file = OpenFile(source.c_str(), &of, OF_READ);
  if (file == HFILE_ERROR) {
    out.message = kind == SourceKind::dbase ? kStringNotDbase : kStringShortBlock;
    out.detail = "0";
    return out;
  }
  DbfLayout layout;
  const bool read = kind == SourceKind::dbase ? readLayout(file, &layout, &out) && defineFields(layout, cell, &out)
                                              : readTessalyForm(file, cell, &out) == 1;
  if (!read || c->fields == 0) {
    if (read) out.message = kind == SourceKind::dbase ? kStringNotDbase : kStringNotTessaly;
    _lclose(file);
    discardContext();
    return out;
  }
  // createFieldObject sets no record offsets, so they are worked out once all fields are known and
  // before the definition is used.
  recomputeRecordOffsets();
  if (const CreateResult created = createDatabase(c, newPath); created != CreateResult::created) {
    out.createStatus = int(created);
    _lclose(file);
    discardContext();
    return out;
  }
  out.created = true;
  closeDatabase(c);
  if (!initContext()) {
    out.createStatus = kStatusNoMemory;
    _lclose(file);
    return out;
  }
  if (const OpenResult opened = openDatabase(c, newPath); opened != OpenResult::opened) {
    out.createStatus = int(opened);
    _lclose(file);
    return out;
  }
  if (kind == SourceKind::dbase) {
    void* sourceMemo = nullptr;
    const std::string memoPath = c->memoFields ? memoPathOf(source) : std::string();
    if (c->memoFields && (memoPath.empty() || _DBMOPEN(memoPath.c_str(), &sourceMemo, memoSlots()) != DB_OK)) {
      // A missing or unreadable memo file does not stop the conversion. The null pointer makes
      // readRecords leave out the texts and skips the close below.
      sourceMemo = nullptr;
      out.memoMissing = true;
    }
    readRecords(file, c, layout, oemText, sourceMemo, &out);
    if (sourceMemo) _DBMCLOSE(sourceMemo, memoSlots());
  } else {
    // Reading the form has moved the file position, so the records are looked for from the start
    // of the file again.
    _llseek(file, 0, 0);
    readTessalyRecords(file, c, &out);
  }
  _lclose(file);
  closeDatabase(c);
  return out;
}

}  // namespace kvdbmn
