// The dial list and its file DIAL.DIR in the data directory.
//
// DIAL.DIR, little-endian, no padding:
//   offset 0   i16   count of entries (readers take at most 30; a negative count reads as 30)
//   offset 2         the entries, one after the other:
//     u16 rate, u16 parity (0 none, 1 odd, 2 even), u16 data bits, u16 stop bits,
//     then four texts, each a u16 length and that many bytes without NUL:
//     name, phone number, user ID, log-on script path
// Bytes after the last entry are ignored. An entry cut short by the end of the file ends
// the list: the entries before it are kept.
#pragma once

#include <w16/wintypes.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kvterm {

constexpr int kMaxDialEntries = 30;

struct DialEntry {
  uint16_t rate = 2400;
  uint16_t parity = 0;
  uint16_t data_bits = 8;
  uint16_t stop_bits = 1;
  std::string name, phone, user_id, script;
};

// The entries a DIAL.DIR's bytes hold; false when not even the count can be read.
bool readDialList(std::span<const uint8_t> bytes, std::vector<DialEntry>& entries);
std::vector<uint8_t> writeDialList(const std::vector<DialEntry>& entries);

// The list of a new dial directory: one entry at the port's rate.
std::vector<DialEntry> defaultDialList(uint16_t rate, const char* new_entry_name);

// Reads DIAL.DIR in the data directory (a DOS path ending in "\" or empty). A missing file
// is created empty; a new or unreadable file gives the default list. False when there is
// no list (the file can neither be opened nor created).
bool loadDialList(const char* data_directory, uint16_t rate, const char* new_entry_name,
                  std::vector<DialEntry>& entries);
// Writes the list whole: the old file stays as it was unless every byte was written. 1, or
// 0 on failure.
int saveDialList(const char* data_directory, const std::vector<DialEntry>& entries);

}  // namespace kvterm
