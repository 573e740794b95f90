// Comma-separated text as the database reads and writes it: a reader of values and lines
// over an open file, and the quoting of written values.
#pragma once

#include <w16/byte_io.h>
#include <w16/windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvdbmn {

// The most values a line gives, and the most characters kept of one value (no field is
// wider): the rest of a longer value is read past, so later values keep their places.
constexpr size_t kCsvMaxValues = 128;
constexpr size_t kCsvValueRoom = 255;

// Reads values one byte at a time through a buffer. The end of the file, a read error and
// the byte 1Ah end the text. A line ends at LF, CR or CR LF. Blanks and tabs before a
// value are skipped; an unquoted value runs to the next comma or line end and keeps its
// blanks. A quoted value runs to a double quote followed by a comma, a line end or the end
// of the file: inside it "" is one quote, any other quote is kept, and commas and line
// breaks belong to the value.
class CsvReader {
 public:
  explicit CsvReader(HFILE file) : file_(file) {}

  // -1 the text ended before the value; 0 the value ended at a comma or at the end of the
  // text after it; 1 the value ended its line.
  int readValue(std::string& value, size_t room = kCsvValueRoom);
  // One line into count values: a line with more has the rest read past, one with fewer
  // gets a single blank for each missing value. False at the end of the text.
  bool readRecord(std::vector<std::string>& values, size_t count);

 private:
  int next();      // the next byte, or -1 at the end
  int peek();
  void endLineAfterCr();  // a CR takes the byte after it only when that is LF

  HFILE file_;
  std::vector<uint8_t> buffer_;
  w16::ByteReader cursor_;
  int ahead_ = -2;  // the byte of look-ahead; -2 none held
  bool ended_ = false;
};

// The number of values of the first line: 1 with count set when the line ended properly;
// 0 when it has more than kCsvMaxValues values or the file cannot be opened; -1 when the
// file ended before a line end (count set all the same).
int countCsvValues(const char* path, size_t* count);

// A value in double quotes, each quote inside doubled.
void appendQuoted(std::string& out, std::string_view value);

}  // namespace kvdbmn
