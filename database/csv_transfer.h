// Comma-separated import and export of the open database's records, and the conversion of
// one text value into a field, which the conversions of other programs' files share.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "db_context.h"

namespace kvdbmn {

// Fills the record buffer as a new record: every field blank, numeric fields a zero in
// their width and decimals.
void prepareNewRecord(DBCONTEXT* c);

// Puts a text value into a field of the record buffer: control characters and characters
// the field's type does not take as typed are left out, up to the field's width (ten
// characters for a date). Character values are blank-padded, numbers formatted, dates
// stored as yyyymmdd, logical values take their first letter; memo fields stay as they
// are. False when a non-empty value is no date or number the field can hold: the field is
// then left blank.
bool storeTextValue(DBCONTEXT* c, const FIELDOBJ* field, std::string_view value);

// What an import did.
struct ImportOutcome {
  enum Result { done, noSpace, unreadable, notWritten } result = done;
  size_t valuesPerRecord = 0;
  uint32_t written = 0;
  uint32_t lines = 0;
  uint64_t needed = 0;     // bytes, for noSpace
  char drive = 0;          // the drive letter, for noSpace
  int status = 0;          // the engine status, for notWritten
  uint32_t refused = 0;    // values left blank because the field could not hold them
  uint32_t firstRefusedLine = 0;  // 1-based
};

// Appends one record per line of the file to the open database, the values to the fields
// in form order. Records written before a failure stay.
ImportOutcome importCsv(DBCONTEXT* c, const char* path);

// What an export did: 0 done; 1 the file could not be made (or moved over the old one);
// 2 a write failed. The old file stays unless the whole new one was written.
enum class ExportResult { done, cannotCreate, writeFailed };

// Writes the listed records (removed ones skipped) as comma-separated lines, the fields in
// form order, into a file beside path that replaces it once whole.
ExportResult exportCsv(DBCONTEXT* c, const char* path, std::span<const uint32_t> records);

}  // namespace kvdbmn
