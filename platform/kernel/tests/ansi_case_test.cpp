/*
 * Checks upper and lower casing and the letter tests of the ANSI character set. One table drives
 * the single-character forms, in which the character itself is passed in place of a string
 * pointer. The other two tests cover the string forms, which stop at the NUL, and the counted
 * forms, which do not.
 */
#include <w16/kernel_text.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The character travels in the low byte of the pointer with the rest zero, which marks it as a
// character and not an address. Without the uint8_t step a signed '\xE9' would spread ones through
// the upper bits and look like a real pointer.
char upper_char(char c) { return char(uintptr_t(AnsiUpper(LPSTR(uintptr_t(uint8_t(c)))))); }
char lower_char(char c) { return char(uintptr_t(AnsiLower(LPSTR(uintptr_t(uint8_t(c)))))); }

struct CaseRow {
  const char* name;
  char c;
  char upper;
  char lower;
  bool alpha, is_upper, is_lower;
};

// A letter need not have a partner: sharp s and the micro sign count as lower case yet convert to
// themselves.
const CaseRow kCases[] = {
    {"ascii lower", 'q', 'Q', 'q', true, false, true},
    {"ascii upper", 'Q', 'Q', 'q', true, true, false},
    {"digit", '7', '7', '7', false, false, false},
    {"blank", ' ', ' ', ' ', false, false, false},
    {"e acute", '\xE9', '\xC9', '\xE9', true, false, true},
    {"E acute", '\xC9', '\xC9', '\xE9', true, true, false},
    {"thorn", '\xFE', '\xDE', '\xFE', true, false, true},
    {"y diaeresis pairs with 0x9F", '\xFF', '\x9F', '\xFF', true, false, true},
    {"s caron", '\x9A', '\x8A', '\x9A', true, false, true},
    {"OE ligature", '\x8C', '\x8C', '\x9C', true, true, false},
    {"sharp s has no upper form", '\xDF', '\xDF', '\xDF', true, false, true},
    {"micro sign", '\xB5', '\xB5', '\xB5', true, false, true},
    {"ordinal indicator is caseless", '\xAA', '\xAA', '\xAA', true, false, false},
    {"multiplication sign is no letter", '\xD7', '\xD7', '\xD7', false, false, false},
    {"division sign is no letter", '\xF7', '\xF7', '\xF7', false, false, false},
    {"euro sign", '\x80', '\x80', '\x80', false, false, false},
};

TEST(AnsiCase, CharactersConvertAndClassify) {
  for (const CaseRow& r : kCases) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(upper_char(r.c), r.upper);
    EXPECT_EQ(lower_char(r.c), r.lower);
    EXPECT_EQ(bool(IsCharAlpha(r.c)), r.alpha);
    EXPECT_EQ(bool(IsCharUpper(r.c)), r.is_upper);
    EXPECT_EQ(bool(IsCharLower(r.c)), r.is_lower);
  }
  EXPECT_TRUE(IsCharAlphaNumeric('5'));
  EXPECT_TRUE(IsCharAlphaNumeric('\xF1'));
  EXPECT_FALSE(IsCharAlphaNumeric('-'));
}

TEST(AnsiCase, StringFormsConvertInPlaceUpToTheNul) {
  char text[] = "Cr\xE8me br\xFBl\xE9\0e";
  EXPECT_EQ(AnsiUpper(text), text);
  // Compares the whole array, so the 'e' behind the first NUL is seen to stay lower case.
  EXPECT_EQ(std::string(text, sizeof text), std::string("CR\xC8ME BR\xDBL\xC9\0e\0", sizeof text));
  EXPECT_EQ(AnsiLower(text), text);
  EXPECT_STREQ(text, "cr\xE8me br\xfbl\xE9");
}

TEST(AnsiCase, BuffFormsConvertExactlyTheLength) {
  char text[] = "ab\0cd";
  // Four characters are a, b, the NUL and c: the NUL does not stop the conversion, and d lies just
  // outside.
  EXPECT_EQ(AnsiUpperBuff(text, 4), 4);
  EXPECT_EQ(std::string(text, 5), std::string("AB\0Cd", 5));
  EXPECT_EQ(AnsiLowerBuff(text, 0), 0);
  EXPECT_EQ(std::string(text, 5), std::string("AB\0Cd", 5));
  EXPECT_EQ(AnsiLowerBuff(text, 5), 5);
  EXPECT_EQ(std::string(text, 5), std::string("ab\0cd", 5));
}

}  // namespace
