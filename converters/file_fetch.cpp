/*
 * Refills the buffer once get() has used it up; after an end or a failed read it never reads
 * again.
 */
#include "file_fetch.h"

#include <w16/windows.h>

namespace kvconv {

bool FileFetch::fill() {
  if (ended_) return false;
  const UINT got = _lread(file_, buffer_.data(), UINT(buffer_.size()));
  if (got == 0 || got == UINT(HFILE_ERROR) || got > buffer_.size()) {
    ended_ = true;
    return false;
  }
  at_ = 0;
  count_ = got;
  return true;
}

}  // namespace kvconv
