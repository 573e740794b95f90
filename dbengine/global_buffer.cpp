/*
 * Allocates and locks a block in one step and undoes both when freeing. A block that cannot be
 * locked is freed at once, so callers get handle and address together or neither.
 */
#include "global_buffer.h"

#include <w16/kernel_memory.h>

namespace kvdbw {

GlobalBlock allocate_block(size_t bytes) {
  GlobalBlock block;
  if (bytes > 0xFFFFFFFFu) return block;
  block.handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(bytes));
  if (!block.handle) return block;
  block.data = static_cast<BYTE*>(GlobalLock(block.handle));
  if (!block.data) {
    GlobalFree(block.handle);
    block.handle = 0;
  }
  return block;
}

void free_block(HGLOBAL& handle, BYTE*& data) {
  if (handle) {
    GlobalUnlock(handle);
    GlobalFree(handle);
  }
  handle = 0;
  data = nullptr;
}

}  // namespace kvdbw
