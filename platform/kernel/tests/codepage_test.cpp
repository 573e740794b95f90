/*
 * Checks the OEM (437) and ANSI (1252) code page conversions. The first test compares each byte
 * with the C library's iconv, the second sends all 256 bytes to Unicode and UTF-8 and back, and
 * the third feeds in text that one or both pages cannot hold, or that is not valid UTF-8. Only the
 * first depends on iconv having the two converters.
 */
#include "kernel/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

// The C library's converter is an independent reading of both code pages; -1 when it has
// no character for the byte.
long iconv_to_unicode(const char* page, uint8_t byte) {
  // Naming the byte order keeps a byte order mark out of the output. A missing converter gives -2,
  // apart from the -1 of an unassigned byte.
  iconv_t cd = iconv_open("UTF-32LE", page);
  if (cd == iconv_t(-1)) return -2;
  char in[1] = {char(byte)};
  unsigned char out[8] = {};
  char* inp = in;
  char* outp = reinterpret_cast<char*>(out);
  size_t inleft = 1, outleft = sizeof out;
  size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
  iconv_close(cd);
  // Four of the eight output bytes left over means exactly one character was written.
  if (r == size_t(-1) || outleft != 4) return -1;
  return long(out[0] | out[1] << 8 | out[2] << 16 | uint32_t(out[3]) << 24);
}

TEST(CodePage, BothPagesAgreeWithTheCLibraryForEveryByte) {
  if (iconv_to_unicode("CP437", 'A') != 'A' || iconv_to_unicode("CP1252", 'A') != 'A')
    GTEST_SKIP() << "the C library has no converters for these code pages";
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(long(w16::cp::oem_to_unicode(uint8_t(b))), iconv_to_unicode("CP437", uint8_t(b)));
    long ansi = iconv_to_unicode("CP1252", uint8_t(b));
    // The five unassigned places keep their number as C1 controls.
    EXPECT_EQ(long(w16::cp::ansi_to_unicode(uint8_t(b))), ansi == -1 ? b : ansi);
  }
}

TEST(CodePage, EveryByteRoundTripsThroughUnicodeAndUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    all += char(b);
    EXPECT_EQ(w16::cp::unicode_to_ansi(w16::cp::ansi_to_unicode(uint8_t(b))), b);
    EXPECT_EQ(w16::cp::unicode_to_oem(w16::cp::oem_to_unicode(uint8_t(b))), b);
  }
  // The string starts with a NUL, so this also shows that the conversions go by length and not by
  // terminator.
  EXPECT_EQ(w16::cp::utf8_to_ansi(w16::cp::ansi_to_utf8(all)), all);
  EXPECT_EQ(w16::cp::utf8_to_oem(w16::cp::oem_to_utf8(all)), all);
  EXPECT_TRUE(w16::cp::utf8_fits_oem(w16::cp::oem_to_utf8(all)));
}

TEST(CodePage, Utf8ToPagesUsesTheFallbackForWhatDoesNotFit) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string ansi;
    std::string oem;
    bool fits_oem;
  };
  // A valid character that does not fit costs one '?', however many bytes it has; in a malformed
  // sequence each byte costs one, so the encoded surrogate gives three. The literals are split
  // where a hex escape would otherwise swallow the next character, as in "\xAC" "5".
  const Case cases[] = {
      {"ascii", "Sales 1.TXT", "Sales 1.TXT", "Sales 1.TXT", true},
      {"e acute in both", "caf\xC3\xA9", "caf\xE9", "caf\x82", true},
      {"euro only in ansi", "\xE2\x82\xAC" "5", "\x80" "5", "?5", false},
      {"box drawing only in oem", "\xE2\x95\x90", "?", "\xCD", true},
      {"A grave only in ansi", "\xC3\x80", "\xC0", "?", false},
      {"CJK in neither", "\xE4\xB8\xAD", "?", "?", false},
      {"four-byte character", "\xF0\x9F\x98\x80!", "?!", "?!", false},
      {"stray continuation byte", "a\x80" "b", "a?b", "a?b", false},
      {"truncated sequence", "a\xC3", "a?", "a?", false},
      {"overlong slash", "\xC0\xAF", "??", "??", false},
      {"encoded surrogate", "\xED\xA0\x80", "???", "???", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(w16::cp::utf8_to_ansi(c.utf8), c.ansi);
    EXPECT_EQ(w16::cp::utf8_to_oem(c.utf8), c.oem);
    EXPECT_EQ(w16::cp::utf8_fits_oem(c.utf8), c.fits_oem);
  }
  // The caller may choose the replacement; three bytes of one character give a single '_'.
  EXPECT_EQ(w16::cp::utf8_to_ansi("\xE4\xB8\xAD", '_'), "_");
}

}  // namespace
