/*
 * Checks the engine's conversions between text, 8-byte keys and fixed-width fields against tables
 * of inputs and expected results. Small helpers wrap each call, copy the key bytes to or from a
 * double with memcpy, and turn the outcome into a value that the tables can compare. For keys, the
 * buffer that receives the result also carries the request: the type letter goes in first and the
 * call writes over it. No table or index is opened; the one setting changed is the decimal sign,
 * in the test that needs a comma.
 */
#include <kvdbw.h>

#include "engine_test_helper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using kvdbw_test::set_decimal_sign;

namespace {

double date_key(const char* text, WORD* rc = nullptr) {
  // The leading 'D' asks for a date key and is overwritten by the double. After a failure only rc
  // has meaning, so callers that expect one ignore the returned value.
  BYTE key[8] = {'D'};
  WORD r = _DBATOKEY(text, key);
  if (rc) *rc = r;
  double v;
  std::memcpy(&v, key, 8);
  return v;
}

double number_key(const char* text) {
  BYTE key[8] = {'N'};
  // Success is expected for every text, even "abc": a text without a number gives the key 0, not
  // an error.
  EXPECT_EQ(_DBATOKEY(text, key), DB_OK);
  double v;
  std::memcpy(&v, key, 8);
  return v;
}

std::string key_text(double value, int decimals, char type) {
  // The first byte is the number of decimals as a raw value, not a digit, and the second is the
  // type letter; the call writes its text over both.
  char text[80] = {char(decimals), type};
  BYTE key[8];
  std::memcpy(key, &value, 8);
  WORD rc = _DBKEYTOA(key, text);
  return rc == DB_OK ? std::string(text) : "fail:" + std::string(text);
}

std::string to_field(const char* number, int width, int decimals) {
  char text[128];
  // The call may cut the text it is given, so it gets a writable copy. The '#' fill below makes
  // any byte it leaves unwritten show up in the comparison.
  std::strcpy(text, number);
  char field[128];
  std::memset(field, '#', sizeof field);
  if (_DBATOFLD(text, int16_t(width), int16_t(decimals), field) != DB_OK) return "fail";
  return std::string(field, size_t(width));
}

}  // namespace

TEST(DateKeys, JulianDayNumbersOverTheWholeCalendar) {
  struct Case { const char* text; double key; };
  // The day numbers are whole, so they compare exactly as doubles: 19991231 is 2451544, and 31
  // days of January plus 29 of February give 2451604 for 20000229. The Gregorian rules also hold
  // before 1582, which puts 00010101 at 1721426.
  const Case cases[] = {
      {"19000101", 2415021}, {"19991231", 2451544}, {"19040229", 2416540},
      {"20050101", 2453372},  // the century counts
      {"20000229", 2451604},  // 2000 is a leap year
      {"00010101", 1721426}, {"99991231", 5373484}, {"15821015", 2299161},
  };
  for (const auto& c : cases) {
    WORD rc;
    EXPECT_EQ(date_key(c.text, &rc), c.key) << c.text;
    EXPECT_EQ(rc, DB_OK) << c.text;
  }
}

TEST(DateKeys, ImpossibleDatesFail) {
  // 1900 and 2100 are divisible by 100 but not by 400, so they have no 29 February. "1999-1-1" is
  // eight characters long, so a check of the length alone would let it through.
  const char* bad[] = {"19000229", "21000229", "19990230", "19990431", "19991301", "19990100",
                       "19990001", "00000101", "1999-1-1", "1999123",  "        "};
  for (const char* text : bad) {
    WORD rc;
    date_key(text, &rc);
    EXPECT_EQ(rc, DB_FAIL) << text;
  }
}

TEST(DateKeys, KeyToTextAndBack) {
  EXPECT_EQ(key_text(2415021, 0, 'D'), "19000101");
  EXPECT_EQ(key_text(2453372, 0, 'd'), "20050101");
  EXPECT_EQ(key_text(1721426, 0, 'D'), "00010101");
  EXPECT_EQ(key_text(5373484, 0, 'D'), "99991231");
  // One day before 00010101 and one day after 99991231 have no eight-digit date.
  EXPECT_EQ(key_text(1721425, 0, 'D'), "fail:");
  EXPECT_EQ(key_text(5373485, 0, 'D'), "fail:");
  // Steps of 9973 days try 367 dates across the whole range, each of which must come back as the
  // same day number.
  for (double k = 1721426; k < 5373484; k += 9973) {
    std::string text = key_text(k, 0, 'D');
    EXPECT_EQ(date_key(text.c_str()), k) << text;
  }
}

TEST(NumberKeys, TextToDouble) {
  struct Case { const char* text; double value; };
  // Leading blanks and tabs are skipped and reading stops at the first character that doesn't fit,
  // so "12.x" gives 12.
  const Case cases[] = {
      {"12.5", 12.5}, {"  -3.25", -3.25}, {"\t+007", 7}, {"1e3", 1000}, {"2.5E-2", 0.025},
      {"abc", 0}, {"", 0}, {"12.", 12}, {"12.x", 12}, {"-0", 0}, {"1234567890123", 1234567890123.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(number_key(c.text), c.value) << c.text;
}

TEST(NumberKeys, DoubleToTextRoundsHalfUp) {
  struct Case { double value; int decimals; const char* text; };
  // 2.125 and 0.25 are exact in binary and therefore true halves: rounding to even would give 2.12
  // and 0.2. Sixty decimals give the same text as two, and a negative value that rounds to zero
  // loses its sign.
  const Case cases[] = {
      {2.125, 2, "2.13"}, {0.5, 2, "0.50"}, {-1234.5, 2, "-1234.50"}, {0, 0, "0"}, {0, 3, "0.000"},
      {2.125, 60, "2.13"}, {0.25, 1, "0.3"}, {9.996, 2, "10.00"}, {0.4, 0, "0"}, {0.5, 0, "1"},
      {123456789, 0, "123456789"}, {-0.001, 2, "0.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(key_text(c.value, c.decimals, 'N'), c.text) << c.value;
}

TEST(NumberKeys, DecimalSignOfTheInternationalSettings) {
  set_decimal_sign(',');
  EXPECT_EQ(key_text(2.125, 2, 'N'), "2,13");
  EXPECT_DOUBLE_EQ(number_key("3,5"), 3.5);
  EXPECT_DOUBLE_EQ(number_key("3.5"), 3);  // "." is not the decimal sign now
  // Fields are cut, not rounded, with a comma too: "12,345" keeps two decimals as "12,34".
  EXPECT_EQ(to_field("12,345", 6, 2), " 12,34");
}

TEST(NumberFields, TextToField) {
  struct Case { const char* text; int width, decimals; const char* field; };
  // Unlike keys, fields refuse text that is not wholly a number. Width 5 with 2 decimals leaves
  // two places before the sign, so 99 fits and 123 fails. Text with an exponent is right-aligned
  // as it stands, without being worked out or padded with decimals, and 64 is the widest field
  // accepted.
  const Case cases[] = {
      {"12.345", 6, 2, " 12.34"}, {"1234567", 6, 0, "fail"}, {"0", 5, 1, "  0.0"},
      {"", 4, 0, "   0"}, {"-5", 4, 0, "  -5"}, {"+5", 3, 0, "  5"}, {"007", 4, 0, "   7"},
      {"0.5", 5, 2, " 0.50"}, {".5", 5, 2, " 0.50"}, {"-.5", 5, 2, "fail"}, {"5.", 4, 1, " 5.0"},
      {"12.7", 4, 0, "  12"}, {"1.5e3", 8, 1, "   1.5e3"}, {"1e+", 5, 0, "fail"}, {"1e5x", 6, 0, "fail"},
      {"12-", 4, 0, "fail"}, {"1 2", 4, 0, "fail"}, {"1.2.3", 6, 1, "fail"}, {"5", 3, 2, "fail"},
      {"5", 0, 0, "fail"}, {"123", 5, 2, "fail"}, {"99", 5, 2, "99.00"}, {"-0", 3, 0, "  0"},
      {"1234567890123456789012345678901234567890123456789012345678901234", 64, 0,
       "1234567890123456789012345678901234567890123456789012345678901234"},
      {"12345678901234567890123456789012345678901234567890123456789012345", 65, 0, "fail"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_field(c.text, c.width, c.decimals), c.field) << c.text;
}

TEST(NumberFields, ExponentIsCutFromTheCallersText) {
  char text[] = "2.5e2";
  char field[8];
  ASSERT_EQ(_DBATOFLD(text, 7, 1, field), DB_OK);
  EXPECT_STREQ(text, "2.5");
}

TEST(NumberFields, FieldToText) {
  char text[32];
  // Leading blanks go but trailing ones stay. The width bounds the reading, so "12345" with width
  // 3 gives "123".
  EXPECT_EQ(_DBFLDTOA("  12.5 ", 7, text), DB_OK);
  EXPECT_STREQ(text, "12.5 ");
  EXPECT_EQ(_DBFLDTOA("     ", 5, text), DB_FAIL);
  EXPECT_EQ(_DBFLDTOA("12", 0, text), DB_FAIL);
  EXPECT_EQ(_DBFLDTOA("12345", 3, text), DB_OK);
  EXPECT_STREQ(text, "123");
}

TEST(TextFields, Justification) {
  struct Case { const char* text; char just; int width; const char* field; };
  // When the text is too long, 'r' keeps its end and 'l' its start. The letter's case doesn't
  // matter for right, and 'x' pads like left.
  const Case cases[] = {
      {"ABCDEF", 'r', 4, "CDEF"}, {"ABCDEF", 'l', 4, "ABCD"}, {"AB", 'R', 4, "  AB"},
      {"AB", 'x', 4, "AB  "}, {"", 'r', 3, "   "},
  };
  for (const auto& c : cases) {
    char field[16];
    std::memset(field, '#', sizeof field);
    _DBSTRCPY(field, c.just, int16_t(c.width), c.text);
    EXPECT_EQ(std::string(field, size_t(c.width)), c.field) << c.text;
    EXPECT_EQ(field[c.width], '#') << "no NUL after the field";
  }
}
