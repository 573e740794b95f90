// The number parser of the dialog fields and the chart module.
#include "settings/intl_record.h"

#include <kvutil.h>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The largest decimal exponent a double holds.
constexpr int kMaxExponent = 308;

}  // namespace

// Blanks, an optional sign, digits with at most one locale decimal sign, optionally "e"
// or "E" with an optional sign and one to three digits of at most 308, then only blanks.
BOOL _PARSENUMERIC(LPCSTR text, double* result) {
  if (!text) return FALSE;
  const char decimal = _ITSYSINTL.sDecimal[0] ? _ITSYSINTL.sDecimal[0] : '.';
  const char* p = text;
  while (is_blank(*p)) ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  bool digits = false;
  bool decimal_seen = false;
  for (;; ++p) {
    if (is_digit(*p)) {
      digits = true;
    } else if (*p == decimal && !decimal_seen) {
      decimal_seen = true;
    } else {
      break;
    }
  }
  if (!digits) return FALSE;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    int exponent = 0;
    int count = 0;
    while (is_digit(*p) && count < 4) {
      exponent = exponent * 10 + (*p - '0');
      ++count;
      ++p;
    }
    if (count == 0 || count > 3 || exponent > kMaxExponent) return FALSE;
  }
  while (is_blank(*p)) ++p;
  if (*p != '\0') return FALSE;
  _LATOF(start, result);
  return TRUE;
}
