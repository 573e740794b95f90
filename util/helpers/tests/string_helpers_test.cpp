#include <kvutil.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StringSearch, FirstAndLastOccurrence) {
  const char path[] = "C:\\DATA\\SALES.KDF";
  EXPECT_EQ(_LSTRCHR(path, '\\'), path + 2);
  EXPECT_EQ(_LSTRRCHR(path, '\\'), path + 7);
  EXPECT_EQ(_LSTRCHR(path, 'x'), nullptr);
  EXPECT_EQ(_LSTRCHR(path, '\0'), nullptr);          // the NUL is never matched going forwards
  EXPECT_EQ(_LSTRRCHR(path, '\0'), path + 17);       // but is found going backwards
  const char lead[] = "\\NAME";
  EXPECT_EQ(_LSTRRCHR(lead, '\\'), nullptr);         // the first character is not examined
  EXPECT_EQ(_LSTRRCHR("", 'a'), nullptr);
}

TEST(StringSearch, FileExtension) {
  struct Case {
    const char* name;
    const char* extension;
  };
  const Case cases[] = {
      {"SALES.KDF", ".KDF"}, {"A.B.C", ".C"}, {".PROFILE", ""}, {"README", ""}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(_GETFILEEXT(c.name), c.extension) << c.name;
  const char dotfirst[] = ".X";
  EXPECT_EQ(_GETFILEEXT(dotfirst), dotfirst + 2);  // the end of the name
}

TEST(StringCompare, BoundedComparisons) {
  struct Case {
    const char* a;
    const char* b;
    int n;
    int expected;
  };
  const Case exact[] = {
      {"abc", "abd", 2, 0}, {"abc", "abd", 3, 'c' - 'd'}, {"ab", "abc", 5, -'c'},
      {"x", "y", 0, 0}, {"\x80", "a", 1, -128 - 'a'},  // signed bytes
  };
  for (const Case& c : exact) EXPECT_EQ(_LSTRNCMP(c.a, c.b, c.n), c.expected) << c.a << "/" << c.b;

  EXPECT_EQ(_LSTRNICMP("HELLO world", "hello WORLD", 11), 0);
  EXPECT_LT(_LSTRNICMP("abc", "ABD", 3), 0);
  EXPECT_EQ(_LSTRNICMP("abc", "ABD", 2), 0);
  EXPECT_EQ(_LSTRNICMP("\xC9t\xE9", "\xE9T\xC9", 3), 0);  // accented letters fold too
  // n is clamped to 255: texts that differ only beyond it compare equal.
  std::string a(300, 'a');
  std::string b = a;
  b[280] = 'b';
  EXPECT_EQ(_LSTRNICMP(a.c_str(), b.c_str(), 1000), 0);
  b[200] = 'b';
  EXPECT_NE(_LSTRNICMP(a.c_str(), b.c_str(), 1000), 0);
}

TEST(StringCopy, CopyReturnsTheEnd) {
  char buffer[16];
  char* end = _LSTPCPY(buffer, "KVUTIL");
  EXPECT_STREQ(buffer, "KVUTIL");
  EXPECT_EQ(end, buffer + 6);
  EXPECT_EQ(*_LSTPCPY(end, ".DLL"), '\0');
  EXPECT_STREQ(buffer, "KVUTIL.DLL");
}

TEST(CharacterCase, OneCharacterAtATime) {
  EXPECT_EQ(_UTTOUPPER('a'), 'A');
  EXPECT_EQ(_UTTOLOWER('Q'), 'q');
  EXPECT_EQ(_UTTOUPPER(0xE9), 0xC9);  // e acute
  EXPECT_EQ(_UTTOLOWER(0xC9), 0xE9);
  EXPECT_EQ(_UTTOUPPER('1'), '1');
}

}  // namespace
