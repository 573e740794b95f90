// Character classes of formula text, by the Windows ANSI rules.
#pragma once

#include <cctype>
#include <cstdint>

#include <w16/kernel.h>

namespace kvdbmn {

inline char upperAnsi(char ch) {
  return char(uint8_t(uintptr_t(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t(uint8_t(ch)))))));
}

// A letter that starts a word: alphabetic after upper-casing.
inline bool startsWord(char ch) { return ch != '\0' && IsCharAlpha(upperAnsi(ch)); }

// The characters of a field name after its first: letters, digits, "_" and "\".
inline bool isNameCharacter(char ch) {
  return ch == '_' || ch == '\\' || (ch != '\0' && IsCharAlphaNumeric(upperAnsi(ch)));
}

// The blanks skipped between the elements of a formula.
inline bool isBlank(char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; }

inline bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

}  // namespace kvdbmn
