// The global heap: GlobalAlloc and its family.
#include <w16/kernel_memory.h>

#include "memory_blocks.h"

namespace {

// The largest block Windows 3.1 gives in enhanced mode: 16 MB less 64 KB.
constexpr size_t kMaxGlobalBlock = 0xFF0000;

w16::BlockHeap& heap() {
  // Created on first use and not deleted, so global memory stays usable while static objects are
  // destroyed at exit.
  static w16::BlockHeap* h = new w16::BlockHeap(kMaxGlobalBlock);
  return *h;
}

w16::BlockFlags block_flags(UINT flags) {
  return {(flags & GMEM_MOVEABLE) != 0, (flags & GMEM_DISCARDABLE) != 0, (flags & GMEM_DDESHARE) != 0};
}

}  // namespace

W16API HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) { return heap().alloc(bytes, block_flags(flags)); }

W16API HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags) {
  // With GMEM_MODIFY the size is ignored and only the block's flags are passed on.
  if (flags & GMEM_MODIFY) return heap().modify(mem, block_flags(flags));
  return heap().realloc(mem, bytes, (flags & GMEM_MOVEABLE) != 0);
}

W16API void* GlobalLock(HGLOBAL mem) { return heap().lock(mem); }

W16API BOOL GlobalUnlock(HGLOBAL mem) { return heap().unlock(mem); }

// Zero means success; a failed free hands the handle back.
W16API HGLOBAL GlobalFree(HGLOBAL mem) { return heap().free(mem) ? 0 : mem; }

W16API DWORD GlobalSize(HGLOBAL mem) { return DWORD(heap().size(mem)); }

W16API UINT GlobalFlags(HGLOBAL mem) {
  w16::BlockHeap::State s;
  if (!heap().state(mem, s)) return 0;
  // The lock count shares the word with the flag bits.
  return UINT(s.locks | (s.flags.discardable ? GMEM_DISCARDABLE : 0) | (s.discarded ? GMEM_DISCARDED : 0) |
              (s.flags.shared ? GMEM_DDESHARE : 0));
}

W16API DWORD GlobalHandle(LPCVOID address) {
  HGLOBAL h = heap().handle_of(address);
  // The handle stands in both words, as it also serves as the segment (see LockSegment): 0x0021
  // gives 0x00210021.
  return MAKELONG(h, h);
}

// Nothing is moved or discarded; the answer is the same whatever size is asked for.
W16API DWORD GlobalCompact(DWORD) { return kMaxGlobalBlock; }

W16API HGLOBAL LockSegment(UINT segment) { return HGLOBAL(segment); }

W16API void UnlockSegment(UINT) {}

W16API DWORD GetFreeSpace(UINT) { return 0x04000000; }  // 64 MB
