#include "field_tokens.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fixture_files.h"

using namespace kvdbmn;

namespace {

struct FieldTokens : testing::Test {
  FreshContext context;
  void SetUp() override {
    ASSERT_EQ(addField(kCharacter, "NAME", "", 10, rectOf(0, 0, 1, 1), 0), 0);
    ASSERT_EQ(addField(kNumeric, "PRICE", "", 8, rectOf(0, 10, 1, 1), 0), 0);
    ASSERT_EQ(addField(kMemo, "NOTES", "", 10, rectOf(0, 20, 1, 1), 0), 0);
  }
};

TEST_F(FieldTokens, Tokenising) {
  struct Case { const char* text; int status; const char* stored; };
  const Case cases[] = {
      {"NAME", 0, "\xa7\x01"},
      {"=price*2", 0, "(\xa7\x02*2)"},
      {"\"NAME\"+name", 0, "\"NAME\"+\xa7\x01"},
      {"'price'", 0, "'price'"},
      {"OTHER+1", 0, "OTHER+1"},
      {"\xa7\x02+1", 0, "\xa7\x02+1"},
      {"NOTES", 0, "\xa7\x03"},
      {"=NOTES+1", 0, "(\xa7\x03"},
      {"NAME+NOTES", 1, ""},
      {"ABCDEFGHIJK", -1, nullptr},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(tokenizeFormula(c.text, out), c.status) << c.text;
    if (c.stored) {
      EXPECT_EQ(out, c.stored) << c.text;
    }
  }
}

TEST(RenumberFieldTokens, Cases) {
  uint8_t map[kFieldMapEntries];
  std::memset(map, 0xFF, sizeof map);
  map[0] = 1;  // old field 0 is now field 1
  map[1] = 0;  // old field 1 is now field 0; old field 2 was dropped
  struct Case { const char* before; const char* after; bool ok; };
  const Case cases[] = {
      {"\xa7\x01+\xa7\x02", "\xa7\x02+\xa7\x01", true},
      {"(\xa7\x03*2)", "(\xa7", true},           // a dropped field ends the text after its token
      {"\xa7", "", false},                       // a token at the end of the text
      {"x+\xa7\x81", "x+", false},               // a field beyond the map
      {"plain", "plain", true},
  };
  for (const Case& c : cases) {
    char formula[59] = {};
    std::strcpy(formula, c.before);
    EXPECT_EQ(renumberFieldTokens(formula, sizeof formula, map), c.ok) << c.before;
    EXPECT_STREQ(formula, c.after) << c.before;
  }
  // With three old fields, a token naming a fourth is refused.
  char formula[59] = "\xa7\x01+\xa7\x04";
  EXPECT_FALSE(renumberFieldTokens(formula, sizeof formula, map, 3));
  EXPECT_STREQ(formula, "\xa7\x02+");
}

}  // namespace

