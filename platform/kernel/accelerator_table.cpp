#include <w16/byte_io.h>
#include <w16/kernel_memory.h>

// The test programs call these seams directly, so they leave the library visible.
#pragma GCC visibility push(default)
#include "kernel/accelerator_table.h"
#pragma GCC visibility pop

namespace w16 {

std::vector<AcceleratorEntry> parse_accelerators(std::span<const uint8_t> bytes) {
  // Entries of 5 bytes: flags, key, command; the flag kAccelEnd marks the last. A table cut
  // short ends at its last whole entry.
  std::vector<AcceleratorEntry> entries;
  ByteReader in(bytes);
  for (;;) {
    uint8_t flags = in.u8();
    uint16_t key = in.u16();
    uint16_t command = in.u16();
    if (!in.ok) break;
    entries.push_back({uint8_t(flags & ~kAccelEnd), key, command});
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
