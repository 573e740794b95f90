#include "wildcard.h"

#include <gtest/gtest.h>

namespace {

TEST(MatchWildcard, Patterns) {
  struct Case { const char* value; const char* pattern; int expected; };
  const Case cases[] = {
      {"Smith", "Sm*", 3},          // matching goes on at position 3
      {"SMALL", "sm*", 3},
      {"Tom", "Sm*", -1},           // the value lies beyond the pattern
      {"Jones", "Sm*", 0},
      {"Smith", "Smith", 1},
      {"smith", "SMITH", 1},
      {"Smithson", "Smith", -1},    // value characters remain
      {"Smi", "Smith", 0},          // the value ends first
      {"Smith", "S?ith", 1},
      {"Smith", "S??", -1},
      {"Smith", "*ith", 3},
      {"Smith", "*x", 0},
      {"abcabd", "*abd", 1 + 0},    // first star remembers where the first 'a' was found
      {"Mississippi", "Mis+is+ip+i", 1},
      {"Misisippi", "Mis+", 0},     // "+" needs at least one repetition
      {"Mit", "Mis+", -1},
      {"a*b", "a\\*b", 1},
      {"axb", "a\\*b", -1},
      {"   Smith", "Smith", 1},     // leading blanks of the value are skipped
      {"   Smith", " Smith", 0},    // unless the pattern begins with a blank
      {"Smith", "Smith*", 1},
      {"", "*", 1},
      {"", "a", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(matchWildcard(c.value, c.pattern), c.expected) << c.value << " / " << c.pattern;
}

TEST(MatchPattern, TrailingBlanksAndLength) {
  struct Case { const char* value; const char* pattern; int length; int expected; };
  const Case cases[] = {
      {"Smith     ", "Smith", 0, 1}, {"    ", "  ", 0, 1}, {"Smith", "Smithers", 5, 1}, {"Smith", "Smithers", 0, 0},
      {"Smith", "*mi*", 0, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(matchPattern(c.value, c.pattern, c.length), c.expected) << c.value << " / " << c.pattern;
}

}  // namespace
