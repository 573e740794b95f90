// The token resources: TOKENS, records of 24 bytes sorted by name length and then by
// name, ending with a record of length -1:
//   0  i16  length of the name
//   2  14   name, NUL-terminated, the rest blanks
//   16 i16  default parameter + 1 (0 none)
//   18 i16  class
//   20 i16  0
//   22 u16  token
// TOKENIDX: sixteen i16, entry L - 1 the first record whose name has L characters.
#include "rtf_token_table.h"

#include "rtf_control_words.h"

#include <w16/byte_io.h>
#include <w16/windows.h>

#include <cstring>

namespace kvrtf {
namespace {

constexpr size_t kRecordSize = 24;
constexpr size_t kNameField = 14;

HGLOBAL load_locked(HINSTANCE instance, LPCSTR name, LPCSTR type, std::span<const uint8_t>& bytes) {
  HRSRC found = FindResource(instance, name, type);
  if (!found) return 0;
  HGLOBAL block = LoadResource(instance, found);
  if (!block) return 0;
  const void* data = LockResource(block);
  if (!data) {
    FreeResource(block);
    return 0;
  }
  bytes = {static_cast<const uint8_t*>(data), SizeofResource(instance, found)};
  return block;
}

void release(HGLOBAL& block) {
  if (!block) return;
  UnlockResource(block);
  FreeResource(block);
  block = 0;
}

}  // namespace

TokenTable::~TokenTable() {
  release(records_block_);
  release(index_block_);
}

bool TokenTable::load(HINSTANCE instance) {
  instance_ = instance;
  std::span<const uint8_t> index_bytes;
  records_block_ = load_locked(instance, "TokenTable", "TOKENS", records_);
  index_block_ = load_locked(instance, "TokenTableIndex", "TOKENIDX", index_bytes);
  if (!records_block_ || !index_block_ || index_bytes.size() < kIndexEntries * 2) return false;
  count_ = records_.size() / kRecordSize;
  if (count_ == 0) return false;
  w16::ByteReader r(index_bytes);
  for (int16_t& first : index_) {
    first = r.i16();
    if (first < 0 || size_t(first) >= count_) return false;
  }
  return true;
}

TokenEntry TokenTable::find(std::string_view name) const {
  if (name.empty() || name.size() > kLongestName) return {};
  for (size_t at = size_t(index_[name.size() - 1]); at < count_; ++at) {
    w16::ByteReader r(records_.subspan(at * kRecordSize, kRecordSize));
    if (r.i16() != int16_t(name.size())) break;
    std::string_view field = r.text(kNameField);
    const int16_t parameter = r.i16();
    r.skip(4);
    const uint16_t token = r.u16();
    if (field.substr(0, name.size()) == name && field[name.size()] == '\0')
      return {token, parameter != 0, int16_t(parameter - 1)};
  }
  return {};
}

}  // namespace kvrtf
