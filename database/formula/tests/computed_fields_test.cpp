/*
 * Checks computed fields from definition to stored bytes. Each test creates a database in a
 * temporary folder, and those that recalculate append records through the context's record buffer,
 * run recalculateComputedFields and compare what the records then hold. Others look at the rules
 * built from the qualifiers, or evaluate formula text directly. The context and the list of module
 * messages are shared by all tests, so each test has to leave both empty for the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "computed_fields.h"
#include "db_lifecycle.h"
#include "fixture_files.h"
#include "formula.h"
#include "index_table.h"
#include "kdf_file.h"
#include "module_messages.h"
#include "record_access.h"
#include "temp_folder.h"

using namespace kvdbmn;

namespace {

// A field of the test definition: name, type, width, decimals, qualifier. The form order
// is the order of the list (each field is placed below the one before).
struct FieldSpec {
  const char* name;
  uint8_t type;
  uint8_t width;
  uint8_t decimals;
  // With a leading "=" the field is computed (rule kind 2); without it the text is a test on the
  // field (kind 1), and an empty text gives kind 0.
  const char* qualifier;
};

struct ComputedFields : testing::Test {
  TempFolder folder;
  std::string path = folder / "ORDERS.KDF";
  DBCONTEXT& c = dbContext();

  void TearDown() override {
    closeDatabase(&dbContext());
    discardContext();
    // Messages left here would be counted by the next test, and some tests expect exactly one or
    // none.
    takeModuleMessages();
  }

  // Creates and opens the database; indexed names the field to index (or null).
  void create(const std::vector<FieldSpec>& fields, const char* indexed = nullptr) {
    setNoticeSource(testNotice);
    ASSERT_EQ(initContext(), 1);
    int16_t top = 0;
    for (const FieldSpec& f : fields) {
      ASSERT_EQ(addField(f.type, f.name, f.qualifier, f.width, rectOf(0, top, 1000, int16_t(top + 200)), f.decimals), 0)
          << f.name;
      top = int16_t(top + 300);
    }
    recomputeRecordOffsets();
    if (indexed) {
      ASSERT_EQ(addIndex(findFieldByName(indexed), "ORDERS"), 0);
    }
    ASSERT_EQ(createDatabase(&c, path), CreateResult::created);
    // Closed and opened again so that the tests run on the definition read back from the file, not
    // on the one built above.
    closeDatabase(&c);
    ASSERT_EQ(initContext(), 1);
    ASSERT_EQ(openDatabase(&c, path), OpenResult::opened);
  }

  void set(const char* name, const std::string& value) {
    FIELDOBJ* f = findFieldByName(name);
    ASSERT_NE(f, nullptr) << name;
    const DBFIELDDEF* d = fieldDef(f->fieldNumber);
    char* at = recordBuffer(&c) + f->recordOffset;
    // Blanking first pads a short value on the right; a long one is cut, so "Robertson" is held as
    // "Robertso" in eight places. Numbers must come already aligned, as in "   3".
    std::memset(at, ' ', d->width);
    std::memcpy(at, value.data(), std::min<size_t>(value.size(), d->width));
  }
  // Appends a record with the given field values (the others blank).
  void append(std::initializer_list<std::pair<const char*, std::string>> values) {
    // The buffer still holds the previous record, whose values would otherwise carry over into
    // fields not named here.
    std::memset(recordBuffer(&c), ' ', c.recordLength);
    for (const auto& [name, value] : values) set(name, value);
    ASSERT_EQ(writeRecord(&c, 1), 0);
  }
  // A field's stored bytes in record n.
  std::string stored(uint32_t n, const char* name) {
    FIELDOBJ* f = findFieldByName(name);
    const DBFIELDDEF* d = fieldDef(f->fieldNumber);
    // A separate buffer keeps the check apart from whatever the last append left in the context's
    // record buffer.
    std::vector<char> buffer(c.recordLength);
    uint8_t removed = 0;
    EXPECT_TRUE(readRecordInto(&c, n, buffer.data(), &removed));
    return std::string(buffer.data() + f->recordOffset, d->width);
  }
};

TEST_F(ComputedFields, DependencyOrderAndStoredForms) {
  create({
      {"NAME", kCharacter, 8, 0, ""},
      // TWICE comes first in form order but needs TOTAL, which needs QTY and PRICE.
      {"TWICE", kNumeric, 9, 2, "=total * 2"},
      {"QTY", kNumeric, 4, 0, ""},
      {"PRICE", kNumeric, 7, 2, ""},
      {"TOTAL", kNumeric, 9, 2, "=qty*price"},
      {"LABEL", kCharacter, 6, 0, "=trim(name) + \"!\""},
      {"BIG", kLogical, 1, 0, "=total > 10"},
      {"SHIPPED", kDate, 8, 0, ""},
      {"DUE", kDate, 8, 0, "=shipped + 30"},
      {"SHOWDUE", kCharacter, 8, 0, "=shipped + 30"},
      {"CHECKED", kNumeric, 4, 0, "qty > 0"},
  });
  append({{"NAME", "Ann"}, {"QTY", "   3"}, {"PRICE", "   4.50"}, {"SHIPPED", "19940305"}});
  append({{"NAME", "Robertson"}, {"QTY", "   1"}, {"PRICE", "   2.25"}, {"SHIPPED", "20000228"}});
  recalculateComputedFields(&c);
  struct Expect { uint32_t record; const char* field; std::string bytes; };
  const Expect expected[] = {
      {1, "TOTAL", "    13.50"},
      {1, "TWICE", "    27.00"},
      {1, "LABEL", "Ann!  "},
      {1, "BIG", "T"},
      {1, "DUE", "19940404"},
      {1, "CHECKED", "    "},  // a test qualifier computes nothing
      {2, "TOTAL", "     2.25"},
      {2, "TWICE", "     4.50"},
      {2, "LABEL", "Robert"},  // cut to the field's width
      {2, "BIG", "F"},
      {2, "DUE", "20000329"},
  };
  for (const Expect& e : expected) EXPECT_EQ(stored(e.record, e.field), e.bytes) << e.record << " " << e.field;
  // A date into a character field takes the computed-date format.
  char shown[32];
  // 34426 is the day number of 4 April 1994, the first record's shipping date plus 30. The
  // expected text comes from formatValue itself, so the test fixes which format is used, not how
  // it looks.
  formatValue(34426, kComputedDateFormat, shown, 8);
  std::string padded = std::string(shown) + std::string(8 - std::min<size_t>(8, std::strlen(shown)), ' ');
  EXPECT_EQ(stored(1, "SHOWDUE"), padded);
  EXPECT_TRUE(takeModuleMessages().empty());
}

// Storing a new COUNT changes the key of the index that is current during the run. A walk that
// followed the changing keys could meet a record again and leave 2, so every record must end at
// exactly 1. The warning comes once, not once for each of the five records.
TEST_F(ComputedFields, EveryRecordOnceThroughAnIndexOnAComputedField) {
  // COUNT names itself: it is computed from its old value, after one warning.
  create({{"NAME", kCharacter, 8, 0, ""}, {"COUNT", kNumeric, 5, 0, "=count + 1"}}, "COUNT");
  for (const char* name : {"a", "b", "c", "d", "e"}) append({{"NAME", name}, {"COUNT", "    0"}});
  ASSERT_EQ(setCurrentIndex(&c, 1), 0);
  recalculateComputedFields(&c);
  for (uint32_t n = 1; n <= 5; ++n) EXPECT_EQ(stored(n, "COUNT"), "    1") << n;
  std::vector<ModuleMessage> messages = takeModuleMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].id, 354);
  EXPECT_EQ(messages[0].text, "Can not process circular reference\nin field 'COUNT'\nCheck field definition and try again.");
}

// A and B need each other, so neither has a first value to start from. Computing A even once would
// show, as 2 + 1 gives 3 in place of the stored 1. Message 355 names no field, unlike 354 for a
// field that refers to itself.
TEST_F(ComputedFields, CircularReferenceStopsTheRecalculation) {
  create({{"A", kNumeric, 4, 0, "=b + 1"}, {"B", kNumeric, 4, 0, "=a + 1"}, {"C", kNumeric, 4, 0, "=5"}});
  append({{"A", "   1"}, {"B", "   2"}});
  append({{"A", "   1"}, {"B", "   2"}});
  recalculateComputedFields(&c);
  for (uint32_t n = 1; n <= 2; ++n) {
    EXPECT_EQ(stored(n, "A"), "   1") << n;
    EXPECT_EQ(stored(n, "B"), "   2") << n;
  }
  std::vector<ModuleMessage> messages = takeModuleMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].id, 355);
}

TEST_F(ComputedFields, FailedOrUnfitValuesLeaveTheFieldUnchanged) {
  create({
      {"QTY", kNumeric, 4, 0, ""},
      {"RATIO", kNumeric, 6, 2, "=10 / qty"},
      {"WIDE", kNumeric, 3, 0, "=qty * 1000"},
      {"ODD", kCharacter, 4, 0, "=1 +"},
  });
  append({{"QTY", "   0"}, {"RATIO", "  9.99"}, {"WIDE", "  7"}, {"ODD", "keep"}});
  append({{"QTY", "   4"}, {"RATIO", "  9.99"}, {"WIDE", "  7"}, {"ODD", "keep"}});
  recalculateComputedFields(&c);
  EXPECT_EQ(stored(1, "RATIO"), "  9.99");  // division by zero
  EXPECT_EQ(stored(2, "RATIO"), "  2.50");
  // The failed division in RATIO does not stop the rest of the record: WIDE is still computed, 0 *
  // 1000.
  EXPECT_EQ(stored(1, "WIDE"), "  0");
  EXPECT_EQ(stored(2, "WIDE"), "  7");  // 4000 does not fit three places
  EXPECT_EQ(stored(2, "ODD"), "keep");  // does not compile
}

// Dependencies are positions in the form counted from 0, so B lists A and C as 0 and 2; the quoted
// "a" and 'c' add nothing. B and C refer to each other, yet the rules are still built. D is a
// test: it lists no dependencies although it names A, but its code is compiled.
TEST_F(ComputedFields, DependencyListsNameFormPositions) {
  create({{"A", kNumeric, 4, 0, ""}, {"B", kNumeric, 4, 0, "=a + c + \"a\" + 'c'"}, {"C", kNumeric, 4, 0, "=b"},
          {"D", kNumeric, 4, 0, "a > 1"}});
  std::vector<FieldRule> rules = buildFieldRules();
  ASSERT_EQ(rules.size(), 4u);
  EXPECT_EQ(rules[0].kind, 0);
  EXPECT_EQ(rules[1].kind, 2);
  EXPECT_EQ(rules[1].dependencies, (std::vector<int>{0, 2}));
  EXPECT_EQ(rules[2].dependencies, (std::vector<int>{1}));
  EXPECT_EQ(rules[3].kind, 1);
  EXPECT_TRUE(rules[3].dependencies.empty());
  EXPECT_NE(rules[3].code[0], kOpEnd);
}

TEST_F(ComputedFields, MemoFieldsDeliverTheirText) {
  create({{"NAME", kCharacter, 8, 0, ""}, {"NOTES", kMemo, 10, 0, ""}});
  std::memset(recordBuffer(&c), ' ', c.recordLength);
  set("NAME", "Ann");
  std::strcpy(memoBuffer(&c), "A long story");
  ASSERT_EQ(writeMemo(&c, findFieldByName("NOTES")), 0);
  ASSERT_EQ(writeRecord(&c, 1), 0);
  char result[kMemoBufferBytes];
  EXPECT_EQ(evaluateFormulaText(&c, "notes", result), kTypeMemo);
  EXPECT_STREQ(result, "A long story");
  // Six bytes hold five characters and the closing zero; the cut text still counts as a memo
  // result.
  char small[6];
  EXPECT_EQ(evaluateFormulaText(&c, "notes", small), kTypeMemo);
  EXPECT_STREQ(small, "A lon");
  // Here the memo field is not the first item, the case tokenizeFormula refuses.
  EXPECT_EQ(evaluateFormulaText(&c, "name + notes", result), -2);
}

}  // namespace

