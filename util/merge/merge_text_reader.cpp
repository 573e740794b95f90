// The comma-separated reader of the mail merge.
#include "merge/merge_text_reader.h"

#include <w16/byte_io.h>
#include <w16/kernel_file.h>

namespace kvutil {

namespace {
// Reads delimited records from an open file through a small chunk buffer. next() builds each
// record from get() and peek(), which refill the chunk when needed and treat Ctrl-Z as the end of
// the file. The file handle stays the caller's to close.
constexpr int kCtrlZ = 26;
}

bool MergeTextReader::fill() {
  if (ended_) return false;
  const UINT got = _lread(file_, chunk_, sizeof chunk_);
  if (got == 0 || got == static_cast<UINT>(HFILE_ERROR)) {
    ended_ = true;
    size_ = at_ = 0;
    return false;
  }
  size_ = got;
  at_ = 0;
  return true;
}

int MergeTextReader::peek() {
  if (at_ >= size_ && !fill()) return kEnd;
  w16::ByteReader in(std::span<const uint8_t>(chunk_, size_), at_);
  const int byte = in.u8();
  if (byte == kCtrlZ) {
    ended_ = true;
    size_ = at_ = 0;
    return kEnd;
  }
  return byte;
}

int MergeTextReader::get() {
  const int byte = peek();
  if (byte != kEnd) ++at_;
  return byte;
}

// Clearing ended_ matters: without it fill() would refuse to read again after the end was reached.
void MergeTextReader::rewind() {
  _llseek(file_, 0, 0);
  at_ = size_ = 0;
  ended_ = false;
}

bool MergeTextReader::next(std::vector<std::string>& values, size_t max_values) {
  values.clear();
  if (peek() == kEnd) return false;
  size_t stored = 0;
  // Later values of such a record are not stored, so the list may be shorter than the record.
  bool full = false;  // the record area is used up: the rest of the record is read past
  for (;;) {
    std::string value;
    size_t limit = kMergeValueMax;
    if (!full) limit = std::min(limit, kMergeRecordArea - stored);
    auto keep = [&](int byte) {
      if (!full && value.size() < limit) value.push_back(static_cast<char>(byte));
    };
    int end;  // what ended the value: the separator, CR, LF or kEnd
    const int first = peek();
    if (first == '"') {
      get();
      for (;;) {
        const int byte = get();
        if (byte == kEnd) break;
        if (byte == '"') {
          // A doubled quote stands for one: "a""b" gives a"b.
          if (peek() != '"') break;
          get();
        }
        keep(byte);
      }
      end = get();
    } else {
      // A value that starts with a control character is read past and stored empty.
      const bool control = first != kEnd && first < 32 && first != '\r' && first != '\n';
      for (;;) {
        end = get();
        if (end == kEnd || end == '\r' || end == '\n' || end == static_cast<unsigned char>(separator_)) break;
        if (!control) keep(end);
      }
    }
    if (end == '\r' && peek() == '\n') get();
    if (!full) {
      // Values beyond the limit are still read, so the next call starts at a record's beginning.
      if (values.size() < max_values) {
        stored += value.size();
        if (stored >= kMergeRecordArea) full = true;
        values.push_back(std::move(value));
      }
    }
    if (end == kEnd || end == '\r' || end == '\n') return true;
  }
}

}  // namespace kvutil
