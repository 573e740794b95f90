// Stored dates, "yyyymmdd", as the formulas read them.
#include "formula.h"
#include "text_classes.h"

namespace kvdbmn {

namespace {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2099;

// Assumes every character is already known to be a digit; checkDateDigits() makes sure of that.
int digitsValue(const char* text, int count) {
  int value = 0;
  for (int i = 0; i < count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

}  // namespace

int checkDateDigits(const char* text) {
  if (!text) return 0;
  // A string shorter than eight characters is refused at its NUL, so nothing behind its end is
  // read.
  for (int i = 0; i < 8; ++i)
    if (!isDigit(text[i])) return 0;
  DateRecord d{};
  d.year = WORD(digitsValue(text, 4));
  d.month = WORD(digitsValue(text + 4, 2));
  d.day = WORD(digitsValue(text + 6, 2));
  if (d.year < kFirstYear || d.year > kLastYear || d.month < 1 || d.month > 12) return 0;
  // The month is checked before _DAYSINMONTH needs it: "20230431" fails here, April having 30
  // days.
  return d.day >= 1 && d.day <= _DAYSINMONTH(&d) ? 1 : 0;
}

int splitDateDigits(const char* text, DateRecord* out) {
  // On a refusal out keeps what it held.
  if (!checkDateDigits(text)) return 1;
  out->month = WORD(digitsValue(text + 4, 2));
  out->day = WORD(digitsValue(text + 6, 2));
  out->year = WORD(digitsValue(text, 4));
  return 0;
}

}  // namespace kvdbmn
