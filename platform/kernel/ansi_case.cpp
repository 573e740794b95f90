// Case and character classes of Windows-1252 text.
#include <w16/kernel_text.h>

#include <array>
#include <cstdint>

namespace {

enum : uint8_t { kAlpha = 1, kUpper = 2, kLower = 4 };

struct CharInfo {
  uint8_t upper;  // the character itself when it has no upper-case form
  uint8_t lower;
  uint8_t flags;
};

// Pairs of upper- and lower-case letters outside the regular runs A-Z and
// 0xC0-0xDE (less the multiplication sign 0xD7).
constexpr uint8_t kOddPairs[][2] = {{0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}};
// Lower-case letters with no upper-case form in the set: f with hook, micro sign, sharp s.
constexpr uint8_t kLoneLower[] = {0x83, 0xB5, 0xDF};
// Letters of neither case: the ordinal indicators.
constexpr uint8_t kCaseless[] = {0xAA, 0xBA};

constexpr std::array<CharInfo, 256> make_table() {
  std::array<CharInfo, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = {uint8_t(c), uint8_t(c), 0};
  auto pair = [&](int up, int low) {
    t[up] = {uint8_t(up), uint8_t(low), kAlpha | kUpper};
    t[low] = {uint8_t(up), uint8_t(low), kAlpha | kLower};
  };
  for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
  for (int c = 0xC0; c <= 0xDE; ++c)
    if (c != 0xD7) pair(c, c + 32);
  for (const auto& p : kOddPairs) pair(p[0], p[1]);
  for (uint8_t c : kLoneLower) t[c].flags = kAlpha | kLower;
  for (uint8_t c : kCaseless) t[c].flags = kAlpha;
  return t;
}

constexpr std::array<CharInfo, 256> kChars = make_table();

bool is_char_value(LPSTR p) { return (uintptr_t(p) >> 16) == 0; }

template <typename Map>
LPSTR convert(LPSTR text, Map map) {
  if (is_char_value(text)) return LPSTR(uintptr_t(map(uint8_t(uintptr_t(text)))));
  for (char* p = text; *p; ++p) *p = char(map(uint8_t(*p)));
  return text;
}

template <typename Map>
UINT convert_buffer(LPSTR text, UINT length, Map map) {
  if (!text) return 0;
  for (UINT i = 0; i < length; ++i) text[i] = char(map(uint8_t(text[i])));
  return length;
}

uint8_t to_upper(uint8_t c) { return kChars[c].upper; }
uint8_t to_lower(uint8_t c) { return kChars[c].lower; }
bool has(char c, uint8_t flag) { return kChars[uint8_t(c)].flags & flag; }

}  // namespace

LPSTR AnsiUpper(LPSTR text) { return convert(text, to_upper); }
LPSTR AnsiLower(LPSTR text) { return convert(text, to_lower); }
UINT AnsiUpperBuff(LPSTR text, UINT length) { return convert_buffer(text, length, to_upper); }
UINT AnsiLowerBuff(LPSTR text, UINT length) { return convert_buffer(text, length, to_lower); }

BOOL IsCharAlpha(char c) { return has(c, kAlpha); }
BOOL IsCharAlphaNumeric(char c) { return has(c, kAlpha) || (c >= '0' && c <= '9'); }
BOOL IsCharUpper(char c) { return has(c, kUpper); }
BOOL IsCharLower(char c) { return has(c, kLower); }
