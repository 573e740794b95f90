// The blocks behind both the global and the local heap: a handle table of byte blocks with
// lock counts. The two heaps differ only in their flag values and size limits, which their
// entry points translate into BlockFlags.
#pragma once

#include <w16/wintypes.h>

#include <cstdint>
#include <map>
#include <memory>

#include "handle_table.h"

namespace w16 {

struct BlockFlags {
  bool moveable = false;
  bool discardable = false;
  bool shared = false;  // DDESHARE: reported back by GlobalFlags
};

class BlockHeap {
 public:
  explicit BlockHeap(size_t max_size) : max_size_(max_size) {}

  HANDLE alloc(size_t size, BlockFlags flags);
  // may_move: the caller allows a fixed or locked block to move (GMEM_MOVEABLE).
  HANDLE realloc(HANDLE h, size_t size, bool may_move);
  // Changes the moveable and discardable attributes only (GMEM_MODIFY).
  HANDLE modify(HANDLE h, BlockFlags flags);
  void* lock(HANDLE h);
  bool unlock(HANDLE h);  // true while still locked
  bool free(HANDLE h);
  size_t size(HANDLE h) const;
  // What GlobalFlags and LocalFlags report; false for a bad handle.
  struct State {
    int locks;
    bool discarded;
    BlockFlags flags;
  };
  bool state(HANDLE h, State& out) const;
  HANDLE handle_of(const void* address) const;

 private:
  struct Block {
    std::unique_ptr<uint8_t[]> bytes;  // null when discarded (size 0)
    size_t size = 0;
    size_t capacity = 0;
    int locks = 0;
    BlockFlags flags;
  };
  std::unique_ptr<uint8_t[]> storage(size_t size);
  void place(HANDLE h, Block& b, std::unique_ptr<uint8_t[]> bytes, size_t size);

  size_t max_size_;
  HandleTable<Block> blocks_;
  std::map<const uint8_t*, HANDLE> by_address_;
};

}  // namespace w16
