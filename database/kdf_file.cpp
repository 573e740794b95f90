/*
 * Turns the open context into the bytes of a definition file and rebuilds a context from such
 * bytes. Both directions go through the fixed part, the form's texts, the fields and then the
 * indexes, so a change to one side's order or widths needs the same change on the other. Fields
 * must precede indexes because each index record is resolved to a field object already made.
 * Parsing writes into the context as it goes and checks each part before building on it.
 */
#include "kdf_file.h"

#include <algorithm>
#include <cstring>

#include "db_document_header.h"
#include "index_table.h"

namespace kvdbmn {

namespace {

constexpr int16_t kMaxTextLength = 0x7FFE;

// A field without a NUL gives npos, which the minimum turns into the whole field.
std::string_view nulTerminated(std::string_view field) {
  return field.substr(0, std::min(field.find('\0'), field.size()));
}

// The sizes add up to the fixed 579 bytes: 106 for the header, 451 for the names, then six 16-bit
// counts, two 32-bit totals and the current index, 22 in all.
void writeFixedPart(w16::ByteWriter& w, const DBCONTEXT& c) {
  writeDocumentHeader(w, kDefinitionTypeName);
  for (const auto& name : c.reportNames) w.raw(name, kReportNameBytes);
  w.i16(c.fields);
  w.i16(c.indexes);
  w.i16(c.reports);
  w.i16(c.currentReport);
  w.i16(c.memoFields);
  w.i16(c.textObjects);
  w.u32(c.total);
  w.u32(c.active);
  w.i16(c.currentIndex);
}

void writeFieldRecord(w16::ByteWriter& w, const FIELDOBJ* o) {
  const DBFIELDDEF* d = fieldDef(o->fieldNumber);
  w.i16(o->fieldNumber);
  w.raw(d->name, sizeof d->name);
  w.u8(d->decimals);
  w.u8(d->width);
  // A type code of 5 or more would index past the letters used here, so it is written with letter
  // 0.
  w.u8(uint8_t(kTypeLetters[o->typeCode < 5 ? o->typeCode : 0]));
  w.u8(o->typeCode);
  w.u16(o->recordOffset);
  RECT r = o->rect;
  w.i16(r.left);
  w.i16(r.top);
  w.i16(r.right);
  w.i16(r.bottom);
  if (const char* q = qualifierText(o)) {
    w.u16(kQualifierBytes);
    w.raw(q, kQualifierBytes);
  } else {
    w.u16(0);
  }
}

RECT readRect(w16::ByteReader& r) {
  RECT rect;
  rect.left = r.i16();
  rect.top = r.i16();
  rect.right = r.i16();
  rect.bottom = r.i16();
  return rect;
}

}  // namespace

bool isPlainBaseName(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  constexpr std::string_view kRefused = "\"*+,./:;<=>?[\\]|";
  // The comparison is unsigned so that accented ANSI letters, negative as plain char, pass while
  // blanks and control characters fail. "PEOPLE" is accepted; "A.B" and "C:X" are not.
  return std::all_of(name.begin(), name.end(), [&](char ch) {
    return static_cast<unsigned char>(ch) > 32 && kRefused.find(ch) == std::string_view::npos;
  });
}

void writeTextRecord(w16::ByteWriter& w, const TEXTOBJ* o) {
  w.i16(o->length);
  w.u16(o->header);
  w.u16(o->footer);
  w.raw(o->reserved, sizeof o->reserved);
  RECT r = o->rect;
  w.i16(r.left);
  w.i16(r.top);
  w.i16(r.right);
  w.i16(r.bottom);
  w.raw(textOf(o).data(), size_t(o->length));
}

bool readTextRecord(w16::ByteReader& r, MEMHANDLE head, int16_t* counter) {
  int16_t length = r.i16();
  uint16_t header = r.u16();
  uint16_t footer = r.u16();
  // The six reserved bytes are passed over, so a text read and written again does not carry them
  // along.
  r.skip(6);
  RECT rect = readRect(r);
  // The length is proved non-negative and within the remaining bytes before the conversion to
  // size_t; a negative one would become a huge count.
  if (!r.ok || length < 0 || length > kMaxTextLength || !r.has(size_t(length))) return false;
  std::string_view text = r.text(size_t(length));
  return addTextObject(head, counter, text, rect, header, footer) == 0;
}

// Offsets follow field numbers, not form order, hence the inner pass over the whole list for each
// field. Widths 10, 5 and 8 for fields 0, 1 and 2 give offsets 0, 10 and 15 wherever the fields
// stand on the form.
void recomputeRecordOffsets() {
  for (FIELDOBJ* o = firstFieldObject(); o; o = nextFieldObject(o)) {
    int offset = 0;
    for (FIELDOBJ* p = firstFieldObject(); p; p = nextFieldObject(p))
      if (p->fieldNumber < o->fieldNumber) offset += fieldDisplayWidth(p);
    o->recordOffset = uint16_t(offset);
  }
}

std::vector<uint8_t> definitionFixedPart() {
  w16::ByteWriter w;
  writeFixedPart(w, dbContext());
  return std::move(w.bytes);
}

std::vector<uint8_t> definitionBytes() {
  DBCONTEXT& c = dbContext();
  recomputeRecordOffsets();
  w16::ByteWriter w;
  writeFixedPart(w, c);
  for (const TEXTOBJ* t = firstTextObject(formTextHead()); t; t = nextTextObject(t)) writeTextRecord(w, t);
  for (const FIELDOBJ* o = firstFieldObject(); o; o = nextFieldObject(o)) writeFieldRecord(w, o);
  for (int i = 1; i <= c.indexes; ++i) {
    const INDEXDESC* d = indexDesc(i);
    w.i16(d->fieldNumber);
    // The name written is the context's base name, the same for every index, not the name held in
    // the descriptor.
    w.padded(nulTerminated(std::string_view(c.baseName, sizeof c.baseName)), 9);
  }
  return std::move(w.bytes);
}

// Expects a context with no fields, texts or indexes yet: addIndex and the text reader count
// upward from what is already there.
DefinitionRead parseDefinition(std::span<const uint8_t> bytes) {
  DBCONTEXT& c = dbContext();
  if (bytes.size() < kDocumentHeaderBytes) return DefinitionRead::damaged;
  if (!hasTypeName(bytes, kDefinitionTypeName)) return DefinitionRead::wrongType;
  w16::ByteReader r{bytes, kDocumentHeaderBytes};
  for (auto& name : c.reportNames) {
    r.copy(name, kReportNameBytes);
    // The last byte is forced to NUL, so a slot filled to the end still reads as a string of at
    // most 40 characters.
    name[kReportNameBytes - 1] = '\0';
  }
  // These counts stay local: c.indexes is raised by addIndex and c.memoFields is set from the
  // fields actually read.
  int16_t fields = r.i16();
  int16_t indexes = r.i16();
  c.reports = r.i16();
  c.currentReport = r.i16();
  int16_t memoFields = r.i16();
  int16_t texts = r.i16();
  c.total = r.u32();
  c.active = r.u32();
  c.currentIndex = r.i16();
  if (!r.ok) return DefinitionRead::damaged;
  // Counts are checked before anything is read on their strength.
  if (fields < 0 || fields > kFieldTableEntries || memoFields < 0 || memoFields > fields ||
      indexes < 0 || indexes > kMaxIndexes || c.reports < 0 || c.reports > kReportSlots - 1 ||
      c.currentReport < 0 || c.currentReport > c.reports || texts < 0 ||
      size_t(texts) * kTextRecordBytes > r.left() ||
      size_t(fields) * kFieldRecordBytes > r.left() || c.currentIndex < 0 || c.currentIndex > indexes)
    return DefinitionRead::damaged;

  for (int i = 0; i < texts; ++i)
    if (!readTextRecord(r, formTextHead(), &c.textObjects)) return DefinitionRead::damaged;

  // With each number below the field count and none repeated, the records must use every number
  // from 0 to fields - 1 exactly once.
  bool seen[kFieldTableEntries] = {};
  int memoCount = 0;
  for (int i = 0; i < fields; ++i) {
    int16_t number = r.i16();
    std::string_view nameField = r.text(11);
    uint8_t decimals = r.u8();
    uint8_t width = r.u8();
    r.u8();  // the type letter follows from the code
    uint8_t typeCode = r.u8();
    uint16_t offset = r.u16();
    RECT rect = readRect(r);
    uint16_t qualifierLength = r.u16();
    std::string_view qualifier;
    // Any nonzero length is followed by the full fixed-size qualifier, so the length's value does
    // not steer the read. The last byte is dropped, leaving room for the terminator.
    if (qualifierLength != 0) qualifier = nulTerminated(r.text(kQualifierBytes).substr(0, kQualifierBytes - 1));
    std::string_view name = nulTerminated(nameField);
    if (!r.ok || number < 0 || number >= fields || seen[number] || typeCode > kMemo ||
        name.empty() || name.size() > kNameLength)
      return DefinitionRead::damaged;
    seen[number] = true;
    if (typeCode == kMemo) ++memoCount;
    if (createFieldObject(typeCode, number, name, qualifier, width, rect, decimals) != 0)
      return DefinitionRead::damaged;
    c.fields = int16_t(i + 1);
    // The object just made is the one with this number.
    findFieldByNumber(number)->recordOffset = offset;
  }
  c.fields = fields;
  c.memoFields = int16_t(memoCount);
  // The count in the fixed part must agree with the memo types found, or the file is refused.
  if (memoCount != memoFields) return DefinitionRead::damaged;

  for (int i = 0; i < indexes; ++i) {
    int16_t number = r.i16();
    std::string_view name = nulTerminated(r.text(9));
    if (!r.ok) return DefinitionRead::damaged;
    const FIELDOBJ* field = findFieldByNumber(number);
    // The name is checked before it enters a descriptor, so one with a drive, path or extension
    // never gets there.
    if (!field || !isPlainBaseName(name) || addIndex(field, name) != 0) return DefinitionRead::badIndex;
  }
  return DefinitionRead::ok;
}

}  // namespace kvdbmn
