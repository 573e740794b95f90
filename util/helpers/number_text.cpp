// Number-to-text and text-to-number helpers. Parsing and printing never depend on the C
// library's locale: the decimal sign is the one of the international settings.
#include "settings/intl_record.h"

#include <kvutil.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

LPSTR unsigned_to_text(uint32_t value, bool negative, LPSTR buffer, int radix) {
  if (radix < 2 || radix > 36) {
    buffer[0] = '\0';
    return buffer;
  }
  char reversed[40];
  int n = 0;
  do {
    reversed[n++] = kDigits[value % static_cast<uint32_t>(radix)];
    value /= static_cast<uint32_t>(radix);
  } while (value);
  char* out = buffer;
  if (negative) *out++ = '-';
  while (n) *out++ = reversed[--n];
  *out = '\0';
  return buffer;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Leading blanks, a sign and decimal digits, as atoi reads them, wrapping in 32 bits.
uint32_t read_integer(LPCSTR text) {
  if (!text) return 0;
  while (is_blank(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  uint32_t value = 0;
  while (*text >= '0' && *text <= '9') value = value * 10u + static_cast<uint32_t>(*text++ - '0');
  return negative ? 0u - value : value;
}

// The largest integer part _LFCVT writes: 20 digits.
constexpr double kLfcvtLimit = 1e20;
constexpr int kLfcvtMaxDecimals = 15;
constexpr int kGuardDigits = 25;

// strtod's reading of a text in the C locale ("." decimal point), whatever the locale of
// the process: leading blanks, a sign, then as much of a number as there is.
double parse_c_double(const char* text) {
  while (is_blank(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  double value = 0.0;
  const char* end = text + std::strlen(text);
  auto result = std::from_chars(text, end, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond the range of a double: the nearest infinity or zero, as strtod gives.
    bool tiny = false;
    for (const char* p = text; p < result.ptr; ++p) {
      if (*p == 'e' || *p == 'E') {
        tiny = p[1] == '-';
        break;
      }
    }
    value = tiny ? 0.0 : HUGE_VAL;
  } else if (result.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

}  // namespace

LPSTR _LITOA(int value, LPSTR buffer, int radix) {
  if (radix == 10 && value < 0) {
    return unsigned_to_text(0u - static_cast<uint32_t>(value), true, buffer, radix);
  }
  return unsigned_to_text(static_cast<uint32_t>(value), false, buffer, radix);
}

LPSTR _LULTOA(DWORD value, LPSTR buffer, int radix) {
  return unsigned_to_text(value, false, buffer, radix);
}

int _LATOI(LPCSTR text) { return static_cast<int16_t>(read_integer(text)); }

LONG _LATOL(LPCSTR text) { return static_cast<LONG>(read_integer(text)); }

void _LATOF(LPCSTR text, double* result) {
  if (!text) {
    *result = 0.0;
    return;
  }
  std::string copy(text);
  const char decimal = _ITSYSINTL.sDecimal[0];
  if (decimal != '.' && decimal != '\0') {
    size_t at = copy.find(decimal);
    if (at != std::string::npos) copy[at] = '.';
  }
  *result = parse_c_double(copy.c_str());
}

LPSTR _LFCVT(double value, int decimals, LPSTR buffer) {
  if (!std::isfinite(value) || std::fabs(value) >= kLfcvtLimit) {
    std::strcpy(buffer, "*");
    return buffer;
  }
  if (decimals < 0) decimals = 0;
  if (decimals > kLfcvtMaxDecimals) decimals = kLfcvtMaxDecimals;
  // The value's decimal expansion well past the wanted places, then rounded half away
  // from zero on the digits, as the number formats round.
  char exact[96];
  auto result = std::to_chars(exact, exact + sizeof exact - 1, std::fabs(value),
                              std::chars_format::fixed, decimals + kGuardDigits);
  *result.ptr = '\0';
  size_t keep = std::strlen(exact) - static_cast<size_t>(kGuardDigits) - (decimals == 0 ? 1 : 0);
  const bool round_up = exact[keep + (decimals == 0 ? 1 : 0)] >= '5';
  exact[keep] = '\0';
  if (round_up) {
    size_t k = keep;
    while (k-- > 0) {
      if (exact[k] == '.') continue;
      if (exact[k] != '9') {
        ++exact[k];
        break;
      }
      exact[k] = '0';
      if (k == 0) {
        std::memmove(exact + 1, exact, keep + 1);
        exact[0] = '1';
        ++keep;
      }
    }
  }
  // A value that rounds to zero shows no sign.
  const bool negative = value < 0 && std::strpbrk(exact, "123456789") != nullptr;
  char* out = buffer;
  if (negative) *out++ = '-';
  for (const char* p = exact; *p; ++p) *out++ = *p == '.' ? _ITSYSINTL.sDecimal[0] : *p;
  *out = '\0';
  return buffer;
}

void _LMODF(double value, double* integer_part, double* fraction) {
  double whole = 0.0;
  *fraction = std::modf(value, &whole);
  *integer_part = whole;
}

void _LFABS(double value, double* result) { *result = std::fabs(value); }
