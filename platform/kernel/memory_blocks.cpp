/*
 * Keeps byte blocks behind handles and maps addresses back to those handles. New bytes come from
 * storage(), which enforces the size limit, and place() installs them while keeping by_address_ in
 * step. A block with null bytes is discarded: its handle stays valid, lock gives null, and a later
 * realloc to a nonzero size can give it bytes again.
 */
#include "memory_blocks.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "allocation_failure.h"

namespace w16 {

std::unique_ptr<uint8_t[]> BlockHeap::storage(size_t size) {
  if (size > max_size_ || allocation_must_fail()) return nullptr;
  // Zeroed, so no stale bytes ever reach a file or a window.
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]());
}

void BlockHeap::place(HANDLE h, Block& b, std::unique_ptr<uint8_t[]> bytes, size_t size) {
  // Must come before the assignment below, which frees the old buffer and loses the address that
  // is the map key.
  if (b.bytes) by_address_.erase(b.bytes.get());
  b.bytes = std::move(bytes);
  b.size = b.capacity = size;
  if (b.bytes) by_address_[b.bytes.get()] = h;
}

HANDLE BlockHeap::alloc(size_t size, BlockFlags flags) {
  // A moveable block of no bytes exists in the discarded state; a fixed one cannot.
  if (size == 0 && !flags.moveable) return 0;
  std::unique_ptr<uint8_t[]> bytes;
  if (size) {
    bytes = storage(size);
    if (!bytes) return 0;
  }
  auto block = std::make_unique<Block>();
  block->flags = flags;
  Block* b = block.get();
  HANDLE h = blocks_.add(std::move(block));
  // b points at the block handed to the table, so it is used only when the add succeeded.
  if (h) place(h, *b, std::move(bytes), size);
  return h;
}

HANDLE BlockHeap::realloc(HANDLE h, size_t size, bool may_move) {
  Block* b = blocks_.get(h);
  if (!b) return 0;
  bool pinned = !b->flags.moveable || b->locks > 0;
  if (size == 0) {
    // Discarding: only an unlocked moveable block, and only when asked with GMEM_MOVEABLE.
    if (pinned || !may_move) return 0;
    place(h, *b, nullptr, 0);
    return h;
  }
  // Shrinking leaves capacity alone: 100 bytes cut to 40 can grow back to 100 without moving, even
  // while locked.
  if (size <= b->capacity) {
    // In place; bytes given up earlier are zeroed again before they come back.
    if (size > b->size) std::memset(b->bytes.get() + b->size, 0, size - b->size);
    b->size = size;
    return h;
  }
  if (pinned && !may_move) return 0;
  // Obtained before the old bytes are touched, so a failed request leaves the block as it was.
  std::unique_ptr<uint8_t[]> bytes = storage(size);
  if (!bytes) return 0;
  if (b->bytes) std::memcpy(bytes.get(), b->bytes.get(), b->size);
  place(h, *b, std::move(bytes), size);
  return h;
}

HANDLE BlockHeap::modify(HANDLE h, BlockFlags flags) {
  Block* b = blocks_.get(h);
  if (!b) return 0;
  b->flags.moveable = b->flags.moveable || flags.moveable;
  b->flags.discardable = flags.discardable;
  return h;
}

void* BlockHeap::lock(HANDLE h) {
  Block* b = blocks_.get(h);
  if (!b || !b->bytes) return nullptr;
  // Fixed blocks are not counted, so their count stays 0 and unlock answers false for them.
  if (b->flags.moveable) ++b->locks;
  return b->bytes.get();
}

bool BlockHeap::unlock(HANDLE h) {
  Block* b = blocks_.get(h);
  if (!b || b->locks == 0) return false;
  return --b->locks > 0;
}

bool BlockHeap::free(HANDLE h) {
  std::unique_ptr<Block> b = blocks_.take(h);
  if (!b) return false;
  if (b->bytes) by_address_.erase(b->bytes.get());
  return true;
}

size_t BlockHeap::size(HANDLE h) const {
  const Block* b = blocks_.get(h);
  return b ? b->size : 0;
}

bool BlockHeap::state(HANDLE h, State& out) const {
  const Block* b = blocks_.get(h);
  if (!b) return false;
  out = {std::min(b->locks, 255), !b->bytes, b->flags};
  return true;
}

HANDLE BlockHeap::handle_of(const void* address) const {
  auto p = static_cast<const uint8_t*>(address);
  // Finds the first block starting after p, so the one before it is the only block that can
  // contain p.
  auto it = by_address_.upper_bound(p);
  if (!p || it == by_address_.begin()) return 0;
  --it;
  const Block* b = blocks_.get(it->second);
  // For a 16-byte block at 0x1000, 0x100F matches and 0x1010 does not. The current size counts,
  // not the capacity.
  return b && p < it->first + std::max<size_t>(b->size, 1) ? it->second : 0;
}

}  // namespace w16
