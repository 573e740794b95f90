// The definition file (.KDF), little-endian, packed:
//
//   offset size   content
//   0      106    document header, type "KAVELDOR DB DEFINITION"
//   106    451    report slot names 1 to 11, 41 bytes each, NUL-terminated
//   557    2      fields
//   559    2      indexes
//   561    2      reports
//   563    2      current report slot
//   565    2      memo fields
//   567    2      text objects
//   569    4      total records
//   573    4      active records
//   577    2      current index
//   579    ...    the form's text objects: {len, header, footer, 6 reserved, left, top,
//                 right, bottom, len bytes of text}, 20 + len bytes each
//          ...    the field records in form order: {number, name 11, decimals, width,
//                 type letter, type code, record offset, left, top, right, bottom,
//                 qualifier length (41 or 0), the qualifier when the length is nonzero},
//                 29 or 70 bytes each
//          ...    the index records: {field number, base name 9}, 11 bytes each
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <w16/byte_io.h>

#include "db_context.h"

namespace kvdbmn {

constexpr size_t kDefinitionFixedBytes = 579;
// The counts of the fixed part that other files' readers look at, by offset (table above).
constexpr size_t kKdfFieldCount = 557;
constexpr size_t kKdfIndexCount = 559;
constexpr size_t kKdfMemoFieldCount = 565;
constexpr size_t kKdfTextObjectCount = 567;
constexpr size_t kKdfCurrentIndex = 577;
constexpr size_t kTextRecordBytes = 20;
constexpr size_t kFieldRecordBytes = 29;
constexpr size_t kIndexRecordBytes = 11;

// What reading a definition found.
enum class DefinitionRead {
  ok,
  wrongType,    // the type name is not a definition's
  damaged,      // short, or a count, number or length out of range
  badIndex,     // an index record names no field or a name that is not a plain file name
};

// Fills the freshly initialised open context from the file's bytes: names, counts, the
// form's text objects, the field objects and the index descriptors. On any failure the
// context holds a partial definition that the caller discards.
DefinitionRead parseDefinition(std::span<const uint8_t> bytes);

// The record offset of every field object: the sum of the display widths of the fields
// with a lower number.
void recomputeRecordOffsets();

// The whole file of the open context (record offsets recomputed first).
std::vector<uint8_t> definitionBytes();
// The fixed part alone: header, report names and counts (first 579 bytes).
std::vector<uint8_t> definitionFixedPart();

// The text object record shared by the definition and the report files.
void writeTextRecord(w16::ByteWriter& w, const TEXTOBJ* object);
// Reads one text record and adds it to the list at head; false when it is short or its
// length runs past the file, or the pool is full.
bool readTextRecord(w16::ByteReader& r, MEMHANDLE head, int16_t* counter);

// Whether a base name from a file is a plain DOS file name (1 to 8 characters, no path,
// drive or extension).
bool isPlainBaseName(std::string_view name);

}  // namespace kvdbmn
