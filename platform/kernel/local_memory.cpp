// The local heap: LocalAlloc and its family. One heap serves every module.
#include <w16/kernel_memory.h>

#include "memory_blocks.h"

namespace {

// Largest block in bytes; BlockHeap::storage refuses a request for 65536, and LocalAlloc then
// answers 0.
constexpr size_t kMaxLocalBlock = 0xFFFF;

w16::BlockHeap& heap() {
  // Created on first use and never deleted, so blocks stay usable while static objects are
  // destroyed at exit.
  static w16::BlockHeap* h = new w16::BlockHeap(kMaxLocalBlock);
  return *h;
}

w16::BlockFlags block_flags(UINT flags) {
  return {(flags & LMEM_MOVEABLE) != 0, (flags & LMEM_DISCARDABLE) != 0, false};
}

}  // namespace

W16API HLOCAL LocalAlloc(UINT flags, UINT bytes) { return heap().alloc(bytes, block_flags(flags)); }

W16API HLOCAL LocalReAlloc(HLOCAL mem, UINT bytes, UINT flags) {
  // Only the attributes change on this path; bytes is ignored and the contents stay where they
  // are.
  if (flags & LMEM_MODIFY) return heap().modify(mem, block_flags(flags));
  return heap().realloc(mem, bytes, (flags & LMEM_MOVEABLE) != 0);
}

W16API void* LocalLock(HLOCAL mem) { return heap().lock(mem); }

W16API BOOL LocalUnlock(HLOCAL mem) { return heap().unlock(mem); }

// 0 means freed; a bad handle comes back unchanged.
W16API HLOCAL LocalFree(HLOCAL mem) { return heap().free(mem) ? 0 : mem; }

W16API UINT LocalSize(HLOCAL mem) { return UINT(heap().size(mem)); }

W16API UINT LocalFlags(HLOCAL mem) {
  w16::BlockHeap::State s;
  if (!heap().state(mem, s)) return 0;
  // state() caps the count at 255, so it stays within the low byte.
  return UINT(s.locks | (s.flags.discardable ? LMEM_DISCARDABLE : 0) | (s.discarded ? LMEM_DISCARDED : 0));
}

W16API HLOCAL LocalHandle(const void* address) { return heap().handle_of(address); }
