#include "formula_fixture.h"

using namespace kvdbmn;

namespace {

struct Qualifiers : FormulaDefinition {
  static inline int asked = 0;
  static inline int answer = 0;
  static int question(const char* text) {
    ++asked;
    EXPECT_STREQ(text, "Illegal Qualifier was found.\nDo you want to save this definition anyway?");
    return answer;
  }
  void SetUp() override {
    FormulaDefinition::SetUp();
    asked = 0;
    saveAnywayQuestion() = question;
  }
  void TearDown() override {
    saveAnywayQuestion() = nullptr;
    FormulaDefinition::TearDown();
  }
  void qualify(const char* field, const char* qualifier) {
    FIELDOBJ* f = findFieldByName(field);
    const DBFIELDDEF* d = fieldDef(f->fieldNumber);
    ASSERT_EQ(reapplyField(f, f->typeCode, fieldName(d), qualifier, d->width, d->decimals), 0);
  }
};

TEST_F(Qualifiers, GoodQualifiersSaveWithoutAsking) {
  qualify("AGE", "age > 17 and age < 120 or not member");
  qualify("CITY", "=upper(name) + \"Zed x\" + 'jan'");
  qualify("NAME", "len(trim(Name)) > 1e2 and pi < rand");
  qualify("BORN", "born >= '1/1/1990'");
  EXPECT_EQ(checkQualifiers(), 1);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(takeModuleMessages().empty());
}

TEST_F(Qualifiers, UnknownNamesAreReportedAndTheUserDecides) {
  qualify("AGE", "age > limit and agex < 3");
  qualify("CITY", "=town");
  // The record offsets are made again before the check.
  findFieldByName("CITY")->recordOffset = 999;
  struct Case { int answer; int result; };
  for (const Case& k : {Case{6, 1}, Case{7, 0}, Case{2, -1}}) {
    answer = k.answer;
    EXPECT_EQ(checkQualifiers(), k.result) << k.answer;
    std::vector<ModuleMessage> messages = takeModuleMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].id, 337);
    EXPECT_EQ(messages[0].text, "ERROR -- Illegal Qualifier :\n\nRefers to : limit, agex\n\nin Field  : AGE ");
    EXPECT_EQ(messages[1].text, "ERROR -- Illegal Qualifier :\n\nRefers to : town\n\nin Field  : CITY ");
  }
  EXPECT_EQ(asked, 3);
  EXPECT_NE(findFieldByName("CITY")->recordOffset, 999);
  // Without a question to ask, the definition goes back to the user.
  saveAnywayQuestion() = nullptr;
  EXPECT_EQ(checkQualifiers(), -1);
}

}  // namespace

