// The comma-separated reader of the mail merge: one record at a time from a DOS file.
#pragma once

#include <w16/wintypes.h>

#include <string>
#include <vector>

namespace kvutil {

constexpr size_t kMergeValueMax = 255;     // characters of one value
constexpr size_t kMergeRecordArea = 4000;  // characters of one record's values together
constexpr size_t kMergeTextFieldsMax = 128;

// Records end at CR (with an LF after it), at a lone LF, or at the end of the file (its
// end or a Ctrl-Z). Values are separated by the separator; a value starting with a quote
// runs to the closing quote ("" inside is one quote, separators and line breaks are part
// of it) and the byte after the closing quote is taken as the separator; a value
// starting with another control character is empty. A value is cut at kMergeValueMax and
// read past; when the record's values outgrow kMergeRecordArea, the value is cut to fit
// and the rest of the record is read past.
class MergeTextReader {
 public:
  MergeTextReader(HFILE file, char separator) : file_(file), separator_(separator) {}
  // The next record's values, at most max_values of them (the others are read past);
  // false at the end of the file.
  bool next(std::vector<std::string>& values, size_t max_values);
  // Back to the start of the file.
  void rewind();

 private:
  static constexpr int kEnd = -1;
  int peek();
  int get();
  bool fill();

  HFILE file_;
  char separator_;
  unsigned char chunk_[16384];
  size_t at_ = 0;
  size_t size_ = 0;
  bool ended_ = false;
};

}  // namespace kvutil
