// Text written into a caller's buffer that never runs past it, and the field a field
// token names.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "db_context.h"

namespace kvdbmn {

// Writes into the caller's buffer, remembering when something did not fit.
struct BoundedText {
  std::span<char> out;
  size_t used = 0;
  bool overflow = false;

  void put(char ch) {
    if (used + 1 < out.size()) out[used++] = ch;
    else overflow = true;
  }
  void put(std::string_view s) {
    for (char ch : s) put(ch);
  }
  void finish() {
    if (!out.empty()) out[std::min(used, out.size() - 1)] = '\0';
  }
  void clear() {
    used = 0;
    finish();
  }
};

// The field object a token's byte names (number + 1), or null.
inline const FIELDOBJ* tokenField(uint8_t byte) {
  if (byte == 0) return nullptr;
  FIELDOBJ* field = findFieldByNumber(byte - 1);
  return field && fieldDef(field->fieldNumber) ? field : nullptr;
}

}  // namespace kvdbmn
