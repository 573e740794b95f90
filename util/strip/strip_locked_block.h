// A movable global block locked for the length of a scope: the strip and the palette keep
// their state in such blocks, named by a word of the window.
#pragma once

#include <w16/windows.h>

namespace kvutil {

template <class T>
class LockedBlock {
 public:
  explicit LockedBlock(HGLOBAL block)
      : block_(block), data_(block ? static_cast<T*>(GlobalLock(block)) : nullptr) {}
  ~LockedBlock() {
    if (data_) GlobalUnlock(block_);
  }
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;

  explicit operator bool() const { return data_ != nullptr; }
  T* get() const { return data_; }
  T* operator->() const { return data_; }
  T& operator[](size_t i) const { return data_[i]; }

 private:
  HGLOBAL block_;
  T* data_;
};

}  // namespace kvutil
