// The table file's header: the 32-byte file header, one 32-byte descriptor per field and
// the end mark.
//
//   offset  size  content
//   0       1     version: 03h, 83h when a field is of type M
//   1       3     year - 1900, month, day of the last update
//   4       4     number of records
//   8       2     header length (32 x fields + 34 in files we create; 32 x fields + 33
//                 is the least that holds the descriptors and the 0Dh mark)
//   10      2     record length: sum of the field widths + 1 (the deletion byte)
//   12      20    zero
//   32      32n   descriptors: name (11, NUL-padded), type letter, 4 zero, width,
//                 decimals (N only), 14 zero
//   32+32n  2     0Dh 00h
// Records follow at the header length; 1Ah follows the last record.
#pragma once

#include <kvdbw.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace kvdbw {

constexpr size_t kDbfHeaderRead = 4200;  // holds 128 descriptors and the end mark
constexpr size_t kDbfMinFile = 65;       // file header, one descriptor, 0Dh
constexpr uint8_t kDbfVersion = 0x03;
constexpr uint8_t kDbfVersionMemo = 0x83;
constexpr uint8_t kDescriptorEnd = 0x0D;
constexpr uint8_t kEndOfData = 0x1A;
constexpr size_t kDescriptorSize = 32;
// One record must fit the largest record buffer with room for the end mark.
constexpr size_t kMaxRecordLength = 16383;

// What the header of a table file says.
struct DbfHeader {
  uint8_t year = 0, month = 0, day = 0;  // year - 1900
  uint32_t count = 0;
  uint16_t header_length = 0;
  uint16_t record_length = 0;
  uint8_t field_count = 0;
  DBFIELDDEF fields[DB_MAX_FIELDS] = {};
};

// Builds the file a new table starts as (header, end mark and 1Ah) into out, which holds
// kDbfHeaderRead bytes; its length, or 0 when a field or the count is invalid.
size_t build_new_table(uint8_t* out, WORD field_count, const DBFIELDDEF* fields);

// Reads and checks the header bytes of a file of file_length bytes: DB_OK, DB_FAIL when
// too few bytes were read, DB_NOTDBF for anything a table cannot be.
WORD parse_header(std::span<const uint8_t> bytes, int64_t file_length, DbfHeader& header);

// Today's date as the header keeps it: year - 1900, month, day.
void today(uint8_t& year, uint8_t& month, uint8_t& day);

}  // namespace kvdbw
