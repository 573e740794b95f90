/*
 * Checks number conversion in both directions, from integers in various radixes to fixed decimals
 * and strict parsing. The decimal sign comes from the shared settings record, so some tests switch
 * it to a comma partway through. DecimalSign does this and restores the period at the end of its
 * scope, which keeps later tests independent.
 */
#include <kvutil.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Sets the decimal sign for one test and puts the United States one back.
struct DecimalSign {
  // Writes into the shared record itself, so the sign must fit in `sDecimal` with its NUL.
  explicit DecimalSign(const char* sign) { std::strcpy((*_ITGETSYSINTL()).sDecimal, sign); }
  ~DecimalSign() { std::strcpy((*_ITGETSYSINTL()).sDecimal, "."); }
};

TEST(IntegerText, RadixesAndSigns) {
  char buffer[40];
  EXPECT_STREQ(_LITOA(-32768, buffer, 10), "-32768");
  EXPECT_STREQ(_LITOA(255, buffer, 16), "ff");
  EXPECT_STREQ(_LITOA(5, buffer, 2), "101");
  EXPECT_STREQ(_LULTOA(4294967295u, buffer, 10), "4294967295");
  EXPECT_STREQ(_LULTOA(35, buffer, 36), "z");
  EXPECT_STREQ(_LULTOA(0, buffer, 10), "0");
  EXPECT_STREQ(_LITOA(1, buffer, 1), "");  // no such radix
}

// Both functions read the same digits, but _LATOI keeps the low 16 bits: 70000 - 65536 = 4464, and
// -2147483648 has none of them set.
TEST(TextToInteger, SixteenAndThirtyTwoBits) {
  struct Case {
    const char* text;
    int short_value;
    LONG long_value;
  };
  const Case cases[] = {
      {"  42xyz", 42, 42}, {"-17", -17, -17}, {"+8", 8, 8}, {"", 0, 0}, {"abc", 0, 0},
      {"70000", 4464, 70000},  // 16 bits wrap as 16-bit arithmetic does
      {"-2147483648", 0, LONG(-2147483647 - 1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_LATOI(c.text), c.short_value) << c.text;
    EXPECT_EQ(_LATOL(c.text), c.long_value) << c.text;
  }
}

TEST(TextToDouble, LocaleDecimalSignOnACopy) {
  double v = 0;
  _LATOF(" 12.5e2", &v);
  EXPECT_DOUBLE_EQ(v, 1250.0);
  // Reading stops at the first character that can't belong to the number, and what came before
  // still counts.
  _LATOF("-0.25abc", &v);
  EXPECT_DOUBLE_EQ(v, -0.25);
  _LATOF("1e999", &v);
  EXPECT_TRUE(std::isinf(v));
  // From here to the end of the test the comma is the decimal sign.
  DecimalSign comma(",");
  char text[] = "3,75";
  _LATOF(text, &v);
  EXPECT_DOUBLE_EQ(v, 3.75);
  EXPECT_STREQ(text, "3,75");  // the caller's text is left as it was
}

// Rounding works on the digits of the stored double. 0.125 is exact, so it rounds up to 0.13,
// while 9.995 is stored slightly lower and gives 9.99. In 99.999 the carry runs through every
// digit and adds a new one in front.
TEST(FixedText, DecimalsSignsAndBounds) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {2.54, 2, "2.54"}, {0.05, 4, "0.0500"}, {-1.5, 1, "-1.5"}, {12.0, 0, "12"},
      {-0.001, 2, "0.00"},  // rounds to zero: no sign
      {0.5, 0, "1"},        // half rounds away from zero
      {2.5, 0, "3"}, {0.125, 2, "0.13"}, {-0.125, 2, "-0.13"}, {9.995, 2, "9.99"},  // 9.995 is below it
      {99.999, 2, "100.00"}, {0.4999999999999999, 0, "0"},
      {1e19, 1, "10000000000000000000.0"},
      {1e20, 2, "*"}, {INFINITY, 2, "*"}, {NAN, 2, "*"},
  };
  for (const Case& c : cases) {
    char buffer[KV_LFCVT_BUFFER];
    // The filler makes a missing terminator show up as trailing Z characters.
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_STREQ(_LFCVT(c.value, c.decimals, buffer), c.text) << c.value;
  }
  // Decimals are limited so that the text always fits the documented buffer.
  char buffer[KV_LFCVT_BUFFER];
  // The value is -1e19 and the 60 decimals are cut to 15, so the text has 1 + 20 + 1 + 15 = 37
  // characters.
  _LFCVT(-99999999999999999999.0 / 10, 60, buffer);
  EXPECT_LT(std::strlen(buffer), size_t(KV_LFCVT_BUFFER));
  DecimalSign comma(",");
  EXPECT_STREQ(_LFCVT(2.5, 2, buffer), "2,50");
}

TEST(DoubleParts, SplitAndAbsoluteValue) {
  double whole = 0, fraction = 0, absolute = 0;
  // Both parts carry the sign of the value, so they add up to it again: -3 + -0.25.
  _LMODF(-3.25, &whole, &fraction);
  EXPECT_DOUBLE_EQ(whole, -3.0);
  EXPECT_DOUBLE_EQ(fraction, -0.25);
  _LFABS(-7.5, &absolute);
  EXPECT_DOUBLE_EQ(absolute, 7.5);
}

// Unlike _LATOF, this parser needs the whole text to be a number, with blanks allowed around it.
// It also refuses "1e309", which is too large for a double, instead of giving infinity.
TEST(NumberParsing, AcceptsNumbersAndRejectsTheRest) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"  -12.75e+003  ", true, -12750.0}, {"+.5", true, 0.5}, {"7.", true, 7.0},
      {"1e308", true, 1e308}, {"2E-3", true, 0.002},
      {"1e", false, 0}, {"1e+", false, 0}, {"1.2.3", false, 0}, {"1e309", false, 0},
      {"1e0001", false, 0}, {"", false, 0}, {"   ", false, 0}, {"abc", false, 0},
      {"12 3", false, 0}, {"-", false, 0}, {".", false, 0},
  };
  for (const Case& c : cases) {
    double v = -1;
    EXPECT_EQ(_PARSENUMERIC(c.text, &v) != 0, c.ok) << '"' << c.text << '"';
    // The value is compared for accepted texts alone; what a rejected one leaves in `v` is not
    // tested.
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
  double v = 0;
  EXPECT_FALSE(_PARSENUMERIC(nullptr, &v));
  DecimalSign comma(",");
  EXPECT_TRUE(_PARSENUMERIC("1,5", &v));
  EXPECT_DOUBLE_EQ(v, 1.5);
  // One decimal sign is allowed; a second makes the text invalid.
  EXPECT_FALSE(_PARSENUMERIC("1,5,0", &v));
}

}  // namespace
