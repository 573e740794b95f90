/*
 * Splits comma-separated text into values and lines, one byte at a time. Bytes come from one
 * function that refills a block buffer, and one byte can be held back, which is how the reader
 * tells a doubled quote from a closing one and CR LF from a lone CR. Reading a value returns a
 * code for how it ended, and both the record reader and the first-line count steer by that code.
 */
#include "csv_text.h"

namespace kvdbmn {

namespace {

constexpr size_t kReadBlock = 32 * 1024;  // _lread counts in 16 bits
constexpr int kEnd = -1;
// Distinct from kEnd, because the end itself can be the held look-ahead.
constexpr int kNothingAhead = -2;

bool lineEnd(int ch) { return ch == '\r' || ch == '\n'; }

}  // namespace

int CsvReader::next() {
  if (ahead_ != kNothingAhead) {
    const int ch = ahead_;
    ahead_ = kNothingAhead;
    return ch;
  }
  if (ended_) return kEnd;
  if (!cursor_.has(1)) {
    buffer_.resize(kReadBlock);
    const UINT got = _lread(file_, buffer_.data(), UINT(buffer_.size()));
    if (got == UINT(HFILE_ERROR) || got == 0) {
      ended_ = true;
      return kEnd;
    }
    // The buffer is cut to the bytes read before the cursor is made over it, so leftovers past a
    // short read are not parsed.
    buffer_.resize(got);
    cursor_ = w16::ByteReader(buffer_);
  }
  const uint8_t byte = cursor_.u8();
  if (byte == 0x1A) {
    ended_ = true;
    return kEnd;
  }
  return byte;
}

int CsvReader::peek() {
  if (ahead_ == kNothingAhead) ahead_ = next();
  return ahead_;
}

void CsvReader::endLineAfterCr() {
  if (peek() == '\n') next();
}

int CsvReader::readValue(std::string& value, size_t room) {
  value.clear();
  auto keep = [&](int ch) {
    if (value.size() < room) value.push_back(char(ch));
  };
  int ch = next();
  while (ch == ' ' || ch == '\t') ch = next();
  if (ch == kEnd) return -1;
  if (ch != '"') {
    for (;; ch = next()) {
      if (ch == kEnd) return 0;
      if (ch == ',') return 0;
      if (ch == '\r') {
        endLineAfterCr();
        return 1;
      }
      if (ch == '\n') return 1;
      keep(ch);
    }
  }
  for (;;) {
    ch = next();
    if (ch == kEnd) return 0;
    if (ch != '"') {
      keep(ch);
      continue;
    }
    const int after = peek();
    if (after == '"') {
      next();
      keep('"');
    } else if (after == ',') {
      next();
      return 0;
    } else if (lineEnd(after)) {
      next();
      if (after == '\r') endLineAfterCr();
      return 1;
    } else if (after == kEnd) {
      return 0;
    } else {
      // The byte after the quote stays held and is read on the next turn: "5" x", gives 5" x.
      keep('"');
    }
  }
}

bool CsvReader::readRecord(std::vector<std::string>& values, size_t count) {
  values.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const int r = readValue(values[i]);
    if (r < 0 && i == 0) return false;
    if (r != 0) {
      // When value i ended the line it is kept; when the text ended before it, it is blanked too.
      // With count 3, the line a,b gives a, b and a blank.
      for (size_t j = r < 0 ? i : i + 1; j < count; ++j) values[j] = " ";
      return true;
    }
  }
  std::string ignored;
  while (readValue(ignored, 0) == 0) {
  }
  return true;
}

int countCsvValues(const char* path, size_t* count) {
  *count = 0;
  OFSTRUCT of{};
  HFILE file = OpenFile(path, &of, OF_READ);
  if (file == HFILE_ERROR) return 0;
  CsvReader reader(file);
  std::string value;
  int answer = -1;
  for (;;) {
    const int r = reader.readValue(value);
    if (r < 0) break;
    if (++*count > kCsvMaxValues) {
      answer = 0;
      break;
    }
    if (r == 1) {
      answer = 1;
      break;
    }
  }
  _lclose(file);
  return answer;
}

void appendQuoted(std::string& out, std::string_view value) {
  out.push_back('"');
  for (char ch : value) {
    if (ch == '"') out.push_back('"');
    out.push_back(ch);
  }
  out.push_back('"');
}

}  // namespace kvdbmn
