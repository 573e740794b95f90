// The entries of an accelerator table that LoadAccelerators made, for TranslateAccelerator.
//
// The resource holds 5-byte entries: BYTE flags, WORD key, WORD command id; the last
// entry's flags carry kAccelEnd.
#pragma once

#include <w16/wintypes.h>

#include <cstdint>
#include <span>
#include <vector>

namespace w16 {

enum AccelFlags : uint8_t {
  kAccelVirtKey = 0x01,   // key is a virtual-key code, else an ANSI character
  kAccelNoInvert = 0x02,  // the menu bar is not highlighted
  kAccelShift = 0x04,
  kAccelControl = 0x08,
  kAccelAlt = 0x10,
  kAccelEnd = 0x80,
};

struct AcceleratorEntry {
  uint8_t flags;  // kAccelEnd cleared
  uint16_t key;
  uint16_t command;
};

// The entries up to the one that carries kAccelEnd, or up to the last whole entry.
std::vector<AcceleratorEntry> parse_accelerators(std::span<const uint8_t> bytes);

// The entries of a table from LoadAccelerators; empty for a handle that is none.
std::vector<AcceleratorEntry> accelerator_entries(HACCEL table);

}  // namespace w16
