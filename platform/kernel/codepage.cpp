// Windows-1252 and code page 437 against Unicode, and both against UTF-8.
//
// Both pages keep ASCII as it is, control characters included: DOS data and names hold
// no picture glyphs in the control range, so OEM 0x00..0x1F and 0x7F stay controls.
// Windows-1252 leaves five places unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D); they map to
// the C1 controls of the same number, as Windows itself converts them, so every byte
// survives a round trip through Unicode.
// The test programs call these seams directly, so they leave the library visible.
#pragma GCC visibility push(default)
#include "kernel/codepage.h"
#pragma GCC visibility pop

#include <algorithm>
#include <array>
#include <utility>

namespace w16::cp {
namespace {

// Windows-1252 0x80..0x9F; 0xA0..0xFF equal Latin-1.
constexpr char16_t kAnsiHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// Code page 437 0x80..0xFF.
constexpr char16_t kOemHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

struct Reverse {
  char16_t unicode;
  uint8_t byte;
};

// The high half of a page sorted by code point, for lookups from Unicode.
template <size_t N>
constexpr std::array<Reverse, N> sorted_reverse(const char16_t (&high)[N], uint8_t first) {
  std::array<Reverse, N> r{};
  for (size_t i = 0; i < N; ++i) r[i] = {high[i], uint8_t(first + i)};
  std::sort(r.begin(), r.end(), [](Reverse a, Reverse b) { return a.unicode < b.unicode; });
  return r;
}

constexpr auto kAnsiReverse = sorted_reverse(kAnsiHigh, 0x80);
constexpr auto kOemReverse = sorted_reverse(kOemHigh, 0x80);

template <size_t N>
int find_reverse(const std::array<Reverse, N>& table, char32_t u) {
  auto it = std::lower_bound(table.begin(), table.end(), u,
                             [](Reverse r, char32_t v) { return char32_t(r.unicode) < v; });
  if (it == table.end() || char32_t(it->unicode) != u) return -1;
  return it->byte;
}

void append_utf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += char(u);
  } else if (u < 0x800) {
    out += char(0xC0 | (u >> 6));
    out += char(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += char(0xE0 | (u >> 12));
    out += char(0x80 | ((u >> 6) & 0x3F));
    out += char(0x80 | (u & 0x3F));
  } else {
    out += char(0xF0 | (u >> 18));
    out += char(0x80 | ((u >> 12) & 0x3F));
    out += char(0x80 | ((u >> 6) & 0x3F));
    out += char(0x80 | (u & 0x3F));
  }
}

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one character at text[at], advancing at. A malformed, overlong or surrogate
// sequence yields kInvalid and consumes one byte, so decoding always moves on.
char32_t next_utf8(std::string_view text, size_t& at) {
  uint8_t lead = uint8_t(text[at++]);
  if (lead < 0x80) return lead;
  int extra;
  char32_t u;
  char32_t min;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, u = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, u = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, u = lead & 0x07, min = 0x10000;
  } else {
    return kInvalid;
  }
  if (text.size() - at < size_t(extra)) return kInvalid;
  for (int i = 0; i < extra; ++i) {
    uint8_t c = uint8_t(text[at + i]);
    if ((c & 0xC0) != 0x80) return kInvalid;
    u = (u << 6) | (c & 0x3F);
  }
  if (u < min || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return kInvalid;
  at += extra;
  return u;
}

template <typename ToUnicode>
std::string page_to_utf8(std::string_view text, ToUnicode to_unicode) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) append_utf8(out, to_unicode(uint8_t(c)));
  return out;
}

template <typename FromUnicode>
std::string utf8_to_page(std::string_view utf8, char fallback, FromUnicode from_unicode) {
  std::string out;
  out.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    char32_t u = next_utf8(utf8, at);
    int b = u == kInvalid ? -1 : from_unicode(u);
    out += b < 0 ? fallback : char(b);
  }
  return out;
}

}  // namespace

char32_t ansi_to_unicode(uint8_t c) {
  if (c >= 0x80 && c < 0xA0) return kAnsiHigh[c - 0x80];
  return c;
}

char32_t oem_to_unicode(uint8_t c) {
  if (c >= 0x80) return kOemHigh[c - 0x80];
  return c;
}

int unicode_to_ansi(char32_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return int(u);
  return find_reverse(kAnsiReverse, u);
}

int unicode_to_oem(char32_t u) {
  if (u < 0x80) return int(u);
  return find_reverse(kOemReverse, u);
}

std::string ansi_to_utf8(std::string_view ansi) { return page_to_utf8(ansi, ansi_to_unicode); }

std::string oem_to_utf8(std::string_view oem) { return page_to_utf8(oem, oem_to_unicode); }

std::string utf8_to_ansi(std::string_view utf8, char fallback) {
  return utf8_to_page(utf8, fallback, unicode_to_ansi);
}

std::string utf8_to_oem(std::string_view utf8, char fallback) {
  return utf8_to_page(utf8, fallback, unicode_to_oem);
}

bool utf8_fits_oem(std::string_view utf8) {
  size_t at = 0;
  while (at < utf8.size()) {
    char32_t u = next_utf8(utf8, at);
    if (u == kInvalid || unicode_to_oem(u) < 0) return false;
  }
  return true;
}

}  // namespace w16::cp
