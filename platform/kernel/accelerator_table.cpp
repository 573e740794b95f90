#include <w16/kernel_memory.h>

// The test programs call these seams directly, so they leave the library visible.
#pragma GCC visibility push(default)
#include "kernel/accelerator_table.h"
#pragma GCC visibility pop

namespace w16 {

std::vector<AcceleratorEntry> parse_accelerators(std::span<const uint8_t> bytes) {
  constexpr size_t kEntrySize = 5;
  std::vector<AcceleratorEntry> entries;
  for (size_t at = 0; at + kEntrySize <= bytes.size(); at += kEntrySize) {
    uint8_t flags = bytes[at];
    entries.push_back({uint8_t(flags & ~kAccelEnd), uint16_t(bytes[at + 1] | bytes[at + 2] << 8),
                       uint16_t(bytes[at + 3] | bytes[at + 4] << 8)});
    if (flags & kAccelEnd) break;
  }
  return entries;
}

std::vector<AcceleratorEntry> accelerator_entries(HACCEL table) {
  if (!table) return {};
  DWORD size = GlobalSize(table);
  const void* p = size ? GlobalLock(table) : nullptr;
  if (!p) return {};
  std::vector<AcceleratorEntry> entries =
      parse_accelerators({static_cast<const uint8_t*>(p), size_t(size)});
  GlobalUnlock(table);
  return entries;
}

}  // namespace w16
