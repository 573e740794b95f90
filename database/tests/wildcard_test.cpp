#include "wildcard.h"

#include <gtest/gtest.h>

#include <string>

using namespace kvdbmn;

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

// The patterns of the "=" and "<>" operators and of the at( function.
TEST(PatternMatch, MatchPattern) {
  struct Case { const char* value; const char* pattern; int length; int answer; };
  const Case cases[] = {
      {"abc", "ABC", 0, 1},
      {"abc   ", "ABC", 0, 1},
      {"abc", "ABC   ", 0, 1},
      {"", "   ", 0, 1},
      {"abcd", "abc", 0, -1},     // the value lies beyond the pattern
      {"abc", "abd", 0, 0},
      {"abd", "abc", 0, -1},
      {"Smith", "Sm*", 0, 3},     // the position where matching went on after "*"
      {"smythe", "SM*", 0, 3},
      {"Adams", "Sm*", 0, 0},
      {"   Smith", "sm*", 0, 3 + 3},
      {"a*b", "a\\*b", 0, 1},
      {"aXb", "a\\*b", 0, -1},     // "*" sorts before "X"
      {"a?b", "a\\?b", 0, 1},
      {"axb", "a?b", 0, 1},
      {"aaab", "a+b", 0, 1},
      {"ab", "a+b", 0, 0},        // "+" wants at least one more
      {"xyz", "*z", 0, 3},
      {"xyzxyz", "*z", 0, -1},    // no second try once the pattern is used up
      {"abc", "abcxyz", 3, 1},    // the pattern's first characters only
      {"", "*", 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matchPattern(c.value, c.pattern, c.length), c.answer) << c.value << " / " << c.pattern;
  // Long texts (joined texts pass 255 characters) are no trouble.
  std::string value(2000, 'a');
  EXPECT_GT(matchPattern((value + "b").c_str(), "*b", 0), 0);
  EXPECT_GT(matchPattern(value.c_str(), (value + "   ").c_str(), 0), 0);
}

}  // namespace

