// Engine buffers: movable global blocks, allocated zero-filled and kept locked while the
// engine holds them.
#pragma once

#include <w16/wintypes.h>

#include <cstddef>

namespace kvdbw {

// A locked block: handle and address. Empty (both 0) when allocation failed.
struct GlobalBlock {
  HGLOBAL handle = 0;
  BYTE* data = nullptr;
};

GlobalBlock allocate_block(size_t bytes);
void free_block(HGLOBAL& handle, BYTE*& data);
// The same for a block the holder reads as records of another type (a path, a field table).
template <typename T>
void free_block(HGLOBAL& handle, T*& data) {
  BYTE* bytes = nullptr;
  free_block(handle, bytes);
  data = nullptr;
}

// Owns a block for the length of a call.
class ScopedBlock {
 public:
  explicit ScopedBlock(size_t bytes) : block_(allocate_block(bytes)) {}
  ~ScopedBlock() { free_block(block_.handle, block_.data); }
  ScopedBlock(const ScopedBlock&) = delete;
  ScopedBlock& operator=(const ScopedBlock&) = delete;
  BYTE* data() const { return block_.data; }
  explicit operator bool() const { return block_.data != nullptr; }

 private:
  GlobalBlock block_;
};

}  // namespace kvdbw
