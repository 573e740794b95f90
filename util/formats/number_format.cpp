// The format engine: a value and a format string to display text, fitted to a width in
// characters or in device units.
//
// A format has up to three sections separated by ";" (positive; negative; zero). The
// engine works in one static result and small fixed buffers: it never allocates, never
// writes past its 512 bytes, and every loop is bounded by the result's size.
#include "core/library_strings.h"
#include "core/library_text.h"
#include "formats/builtin_formats.h"
#include "formats/format_engine.h"
#include "settings/intl_record.h"

#include <kvutil.h>
#include <w16/windows.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kvutil {

namespace {

constexpr size_t kResultLimit = KV_FORMAT_RESULT - 1;  // characters, the NUL aside
constexpr int kMaxBarStars = 79;
// Ten to the 18th fits in the scale that split_number multiplies by, and the same limit sizes
// Digits::decimals.
constexpr int kMaxDecimals = 18;     // what a 64-bit integer holds
constexpr double kIntegerExact = 1e9;  // integer digits beyond the tenth show as zeros
constexpr double kGeneralLow = 1e-9;
constexpr double kGeneralHigh = 1e9;

// format_value returns this buffer, so a caller that needs the text beyond the next call must copy
// it.
char g_result[KV_FORMAT_RESULT];

// "#ERR!", loaded once.
const char* error_text() {
  static char text[16];
  static bool loaded = false;
  // A failed load leaves loaded false, so the next call tries again; until then the zeroed buffer
  // reads as an empty text.
  if (!loaded) loaded = load_library_string(IDS_FORMAT_ERROR, text, sizeof text) > 0;
  return text;
}

// A text being built, cut at the result's size.
struct Text {
  // Holds no NUL; size alone marks the end. Since put and insert stop at kResultLimit,
  // format_value has room to add the NUL when it copies the text. Characters beyond the limit are
  // dropped without notice.
  char at[KV_FORMAT_RESULT];
  size_t size = 0;

  void put(char c) {
    if (size < kResultLimit) at[size++] = c;
  }
  void put(std::string_view s) {
    for (char c : s) put(c);
  }
  void insert(size_t where, char c) {
    if (size >= kResultLimit || where > size) return;
    std::memmove(at + where + 1, at + where, size - where);
    at[where] = c;
    ++size;
  }
  void erase(size_t where) {
    if (where >= size) return;
    std::memmove(at + where, at + where + 1, size - where - 1);
    --size;
  }
  std::string_view view() const { return {at, size}; }
  void assign(std::string_view s) {
    size = 0;
    put(s);
  }
};

enum class Kind : uint8_t {
  Literal,      // text shown as it stands (begin, length into the section)
  IntegerRun,   // the integer placeholders
  DecimalSign,
  DecimalRun,
  Exponent,     // the letter; the exponent's placeholders follow as ExponentRun
  ExponentRun,
  Percent,
  Fill,         // the fill character is the token's text
  Bar,
  DateToken,    // token index in `extra`
  CallerText,
  NoText,       // "@@"
};

// begin and length point into Section::text and no characters are copied, so the format string has
// to outlive the section.
struct Token {
  Kind kind;
  uint16_t begin;
  uint16_t length;
  uint8_t extra;
};

constexpr size_t kMaxTokens = 256;

// What analyse learns about one section before a digit is written. The tokens keep the order of
// display, while the flags and counts sum up the whole section, because rounding and the choice of
// sign need them before the first token is drawn.
struct Section {
  std::string_view text;
  std::array<Token, kMaxTokens> tokens;
  size_t count = 0;
  bool placeholders = false;
  // Set by literals and by "@", but not by a percent sign, a fill or a bar. A section with text
  // gets no automatic minus and no automatic exponent in General, as format_into treats it as not
  // purely numeric.
  bool has_text = false;
  bool grouping = false;
  bool exponent = false;
  bool exponent_plus = false;
  bool percent = false;
  bool bar = false;
  bool dates = false;
  int min_integer = 0;
  int min_decimals = 0;
  int max_decimals = 0;
  int min_exponent = 0;

  void add(Kind kind, size_t begin, size_t length, uint8_t extra = 0) {
    // Tokens beyond the table's size are dropped, so the end of a very long format is not shown.
    if (count < kMaxTokens) {
      tokens[count++] = {kind, static_cast<uint16_t>(begin), static_cast<uint16_t>(length), extra};
    }
  }
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
bool is_placeholder(char c) { return c == '#' || c == '0'; }
bool is_token_letter(char c) {
  c = lower(c);
  return c == 'm' || c == 'd' || c == 'y' || c == 'h' || c == 's' || c == 'b';
}

// The token whose text equals the run, without regard to case; -1 when none.
int match_date_token(std::string_view run) {
  for (int i = 0; i < kDateTokenCount; ++i) {
    const char* t = date_token(i);
    size_t n = std::strlen(t);
    // A token whose string could not be loaded is empty and is passed over.
    if (n == 0 || n != run.size()) continue;
    bool same = true;
    for (size_t k = 0; k < n && same; ++k) same = lower(t[k]) == lower(run[k]);
    if (same) return i;
  }
  return -1;
}

// Splits the format at the ";" that are outside quotes and not escaped.
size_t split_sections(std::string_view format, std::array<std::string_view, 3>& out) {
  size_t count = 0;
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (c == '\\' && !quoted) {
      ++i;
    } else if (c == ';' && !quoted && count < 2) {
      // Only the first two separators split, so a third ";" stays in the last section. The format
      // 0;"a;b";x gives 0, then "a;b" with its quotes, then x.
      out[count++] = format.substr(start, i - start);
      start = i + 1;
    }
  }
  // The rest is added even when it is empty, so there is at least one section, also for an empty
  // format.
  out[count++] = format.substr(start);
  return count;
}

bool has_placeholders(std::string_view s) {
  bool quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == '\\' || c == '*') {
      // The character after a backslash or "*" is skipped, so the 0 in "*0" is a fill character
      // and does not make the section numeric.
      ++i;
    } else if (is_placeholder(c)) {
      return true;
    }
  }
  return false;
}

// Cuts a section into tokens from left to right, then derives the digit counts from the runs it
// found. With "," and "." as separators, "#,##0.00" gives an integer run, a decimal sign and a
// decimal run, with grouping on, at least one integer digit and exactly two decimals. Whether
// there are placeholders is settled first, because letters such as "d" or "m" are plain text in a
// numeric section and date tokens elsewhere.
void analyse(std::string_view text, Section& s) {
  s.text = text;
  s.placeholders = has_placeholders(text);
  const char thousands = _ITSYSINTL.sThousand[0];
  const char decimal = _ITSYSINTL.sDecimal[0];
  bool integer_done = false;  // a later placeholder run before the decimals is text
  bool after_decimal = false;
  bool fill_seen = false;
  std::string_view integer_run;
  std::string_view decimal_run;
  std::string_view exponent_run;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    const bool last_integer = s.count && s.tokens[s.count - 1].kind == Kind::IntegerRun;
    if (c == '"') {
      size_t end = text.find('"', i + 1);
      if (end == std::string_view::npos) end = n;
      s.add(Kind::Literal, i + 1, end - i - 1);
      s.has_text = true;
      i = end + 1;
    } else if (c == '\\') {
      if (i + 1 < n) s.add(Kind::Literal, i + 1, 1);
      s.has_text = true;
      // Only the first fill counts; a later "*" is shown as text.
      i += 2;
    } else if (c == '*' && i + 1 < n && !fill_seen) {
      s.add(Kind::Fill, i + 1, 1);
      fill_seen = true;
      i += 2;
    } else if (c == '~') {
      s.add(Kind::Bar, i, 1);
      s.bar = true;
      ++i;
    } else if (c == '@') {
      if (i + 1 < n && text[i + 1] == '@') {
        s.add(Kind::NoText, i, 2);
        i += 2;
      } else {
        s.add(Kind::CallerText, i, 1);
        ++i;
      }
      s.has_text = true;
    } else if (c == '%') {
      s.add(Kind::Percent, i, 1);
      s.percent = true;
      ++i;
    } else if (s.placeholders) {
      const bool next_placeholder = i + 1 < n && is_placeholder(text[i + 1]);
      if (is_placeholder(c) && s.exponent) {
        size_t j = i;
        while (j < n && is_placeholder(text[j])) ++j;
        // The first run after the letter holds the exponent's digits, and further runs are shown
        // as they stand.
        if (exponent_run.empty()) {
          exponent_run = text.substr(i, j - i);
          s.add(Kind::ExponentRun, i, j - i);
        } else {
          s.add(Kind::Literal, i, j - i);
          s.has_text = true;
        }
        i = j;
      } else if (is_placeholder(c) && after_decimal) {
        size_t j = i;
        while (j < n && is_placeholder(text[j])) ++j;
        if (decimal_run.empty()) {
          decimal_run = text.substr(i, j - i);
          s.add(Kind::DecimalRun, i, j - i);
        } else {
          s.add(Kind::Literal, i, j - i);
          s.has_text = true;
        }
        i = j;
      } else if (!after_decimal && !s.exponent && !integer_done &&
                 (is_placeholder(c) || (c == thousands && c != '\0' &&
                                        (last_integer || next_placeholder)))) {
        // The integer run: placeholders and the thousands separators among them.
        size_t j = i;
        while (j < n && (is_placeholder(text[j]) || (text[j] == thousands && thousands != '\0'))) ++j;
        integer_run = text.substr(i, j - i);
        s.add(Kind::IntegerRun, i, j - i);
        integer_done = true;
        i = j;
      } else if (c == decimal && c != '\0' && !after_decimal && !s.exponent) {
        s.add(Kind::DecimalSign, i, 1);
        after_decimal = true;
        integer_done = true;
        ++i;
      } else if ((c == 'e' || c == 'E') && !s.exponent) {
        s.add(Kind::Exponent, i, 1);
        s.exponent = true;
        integer_done = true;
        ++i;
        // The sign is taken in here without a token of its own, since format_into writes it with
        // the letter. "e+" shows a sign for both directions, "e-" only for negative exponents.
        if (i < n && (text[i] == '+' || text[i] == '-')) {
          s.exponent_plus = text[i] == '+';
          ++i;
        }
      } else {
        if (is_placeholder(c)) {
          // A second integer run: shown as it stands.
          size_t j = i;
          while (j < n && is_placeholder(text[j])) ++j;
          s.add(Kind::Literal, i, j - i);
          i = j;
        } else {
          s.add(Kind::Literal, i, 1);
          ++i;
        }
        s.has_text = true;
      }
    } else if (is_token_letter(c)) {
      // A run is one letter repeated, in either case, and it has to match a token as a whole. A
      // run that matches none is shown as text.
      size_t j = i;
      while (j < n && lower(text[j]) == lower(c)) ++j;
      int token = match_date_token(text.substr(i, j - i));
      if (token >= 0) {
        s.add(Kind::DateToken, i, j - i, static_cast<uint8_t>(token));
        s.dates = true;
      } else {
        s.add(Kind::Literal, i, j - i);
      }
      s.has_text = true;
      i = j;
    } else {
      s.add(Kind::Literal, i, 1);
      s.has_text = true;
      ++i;
    }
  }

  for (char c : integer_run) {
    if (c == thousands) s.grouping = true;
  }
  int position = 0;
  // Counted from the right, so the leftmost "0" decides: in "#0##" it is the third from the right
  // and at least three digits are shown.
  for (size_t k = integer_run.size(); k-- > 0;) {
    if (!is_placeholder(integer_run[k])) continue;
    ++position;
    if (integer_run[k] == '0') s.min_integer = position;
  }
  // Here the rightmost "0" decides: "0#0#" shows at least three decimals and at most four.
  for (size_t k = 0; k < decimal_run.size(); ++k) {
    if (decimal_run[k] == '0') s.min_decimals = static_cast<int>(k + 1);
  }
  s.max_decimals = static_cast<int>(decimal_run.size());
  if (s.max_decimals > kMaxDecimals) s.max_decimals = kMaxDecimals;
  if (s.min_decimals > s.max_decimals) s.min_decimals = s.max_decimals;
  position = 0;
  for (size_t k = exponent_run.size(); k-- > 0;) {
    ++position;
    if (exponent_run[k] == '0') s.min_exponent = position;
  }
}

// The number's digits: the integer part, and the decimals with trailing zeros removed.
struct Digits {
  // Left empty for a value that rounds to below 1, so "#" shows nothing for it and "0" gets its
  // zero from the padding in write_integer_run.
  char integer[KV_FORMAT_RESULT];
  size_t integer_size = 0;
  char decimals[kMaxDecimals + 1];
  size_t decimal_size = 0;
};

void write_unsigned(uint64_t value, char* out, size_t& size) {
  // The largest 64-bit value has 20 digits.
  char reversed[24];
  size_t n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  while (n) out[size++] = reversed[--n];
}

uint64_t power_of_ten(int n) {
  uint64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// Rounds the value (finite, not negative) to `decimals` places and splits it.
void split_number(double value, int decimals, Digits& d) {
  double whole = std::floor(value);
  const uint64_t scale = power_of_ten(decimals);
  // Rounds half up, and the rounding can carry into the integer part: 2.996 at two decimals gives
  // 100 hundredths, which becomes a fraction of 0 and a whole of 3.
  double scaled = std::floor((value - whole) * static_cast<double>(scale) + 0.5);
  uint64_t fraction = static_cast<uint64_t>(scaled);
  if (fraction >= scale) {
    fraction -= scale;
    whole += 1.0;
  }
  // Integer digits beyond the tenth are written as zeros.
  int zeros = 0;
  // Dividing first keeps the later conversion to uint64_t in range. 1234567890123 is divided four
  // times to 123456789.0123, rounded and written as 1234567890000. The limit of 400 is above the
  // decimal exponent of the largest double.
  while (whole > kIntegerExact && zeros < 400) {
    whole /= 10.0;
    ++zeros;
  }
  if (zeros) whole = std::floor(whole + 0.5);
  d.integer_size = 0;
  if (whole >= 1.0) {
    write_unsigned(static_cast<uint64_t>(whole), d.integer, d.integer_size);
    for (int k = 0; k < zeros && d.integer_size < kResultLimit; ++k) d.integer[d.integer_size++] = '0';
  }
  d.decimal_size = 0;
  // Filled from the right so that leading zeros are kept: a fraction of 5 at three decimals is
  // written as 005.
  for (int k = decimals - 1; k >= 0; --k) {
    d.decimals[k] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  d.decimal_size = static_cast<size_t>(decimals);
  while (d.decimal_size && d.decimals[d.decimal_size - 1] == '0') --d.decimal_size;
}

// Brings the value into [1, 10); zero stays zero with exponent 0.
double normalise(double value, int& exponent) {
  exponent = 0;
  if (value == 0.0) return 0.0;
  exponent = static_cast<int>(std::floor(std::log10(value)));
  double mantissa;
  // Near the ends of the double range the scaling is done in two steps. For a value around 1e-320
  // a single power of ten would itself be too small to hold precisely, so the value is raised by
  // 1e300 first.
  if (exponent > 300) {
    mantissa = value / std::pow(10.0, exponent - 300) / 1e300;
  } else if (exponent < -300) {
    mantissa = value * 1e300 / std::pow(10.0, exponent + 300);
  } else {
    mantissa = value / std::pow(10.0, exponent);
  }
  // The logarithm is rounded and can land one off beside a power of ten, so the mantissa is
  // checked and moved by one place.
  if (mantissa >= 10.0) {
    mantissa /= 10.0;
    ++exponent;
  } else if (mantissa < 1.0) {
    mantissa *= 10.0;
    --exponent;
  }
  return mantissa;
}

void write_integer_run(const Section& s, const Digits& d, Text& out) {
  const char thousands = _ITSYSINTL.sThousand[0];
  size_t digits = d.integer_size;
  size_t total = digits < static_cast<size_t>(s.min_integer) ? static_cast<size_t>(s.min_integer) : digits;
  for (size_t k = 0; k < total; ++k) {
    size_t from_right = total - k;
    char c = k < total - digits ? '0' : d.integer[k - (total - digits)];
    out.put(c);
    // A separator follows a digit when a multiple of three digits remains to its right: in 1234567
    // that is after the 1 and after the 4. Padding zeros are grouped as well, and the last digit
    // gets none.
    if (s.grouping && from_right > 1 && (from_right - 1) % 3 == 0 && thousands) out.put(thousands);
  }
}

// A date or time part: "%d", or "%02d" with at least two digits.
void put_number(Text& out, int value, bool two_digits) {
  char digits[12];
  size_t n = 0;
  write_unsigned(static_cast<uint64_t>(value < 0 ? 0 : value), digits, n);
  if (two_digits && n < 2) out.put('0');
  out.put(std::string_view(digits, n));
}

// Notes taken while the tokens are drawn, for work that has to wait until the text is complete:
// the AM or PM suffix, the fill and the exponent. fill_at is an index into the output, not into
// the format.
struct Walk {
  bool twelve_hour_shown = false;
  bool pm = false;
  size_t fill_at = static_cast<size_t>(-1);
  char fill = 0;
  bool exponent_letter = false;
};

void write_date_token(int token, const SerialParts& p, bool after_hour, Walk& walk, Text& out,
                      bool nonzero) {
  const bool twelve = _ITSYSINTL.iTime == 0;
  auto hour12 = [&] {
    int h = p.hour;
    // Midnight shows as 12 and 13 o'clock as 1; with the 24-hour setting the hour is left alone.
    if (twelve) {
      if (h == 0) h = 12;
      else if (h > 12) h -= 12;
    }
    return h;
  };
  switch (token) {
    case 0:  // m
    case 1:  // mm
      // The same token means month before an hour has been shown and minute after it, so in "d/m
      // h:mm" the first is the month and the second the minutes.
      put_number(out, after_hour ? p.minute : p.month, token == 1);
      break;
    case 2:
      if (LPSTR name = _ITGETMONTHABBREVSTRING(p.month - 1)) out.put(name);
      break;
    case 3:
      if (LPSTR name = _ITGETMONTHSTRING(p.month - 1)) out.put(name);
      break;
    case 4:
    case 5:
      put_number(out, p.day, token == 5);
      break;
    case 6:
      if (LPSTR name = _ITGETDOWABBREVSTRING(p.weekday)) out.put(name);
      break;
    case 7:
      if (LPSTR name = _ITGETDOWSTRING(p.weekday)) out.put(name);
      break;
    case 8:
      put_number(out, p.year % 100, true);
      break;
    case 9:
      put_number(out, p.year, false);
      break;
    case 10:
    case 11:
      put_number(out, hour12(), token == 11);
      if (twelve) {
        walk.twelve_hour_shown = true;
        walk.pm = p.hour >= 12;
      }
      break;
    case 12:
    case 13:
      put_number(out, p.second, token == 13);
      break;
    case 14:
    case 15: {
      char word[24];
      UINT id = token == 14 ? (nonzero ? IDS_TRUE : IDS_FALSE) : (nonzero ? IDS_YES : IDS_NO);
      load_library_string(id, word, sizeof word);
      out.put(word);
      break;
    }
    default:
      break;
  }
}

void put_stars(Text& out, size_t count) {
  out.size = 0;
  for (size_t k = 0; k < count; ++k) out.put('*');
}

int measure(const FormatRequest& r, const Text& t) {
  return r.measure(r.measure_context, t.at, static_cast<int>(t.size));
}

// The most asterisks whose extent stays within the width; at least one.
void stars_to_width(const FormatRequest& r, Text& out) {
  out.size = 0;
  // The first asterisk goes in unmeasured, so even a width too narrow for one shows a sign that
  // the value did not fit.
  out.put('*');
  while (out.size < kResultLimit) {
    out.put('*');
    if (measure(r, out) > r.width_in_units) {
      out.erase(out.size - 1);
      break;
    }
  }
}

// General text in device units: drop decimals, then rewrite an integer as d.ddde+N.
bool fit_general(const FormatRequest& r, Text& out) {
  // Takes decimals off the end, one at a time, until the text fits. The digits are cut, not
  // rounded. A decimal sign left at the end goes in the same step, so "12.3" turns into "12".
  while (std::memchr(out.at, '.', out.size) || std::memchr(out.at, _ITSYSINTL.sDecimal[0], out.size)) {
    if (measure(r, out) <= r.width_in_units) return true;
    out.erase(out.size - 1);
    char last = out.size ? out.at[out.size - 1] : 0;
    if (last == '.' || last == _ITSYSINTL.sDecimal[0]) out.erase(out.size - 1);
  }
  if (measure(r, out) <= r.width_in_units) return true;
  size_t sign = out.size && out.at[0] == '-' ? 1 : 0;
  size_t digits = out.size - sign;
  // With anything but digits after the sign the text cannot be rewritten as a mantissa, and the
  // caller shows asterisks.
  for (size_t k = sign; k < out.size; ++k) {
    if (out.at[k] < '0' || out.at[k] > '9') return false;
  }
  if (digits <= 1) return false;
  char mantissa[KV_FORMAT_RESULT];
  std::memcpy(mantissa, out.at + sign, digits);
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "e+%zu", digits - 1);
  // Tries the longest mantissa first: 123456 becomes 1.23456e+5, then 1.2345e+5, and so on down to
  // 1e+5. The exponent stays the same throughout, because it comes from the full digit count.
  for (size_t keep = digits; keep >= 1; --keep) {
    out.size = sign;
    out.put(mantissa[0]);
    if (keep > 1) {
      out.put('.');
      out.put(std::string_view(mantissa + 1, keep - 1));
    }
    out.put(suffix);
    if (measure(r, out) <= r.width_in_units) return true;
  }
  return false;
}

bool non_finite(double v) { return !std::isfinite(v); }

// One pass of the engine over the chosen section.
void format_into(const FormatRequest& r, double value, Text& out, bool& numeric_section) {
  std::array<std::string_view, 3> parts;
  const size_t count = split_sections(r.format, parts);
  const bool negative = value < 0;
  const bool zero = value == 0.0;
  // A negative value uses the second section if there is one, and zero uses the third. In the
  // other cases, NaN included, the first section serves.
  std::string_view chosen = parts[0];
  bool first = true;
  if (negative && count >= 2) {
    chosen = parts[1];
    first = false;
  } else if (zero && count >= 3) {
    chosen = parts[2];
  }
  // From here on the value has no sign; negative remembers it for the minus and the bar.
  if (negative) value = -value;

  static Section s;  // large; the engine runs on the one thread
  s = Section{};
  analyse(chosen, s);
  numeric_section = s.placeholders;
  const bool purely_numeric = s.placeholders && !s.has_text;

  out.size = 0;
  // The value as shown: a percentage is scaled first, which can take a finite value past
  // the largest double.
  if (s.percent) value *= 100.0;
  if (s.placeholders && non_finite(value)) {
    // Infinity and NaN have no digits to show: they are a value that does not fit.
    put_stars(out, r.width_in_characters > 0 ? static_cast<size_t>(r.width_in_characters) : 1);
    return;
  }
  // The minus is added only when the first section stands in for a missing negative one. With
  // "0;(0)" the value -5 shows as (5), since the second section brings its own marks.
  if (negative && first && purely_numeric) out.put('-');

  bool scientific = s.exponent;
  const bool general_scientific =
      r.general && purely_numeric && !s.exponent && value != 0.0 &&
      (value < kGeneralLow || value > kGeneralHigh);
  scientific = scientific || general_scientific;

  int max_decimals = s.max_decimals;
  int exponent = 0;
  static Digits digits;
  if (s.placeholders) {
    double number = value;
    if (scientific) {
      number = normalise(value, exponent);
      if (r.width_in_characters > 0) {
        int exponent_digits = 1;
        for (int e = exponent < 0 ? -exponent : exponent; e >= 10; e /= 10) ++exponent_digits;
        // Leaves room for the parts around the decimals. With a width of 10 and exponent 5, one
        // digit, the decimal sign and "e+5" take five characters, leaving five decimals; exponent
        // 12 leaves four. Exponent 0 sets aside only the digit and the decimal sign.
        int limit = exponent == 0 ? r.width_in_characters - 2
                                  : r.width_in_characters - 5 - (exponent_digits - 1);
        if (limit < 0) limit = 0;
        if (max_decimals > limit) max_decimals = limit;
      }
    }
    split_number(number, max_decimals, digits);
    if (scientific && digits.integer_size == 2) {
      // Rounding carried the mantissa to 10.
      number /= 10.0;
      ++exponent;
      // At two decimals 9.996 first splits to 10. Divided to 0.9996 it rounds to 1, and the
      // exponent has gone up by one to match.
      split_number(number, max_decimals, digits);
    }
  }
  // The width may have lowered max_decimals below what the format demands, so the minimum has to
  // follow it.
  const int min_decimals = s.min_decimals < max_decimals ? s.min_decimals : max_decimals;

  SerialParts date{};
  if (s.dates) date = split_serial_day(value);
  const bool nonzero = value != 0.0;  // NaN counts as a value, as any nonzero one

  Walk walk;
  bool after_hour = false;
  for (size_t k = 0; k < s.count; ++k) {
    const Token& t = s.tokens[k];
    std::string_view text = s.text.substr(t.begin, t.length);
    switch (t.kind) {
      case Kind::Literal:
        out.put(text);
        break;
      case Kind::IntegerRun:
        write_integer_run(s, digits, out);
        break;
      case Kind::DecimalSign:
        // The sign is left out when no decimals follow it: "0.##" shows 5 as "5", while "0.00"
        // keeps the sign for its zeros.
        if (max_decimals >= 1 && (min_decimals >= 1 || digits.decimal_size > 0)) {
          out.put(_ITSYSINTL.sDecimal[0]);
        }
        break;
      case Kind::DecimalRun: {
        size_t shown = digits.decimal_size;
        if (shown < static_cast<size_t>(min_decimals)) shown = static_cast<size_t>(min_decimals);
        if (shown > static_cast<size_t>(max_decimals)) shown = static_cast<size_t>(max_decimals);
        for (size_t q = 0; q < shown; ++q) out.put(q < digits.decimal_size ? digits.decimals[q] : '0');
        break;
      }
      case Kind::Exponent:
        out.put(text[0]);
        walk.exponent_letter = true;
        if (exponent < 0) out.put('-');
        else if (s.exponent_plus) out.put('+');
        break;
      case Kind::ExponentRun: {
        char number[16];
        // Padded with zeros to the format's minimum: exponent 5 under "e-00" is written as 05. The
        // sign was written with the letter.
        std::snprintf(number, sizeof number, "%0*d", s.min_exponent, exponent < 0 ? -exponent : exponent);
        out.put(number);
        break;
      }
      case Kind::Percent:
        out.put('%');
        break;
      case Kind::Fill:
        // Nothing is drawn yet. The place is noted, and the fill goes in there once the length of
        // the rest is known.
        if (walk.fill == 0) {
          walk.fill = text[0];
          walk.fill_at = out.size;
        }
        break;
      case Kind::Bar:
        if (negative || std::isnan(value)) {
          out.put(error_text());
        } else {
          // A started unit counts as a whole asterisk, so 2.1 gives three. The limit is applied to
          // the double, since a huge or infinite value could not be converted to int.
          double stars = std::ceil(value);
          int n = stars > kMaxBarStars ? kMaxBarStars : static_cast<int>(stars);
          for (int q = 0; q < n; ++q) out.put('*');
        }
        break;
      case Kind::DateToken:
        if (t.extra == 16) {
          if (r.text) out.put(r.text);
        } else if (t.extra != 17) {
          write_date_token(t.extra, date, after_hour, walk, out, nonzero);
          if (t.extra == 10 || t.extra == 11) after_hour = true;
        }
        break;
      case Kind::CallerText:
        if (r.text) out.put(r.text);
        break;
      case Kind::NoText:
        break;
    }
  }
  // Added once after the last token, wherever in the section the hour stood.
  if (walk.twelve_hour_shown) {
    char suffix[16];
    load_library_string(walk.pm ? IDS_PM : IDS_AM, suffix, sizeof suffix);
    out.put(suffix);
  }
  // General has no exponent token to draw the exponent that was split off, so it is appended here:
  // a mantissa of 2.5 with exponent 12 ends as 2.5e+12.
  if (general_scientific && !walk.exponent_letter && exponent != 0) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "e%c%d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    out.put(suffix);
  }

  // Fill to the width.
  if (walk.fill) {
    if (r.measure && r.width_in_units > 0) {
      bool inserted = false;
      // Inserting at the same place pushes the text behind it to the right: "$* 0" with 5 and a
      // width of 6 characters gives "$", four spaces and "5". In device units the last character
      // can overshoot the width and is taken out again below.
      while (out.size < kResultLimit && measure(r, out) < r.width_in_units) {
        out.insert(walk.fill_at, walk.fill);
        inserted = true;
      }
      if (inserted && measure(r, out) > r.width_in_units) out.erase(walk.fill_at);
    } else if (r.width_in_characters > 0) {
      while (out.size < static_cast<size_t>(r.width_in_characters) && out.size < kResultLimit) {
        out.insert(walk.fill_at, walk.fill);
      }
    }
  }

  // Fit to the width.
  if (r.measure && r.width_in_units > 0) {
    // Fitting comes after filling. A bar that is too long turns into the error text, General first
    // tries to shorten itself, and everything else becomes asterisks.
    if (measure(r, out) > r.width_in_units) {
      if (s.bar) {
        out.assign(error_text());
      } else if (!(r.general && !scientific && fit_general(r, out))) {
        stars_to_width(r, out);
      }
    }
  } else if (r.width_in_characters > 0 && out.size > static_cast<size_t>(r.width_in_characters)) {
    if (s.bar) {
      out.assign(error_text());
    } else {
      const size_t w = static_cast<size_t>(r.width_in_characters);
      // Keeps the rightmost characters and marks the cut with an asterisk in the first place:
      // "12345" in a width of 4 becomes "*345".
      std::memmove(out.at, out.at + out.size - w, w);
      out.size = w;
      out.at[0] = '*';
    }
  }
}

}  // namespace

char* format_value(const FormatRequest& request) {
  static Text out;
  bool numeric = false;
  format_into(request, request.number, out, numeric);
  // With "0.00" the value -0.004 first comes out as -0.00. It has no significant digit, so the
  // engine runs again with 0, which drops the minus and uses the zero section if there is one. An
  // asterisk counts as significant, so a value that did not fit keeps its mark.
  if (numeric && request.number < 0) {
    // A negative value that shows no digit 1 to 9 and no "*" is shown as zero.
    bool significant = false;
    for (size_t k = 0; k < out.size && !significant; ++k) {
      char c = out.at[k];
      significant = (c >= '1' && c <= '9') || c == '*';
    }
    if (!significant) format_into(request, 0.0, out, numeric);
  }
  std::memcpy(g_result, out.at, out.size);
  g_result[out.size] = '\0';
  return g_result;
}

}  // namespace kvutil

namespace {

int measure_on_dc(void* context, const char* text, int length) {
  HDC dc = static_cast<HDC>(reinterpret_cast<uintptr_t>(context));
  // GetTextExtent packs the width into the low word and the height into the high word.
  return LOWORD(GetTextExtent(dc, text, length));
}

}  // namespace

LPSTR _NFPARSENUMBERTYPE(LONG tag, LONG /*reserved*/, const void* value, int width_in_characters,
                         HDC dc, int width_in_units) {
  kvutil::FormatRequest r;
  r.format = kvutil::builtin_format(tag);
  r.general = tag == kvutil::kGeneralTag;
  // The type behind value depends on the tag: text for Character and Memo, a double otherwise. A
  // null pointer leaves the number at 0.
  if (tag == kvutil::kCharacterTag || tag == kvutil::kMemoTag) {
    r.text = static_cast<const char*>(value);
  } else if (value) {
    r.number = *static_cast<const double*>(value);
  }
  r.width_in_characters = width_in_characters;
  // With a device context and a width in units, filling and fitting go by measured extent; the
  // width in characters then only limits the decimals of an exponent format.
  if (dc && width_in_units > 0) {
    r.measure = measure_on_dc;
    r.measure_context = reinterpret_cast<void*>(static_cast<uintptr_t>(dc));
    r.width_in_units = width_in_units;
  }
  return kvutil::format_value(r);
}

// Builds a format string for the engine and returns the value's decimal exponent, taken before
// rounding: 1234.5 gives 3 and 0.05 gives -2. Zero, infinity and NaN give 0.
int _FPCVT(double value, LPSTR buffer, int width, int precision, int style) {
  // The format: "0", the decimal sign and precision "#" (style g) or "0", and "e-00"
  // when the exponent is to be shown.
  if (precision < 0) precision = 0;
  if (precision > 18) precision = 18;
  int exponent = 0;
  if (value != 0.0 && std::isfinite(value)) {
    exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  }
  // The longest format is a digit, the decimal sign, 18 places and "e-00", 24 characters in all,
  // so it fits. It is passed on by length, without a NUL.
  char format[40];
  size_t n = 0;
  format[n++] = '0';
  if (precision > 0) {
    // The engine recognises the decimal sign by comparing with the international setting, so the
    // format has to be written with that same character.
    format[n++] = _ITSYSINTL.sDecimal[0] ? _ITSYSINTL.sDecimal[0] : '.';
    for (int k = 0; k < precision; ++k) format[n++] = style == KV_FPCVT_GENERAL ? '#' : '0';
  }
  // Outside the fixed style, very small or large values switch to an exponent: at precision 6 the
  // value 1.5e7 has exponent 7 and is shown with one, while 1.5e6 is not unless the exponent style
  // asks for it.
  if (value != 0.0 && style != KV_FPCVT_FIXED &&
      (style == KV_FPCVT_EXPONENT || exponent < -4 || exponent > precision)) {
    std::memcpy(format + n, "e-00", 4);
    n += 4;
  }
  kvutil::FormatRequest r;
  r.format = std::string_view(format, n);
  r.number = value;
  r.width_in_characters = width;
  const char* text = kvutil::format_value(r);
  // The buffer holds width + 1 bytes, or the engine's whole result without a width.
  size_t limit = width > 0 ? static_cast<size_t>(width) : KV_FORMAT_RESULT - 1;
  size_t length = std::strlen(text);
  if (length > limit) length = limit;
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  return exponent;
}
