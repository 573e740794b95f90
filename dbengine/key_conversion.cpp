// Conversions between record text, fixed-width fields and index keys.
//
// Number and date keys are IEEE doubles; a date key is the Julian day number of the date.
// Date texts are eight digits, YYYYMMDD, for the years 1 to 9999.
#include "key_conversion.h"

#include <kvdbw.h>

#include "decimal_sign.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace kvdbw {

namespace {

// Plain comparisons also work for negative char values, for which isdigit is undefined.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// 1900 is no leap year, 2000 is one.
bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Two digits at text[at], or -1.
int digit_pair(const char* text, int at) {
  // The second character is looked at only after a digit, so a NUL at text[at] ends the reading
  // there.
  if (!is_digit(text[at]) || !is_digit(text[at + 1])) return -1;
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

bool is_date_letter(char c) { return c == 'D' || c == 'd'; }

// Number text as the keys read it: blanks and tabs, a sign, integer digits, a fraction
// after the decimal sign, an exponent; reading stops at the first character that does
// not fit.
double parse_number(const char* text, char sign_char) {
  // Rebuilds the text in the form std::from_chars takes: no plus sign, no leading zeros, "." as
  // decimal sign. With "," as the sign, " +007,50e2x" becomes "7.50e2", which is 750.
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  std::string number;
  if (*p == '+' || *p == '-') {
    if (*p == '-') number += '-';
    ++p;
  }
  while (*p == '0') ++p;
  std::string digits;
  while (is_digit(*p)) digits += *p++;
  std::string fraction;
  // The sign counts only with a digit after it. "5.e3" therefore stops after the 5 and loses its
  // exponent.
  if (*p == sign_char && is_digit(p[1])) {
    ++p;
    while (is_digit(*p)) fraction += *p++;
  }
  long exponent = 0;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    bool negative = false;
    if (*q == '+' || *q == '-') negative = *q++ == '-';
    while (is_digit(*q)) {
      // The exponent stops growing once it has six digits, so a long run of digits cannot overflow
      // it.
      if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
      ++q;
    }
    if (negative) exponent = -exponent;
  }
  // Leading zeros were skipped, so "000" and "-0" end here too, as plain 0.
  if (digits.empty() && fraction.empty()) return 0.0;
  number += digits.empty() ? "0" : digits;
  if (!fraction.empty()) number += "." + fraction;
  number += "e" + std::to_string(exponent);
  double value = 0.0;
  auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  // from_chars leaves value alone when the number is out of range, so the result is set here:
  // 1e999 becomes infinity, 1e-999 becomes 0.
  if (result.ec == std::errc::result_out_of_range) {
    bool negative = number[0] == '-';
    value = exponent > 0 ? HUGE_VAL : 0.0;
    if (negative) value = -value;
  }
  return value;
}

// Fixed-point text of a number, rounded half up at the decimals from its exact binary
// value; at most 62 digits.
std::string format_number(double value, int decimals, char sign_char) {
  if (!std::isfinite(value)) value = 0.0;
  bool negative = std::signbit(value);
  // Every double's exact decimal expansion ends within 1074 places.
  static char exact[1500];
  // The longest text takes 309 integer digits, the point, 1074 places and the NUL, 1385 bytes.
  std::snprintf(exact, sizeof exact, "%.1074f", std::fabs(value));
  std::string all(exact);
  size_t point = all.find('.');
  std::string integer = all.substr(0, point);
  std::string fraction = all.substr(point + 1);
  std::string digits = integer + fraction.substr(0, size_t(decimals));
  // The first dropped digit decides. 99.5 with no decimals carries through both nines to "00" and
  // gets a 1 in front: "100". 1.005 with two decimals gives 1.00, as its binary value lies just
  // below.
  if (fraction[size_t(decimals)] >= '5') {
    int i = int(digits.size()) - 1;
    while (i >= 0 && digits[size_t(i)] == '9') digits[size_t(i--)] = '0';
    if (i >= 0)
      ++digits[size_t(i)];
    else
      digits.insert(digits.begin(), '1');
  }
  // The split counts from the end, so a 1 inserted by the carry falls into the integer part.
  std::string int_digits = digits.substr(0, digits.size() - size_t(decimals));
  std::string frac_digits = digits.substr(digits.size() - size_t(decimals));
  size_t lead = int_digits.find_first_not_of('0');
  int_digits = lead == std::string::npos ? "0" : int_digits.substr(lead);
  if (int_digits.size() > 62) {
    // Too long for fixed point: the value in exponent form keeps the caller's buffer.
    char text[40];
    std::snprintf(text, sizeof text, "%.15e", std::fabs(value));
    std::string out = negative ? "-" : "";
    for (char* c = text; *c; ++c) out += *c == '.' ? sign_char : *c;
    return out;
  }
  // Decimals beyond 62 digits are cut without rounding again. With a minus and the decimal sign
  // the text takes at most 64 characters and its NUL.
  if (int_digits.size() + frac_digits.size() > 62) frac_digits.resize(62 - int_digits.size());
  // A value rounded to zero loses its minus: -0.001 with two decimals gives 0.00.
  bool zero = int_digits == "0" && frac_digits.find_first_not_of('0') == std::string::npos;
  std::string out = negative && !zero ? "-" : "";
  out += int_digits;
  if (!frac_digits.empty()) out += sign_char + frac_digits;
  return out;
}

}  // namespace

bool valid_date(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  // The month was checked above, so the table index stays within 0 to 11.
  int days = kDaysInMonth[month - 1] + (month == 2 && is_leap(year) ? 1 : 0);
  return day <= days;
}

// Counts years from March, so that the leap day ends the year and month lengths follow one
// formula. January and February belong to the year before: for 1 January 2000 a is 1, y 6799 and m
// 10, which gives 2451545.
int32_t julian_day(int year, int month, int day) {
  int a = (14 - month) / 12;
  int y = year + 4800 - a;
  int m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// The inverse of julian_day: takes off centuries (b), years (d) and months from March (m) in turn.
// 2451545 gives b 67, d 99, e 306 and m 10, which is 1 January 2000.
void civil_date(int32_t julian, int& year, int& month, int& day) {
  int32_t a = julian + 32044;
  int32_t b = (4 * a + 3) / 146097;
  int32_t c = a - 146097 * b / 4;
  int32_t d = (4 * c + 3) / 1461;
  int32_t e = c - 1461 * d / 4;
  int32_t m = (5 * e + 2) / 153;
  day = int(e - (153 * m + 2) / 5 + 1);
  month = int(m + 3 - 12 * (m / 10));
  year = int(100 * b + d - 4800 + m / 10);
}

}  // namespace kvdbw

using namespace kvdbw;

extern "C" {

WORD _DBATOKEY(LPCSTR text, LPVOID key) {
  if (!text || !key) return DB_FAIL;
  auto* out = static_cast<BYTE*>(key);
  double value;
  // The key buffer is also input: its first byte, D or d, asks for a date. It must be read before
  // the double overwrites it.
  if (is_date_letter(char(out[0]))) {
    int century = digit_pair(text, 0);
    // Each pair is read only if the one before was good, so a short text is not read past its NUL.
    int year = century < 0 ? -1 : digit_pair(text, 2);
    int month = year < 0 ? -1 : digit_pair(text, 4);
    int day = month < 0 ? -1 : digit_pair(text, 6);
    if (day < 0) return DB_FAIL;
    int full_year = century * 100 + year;
    if (!valid_date(full_year, month, day)) return DB_FAIL;
    value = double(julian_day(full_year, month, day));
  } else {
    value = parse_number(text, decimal_sign());
  }
  std::memcpy(out, &value, sizeof value);
  return DB_OK;
}

WORD _DBKEYTOA(LPCVOID key, LPSTR text) {
  if (!key || !text) return DB_FAIL;
  double value;
  std::memcpy(&value, key, sizeof value);
  // The text buffer is also input: byte 0 is the number of decimals in binary, byte 1 the type
  // letter. Both are fetched before the result overwrites them.
  int decimals = static_cast<BYTE>(text[0]);
  char type = text[1];
  if (is_date_letter(type)) {
    // Written as a negated range so that a NaN, which fails both comparisons, is refused as well.
    if (!(value >= kFirstDateKey && value <= kLastDateKey)) {
      text[0] = 0;
      return DB_FAIL;
    }
    int year, month, day;
    civil_date(int32_t(std::floor(value)), year, month, day);
    // The range check above keeps the year to four digits; the wider buffer only keeps
    // the compiler from assuming otherwise.
    char digits[40];
    std::snprintf(digits, sizeof digits, "%04d%02d%02d", year, month, day);
    std::memcpy(text, digits, 8);
    text[8] = 0;
    return DB_OK;
  }
  if (decimals > 59) decimals = 2;
  std::string out = format_number(value, decimals, decimal_sign());
  std::memcpy(text, out.c_str(), out.size() + 1);
  return DB_OK;
}

WORD _DBATOFLD(LPSTR text, int16_t width, int16_t decimals, LPSTR field) {
  if (!text || !field) return DB_FAIL;
  // Decimals need room for one integer digit and the decimal sign: 2 decimals take a width of at
  // least 4, as in "0.00".
  if (width < 1 || decimals < 0 || (decimals != 0 && width < decimals + 2)) return DB_FAIL;
  const char sign_char = decimal_sign();

  // The exponent part is split off and checked: a letter, at most one sign, digits.
  std::string exponent;
  // The cut is made in the caller's own text and remains after the return, on failure too.
  if (char* e = std::strpbrk(text, "eE")) {
    exponent = e;
    *e = 0;
    size_t i = 1;
    if (i < exponent.size() && (exponent[i] == '+' || exponent[i] == '-')) ++i;
    if (i == exponent.size() || exponent.size() > 31) return DB_FAIL;
    for (; i < exponent.size(); ++i)
      if (!is_digit(exponent[i])) return DB_FAIL;
  }

  if (std::strlen(text) > 64) return DB_FAIL;
  const char* p = text;
  while (*p == ' ') ++p;
  bool negative = false, plus = false, point = false;
  std::string integer, fraction;
  char previous = 0;
  for (; *p; previous = *p++) {
    char c = *p;
    if (is_digit(c)) {
      (point ? fraction : integer) += c;
    } else if (c == '-') {
      // A sign must come before the digits and the decimal sign, and only one is taken.
      if (negative || plus || point || !integer.empty()) return DB_FAIL;
      negative = true;
    } else if (c == '+') {
      if (plus || negative || point || !integer.empty()) return DB_FAIL;
      plus = true;
    } else if (c == sign_char) {
      // "-.5" is refused while "+.5" and ".5" pass. At the end of the text the sign needs a digit
      // before it: "5." passes, "." does not.
      if (point || previous == '-') return DB_FAIL;
      if (p[1] == 0 && !is_digit(previous)) return DB_FAIL;
      point = true;
    } else {
      return DB_FAIL;
    }
  }
  size_t lead = integer.find_first_not_of('0');
  integer = lead == std::string::npos ? "" : integer.substr(lead);
  bool significant = !integer.empty() || fraction.find_first_not_of('0') != std::string::npos;

  std::string out;
  // Zero is written without minus or exponent: "-0e5" at width 5 with 2 decimals gives " 0.00".
  // The width check above leaves room for it.
  if (!significant) {
    std::string zero = "0";
    if (decimals) zero += sign_char + std::string(size_t(decimals), '0');
    out = std::string(size_t(width) - zero.size(), ' ') + zero;
  } else {
    if (integer.empty()) integer = "0";
    if (negative) integer.insert(integer.begin(), '-');
    // Places left for the integer part with its minus. Width 8 with 2 decimals leaves 5, so
    // "-12.5" becomes "  -12" and then "  -12.50".
    int places = decimals ? width - decimals - 1 : width;
    if (int(integer.size()) > places) return DB_FAIL;
    // The exponent takes its room from the leading blanks; when they do not suffice, the call
    // fails and the field stays untouched.
    int blanks = places - int(integer.size()) - int(exponent.size());
    if (blanks < 0) return DB_FAIL;
    out = std::string(size_t(blanks), ' ') + integer;
    if (decimals) {
      // Pads with zeros or cuts, without rounding: 1.999 with 2 decimals gives 1.99.
      fraction.resize(size_t(decimals), '0');
      out += sign_char + fraction;
    }
    out += exponent;
    if (out.size() != size_t(width)) return DB_FAIL;
  }
  // A field is filled to its width and gets no NUL.
  std::memcpy(field, out.data(), out.size());
  return DB_OK;
}

WORD _DBFLDTOA(LPCSTR field, int16_t width, LPSTR text) {
  if (!field || !text) return DB_FAIL;
  text[0] = 0;
  if (width <= 0) return DB_FAIL;
  int i = 0;
  while (i < width && field[i] == ' ') ++i;
  // A field of blanks alone is a failure and leaves an empty text.
  if (i == width) return DB_FAIL;
  // Trailing blanks are kept. The text needs up to width + 1 bytes.
  std::memcpy(text, field + i, size_t(width - i));
  text[width - i] = 0;
  return DB_OK;
}

void _DBSTRCPY(LPSTR field, char justification, int16_t width, LPCSTR text) {
  if (!field || width <= 0) return;
  // The blanks are the padding for both justifications, and a null text leaves the field blank.
  std::memset(field, ' ', size_t(width));
  if (!text) return;
  size_t n = std::strlen(text);
  size_t w = size_t(width);
  // Right justification keeps the end of a text that is too long, left its start: "ABCDE" at width
  // 3 gives "CDE" or "ABC".
  if (justification == 'r' || justification == 'R') {
    if (n > w)
      std::memcpy(field, text + (n - w), w);
    else
      std::memcpy(field + (w - n), text, n);
  } else {
    std::memcpy(field, text, n < w ? n : w);
  }
}

}  // extern "C"
