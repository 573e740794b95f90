// The texts of the dialog-field helpers and the reading of what the user typed.
#include "dialogs/field_values.h"

#include "core/library_strings.h"
#include "core/library_text.h"

#include <kvutil.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace kvutil {

namespace {

// Converts between stored numbers and the text of a dialog field, in both directions and without
// touching a window. The *_text functions format a value and append its unit's suffix. The read_*
// functions cut the typed text to the field's size, strip a suffix, parse the number, check its
// range and report everything in a FieldOutcome. Both directions share g_suffix, so
// load_unit_suffixes has to run first; until then the suffixes are empty and none is shown or
// recognised.
constexpr int kSuffixSize = 9;  // at most 8 characters and a NUL
constexpr int kFieldTextMax = 19;
constexpr int kComplaintMax = 199;
// The limit is symmetric, so -32768 is refused although 16 bits could hold it.
constexpr int kLimit16 = 32767;

// Units per inch.
constexpr double kFactor[kUnitCount] = {1440, 1, 2.54, 72, 6, 1, 1440, 1440};
// Indexed by unit; 0 means the unit has no suffix. Units 1 and 5 share one string and one factor.
constexpr UINT kSuffixString[kUnitCount] = {0, 1210, 1211, 1212, 1213, 1210, 1214, 1215};

char g_suffix[kUnitCount][kSuffixSize];

bool valid_unit(int unit) { return unit >= 0 && unit < kUnitCount; }

// An empty suffix must not match, or a unit without one would claim every text.
bool ends_with(std::string_view text, std::string_view suffix) {
  return !suffix.empty() && text.size() >= suffix.size() &&
         text.substr(text.size() - suffix.size()) == suffix;
}

std::string range_complaint(const std::string& low, const std::string& high) {
  char start[64];
  char join[16];
  load_library_string(IDS_RANGE_START, start, sizeof start);
  load_library_string(IDS_RANGE_AND, join, sizeof join);
  std::string text = std::string(start) + low + join + high;
  if (text.size() > kComplaintMax) text.resize(kComplaintMax);
  return text;
}

// The typed text as the field's work block holds it.
std::string_view field_text(std::string_view text) {
  return text.size() > kFieldTextMax ? text.substr(0, kFieldTextMax) : text;
}

bool parse(std::string_view text, double& value) {
  // A view whose suffix was removed does not end in a NUL at its new end, so the parser gets a
  // copy that does.
  std::string copy(text);
  return _PARSENUMERIC(copy.c_str(), &value) != 0;
}

std::string fixed_text(double value, int decimals) {
  char buffer[KV_LFCVT_BUFFER];
  return _LFCVT(value, decimals, buffer);
}

}  // namespace

void load_unit_suffixes() {
  for (int u = 0; u < kUnitCount; ++u) {
    g_suffix[u][0] = '\0';
    if (kSuffixString[u]) load_library_string(kSuffixString[u], g_suffix[u], kSuffixSize);
  }
}

const char* unit_suffix(int unit) { return valid_unit(unit) ? g_suffix[unit] : ""; }

std::string length_text(int twips, int decimals, int unit) {
  // -1 stands for "no value" and leaves the field empty, so a length of -1 twip cannot be shown.
  if (twips == -1) return {};
  if (!valid_unit(unit)) unit = 0;
  double x = twips * kFactor[unit] * (1.0 / 1440.0);
  // Centimetres are rounded to hundredths before formatting: 1440 twips give 254.5, cut to 254,
  // hence 2.54.
  if (unit == 2) x = static_cast<int16_t>(x * 100.0 + 0.5) * 0.01;
  return fixed_text(x, decimals) + unit_suffix(unit);
}

std::string whole_number_text(int value, int unit) {
  if (value == -1) return {};
  return std::to_string(value) + unit_suffix(unit);
}

std::string percentage_text(int value, int base, int decimals) {
  if (value == -1 || base == 0) return {};
  return fixed_text(static_cast<double>(value) * 100.0 / base, decimals) + "%";
}

FieldOutcome read_length(std::string_view typed, int decimals, int default_unit, int default_value,
                         int minimum, int maximum) {
  std::string_view text = field_text(typed);
  // An empty field takes the default as it is, without a range check.
  if (text.empty()) return {FieldRead::Stored, true, default_value, {}};
  if (!valid_unit(default_unit)) default_unit = 0;
  int unit = default_unit;
  // Unit 0 has no suffix to look for. The first match wins, so "in" is read as unit 1, which
  // converts just like unit 5.
  for (int u = 1; u < kUnitCount; ++u) {
    if (ends_with(text, g_suffix[u])) {
      unit = u;
      text.remove_suffix(std::strlen(g_suffix[u]));
      break;
    }
  }
  double value = 0;
  if (!parse(text, value)) return {FieldRead::InvalidNumber, false, 0, {}};
  // Back to twips: 1in gives 1440 and 30in gives 43200, which is beyond the 16-bit limit tested
  // next.
  const double t = value * 1440.0 / kFactor[unit];
  FieldOutcome out;
  if (t > kLimit16 || t < -kLimit16) {
    out.store = true;  // the result is cleared before the complaint
    out.value = 0;
  } else {
    const int n = static_cast<int>(t + 0.5);
    // A maximum below the minimum switches the range check off; the 16-bit limit above still
    // holds.
    if (maximum < minimum || (minimum <= n && n <= maximum)) return {FieldRead::Stored, true, n, {}};
  }
  out.read = FieldRead::OutOfRange;
  // The bounds are worded in the field's default unit, not the typed one: 40000li in an inch field
  // is answered with inches.
  out.complaint = range_complaint(length_text(minimum, decimals, default_unit),
                                  length_text(maximum, decimals, default_unit));
  return out;
}

FieldOutcome read_whole_number(std::string_view typed, int unit, int default_value, int minimum,
                               int maximum) {
  std::string_view text = field_text(typed);
  if (text.empty()) return {FieldRead::Stored, true, default_value, {}};
  const char* suffix = unit_suffix(unit);
  if (ends_with(text, suffix)) text.remove_suffix(std::strlen(suffix));
  double value = 0;
  if (!parse(text, value)) return {FieldRead::InvalidInteger, false, 0, {}};
  // The range is checked on the whole number before it is narrowed to 16 bits, so
  // 70000 is out of range rather than 4464.
  // A range wider than 16 bits is narrowed to what the result holds.
  const double whole = std::trunc(value);
  const bool ranged = maximum >= minimum;
  const double low = ranged && minimum > -kLimit16 ? minimum : -kLimit16;
  const double high = ranged && maximum < kLimit16 ? maximum : kLimit16;
  if (whole < low || whole > high) {
    FieldOutcome out;
    out.read = FieldRead::OutOfRange;
    out.complaint = range_complaint(std::to_string(static_cast<int>(low)) + suffix,
                                    std::to_string(static_cast<int>(high)) + suffix);
    return out;
  }
  return {FieldRead::Stored, true, static_cast<int16_t>(whole), {}};
}

FieldOutcome read_percentage(std::string_view typed, int base, int decimals, int default_value,
                             int minimum, int maximum) {
  std::string_view text = field_text(typed);
  if (text.empty()) return {FieldRead::Stored, true, default_value, {}};
  const char* suffix = unit_suffix(7);
  if (ends_with(text, suffix)) text.remove_suffix(std::strlen(suffix));
  double p = 0;
  if (!parse(text, p)) return {FieldRead::InvalidInteger, false, 0, {}};
  const bool ranged = maximum >= minimum;
  const bool beyond = p > kLimit16 || p < -kLimit16;
  // The percentage is compared with its fraction, so 100.5 fails a maximum of 100.
  if (!beyond && (!ranged || (minimum <= p && p <= maximum))) {
    // What is stored is the share of the base, cut to a whole number: 50% of 200 gives 100, and
    // 33% of 150 gives 49.
    return {FieldRead::Stored, true, static_cast<int>(std::trunc(base * p * 0.01)), {}};
  }
  FieldOutcome out;
  out.read = FieldRead::OutOfRange;
  const double low = ranged ? minimum : -kLimit16;
  const double high = ranged ? maximum : kLimit16;
  out.complaint = range_complaint(fixed_text(low, decimals) + "%", fixed_text(high, decimals) + "%");
  return out;
}

}  // namespace kvutil
