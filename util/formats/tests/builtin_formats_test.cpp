// The built-in formats through the exported routines, with the library's own strings.
#include <kvutil.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Tests here write into the one settings record that _ITGETSYSINTL returns, so the fixture copies
// the whole record first and puts it back afterwards. It sets no values of its own: the expected
// texts rely on the record already holding the United States settings.
class BuiltinFormats : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = (*_ITGETSYSINTL());
    _NFLOADINTERNALFORMATS();
  }
  void TearDown() override {
    (*_ITGETSYSINTL()) = saved_;
    // Reloading comes after the restore, so that the format strings are expanded again from the
    // restored record and not from what the test left in it.
    _NFLOADINTERNALFORMATS();
  }
  IntlSettings saved_;
};

// The value goes in by address, so this suits the numeric tags only; tag 0 takes a text pointer
// instead. Width 0 sets no limit. Returning a std::string copies the text, so a later call cannot
// change it.
std::string number(long tag, double v, int width = 0) {
  return _NFPARSENUMBERTYPE(tag, 0, &v, width, 0, 0);
}

// Positions and tags differ because tag 35 sits at position 13 and pushes tags 13 and up one place
// on. With a second argument of 1 the positions count listable formats only: tags 0 and 32 drop
// out, which leaves 34.
TEST_F(BuiltinFormats, TagsAndPositions) {
  EXPECT_EQ(_NFINDEXTOTAG(13, 0), 35);
  EXPECT_EQ(_NFINDEXTOTAG(14, 0), 13);
  EXPECT_EQ(_NFINDEXTOTAG(0, 1), 1);   // the first listable format
  EXPECT_EQ(_NFINDEXTOTAG(32, 1), 33);  // Memo is skipped
  EXPECT_EQ(_NFINDEXTOTAG(33, 1), 34);  // 34 listable formats
  EXPECT_EQ(_NFINDEXTOTAG(34, 1), -1);
  EXPECT_EQ(_NFINDEXTOTAG(36, 0), -1);
  EXPECT_EQ(_NFINDEXTOTAG(-1, 0), -1);
  // Tag 32 has no listable position of its own, yet the answer is 32, the position that belongs to
  // tag 33. With the listable flag the two routines are therefore not exact inverses.
  EXPECT_EQ(_NFTAGTOINDEX(32, 1), 32);
  EXPECT_EQ(_NFTAGTOINDEX(32, 0), 33);
  EXPECT_EQ(_NFTAGTOINDEX(35, 0), 13);
  EXPECT_EQ(_NFTAGTOINDEX(1, 1), 0);
  EXPECT_EQ(_NFTAGTOINDEX(36, 0), -1);
  // The round trip shows that no two of the 36 positions share a tag.
  for (int p = 0; p < 36; ++p) EXPECT_EQ(_NFTAGTOINDEX(_NFINDEXTOTAG(p, 0), 0), p);
}

TEST_F(BuiltinFormats, DisplayNames) {
  EXPECT_STREQ(_NFGETFMTSTR(0, 0), "Character");
  EXPECT_STREQ(_NFGETFMTSTR(0, 1), "General");
  EXPECT_STREQ(_NFGETFMTSTR(10, 0), "$#,##0.00;($#,##0.00)");  // "|": the format itself
  // The first argument is a position, not a tag: position 15 holds tag 14, and position 33 below
  // holds tag 32.
  EXPECT_STREQ(_NFGETFMTSTR(15, 0), "m/d/yy");
  EXPECT_STREQ(_NFGETFMTSTR(33, 0), "Memo");
  EXPECT_STREQ(_NFGETFMTSTR(36, 0), "");
}

TEST_F(BuiltinFormats, ExpandedForTheSettings) {
  std::strcpy((*_ITGETSYSINTL()).sCurrency, "DM");
  // The strings are expanded at load time, so a change to the currency or to iNegCurr needs this
  // call before it shows.
  _NFLOADINTERNALFORMATS();
  EXPECT_STREQ(_NFGETFMTSTR(12, 0), "DM#,##0;(DM#,##0)");
  (*_ITGETSYSINTL()).iNegCurr = 3;
  _NFLOADINTERNALFORMATS();
  EXPECT_STREQ(_NFGETFMTSTR(10, 0), "DM#,##0.00;DM#,##0.00-");
  EXPECT_EQ(number(10, -5), "DM5.00-");
  (*_ITGETSYSINTL()).iNegCurr = 1;
  _NFLOADINTERNALFORMATS();
  EXPECT_STREQ(_NFGETFMTSTR(10, 0), "DM#,##0.00;-DM#,##0.00");
}

TEST_F(BuiltinFormats, NumbersUnderUnitedStatesSettings) {
  struct Case {
    long tag;
    double value;
    const char* text;
  };
  // Tag 3 draws a bar of stars: 3.2 gives four, so a fraction counts as a whole star, zero gives
  // none and a negative value is an error. Tags 30 and 31 treat anything but zero as true. In tag
  // 13, rounding 999999.5 carries through both groups.
  const Case cases[] = {
      {11, 1234.5, "1,234.50"}, {11, -1234.5, "(1,234.50)"}, {11, 0, "0.00"},
      {7, -0.004, "0.00"}, {2, 0.25, "25%"}, {2, 1, "100%"}, {2, 0.01, "1%"},
      {1, 12345678901.0, "1.23456789e+10"}, {1, 1.0 / 3, "0.333333333"}, {1, 0, "0"},
      {10, 1234.5, "$1,234.50"}, {35, -2, "($2.000)"}, {13, 999999.5, "1,000,000"},
      {4, 0, "0e+0"}, {5, 2.5, "3"},
      {30, 0, "False"}, {30, -3, "True"}, {31, 2, "Yes"}, {31, 0, "No"},
      {3, 3.2, "****"}, {3, -1, "#ERR!"}, {3, 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(number(c.tag, c.value), c.text) << c.tag << " " << c.value;
  // A bar without a width stops at 79 stars, whatever the value.
  EXPECT_EQ(number(3, 200), std::string(79, '*'));
  EXPECT_EQ(number(99, 1), "");  // not a built-in tag
}

TEST_F(BuiltinFormats, DatesAndTimes) {
  struct Case {
    long tag;
    double value;
    int clock;  // iTime
    const char* text;
  };
  // Day 1 is January 1, 1900, and the 36524 days of 1900 to 1999 make January 1, 2000 day 36525;
  // 59 more give February 29, day 36584. The fraction is the time of day: 0.75 of 24 hours is
  // 18:00.
  const Case cases[] = {
      {17, 1, 0, "Jan 1, 1900"},
      {14, 36584, 0, "2/29/00"},
      {19, 36584, 0, "February 29, 2000"},
      {29, 36584, 0, "20000229"},
      {28, 36584, 0, "000229"},
      {23, 36584, 0, "29/2/2000"},
      {33, 0.75, 0, "06:00pm"},
      {33, 0.75, 1, "18:00"},
      {33, 0.0, 0, "12:00am"},
      {34, 0.5 + 1.0 / 1440 + 5.0 / 86400, 1, "12:01:05"},
      {17, 80001, 0, "Dec 31, 1899"},  // beyond the engine's range: serial day 0
      {25, 2958465, 0, "31 Dec 1899"},
  };
  for (const Case& c : cases) {
    (*_ITGETSYSINTL()).iTime = int16_t(c.clock);
    // No reload is needed after setting iTime, because the choice of 12 or 24 hours is made while
    // formatting.
    EXPECT_EQ(number(c.tag, c.value), c.text) << c.tag << " " << c.value;
  }
}

TEST_F(BuiltinFormats, CharacterTextAndWidths) {
  // Twelve characters do not fit in ten, so a star and the last nine are kept.
  EXPECT_STREQ(_NFPARSENUMBERTYPE(0, 0, "twelve chars", 10, 0, 0), "*lve chars");
  EXPECT_STREQ(_NFPARSENUMBERTYPE(0, 0, "short", 10, 0, 0), "short");
  EXPECT_STREQ(_NFPARSENUMBERTYPE(32, 0, "memo text", 0, 0, 0), "");
  std::string longer(2000, 'x');  // a text longer than the result is cut
  EXPECT_EQ(std::strlen(_NFPARSENUMBERTYPE(0, 0, longer.c_str(), 0, 0, 0)), size_t(KV_FORMAT_RESULT - 1));
  EXPECT_EQ(number(11, 1234567.5, 8), "*,567.50");
  // A bar is not cut like other numbers: 20 stars in a width of 10 give the error text.
  EXPECT_EQ(number(3, 20, 10), "#ERR!");
}

// Fitting to a width in device units on the display, measured with the DC's font.
TEST_F(BuiltinFormats, FitsTheWidthOfADeviceContext) {
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(ic, 0);
  // The limit is the width of four digits in the context's own font, so the test does not depend
  // on a certain font size.
  const int width = LOWORD(GetTextExtent(ic, "0000", 4));
  struct Case {
    long tag;
    double value;
  };
  const Case cases[] = {{1, 3.14159265}, {1, 123456789.0}, {11, 1234567.0}, {1, -98765.4321}};
  for (const Case& c : cases) {
    double v = c.value;
    const char* text = _NFPARSENUMBERTYPE(c.tag, 0, &v, 0, ic, width);
    EXPECT_GT(std::strlen(text), 0u) << c.tag << " " << c.value;
    EXPECT_LE(LOWORD(GetTextExtent(ic, text, int(std::strlen(text)))), width) << text;
  }
  double pi = 3.14159265;
  // "3.141" has four digits and a point, so it is wider than "0000" where all digits are equally
  // wide.
  EXPECT_STREQ(_NFPARSENUMBERTYPE(1, 0, &pi, 0, ic, width), "3.14");  // as many decimals as fit
  double bar = 50;
  EXPECT_STREQ(_NFPARSENUMBERTYPE(3, 0, &bar, 0, ic, width), "#ERR!");  // a bar that does not fit
  // The checks since the ASSERT are EXPECTs, which do not leave the function, so the context is
  // released even when one fails.
  DeleteDC(ic);
}

TEST_F(BuiltinFormats, DateText) {
  DateRecord d{2, 29, 2000};
  char buffer[51];
  EXPECT_STREQ(_DATETOSTR(&d, buffer, 0), "2/29/00");
  // The last argument counts date formats from 0, which is tag 14 less 14: 5 matches tag 19 and 15
  // matches tag 29. 16 would be tag 30, which is no date.
  EXPECT_STREQ(_DATETOSTR(&d, buffer, 5), "February 29, 2000");
  EXPECT_STREQ(_DATETOSTR(&d, buffer, 15), "20000229");
  EXPECT_STREQ(_DATETOSTR(&d, buffer, 16), "");  // not a date format
  DateRecord far_future{12, 31, 9999};
  EXPECT_STREQ(_DATETOSTR(&far_future, buffer, 3), "Dec 31, 1899");  // beyond the engine's range
}

// Days and months count from 0, and an index outside the range gives a null pointer, not an empty
// string.
TEST_F(BuiltinFormats, NamesOfDaysAndMonths) {
  EXPECT_STREQ(_ITGETDOWSTRING(0), "Sunday");
  EXPECT_STREQ(_ITGETDOWABBREVSTRING(6), "Sat");
  EXPECT_STREQ(_ITGETMONTHSTRING(11), "December");
  EXPECT_STREQ(_ITGETMONTHABBREVSTRING(0), "Jan");
  EXPECT_EQ(_ITGETDOWSTRING(7), nullptr);
  EXPECT_EQ(_ITGETMONTHSTRING(-1), nullptr);
  EXPECT_EQ(_ITGETMONTHABBREVSTRING(12), nullptr);
  EXPECT_STREQ(_NFDATEFORMATTOKEN(0), "m");
  EXPECT_STREQ(_NFDATEFORMATTOKEN(16), "@");
}

TEST_F(BuiltinFormats, DoubleToText) {
  struct Case {
    double value;
    int width, precision, style;
    const char* text;
    int exponent;
  };
  // The return value is the decimal exponent, 3 for 1234.5678. With 'g' the precision counts
  // decimals, not significant digits, so 123456 at 4 keeps five digits. Exponents carry no plus
  // sign, and zero in style 'e' has no exponent part.
  const Case cases[] = {
      {0.00001234, 12, 4, 'g', "1.234e-05", -5},
      {1234.5678, 12, 2, 'f', "1234.57", 3},
      {1234.5678, 12, 2, 'e', "1.23e03", 3},
      {1234.5678, 12, 4, 'g', "1234.5678", 3},
      {123456.0, 12, 4, 'g', "1.2346e05", 5},
      {0, 12, 3, 'e', "0.000", 0},
      {-2.5, 12, 0, 'f', "-3", 0},
  };
  for (const Case& c : cases) {
    char buffer[64];
    EXPECT_EQ(_FPCVT(c.value, buffer, c.width, c.precision, c.style), c.exponent) << c.value;
    EXPECT_STREQ(buffer, c.text) << c.value << " " << char(c.style);
  }
}

}  // namespace
