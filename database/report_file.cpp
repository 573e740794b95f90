/*
 * Keeps a report definition in pool memory as a REPORTDEF with linked texts and columns, and moves
 * it to and from a file per slot. initReportDef has to succeed before objects are added or a file
 * is parsed, since it allocates the block that holds both list heads. Reading goes from
 * readReportDef to parseReport, which fills the report through setReportTitle, readTextRecord and
 * addReportColumn; writing goes from reportBytes to writeReportDef. storeReport and
 * deleteReportSlot work on the shared context's own report and slot count, and on success a new or
 * deleted slot ends with the current slot being read back.
 */
#include "report_file.h"

#include <cstdio>
#include <cstring>

#include <w16/byte_io.h>

#include "date_display.h"
#include "db_document_header.h"
#include "field_tokens.h"
#include "file_access.h"
#include "kdf_file.h"
#include "object_list.h"
#include "rebuild.h"

namespace kvdbmn {

namespace {

constexpr uint8_t kNoSortField = 0xFF;
// The three low bits are set, as many as there are entries in sortFields.
constexpr uint8_t kAllAscending = 7;
constexpr uint16_t kDefaultPointSize = 10;
constexpr std::string_view kDefaultFace = "Arial";

ListHead columnHead(const REPORTDEF* r) { return {r->anchor, 1}; }

// Copies at most 58 of the field's 59 bytes, so the zero fill leaves a closing NUL. A 60-byte
// token string is cut to 58 and gives -2, as does a formula that tokenizeFormula refuses; the
// column keeps whatever was copied in both cases.
int encodeFormula(COLUMNOBJ* column, std::string_view formula) {
  std::string stored;
  int status = tokenizeFormula(formula, stored);
  std::memset(column->formula, 0, sizeof column->formula);
  size_t n = std::min(stored.size(), sizeof column->formula - 1);
  std::memcpy(column->formula, stored.data(), n);
  return status != 0 || stored.size() > n ? -2 : 0;
}

// The order and widths must match the reads in parseReport: 10 bytes of counts and flags, 20 of
// page values, 206 of criteria, 3 sort fields and 1 direction byte, together the 240 of
// kReportFixedBytes.
void writeFixedPart(w16::ByteWriter& w, const REPORTDEF* r) {
  w.u16(r->columnCount);
  w.i16(r->textCount);
  w.u16(r->headerCount);
  w.u16(r->titleLength);
  w.u8(r->footerFieldCount);
  w.u8(r->pageNumbers);
  for (uint16_t v : {r->pageHeight, r->pageWidth, r->leftMargin, r->topMargin, r->rightMargin, r->bottomMargin,
                     r->layoutFlags, r->paper, r->hSpacing, r->vSpacing})
    w.u16(v);
  w.raw(r->criteria, sizeof r->criteria);
  w.raw(r->sortFields, sizeof r->sortFields);
  w.u8(r->sortDirections);
}

}  // namespace

// Returns 1 on success, 0 for a null report or when the anchor cannot be allocated, unlike the
// status functions below, where 0 is success.
int initReportDef(REPORTDEF* report) {
  if (!report) return 0;
  // Has to come before the reset, which wipes the handles needed to free the old objects.
  freeReportObjects(report);
  *report = REPORTDEF{};
  report->pointSize = kDefaultPointSize;
  kDefaultFace.copy(report->faceName, sizeof report->faceName - 1);
  std::memset(report->sortFields, kNoSortField, sizeof report->sortFields);
  report->sortDirections = kAllAscending;
  // This count lives outside REPORTDEF, so the assignment above does not clear it.
  footerTextCount() = 0;
  report->anchor = poolAlloc(currentPool(), sizeof(ListHeads));
  if (!report->anchor) return 0;
  // Set once the anchor exists. After a failed allocation the flag stays 0 and freeReportObjects
  // leaves the report alone.
  report->loaded = 1;
  return 1;
}

void freeReportObjects(REPORTDEF* report) {
  if (!report || !report->loaded) return;
  MEMPOOL* pool = currentPool();
  if (pool) {
    for (MEMHANDLE h = columnHead(report).get(); h;) {
      // The link is read first because the block holding it is freed on the next line.
      MEMHANDLE next = poolObject<COLUMNOBJ>(h)->next;
      poolFree(pool, h);
      h = next;
    }
    for (MEMHANDLE h = ListHead{report->anchor, 0}.get(); h;) {
      TEXTOBJ* t = poolObject<TEXTOBJ>(h);
      MEMHANDLE next = t->next;
      // A text object has a second block for its characters, which goes before the object that
      // holds its handle.
      poolFree(pool, t->text);
      poolFree(pool, h);
      h = next;
    }
    // The list heads are inside the anchor, so it is freed after both lists have been walked.
    poolFree(pool, report->anchor);
    poolFree(pool, report->title);
  }
  report->anchor = 0;
  report->title = 0;
  report->columnCount = 0;
  report->textCount = 0;
  // With the flag cleared, a second call returns at once instead of freeing the same handles
  // again.
  report->loaded = 0;
}

MEMHANDLE reportTextHead(const REPORTDEF* report) { return report ? report->anchor : 0; }

// Gives kStatusColumnNoMemory when nothing was added, but -2 when the column is in the list and
// counted and its formula was refused or cut. Callers have to tell the two apart.
int addReportColumn(REPORTDEF* report, std::string_view formula, uint16_t justification, uint8_t format,
                    uint16_t width, const RECT* rect, uint16_t footer) {
  if (!report || !report->anchor || !rect) return kStatusColumnNoMemory;
  MEMHANDLE h = poolAlloc(currentPool(), sizeof(COLUMNOBJ));
  if (!h) return kStatusColumnNoMemory;
  COLUMNOBJ* c = poolObject<COLUMNOBJ>(h);
  // Stored before the insertion, so that the rectangle is in place when the column's position in
  // the list is chosen.
  c->rect = *rect;
  insertInOrder<COLUMNOBJ>(columnHead(report), h);
  ++report->columnCount;
  c->width = width;
  c->format = format;
  c->justification = justification;
  c->footer = footer;
  return encodeFormula(c, formula);
}

// Leaves the rectangle, the footer flag and the links alone, so the column keeps its place in the
// list.
int setReportColumn(COLUMNOBJ* column, std::string_view formula, uint16_t justification, uint8_t format,
                    uint16_t width) {
  if (!column) return kStatusColumnNoMemory;
  column->justification = justification;
  column->format = format;
  column->width = width;
  return encodeFormula(column, formula);
}

// Takes the column out and inserts it again, for use after its rectangle has changed. A column
// without neighbours is already in order; one that is not in the list is ignored, also with result
// 1.
int resortReportColumn(REPORTDEF* report, COLUMNOBJ* column) {
  MEMHANDLE h = handleInList(columnHead(report), column);
  if (h && (column->next || column->previous)) {
    unlinkFromList<COLUMNOBJ>(columnHead(report), h);
    insertInOrder<COLUMNOBJ>(columnHead(report), h);
  }
  return 1;
}

// The list links by handle, so the pointer is first turned back into one. After a result of 1 the
// caller's pointer refers to a freed block.
int removeReportColumn(REPORTDEF* report, COLUMNOBJ* column) {
  MEMHANDLE h = handleInList(columnHead(report), column);
  if (!h) return 0;
  unlinkFromList<COLUMNOBJ>(columnHead(report), h);
  poolFree(currentPool(), h);
  --report->columnCount;
  return 1;
}

// A title of unchanged length reuses its block. Otherwise the old block is freed before the copy,
// so text must not point into the current title.
int setReportTitle(REPORTDEF* report, const char* text, uint16_t length) {
  MEMPOOL* pool = currentPool();
  if (!report || !pool) return kStatusNoMemory;
  if (report->title && length != report->titleLength) {
    poolFree(pool, report->title);
    report->title = 0;
  }
  if (!report->title) {
    // The block needs length + 1 bytes, and 0xFFFF + 1 would wrap to 0 in 16 bits.
    if (length == 0xFFFF) return kStatusNoMemory;
    report->title = poolAlloc(pool, uint16_t(length + 1));
    if (!report->title) return kStatusNoMemory;
  }
  char* t = poolObject<char>(report->title);
  std::memcpy(t, text, length);
  t[length] = '\0';
  report->titleLength = length;
  return 0;
}

// The view points into the pool block and ends with it: a later setReportTitle or
// freeReportObjects makes it invalid.
std::string_view reportTitle(const REPORTDEF* report) {
  if (!report || !report->title) return {};
  return std::string_view(poolObject<char>(report->title), report->titleLength);
}

// Body and footer columns share one list, so the flag has to agree as well as the rectangle. Where
// columns overlap, the first in list order wins.
COLUMNOBJ* findReportColumnAt(REPORTDEF* report, POINT point, uint16_t footer) {
  for (COLUMNOBJ* c = firstReportColumn(report); c; c = nextReportColumn(c))
    if ((c->footer != 0) == (footer != 0) && rectContains(c, point)) return c;
  return nullptr;
}

COLUMNOBJ* firstReportColumn(const REPORTDEF* report) {
  if (!report || !report->anchor) return nullptr;
  return poolObject<COLUMNOBJ>(columnHead(report).get());
}

COLUMNOBJ* nextReportColumn(const COLUMNOBJ* column) {
  return column ? poolObject<COLUMNOBJ>(column->next) : nullptr;
}

// Expects a report fresh from initReportDef, because objects are added to what is there. On
// failure the part already read stays in the report, and readReportDef clears it.
int parseReport(std::span<const uint8_t> bytes, REPORTDEF* report, bool* headerless) {
  bool withHeader = bytes.size() >= kDocumentHeaderBytes && hasTypeName(bytes, kReportTypeName);
  *headerless = !withHeader;
  w16::ByteReader r{bytes, withHeader ? kDocumentHeaderBytes : 0};
  // The column, text and title counts go into locals: the functions that add the objects keep the
  // report's own counts, and storing these too would count everything twice.
  uint16_t columns = r.u16();
  int16_t texts = r.i16();
  report->headerCount = r.u16();
  uint16_t titleLength = r.u16();
  report->footerFieldCount = r.u8();
  report->pageNumbers = r.u8();
  for (uint16_t* v : {&report->pageHeight, &report->pageWidth, &report->leftMargin, &report->topMargin,
                      &report->rightMargin, &report->bottomMargin, &report->layoutFlags, &report->paper,
                      &report->hSpacing, &report->vSpacing})
    *v = r.u16();
  r.copy(report->criteria, sizeof report->criteria);
  r.copy(report->sortFields, sizeof report->sortFields);
  report->sortDirections = r.u8();
  // Rejects impossible counts before anything is allocated. For example, 3 columns need 3 x 56 =
  // 168 bytes besides the text records. A negative text count is caught before it is cast to
  // unsigned.
  if (!r.ok || texts < 0 || report->headerCount > uint16_t(texts) || report->footerFieldCount > columns ||
      !r.has(titleLength) || size_t(texts) * kTextRecordBytes + size_t(columns) * kColumnRecordBytes > r.left())
    return 9;
  if (titleLength) {
    std::string_view title = r.text(titleLength);
    if (setReportTitle(report, title.data(), titleLength) != 0) return kStatusNoMemory;
  }
  for (int i = 0; i < texts; ++i)
    if (!readTextRecord(r, reportTextHead(report), &report->textCount)) return 9;
  for (int i = 0; i < columns; ++i) {
    uint16_t width = r.u16();
    uint8_t format = r.u8();
    uint16_t justification = r.u16();
    RECT rect;
    rect.left = r.i16();
    rect.top = r.i16();
    rect.right = r.i16();
    rect.bottom = r.i16();
    uint16_t footer = r.u16();
    std::string_view stored = r.text(kStoredFormulaBytes);
    if (!r.ok) return 9;
    // A formula that fills all 41 bytes has no NUL; find then gives npos and the minimum keeps the
    // whole length.
    stored = stored.substr(0, std::min(stored.find('\0'), stored.size()));
    // Stored formulas are already tokenised; tokenising them again changes nothing.
    if (addReportColumn(report, stored, justification, format, width, &rect, footer) == kStatusColumnNoMemory)
      return 9;
  }
  if (withHeader) {
    r.copy(report->faceName, sizeof report->faceName);
    // The face name comes from the file and may lack its NUL.
    report->faceName[sizeof report->faceName - 1] = '\0';
    report->pointSize = r.u16();
    report->pitchAndFamily = r.u8();
    report->styleBits = r.u8();
    if (!r.ok) return 9;
  } else {
    if (r.left() != 0) return 9;  // a headerless report ends after its columns
    std::memset(report->faceName, 0, sizeof report->faceName);
    report->pointSize = 0;
    report->pitchAndFamily = 0;
    report->styleBits = 0;
  }
  // Covers both headerless files, where the font was just cleared, and files that store a zero
  // size.
  if (report->pointSize == 0) report->pointSize = kDefaultPointSize;
  if (report->faceName[0] == '\0') kDefaultFace.copy(report->faceName, sizeof report->faceName - 1);
  return 0;
}

// Writes the parts in the order parseReport reads them. The counts come from the report's fields
// but the records from walking the lists, so the two must agree.
std::vector<uint8_t> reportBytes(const REPORTDEF* report) {
  w16::ByteWriter w;
  writeDocumentHeader(w, kReportTypeName);
  writeFixedPart(w, report);
  std::string_view title = reportTitle(report);
  w.raw(title.data(), title.size());
  for (const TEXTOBJ* t = firstTextObject(reportTextHead(report)); t; t = nextTextObject(t)) writeTextRecord(w, t);
  for (const COLUMNOBJ* c = firstReportColumn(report); c; c = nextReportColumn(c)) {
    w.u16(c->width);
    w.u8(c->format);
    w.u16(c->justification);
    RECT r = c->rect;
    w.i16(r.left);
    w.i16(r.top);
    w.i16(r.right);
    w.i16(r.bottom);
    w.u16(c->footer);
    // Completes a record of 2 + 1 + 2 + 8 + 2 + 41 = 56 bytes, the size parseReport calculates
    // with.
    w.raw(c->formula, kStoredFormulaBytes);
  }
  w.raw(report->faceName, sizeof report->faceName);
  w.u16(report->pointSize);
  w.u8(report->pitchAndFamily);
  w.u8(report->styleBits);
  // A member of a local object is not moved implicitly, so without std::move the whole buffer
  // would be copied.
  return std::move(w.bytes);
}

// Slot 3 gives ".RP3" and slot 10, the highest, ".RPa", so the extension stays at one digit.
std::string reportPath(const DBCONTEXT* context, int slot) {
  char extension[8];
  std::snprintf(extension, sizeof extension, ".RP%x", slot);
  return std::string(context->directory) + context->baseName + extension;
}

// Returns -1 for bad arguments, 1 when the file cannot be read, or the status of parseReport. The
// old contents are dropped before the file is opened, so every result but -1 has already replaced
// them.
int readReportDef(DBCONTEXT* context, REPORTDEF* report, int slot) {
  if (!context || !report || slot < 0 || slot > kMaxReportSlot) return -1;
  if (!initReportDef(report)) return kStatusNoMemory;
  std::vector<uint8_t> bytes;
  if (!readWholeFile(reportPath(context, slot), bytes)) return 1;
  bool headerless = false;
  int status = parseReport(bytes, report, &headerless);
  if (status != 0) {
    // What was read of a damaged file is not kept: the report stays empty, and the file
    // is never written back from it.
    initReportDef(report);
    return status;
  }
  // Rewrites the file with a header and font. The result stays 0 even if this write fails, since
  // the report itself was read.
  if (headerless) writeReportDef(context, report, slot);
  return 0;
}

int writeReportDef(DBCONTEXT* context, REPORTDEF* report, int slot) {
  if (!context || !report || slot < 0 || slot > kMaxReportSlot) return 0;
  std::vector<uint8_t> bytes = reportBytes(report);
  return writeWholeFile(stagedPath(reportPath(context, slot)), bytes) ? 0 : 4;
}

// Builds one column per form field, with the field's name as formula and its place on the form as
// rectangle, then copies the form's texts. The result is in memory; storeReport is what writes it.
int buildDefaultReport(DBCONTEXT* context) {
  REPORTDEF* report = &context->report;
  if (!initReportDef(report)) return kStatusNoMemory;
  const PageDefaults& page = pageDefaults();
  report->pageHeight = page.height;
  report->pageWidth = page.width;
  report->leftMargin = page.left;
  report->topMargin = page.top;
  report->rightMargin = page.right;
  report->bottomMargin = page.bottom;
  int status = 0;
  for (FIELDOBJ* f = firstFieldObject(); f && status == 0; f = nextFieldObject(f)) {
    uint8_t format = 0;
    switch (f->typeCode) {
      case kNumeric: format = 1; break;
      // The date format follows the user's date order: 22 for order 1, otherwise 14. Types without
      // a case keep format 0.
      case kDate: format = intlDate().order == 1 ? 22 : 14; break;
      case kLogical: format = 30; break;
      case kMemo: format = 32; break;
    }
    RECT rect = f->rect;
    status = addReportColumn(report, fieldName(fieldDef(f->fieldNumber)), 0, format,
                             uint16_t(fieldDisplayWidth(f)), &rect, 0);
  }
  if (!firstTextObject(formTextHead())) return status;
  int textStatus = 0;
  for (TEXTOBJ* t = firstTextObject(formTextHead()); t && textStatus == 0; t = nextTextObject(t)) {
    RECT rect = t->rect;
    textStatus = addTextObject(reportTextHead(report), &report->textCount, textOf(t), rect, 0, 0);
  }
  return textStatus;
}

// Zero writes the report back to its current slot. Any other value appends a slot: with 3 reports
// the new one becomes slot 4, keeping columns, texts and title but taking default page measures
// and sort keys.
int storeReport(int newSlot) {
  DBCONTEXT& c = dbContext();
  if (!newSlot) return writeReportDef(&c, &c.report, c.currentReport);
  if (c.reports >= kMaxReportSlot) return -1;
  const PageDefaults& page = pageDefaults();
  c.report.pageHeight = page.height;
  c.report.pageWidth = page.width;
  c.report.leftMargin = page.left;
  c.report.topMargin = page.top;
  c.report.rightMargin = page.right;
  c.report.bottomMargin = page.bottom;
  std::memset(c.report.sortFields, kNoSortField, sizeof c.report.sortFields);
  c.report.sortDirections = kAllAscending;
  ++c.reports;
  if (int status = writeReportDef(&c, &c.report, c.reports)) {
    // The count went up before the write to give the slot number, so a failed write takes it back.
    --c.reports;
    return status;
  }
  c.currentReport = c.reports;
  return readReportDef(&c, &c.report, c.currentReport);
}

// Keeps slots numbered without gaps by moving the later ones down. Deleting slot 2 of 4 copies 3
// to 2 and 4 to 3, then removes file 4. Going upward, each slot is read before it is overwritten.
int deleteReportSlot(int slot) {
  DBCONTEXT& c = dbContext();
  if (slot < 1 || slot > c.reports) return -1;
  if (c.reports > 1) {
    for (int i = slot; i < c.reports; ++i) {
      if (int status = readReportDef(&c, &c.report, i + 1)) return status;  // keep every slot's file
      if (int status = writeReportDef(&c, &c.report, i)) return status;
      // Names are indexed from 0, so slot i has name i - 1. The name moves after its file has been
      // written, which keeps the two together.
      std::memcpy(c.reportNames[i - 1], c.reportNames[i], kReportNameBytes);
    }
    std::memset(c.reportNames[c.reports - 1], 0, kReportNameBytes);
    deleteFile(reportPath(&c, c.reports));
    --c.reports;
    if (c.currentReport > c.reports) c.currentReport = c.reports;
  } else {
    deleteFile(reportPath(&c, 1));
    std::memset(c.reportNames[0], 0, kReportNameBytes);
    c.reports = 0;
    c.currentReport = 0;
  }
  // The loop used the context's report as its buffer, so the current slot has to be loaded again.
  return readReportDef(&c, &c.report, c.currentReport);
}

}  // namespace kvdbmn
