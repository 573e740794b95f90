#include <w16/kernel_text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Ascending by lstrcmp: blanks and punctuation, digits, letters with their accented
// forms right after them; case decides only between otherwise equal words.
const std::vector<std::string> kSorted = {
    "",
    " x",
    "!x",
    "-x",
    "0",
    "1",
    "10",
    "2",
    "9x",
    "a",
    "A",
    "a b",
    "a-b",
    "a1",
    "aa",
    "aA",
    "Aa",
    "ab",
    "\xE1" "a",   // a acute sorts after every plain a...
    "\xC1" "a",
    "\xE4" "b",   // ... and a diaeresis after a acute
    "b",
    "cote",
    "coter",
    "c\xF4te",  // o circumflex is a letter of its own after o
    "\xE7" "a",
    "d",
    "\xF0",
    "e",
    "\xE9t\xE9",
    "\xC9T\xC9",
    "f",
    "n",
    "\xF1",
    "o",
    "\xF8",
    "\x9C" "uvre",
    "p",
    "s",
    "\x9A",
    "\xDF",
    "t",
    "\xFE",
    "y",
    "\xFF",
    "z",
    "\x9E",
};

TEST(Collation, SortingShuffledWordsGivesTheOrder) {
  std::vector<std::string> words = kSorted;
  std::mt19937 rng(7);
  std::shuffle(words.begin(), words.end(), rng);
  std::sort(words.begin(), words.end(),
            [](const std::string& a, const std::string& b) { return lstrcmp(a.c_str(), b.c_str()) < 0; });
  EXPECT_EQ(words, kSorted);
}

TEST(Collation, CompareIsAntisymmetricAndZeroOnlyForIdenticalTexts) {
  for (size_t i = 0; i < kSorted.size(); ++i)
    for (size_t j = 0; j < kSorted.size(); ++j) {
      int expected = i < j ? -1 : i > j ? 1 : 0;
      EXPECT_EQ(lstrcmp(kSorted[i].c_str(), kSorted[j].c_str()), expected)
          << '"' << kSorted[i] << "\" vs \"" << kSorted[j] << '"';
    }
}

TEST(Collation, CaseInsensitiveCompare) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"Smith", "SMITH", 0},
      {"\xE9t\xE9", "\xC9T\xC9", 0},
      {"\xFF", "\x9F", 0},
      {"Apple", "apples", -1},
      {"b", "A", 1},
      {"a", "\xE1", -1},         // accents are not ignored
      {"\xE1z", "ab", 1},        // an accented letter is its own letter
      {"Z", "\xE0", 1},
      {"", "a", -1},
      {nullptr, "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lstrcmpi(c.a, c.b), c.expected) << (c.a ? c.a : "(null)") << " vs " << c.b;
    EXPECT_EQ(lstrcmpi(c.b, c.a), -c.expected);
  }
}

TEST(Collation, EveryCharacterHasItsOwnPlace) {
  // Single characters: lstrcmp never calls two different ones equal, and lstrcmpi calls
  // two equal exactly when they are case partners.
  for (int a = 1; a < 256; ++a)
    for (int b = 1; b < 256; ++b) {
      char x[2] = {char(a), 0}, y[2] = {char(b), 0};
      ASSERT_EQ(lstrcmp(x, y) == 0, a == b) << a << " " << b;
      bool partners = a == b || uint8_t(uintptr_t(AnsiUpper(LPSTR(uintptr_t(a))))) ==
                                    uint8_t(uintptr_t(AnsiUpper(LPSTR(uintptr_t(b)))));
      ASSERT_EQ(lstrcmpi(x, y) == 0, partners) << a << " " << b;
      ASSERT_EQ(lstrcmp(x, y), -lstrcmp(y, x));
    }
}

TEST(Collation, WeightStringsCompareAsLstrcmpi) {
  BYTE w[256];
  w16_collation_weights(w);
  EXPECT_EQ(w[0], 0);
  auto by_weights = [&](const char* a, const char* b) {
    for (;; ++a, ++b) {
      int x = w[uint8_t(*a)], y = w[uint8_t(*b)];
      if (x != y) return x < y ? -1 : 1;
      if (x == 0) return 0;
    }
  };
  // Every pair of single characters, then texts of mixed lengths that share prefixes.
  for (int a = 1; a < 256; ++a)
    for (int b = 1; b < 256; ++b) {
      char x[2] = {char(a), 0}, y[2] = {char(b), 0};
      ASSERT_EQ(by_weights(x, y), lstrcmpi(x, y)) << a << " " << b;
    }
  uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  const char alphabet[] = " -.09AaZz\xC0\xE0\xDF\x01~";
  for (int i = 0; i < 20000; ++i) {
    char x[6] = {}, y[6] = {};
    for (int k = int(next() % 6); k-- > 0;) x[k] = alphabet[next() % (sizeof alphabet - 1)];
    for (int k = int(next() % 6); k-- > 0;) y[k] = alphabet[next() % (sizeof alphabet - 1)];
    ASSERT_EQ(by_weights(x, y), lstrcmpi(x, y)) << x << " vs " << y;
  }
}

}  // namespace
