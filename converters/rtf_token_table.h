// KVRTF's table of control words as the library carries it: the "TOKENS" and "TOKENIDX"
// resources, loaded and locked for one run, and the lookup of a control word's name.
#pragma once

#include <w16/wintypes.h>

#include <cstdint>
#include <array>
#include <span>
#include <string_view>

namespace kvrtf {

// What the table says of one control word.
struct TokenEntry {
  uint16_t token = 0;       // 0: not a word of the table
  bool has_default = false;
  int16_t default_value = 0;
};

class TokenTable {
 public:
  TokenTable() = default;
  TokenTable(const TokenTable&) = delete;
  TokenTable& operator=(const TokenTable&) = delete;
  ~TokenTable();

  // Loads and locks both resources of the library; false when either is missing or
  // malformed.
  bool load(HINSTANCE instance);
  // The entry of a name of 1 to 13 letters; a longer or unknown name gives token 0.
  TokenEntry find(std::string_view name) const;
  // The index resource's sixteen entries.
  std::span<const int16_t> index() const { return index_; }

 private:
  HINSTANCE instance_ = 0;
  HGLOBAL records_block_ = 0, index_block_ = 0;
  std::span<const uint8_t> records_;
  std::array<int16_t, 16> index_{};
  size_t count_ = 0;  // records, the end marker included
};

}  // namespace kvrtf
