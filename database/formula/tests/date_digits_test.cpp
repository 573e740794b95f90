#include <gtest/gtest.h>

#include "formula.h"

using namespace kvdbmn;

namespace {

TEST(DateDigits, CheckAndSplit) {
  struct Case { const char* text; int valid; int month, day, year; };
  const Case cases[] = {
      {"19940305", 1, 3, 5, 1994},
      {"19000101", 1, 1, 1, 1900},
      {"20991231", 1, 12, 31, 2099},
      {"20000229", 1, 2, 29, 2000},
      {"19960229xyz", 1, 2, 29, 1996},  // only the first 8 characters count
      {"19000229", 0, 0, 0, 0},         // 1900 is not a leap year
      {"19990229", 0, 0, 0, 0},
      {"18991231", 0, 0, 0, 0},
      {"21000101", 0, 0, 0, 0},
      {"19941301", 0, 0, 0, 0},
      {"19940001", 0, 0, 0, 0},
      {"19940100", 0, 0, 0, 0},
      {"19940431", 0, 0, 0, 0},
      {"1994 305", 0, 0, 0, 0},
      {"1994030", 0, 0, 0, 0},
      {"yyyymmdd", 0, 0, 0, 0},
      {"", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(checkDateDigits(c.text), c.valid) << c.text;
    DateRecord d{7, 7, 7};
    EXPECT_EQ(splitDateDigits(c.text, &d), c.valid ? 0 : 1) << c.text;
    if (c.valid) {
      EXPECT_EQ(d.month, c.month) << c.text;
      EXPECT_EQ(d.day, c.day) << c.text;
      EXPECT_EQ(d.year, c.year) << c.text;
    }
  }
  EXPECT_EQ(checkDateDigits(nullptr), 0);
}

}  // namespace

