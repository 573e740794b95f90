/*
 * Checks conversion between the ANSI and OEM character sets in both directions. Characters found
 * in both sets survive the round trip. One that the target set lacks becomes a plain look-alike or
 * an underscore, so converting back gives the replacement and not the original.
 */
#include <w16/kernel_text.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(OemConversion, CharactersMapOrFallBackToAPlainForm) {
  struct Case {
    const char* name;
    const char* ansi;
    const char* oem;
    const char* back;  // OemToAnsi of oem
  };
  const Case cases[] = {
      {"ascii", "SALES.KDF", "SALES.KDF", "SALES.KDF"},
      {"letters in both", "\xE9t\xE9 \xC7\xFC\xF1", "\x82t\x82 \x80\x81\xA4", "\xE9t\xE9 \xC7\xFC\xF1"},
      {"symbols in both", "\xA3\xB0\xB1\xBD", "\x9C\xF8\xF1\xAB", "\xA3\xB0\xB1\xBD"},
      {"accents only in ansi", "\xC0\xD8\xE3", "AOa", "AOa"},
      {"quotes and dashes", "\x93q\x94\x96", "\"q\"-", "\"q\"-"},
      {"nothing near", "\xA4", "_", "_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char oem[64], back[64];
    AnsiToOem(c.ansi, oem);
    EXPECT_STREQ(oem, c.oem);
    OemToAnsi(oem, back);
    EXPECT_STREQ(back, c.back);
  }
}

TEST(OemConversion, OemOnlyCharactersFallBack) {
  char ansi[8];
  OemToAnsi("\xC4\xB3\xC5\xB1\xE0", ansi);  // box lines, a shade and alpha
  EXPECT_STREQ(ansi, "-|+_a");
}

TEST(OemConversion, BuffFormsConvertInPlaceIncludingNul) {
  char text[] = "\xE9\0\xE8";
  // The count of 3 carries the conversion past the NUL in the middle; a count of 0, further down,
  // converts nothing.
  AnsiToOemBuff(text, text, 3);
  EXPECT_EQ(std::string(text, 3), std::string("\x82\0\x8A", 3));
  OemToAnsiBuff(text, text, 3);
  EXPECT_EQ(std::string(text, 3), std::string("\xE9\0\xE8", 3));
  OemToAnsiBuff(text, text, 0);
  EXPECT_EQ(text[0], '\xE9');
}

}  // namespace
