// The system's string collation of Windows-1252 text (lstrcmp, lstrcmpi).
//
// Index files keep their keys in this order, so it must never change once files exist.
// Texts compare in two levels: first by each character's class in kOrder (case and
// nothing else ignored), a text that runs out first sorting first; then, only for
// lstrcmp and only when every class was equal, by case, lower case first.
#include <w16/kernel_text.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace {

// Every class of characters in ascending order. A class holds the characters that differ
// only in case, lower case first. Bytes not listed (the controls and the five unassigned
// places) sort before everything, in byte order.
constexpr std::string_view kOrder[] = {
    // Blanks.
    " ", "\xA0",
    // Punctuation and symbols: ASCII first, then the rest of the set in byte order.
    "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/", ":", ";",
    "<", "=", ">", "?", "@", "[", "\\", "]", "^", "_", "`", "{", "|", "}", "~",
    "\x80", "\x82", "\x84", "\x85", "\x86", "\x87", "\x88", "\x89", "\x8B",
    "\x91", "\x92", "\x93", "\x94", "\x95", "\x96", "\x97", "\x98", "\x99", "\x9B",
    "\xA1", "\xA2", "\xA3", "\xA4", "\xA5", "\xA6", "\xA7", "\xA8", "\xA9", "\xAB",
    "\xAC", "\xAD", "\xAE", "\xAF", "\xB0", "\xB1", "\xB4", "\xB6", "\xB7", "\xB8",
    "\xBB", "\xBF", "\xD7", "\xF7",
    // Digits; superscripts and fractions after the digit they start with.
    "0", "1", "\xB9", "\xBC", "\xBD", "2", "\xB2", "3", "\xB3", "\xBE", "4", "5", "6", "7",
    "8", "9",
    // Letters, each accented form right after its base letter.
    "aA", "\xAA", "\xE1\xC1", "\xE0\xC0", "\xE2\xC2", "\xE4\xC4", "\xE3\xC3", "\xE5\xC5",
    "\xE6\xC6",
    "bB",
    "cC", "\xE7\xC7",
    "dD", "\xF0\xD0",
    "eE", "\xE9\xC9", "\xE8\xC8", "\xEA\xCA", "\xEB\xCB",
    "fF", "\x83",
    "gG", "hH",
    "iI", "\xED\xCD", "\xEC\xCC", "\xEE\xCE", "\xEF\xCF",
    "jJ", "kK", "lL", "mM", "\xB5",
    "nN", "\xF1\xD1",
    "oO", "\xBA", "\xF3\xD3", "\xF2\xD2", "\xF4\xD4", "\xF6\xD6", "\xF5\xD5", "\xF8\xD8",
    "\x9C\x8C",
    "pP", "qQ", "rR",
    "sS", "\x9A\x8A", "\xDF",
    "tT", "\xFE\xDE",
    "uU", "\xFA\xDA", "\xF9\xD9", "\xFB\xDB", "\xFC\xDC",
    "vV", "wW", "xX",
    "yY", "\xFD\xDD", "\xFF\x9F",
    "zZ", "\x9E\x8E",
};

struct Weight {
  uint16_t primary;  // the class: equal for characters that differ only in case
  uint8_t tertiary;  // place inside the class: 0 for lower case
};

constexpr bool is_unassigned(int c) {
  return c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 ||
         c == 0x9D;
}

constexpr std::array<Weight, 256> make_weights() {
  std::array<Weight, 256> w{};
  std::array<bool, 256> listed{};
  for (std::string_view cls : kOrder)
    for (char c : cls) listed[uint8_t(c)] = true;
  uint16_t next = 0;
  for (int c = 0; c < 256; ++c)
    if (!listed[c]) w[c] = {next++, 0};
  for (std::string_view cls : kOrder) {
    for (size_t i = 0; i < cls.size(); ++i) w[uint8_t(cls[i])] = {next, uint8_t(i)};
    ++next;
  }
  return w;
}

// Every printable character has exactly one place in the order.
constexpr bool order_is_complete() {
  std::array<int, 256> seen{};
  for (std::string_view cls : kOrder)
    for (char c : cls) ++seen[uint8_t(c)];
  for (int c = 0; c < 256; ++c)
    if (seen[c] != (is_unassigned(c) ? 0 : 1)) return false;
  return true;
}
static_assert(order_is_complete(), "every printable character needs one place in kOrder");

constexpr std::array<Weight, 256> kWeights = make_weights();

int sign(int v) { return (v > 0) - (v < 0); }

int collate(LPCSTR a, LPCSTR b, bool ignore_case) {
  const uint8_t* x = reinterpret_cast<const uint8_t*>(a ? a : "");
  const uint8_t* y = reinterpret_cast<const uint8_t*>(b ? b : "");
  int case_order = 0;
  for (;; ++x, ++y) {
    if (!*x || !*y) {
      if (*x || *y) return *x ? 1 : -1;
      return ignore_case ? 0 : case_order;
    }
    Weight wx = kWeights[*x], wy = kWeights[*y];
    if (wx.primary != wy.primary) return sign(int(wx.primary) - int(wy.primary));
    if (!case_order) case_order = sign(int(wx.tertiary) - int(wy.tertiary));
  }
}

// Every class fits a byte above the text's end, for w16_collation_weights.
constexpr bool classes_fit_a_byte() {
  for (const Weight& w : kWeights)
    if (w.primary > 254) return false;
  return true;
}
static_assert(classes_fit_a_byte(), "a weight string needs one byte per character");

}  // namespace

int lstrcmp(LPCSTR a, LPCSTR b) { return collate(a, b, false); }
int lstrcmpi(LPCSTR a, LPCSTR b) { return collate(a, b, true); }

void w16_collation_weights(BYTE weights[256]) {
  weights[0] = 0;
  for (int c = 1; c < 256; ++c) weights[c] = BYTE(kWeights[c].primary + 1);
}
