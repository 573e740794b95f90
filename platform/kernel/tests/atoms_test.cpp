/*
 * Exercises the global atom table through its add, find, delete and name calls. String atoms are
 * numbers from 0xC000 up, ignore case and live as long as their reference count. Integer atoms are
 * numbers below that which stand for themselves and are never stored. The last test covers names
 * that are refused and buffers too short for the name.
 */
#include <w16/kernel_misc.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The buffer exceeds the longest name of 255 characters, so nothing is cut; an unknown atom gives
// length 0 and thus an empty string.
std::string name_of(ATOM atom) {
  char buffer[300];
  UINT n = GlobalGetAtomName(atom, buffer, sizeof buffer);
  return std::string(buffer, n);
}

TEST(Atoms, StringAtomsIgnoreCaseAndCountReferences) {
  ATOM a = GlobalAddAtom("Kaveldor Chart");
  ASSERT_GE(a, 0xC000);
  EXPECT_EQ(GlobalAddAtom("KAVELDOR CHART"), a);
  EXPECT_EQ(GlobalFindAtom("kaveldor chart"), a);
  EXPECT_EQ(name_of(a), "Kaveldor Chart");  // as first added
  ATOM accented = GlobalAddAtom("\xe9t\xe9");  // été
  EXPECT_EQ(GlobalFindAtom("\xc9T\xc9"), accented);
  EXPECT_NE(accented, a);

  // Two adds made two references, and finding added none, so the second delete removes the name. A
  // third delete fails and answers the atom itself.
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("Kaveldor Chart"), a) << "one reference left";
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("Kaveldor Chart"), 0);
  EXPECT_EQ(GlobalDeleteAtom(a), a) << "gone";
  EXPECT_EQ(name_of(a), "");
  EXPECT_NE(GlobalAddAtom("Kaveldor Chart"), a) << "numbers are not handed out again soon";
}

TEST(Atoms, IntegerAtomsNeedNoTable) {
  struct Case {
    LPCSTR name;
    ATOM atom;
  };
  // 49151 is 0xBFFF, the last integer atom; 49152 is 0xC000, where string atoms begin, so it is
  // refused as a number.
  const Case cases[] = {
      {"#123", 123},          {"#00042", 42},           {MAKEINTATOM(7), 7}, {"#49151", 0xBFFF},
      {"#49152", 0},          {"#99999999999", 0},      {MAKEINTATOM(0xC000), 0},
      {MAKEINTATOM(0), 0},
  };
  for (const Case& c : cases) {
    // An integer atom is no address, so only a real string may be read for the message.
    std::string what = IS_INTRESOURCE(c.name) ? "MAKEINTATOM " + std::to_string(LOWORD(c.name)) : c.name;
    EXPECT_EQ(GlobalAddAtom(c.name), c.atom) << what;
    EXPECT_EQ(GlobalFindAtom(c.name), c.atom) << what;
  }
  EXPECT_EQ(name_of(123), "#123");
  EXPECT_EQ(GlobalDeleteAtom(123), 0);
  EXPECT_EQ(name_of(123), "#123");
  ATOM s = GlobalAddAtom("#12a");  // not a number: a string atom
  EXPECT_GE(s, 0xC000);
  EXPECT_EQ(name_of(s), "#12a");
}

TEST(Atoms, BadNamesAndShortBuffers) {
  EXPECT_EQ(GlobalAddAtom(""), 0);
  EXPECT_EQ(GlobalAddAtom(nullptr), 0);
  EXPECT_EQ(GlobalAddAtom(std::string(256, 'x').c_str()), 0);
  ATOM longest = GlobalAddAtom(std::string(255, 'x').c_str());
  EXPECT_GE(longest, 0xC000);
  EXPECT_EQ(name_of(longest), std::string(255, 'x'));
  EXPECT_EQ(GlobalFindAtom("never added"), 0);
  char small[4] = "zzz";
  // The size counts the NUL: three bytes hold two characters, and the answer is 2.
  EXPECT_EQ(GlobalGetAtomName(longest, small, 3), 2u);
  EXPECT_STREQ(small, "xx");
  EXPECT_EQ(GlobalGetAtomName(longest, small, 0), 0u);
  EXPECT_EQ(GlobalGetAtomName(0, small, 4), 0u);
}

}  // namespace
