/*
 * Checks the string helpers on plain buffers: a null source counts as empty, the bounded copy
 * counts the NUL in its size, and stepping through text stops at either end.
 */
#include <w16/kernel_text.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Lstr, CopyConcatenateAndMeasure) {
  char buf[16] = "abc";
  EXPECT_EQ(lstrlen(buf), 3);
  EXPECT_EQ(lstrlen(nullptr), 0);
  EXPECT_EQ(lstrcat(buf, "de"), buf);
  EXPECT_STREQ(buf, "abcde");
  EXPECT_EQ(lstrcpy(buf, "xy"), buf);
  EXPECT_STREQ(buf, "xy");
  lstrcpy(buf, nullptr);
  EXPECT_STREQ(buf, "");
}

TEST(Lstr, CopyNKeepsRoomForTheNul) {
  struct Case {
    const char* from;
    int size;
    const char* expected;
  };
  const Case cases[] = {
      {"abcdef", 4, "abc"}, {"ab", 4, "ab"}, {"abc", 4, "abc"}, {"abc", 1, ""},
  };
  for (const Case& c : cases) {
    char buf[8];
    // The filler makes an overrun visible: with size 4, "abcdef" fills bytes 0 to 3 with "abc" and
    // the NUL, so byte 4 must still be Z.
    std::memset(buf, 'Z', sizeof buf);
    lstrcpyn(buf, c.from, c.size);
    EXPECT_STREQ(buf, c.expected) << c.from << " " << c.size;
    EXPECT_EQ(buf[c.size], 'Z') << "wrote past the size";
  }
  char untouched[2] = "q";
  lstrcpyn(untouched, "abc", 0);
  EXPECT_STREQ(untouched, "q");
}

TEST(Lstr, NextAndPrevStopAtTheEnds) {
  const char* text = "ab";
  EXPECT_EQ(AnsiNext(text), text + 1);
  EXPECT_EQ(AnsiNext(text + 2), text + 2);
  EXPECT_EQ(AnsiPrev(text, text + 2), text + 1);
  EXPECT_EQ(AnsiPrev(text, text), text);
}

}  // namespace
