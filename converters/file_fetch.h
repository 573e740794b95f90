// The legacy readers' view of the host's file: bytes fetched through a buffer of 1048
// bytes filled with _lread, one at a time. A failed read counts as the end of the file.
#pragma once

#include <w16/wintypes.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace kvconv {

class FileFetch {
 public:
  static constexpr int kEnd = -1;
  explicit FileFetch(HFILE file) : file_(file) {}

  // The next byte, or kEnd.
  int get() {
    if (at_ == count_ && !fill()) return kEnd;
    return buffer_[at_++];
  }
  // Skips n bytes; false when the file ends first.
  bool skip(size_t n) {
    for (; n > 0; --n)
      if (get() == kEnd) return false;
    return true;
  }
  // Reads n bytes into out; the count read (n unless the file ended first).
  size_t read(uint8_t* out, size_t n) {
    size_t done = 0;
    for (; done < n; ++done) {
      const int b = get();
      if (b == kEnd) break;
      out[done] = uint8_t(b);
    }
    return done;
  }

 private:
  bool fill();

  HFILE file_;
  std::array<uint8_t, 1048> buffer_{};
  size_t at_ = 0, count_ = 0;
  bool ended_ = false;
};

}  // namespace kvconv
