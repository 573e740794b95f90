// The stored form of formulas: each field name is replaced by the field token 0xA7 and a
// byte holding the field's number plus one; a leading "=" becomes a parenthesised
// expression.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kvdbmn {

constexpr uint8_t kFieldToken = 0xA7;
constexpr int kFieldMapEntries = 128;  // one per source field

// 0 done; -1 a word of 11 or more name characters; a positive number when a memo field is
// used inside a larger formula (the output is then empty).
int tokenizeFormula(std::string_view text, std::string& out);

// After a definition change, every field token's number is translated through fieldMap
// (old field index to new, 0xFF for a dropped field, whose token then ends the text).
// A token naming no old field (beyond the old definition's oldFields), or a token at the
// very end of the text, is refused: the text ends before it and the answer is false.
bool renumberFieldTokens(char* formula, size_t capacity, const uint8_t* fieldMap, int oldFields = kFieldMapEntries);

}  // namespace kvdbmn
