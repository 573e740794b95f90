// AnsiToOem and OemToAnsi: Windows-1252 against code page 437 through Unicode, with a
// nearest plain form for characters that one set lacks.
#include <w16/kernel_text.h>

#include "kernel/codepage.h"

#include <array>
#include <cstdint>

namespace {

// What a character without a place in the other set becomes when nothing nearer
// exists. Not '?' or '*': a converted file name must not turn into a pattern.
constexpr char kNoMatch = '_';

struct Nearest {
  char32_t unicode;
  char plain;
};

// Nearest ASCII forms of the characters that only one of the two sets has.
constexpr Nearest kNearest[] = {
    {0x00C0, 'A'}, {0x00C1, 'A'}, {0x00C2, 'A'}, {0x00C3, 'A'}, {0x00C8, 'E'}, {0x00CA, 'E'},
    {0x00CB, 'E'}, {0x00CC, 'I'}, {0x00CD, 'I'}, {0x00CE, 'I'}, {0x00CF, 'I'}, {0x00D0, 'D'},
    {0x00D2, 'O'}, {0x00D3, 'O'}, {0x00D4, 'O'}, {0x00D5, 'O'}, {0x00D8, 'O'}, {0x00D9, 'U'},
    {0x00DA, 'U'}, {0x00DB, 'U'}, {0x00DD, 'Y'}, {0x00E3, 'a'}, {0x00F0, 'd'}, {0x00F5, 'o'},
    {0x00F8, 'o'}, {0x00FD, 'y'}, {0x0160, 'S'}, {0x0161, 's'}, {0x0152, 'O'}, {0x0153, 'o'},
    {0x017D, 'Z'}, {0x017E, 'z'}, {0x0178, 'Y'}, {0x00A9, 'c'}, {0x00AE, 'r'}, {0x00B9, '1'},
    {0x00B3, '3'}, {0x00A6, '|'}, {0x00A8, '"'}, {0x00AF, '-'}, {0x00AD, '-'}, {0x00B4, '\''},
    {0x00B8, ','}, {0x00D7, 'x'}, {0x201A, ','}, {0x201E, '"'}, {0x2026, '.'}, {0x02C6, '^'},
    {0x2039, '<'}, {0x203A, '>'}, {0x2018, '\''}, {0x2019, '\''}, {0x201C, '"'}, {0x201D, '"'},
    {0x2013, '-'}, {0x2014, '-'}, {0x02DC, '~'}, {0x2122, 'T'}, {0x20AC, 'E'}, {0x2020, '+'},
    {0x2021, '+'}, {0x2030, '%'},
    // Greek and mathematical signs of the OEM set.
    {0x0393, 'G'}, {0x03C0, 'p'}, {0x03A3, 'S'}, {0x03C3, 's'}, {0x03C4, 't'}, {0x03A6, 'F'},
    {0x0398, 'T'}, {0x03A9, 'O'}, {0x03B4, 'd'}, {0x03C6, 'f'}, {0x03B5, 'e'}, {0x03B1, 'a'},
    {0x2261, '='}, {0x2265, '>'}, {0x2264, '<'}, {0x2248, '~'}, {0x2219, '.'}, {0x221A, 'v'},
    {0x207F, 'n'}, {0x20A7, 'P'}, {0x2310, '-'}, {0x2229, 'n'}, {0x221E, '8'},
};

char plain_form(char32_t u) {
  for (const Nearest& n : kNearest)
    if (n.unicode == u) return n.plain;
  // Box drawing: horizontal lines, vertical lines, and everything that joins them.
  if (u == 0x2500 || u == 0x2550) return '-';
  if (u == 0x2502 || u == 0x2551) return '|';
  if (u >= 0x2500 && u <= 0x257F) return '+';
  return kNoMatch;
}

using Table = std::array<char, 256>;

template <typename ToUnicode, typename FromUnicode>
Table make_table(ToUnicode to_unicode, FromUnicode from_unicode) {
  Table t{};
  for (int c = 0; c < 256; ++c) {
    char32_t u = to_unicode(uint8_t(c));
    int b = from_unicode(u);
    t[c] = b >= 0 ? char(b) : plain_form(u);
  }
  return t;
}

const Table& ansi_to_oem() {
  static const Table t = make_table(w16::cp::ansi_to_unicode, w16::cp::unicode_to_oem);
  return t;
}

const Table& oem_to_ansi() {
  static const Table t = make_table(w16::cp::oem_to_unicode, w16::cp::unicode_to_ansi);
  return t;
}

void convert(const Table& t, LPCSTR from, LPSTR to, size_t length) {
  for (size_t i = 0; i < length; ++i) to[i] = t[uint8_t(from[i])];
}

void convert_string(const Table& t, LPCSTR from, LPSTR to) {
  if (!from || !to) return;
  size_t i = 0;
  for (; from[i]; ++i) to[i] = t[uint8_t(from[i])];
  to[i] = '\0';
}

}  // namespace

void AnsiToOem(LPCSTR ansi, LPSTR oem) { convert_string(ansi_to_oem(), ansi, oem); }
void OemToAnsi(LPCSTR oem, LPSTR ansi) { convert_string(oem_to_ansi(), oem, ansi); }

void AnsiToOemBuff(LPCSTR ansi, LPSTR oem, UINT length) {
  if (ansi && oem) convert(ansi_to_oem(), ansi, oem, length);
}

void OemToAnsiBuff(LPCSTR oem, LPSTR ansi, UINT length) {
  if (oem && ansi) convert(oem_to_ansi(), oem, ansi, length);
}
