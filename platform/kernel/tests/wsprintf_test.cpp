/*
 * Compares formatted text with the expected strings for numbers, text and characters, and checks
 * the cut at the output limit. The tables get their text from the format helper, which runs
 * wvsprintf, while the limit test calls wsprintf on a buffer of its own.
 */
#include <w16/kernel_text.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The buffer exceeds the 1024 bytes that wvsprintf may write. Each call also checks that the
// returned count equals the length of the text.
std::string format(const char* fmt, ...) {
  char buf[1100];
  va_list args;
  va_start(args, fmt);
  int n = wvsprintf(buf, fmt, args);
  va_end(args);
  EXPECT_EQ(n, int(std::string(buf).size()));
  return buf;
}

TEST(Wsprintf, NumbersFollowTheSixteenBitRules) {
  struct Case {
    std::string got;
    const char* expected;
  };
  // Without "l" only the low 16 bits count: 40000 becomes 40000 - 65536 = -25536, and 0x1abcd
  // prints as ABCD.
  const Case cases[] = {
      {format("%d", 42), "42"},
      {format("%i", -7), "-7"},
      {format("%d", 0xFFFF), "-1"},          // a 16-bit int
      {format("%d", 40000), "-25536"},
      {format("%u", -1), "65535"},
      {format("%ld", LONG(40000)), "40000"},
      {format("%ld", LONG(-2147483647 - 1)), "-2147483648"},
      {format("%lu", DWORD(4000000000u)), "4000000000"},
      {format("%lx", DWORD(0xDEADBEEF)), "deadbeef"},
      {format("%X", 0x1abcd), "ABCD"},
      {format("%#x", 255), "0xff"},
      {format("%#X", 255), "0XFF"},
      {format("%#x", 0), "0"},
      {format("%5d|", 42), "   42|"},
      {format("%-5d|", 42), "42   |"},
      {format("%05d", -42), "-0042"},
      {format("%04X", 10), "000A"},
      {format("%-05d|", 3), "3    |"},
      {format("%.3d", 7), "007"},
      {format("%.0d", 0), ""},
      {format("%08lx", DWORD(0x1234)), "00001234"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(Wsprintf, TextAndCharacters) {
  struct Case {
    std::string got;
    const char* expected;
  };
  const Case cases[] = {
      {format("%s!", "hi"), "hi!"},
      {format("[%6s]", "abc"), "[   abc]"},
      {format("[%-6s]", "abc"), "[abc   ]"},
      {format("%0.25s", "a text longer than twenty-five characters"), "a text longer than twenty"},
      {format("%.2s", "x"), "x"},
      {format("%s", static_cast<const char*>(nullptr)), "(null)"},
      {format("%c%c", 'o', 'k'), "ok"},
      {format("%3c", 'x'), "  x"},
      {format("100%%"), "100%"},
      {format("%y"), "y"},
      {format("trailing %"), "trailing "},
      {format("%s=%d, %s=%ld", "a", 1, "b", LONG(70000)), "a=1, b=70000"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

// The two marks show where writing ends: the NUL replaces the one at 1023, and the one at 1024
// must stay.
TEST(Wsprintf, OutputStopsAt1023Characters) {
  std::string big(2000, 'x');
  char buf[1100];
  buf[1023] = 'Z';
  buf[1024] = 'Z';
  EXPECT_EQ(wsprintf(buf, "%s", big.c_str()), 1023);
  EXPECT_EQ(buf[1023], '\0');
  EXPECT_EQ(buf[1024], 'Z');
  // A width alone can also run into the limit.
  EXPECT_EQ(wsprintf(buf, "%2000d", 5), 1023);
  EXPECT_EQ(wsprintf(buf, "%s", "ab"), 2);
  EXPECT_STREQ(buf, "ab");
}

}  // namespace
