/*
 * Pins down the byte-block helpers where they differ from, or must match, the C library:
 * comparison results, overlapping copies and searches. The last test is separate and checks the
 * defaults and layout of the international settings record.
 */
#include <kvutil.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A smaller first byte gives -2 and a larger one 1, so callers can't count on symmetric results.
TEST(MemoryCompare, SignedBytesAndItsTwoDifferenceResults) {
  struct Case {
    const char* a;
    const char* b;
    size_t n;
    int expected;
  };
  const Case cases[] = {
      {"ab", "ac", 2, -2},
      {"ac", "ab", 2, 1},
      {"\x80", "\x01", 1, -2},  // 0x80 is negative as a signed byte
      {"\x01", "\x80", 1, 1},
      {"abc", "abd", 2, 0},  // the difference lies beyond n
      {"x", "y", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_FMEMCMP(c.a, c.b, c.n), c.expected) << c.a << " / " << c.b;
  }
}

// In the first move the destination lies above the source, in the second below it; both must act
// as if the source were copied aside first.
TEST(MemoryMove, OverlappingBlocksInBothDirections) {
  char up[] = "abcdefgh";
  _FMEMMOVE(up + 2, up, 5);
  EXPECT_STREQ(up, "ababcdeh");
  char down[] = "abcdefgh";
  _FMEMMOVE(down, down + 2, 5);
  EXPECT_STREQ(down, "cdefgfgh");
}

// Each byte is read after the one two places before it was written, so "ab" spreads through the
// block.
TEST(MemoryCopy, CopiesForwardsOneByteAtATime) {
  char block[] = "ab......";
  EXPECT_EQ(_FMEMCPY(block + 2, block, 6), block + 2);
  EXPECT_STREQ(block, "abababab");  // a forward copy repeats the leading bytes
}

TEST(MemorySetAndFind, FillAndFirstOccurrence) {
  char block[8];
  EXPECT_EQ(_FMEMSET(block, 'z', sizeof block), block);
  EXPECT_EQ(std::string(block, sizeof block), "zzzzzzzz");
  // The literal is split because a hex escape would otherwise take the following "b" as another
  // digit. The NUL at index 1 must not stop the search.
  const char text[] = "a\0b\xE9" "b";
  EXPECT_EQ(_FMEMCHR(text, 'b', 5), text + 2);
  EXPECT_EQ(_FMEMCHR(text, 0xE9, 5), text + 3);  // a byte above 127 given as int
  EXPECT_EQ(_FMEMCHR(text, 'b', 2), nullptr);
  EXPECT_EQ(_FMEMCHR(text, 'a', 0), nullptr);
}

TEST(IntlSettingsRecord, UnitedStatesDefaults) {
  const IntlSettings* s = _ITGETSYSINTL();
  EXPECT_STREQ(s->sDecimal, ".");
  EXPECT_STREQ(s->sLongDate, "dddd', 'MMMM' 'dd', 'yyyy");
  EXPECT_EQ(int(s->iCurrDigits), 2);
  // The offsets are fixed so that a change of field order, size or packing shows up here.
  EXPECT_EQ(offsetof(IntlSettings, iCountry), 35u);
  EXPECT_EQ(offsetof(IntlSettings, sLongDate), 112u);
}

}  // namespace
