// The format engine on expanded formats, with the United States settings unless a case
// says otherwise.
#include "formats/builtin_formats.h"
#include "formats/format_engine.h"

#include <kvutil.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Leaves the measuring function unset, so a width counts characters, and 0 means no limit. The
// general flag is separate from the format string: the same string gives different text with and
// without it.
std::string format(const char* f, double v, bool general = false, int width = 0) {
  kvutil::FormatRequest r;
  r.format = f;
  r.general = general;
  r.number = v;
  r.width_in_characters = width;
  return kvutil::format_value(r);
}

// Seven device units per character, so widths are easy to read.
int seven_per_character(void*, const char*, int length) { return 7 * length; }

// The limit is in device units here: at seven units a character, 35 units hold five characters and
// 34 only four.
std::string fit_units(const char* f, double v, bool general, int units) {
  kvutil::FormatRequest r;
  r.format = f;
  r.general = general;
  r.number = v;
  r.measure = seven_per_character;
  r.width_in_units = units;
  return kvutil::format_value(r);
}

// These strings are already expanded, so they fit only settings with "," for thousands and "." for
// decimals. Nine optional decimals after one integer digit make ten digits in all.
constexpr const char* kGeneral = "0.#########";
constexpr const char* kScientific = "0.#########e+0";
constexpr const char* kCurrency = "$#,##0.00;($#,##0.00)";
constexpr const char* kFixed = "#,##0.00;(#,##0.00)";

TEST(NumberFormat, SectionsGroupingAndDecimals) {
  struct Case {
    const char* format;
    double value;
    const char* text;
  };
  // Rounding works on decimal digits: 0.995 is stored slightly below its written value, yet it
  // must give "1.00". The percent sign scales by 100 before rounding, so 0.12345 becomes 12.345
  // and then 12.35.
  const Case cases[] = {
      {kFixed, 1234.5, "1,234.50"},
      {kFixed, -1234.5, "(1,234.50)"},
      {kFixed, 0, "0.00"},
      {kCurrency, 1234567.891, "$1,234,567.89"},
      {kCurrency, -0.5, "($0.50)"},
      {"0.00", -0.004, "0.00"},        // negative zero shows as zero
      {"0.00", -0.006, "-0.01"},       // a purely numeric first section gets the sign
      {"0.00", 1.125, "1.13"},       // half rounds up
      {"0.00", 0.995, "1.00"},         // rounding carries into the integer part
      {"0", 0.5, "1"},
      {"0.0", 12.25, "12.3"},
      {"#.##", 0.5, ".5"},
      {"0.##%", 0.25, "25%"},
      {"0.##%", 1, "100%"},            // no decimal sign when the decimals are zero
      {"0.##%", 0.01, "1%"},
      {"0.##%", 0.12345, "12.35%"},
      {"0;-0;\"zero\"", 0, "zero"},    // the third section for zero
      {"#,##0", 1e15, "1,000,000,000,000,000"},
      {"0", 123456789012.0, "123456789000"},  // digits beyond the tenth show as zeros
  };
  for (const Case& c : cases) EXPECT_EQ(format(c.format, c.value), c.text) << c.format << " " << c.value;
}

TEST(NumberFormat, GeneralAndScientific) {
  struct Case {
    const char* format;
    bool general;
    double value;
    const char* text;
  };
  // Under the General rules a number of ten integer digits such as 1e9 is written out, while one
  // of eleven turns scientific. So does 0.00000000012, which nine decimals would show as zero. In
  // the exponent, "+" shows the sign in both directions and "-" only a negative one; "00" pads to
  // two digits.
  const Case cases[] = {
      {kGeneral, true, 12345678901.0, "1.23456789e+10"},
      {kGeneral, true, 1.0 / 3, "0.333333333"},
      {kGeneral, true, 0, "0"},
      {kGeneral, true, -2.5, "-2.5"},
      {kGeneral, true, 1e9, "1000000000"},
      {kGeneral, true, 0.00000000012, "1.2e-10"},
      {kGeneral, true, -1e300, "-1e+300"},
      {kGeneral, false, 12345678901.0, "12345678900"},  // without the General rules
      {kScientific, false, 12345.678, "1.2345678e+4"},
      {kScientific, false, 0.00042, "4.2e-4"},
      {kScientific, false, 0, "0e+0"},
      {kScientific, false, 9.9999999999, "1e+1"},       // the mantissa rounds up to 10
      {"0.00E+00", false, 1234, "1.23E+03"},
      {"0.00e-00", false, 1234, "1.23e03"},
      {"0.00e-00", false, 0.001234, "1.23e-03"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format(c.format, c.value, c.general), c.text) << c.format << " " << c.value;
  }
}

TEST(NumberFormat, ValuesWithoutDigitsNeverHang) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const char* formats[] = {kGeneral, kScientific, kFixed, kCurrency, "0", "0.00e+00"};
  for (const char* f : formats) {
    for (double v : {inf, -inf, nan}) {
      // Infinity and NaN have no digits to lay out, so stars fill the width, or a single star
      // stands when there is none.
      std::string text = format(f, v, true, 8);
      EXPECT_EQ(text, "********") << f << " " << v;
      EXPECT_EQ(format(f, v), "*") << f << " " << v;
    }
    EXPECT_FALSE(format(f, std::numeric_limits<double>::denorm_min(), true).empty()) << f;
    // The largest double has 309 integer digits, over 400 characters with grouping, and the text
    // must still stay below the result size.
    EXPECT_LT(format(f, -std::numeric_limits<double>::max(), true).size(), size_t(KV_FORMAT_RESULT));
  }
  EXPECT_EQ(format(kScientific, std::numeric_limits<double>::denorm_min()), "4.940656458e-324");
}

// A value that only its scaling takes past the largest double shows the overflow text,
// as infinity does, never digits made from an undefined conversion.
TEST(NumberFormat, ValuesScaledPastTheLargestDoubleOverflow) {
  const double max = std::numeric_limits<double>::max();
  for (const char* f : {"0%", "0.00%", "#,##0.00%", "0.00e+00%"}) {
    // 1e307 is finite, but times 100 it is 1e309, past the largest double of about 1.8e308. The
    // check for overflow therefore has to follow the scaling; 1e305 becomes 1e307 and is still
    // written as digits.
    for (double v : {1e307, -1e307, max, -max}) {
      EXPECT_EQ(format(f, v, false, 12), "************") << f << " " << v;
      EXPECT_EQ(format(f, v), "*") << f << " " << v;
    }
  }
  EXPECT_EQ(format("0.00%", 1e305, false, 0).substr(0, 3), "100");  // still in range
}

TEST(NumberFormat, FillAndWidthInCharacters) {
  struct Case {
    const char* format;
    double value;
    int width;
    const char* text;
  };
  // A "*" in the format repeats the next character up to the width: "3.50" takes four of eight
  // places, which leaves four dots. Scientific formats give up decimals first, so 12345.678 in
  // eight characters keeps three. In three characters even "2e+0" is too long, and the usual cut
  // leaves a star and the last two.
  const Case cases[] = {
      {"*.0.00", 3.5, 8, "....3.50"},
      {"0.00*-", 3.5, 8, "3.50----"},
      {"0.00", 123456789.12, 10, "*456789.12"},  // keeps the last characters, the first is "*"
      {kScientific, 12345.678, 8, "1.235e+4"},   // decimals limited to the width
      {kScientific, 1.5, 6, "1.5e+0"},
      {kScientific, 1.5, 3, "*+0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format(c.format, c.value, false, c.width), c.text) << c.format << " " << c.value;
  }
  // A fill to a width beyond the result is cut at the result's size.
  EXPECT_EQ(format("*x0", 1, false, 5000).size(), size_t(KV_FORMAT_RESULT - 1));
}

TEST(NumberFormat, FittingInDeviceUnits) {
  struct Case {
    const char* format;
    bool general;
    double value;
    int units;
    const char* text;
  };
  // General drops decimals first, so 3.14159265 in five characters is "3.141", not "3.142". If the
  // integer part is still too wide, it turns scientific with as many decimals as fit: "1.2e+6"
  // fills six characters. The shortest form of 123456, "1e+5", needs four, so three characters
  // give stars. Formats without the General rules go straight to stars.
  const Case cases[] = {
      {kGeneral, true, 3.14159265, 7 * 5, "3.141"},
      {kGeneral, true, 3.14159265, 7 * 2, "3"},           // the "." goes with the last decimal
      {kGeneral, true, 123456.5, 7 * 6, "123456"},       // decimals are cut, not rounded
      {kGeneral, true, 123456.5, 7 * 6 - 1, "1e+5"},      // integer rewritten as d.ddde+N
      {kGeneral, true, 1234567.0, 7 * 6, "1.2e+6"},
      {kGeneral, true, -123456.0, 7 * 6, "-1e+5"},
      {kGeneral, true, 123456.0, 7 * 3, "***"},
      {kFixed, false, 1234.5, 7 * 4, "****"},
      {"*-0", false, 5, 7 * 4, "---5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fit_units(c.format, c.value, c.general, c.units), c.text) << c.format << " " << c.value;
  }
}

TEST(FormatTemplates, ExpansionWithTheSettings) {
  struct Case {
    const char* template_text;
    int neg_curr;
    const char* currency;
    const char* thousands;
    const char* decimal;
    const char* expanded;
  };
  // "|" marks a part taken from the settings, "||" is a plain bar, and an unknown mark such as
  // "|q" vanishes. iNegCurr shapes the negative section: 0 gives parentheses, 1 a leading minus
  // and 3 a trailing one. The date separator is not set by the cases, so "m/d/yy" relies on the
  // current record.
  const Case cases[] = {
      {"|$#|,##0|.00;|(|$#|,##0|.00", 0, "$", ",", ".", "$#,##0.00;($#,##0.00)"},
      {"|$#|,##0|.00;|(|$#|,##0|.00", 3, "$", ",", ".", "$#,##0.00;$#,##0.00-"},
      {"|$#|,##0|.00;|(|$#|,##0|.00", 1, "$", ",", ".", "$#,##0.00;-$#,##0.00"},
      {"|$#|,##0;|(|$#|,##0", 0, "DM", ".", ",", "DM#.##0;(DM#.##0)"},
      {"m|-d|-yy", 0, "$", ",", ".", "m/d/yy"},
      {"|A||x|q", 0, "$", ",", ".", "AM/PM|x"},
      {"0|.#########", 0, "$", "'", ",", "0,#########"},
  };
  for (const Case& c : cases) {
    // The record is saved and restored within each pass, so one case's separators do not reach the
    // next. The check between is an EXPECT, which lets the restore run even after a failure.
    IntlSettings saved = *_ITGETSYSINTL();
    (*_ITGETSYSINTL()).iNegCurr = int16_t(c.neg_curr);
    std::strcpy((*_ITGETSYSINTL()).sCurrency, c.currency);
    std::strcpy((*_ITGETSYSINTL()).sThousand, c.thousands);
    std::strcpy((*_ITGETSYSINTL()).sDecimal, c.decimal);
    char out[256];
    EXPECT_EQ(kvutil::expand_format_template(c.template_text, out, sizeof out), c.expanded)
        << c.template_text << " iNegCurr " << c.neg_curr;
    (*_ITGETSYSINTL()) = saved;
  }
}

TEST(NumberFormat, LocaleSeparators) {
  IntlSettings saved = *_ITGETSYSINTL();
  std::strcpy((*_ITGETSYSINTL()).sThousand, ".");
  std::strcpy((*_ITGETSYSINTL()).sDecimal, ",");
  // The engine reads the separators while formatting, so "." groups and "," starts the decimals
  // here. No reload is needed, since the format string is passed in directly.
  EXPECT_EQ(format("#.##0,00;(#.##0,00)", 1234567.5), "1.234.567,50");
  EXPECT_EQ(format("0,#########", 0.5, true), "0,5");
  (*_ITGETSYSINTL()) = saved;
}

TEST(SerialDays, DateAndTimeParts) {
  struct Case {
    double value;
    int year, month, day, weekday, hour, minute, second;
  };
  // Day 0 is Sunday, December 31, 1899, so the weekday is the day number modulo 7: 36525 leaves 6,
  // a Saturday. 1/1440 has no exact binary form, so plain truncation could turn 12:01:00 into
  // 12:00:59. A day beyond the range falls back to day 0.
  const Case cases[] = {
      {1, 1900, 1, 1, 1, 0, 0, 0},
      {0.75, 1899, 12, 31, 0, 18, 0, 0},
      {36525.5 + 1.0 / 1440, 2000, 1, 1, 6, 12, 1, 0},  // 12:01 stays 12:01
      {80001, 1899, 12, 31, 0, 0, 0, 0},                // beyond the engine's range
  };
  for (const Case& c : cases) {
    kvutil::SerialParts p = kvutil::split_serial_day(c.value);
    EXPECT_EQ(p.year, c.year) << c.value;
    EXPECT_EQ(p.month, c.month) << c.value;
    EXPECT_EQ(p.day, c.day) << c.value;
    EXPECT_EQ(p.weekday, c.weekday) << c.value;
    EXPECT_EQ(p.hour, c.hour) << c.value;
    EXPECT_EQ(p.minute, c.minute) << c.value;
    EXPECT_EQ(p.second, c.second) << c.value;
  }
}

}  // namespace
