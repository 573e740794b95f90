/*
 * Checks reading and writing of the database definition against a real file, people.kdf, and
 * against a definition built in memory. parseDefinition fills the shared context, which the tests
 * then inspect through the field, text and index lookups, and definitionBytes turns that context
 * back into bytes. The refusal tests patch or cut a copy of the fixture at known offsets, so the
 * offsets must follow the fixture if it is ever replaced. A context has to be discarded and set up
 * again before another definition is parsed.
 */
#include "kdf_file.h"

#include <gtest/gtest.h>

#include "fixture_files.h"
#include "index_table.h"

using namespace kvdbmn;

namespace {

// Stores the low byte first, as the file does: 30000 is 0x7530 and goes in as 0x30, 0x75. The
// caller must leave room for two bytes at the offset.
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

struct DefinitionFile : testing::Test {
  FreshContext context;
  std::vector<uint8_t> people = fixtureBytes("people.kdf");
  // Offsets in people.kdf: two text records (25 bytes each) after the fixed part, then
  // NAME (29), AGE (70), BORN (29), NOTES (29), then the index record.
  static constexpr size_t kFirstField = 579 + 25 + 25;
  // This comes to 629 + 157 = 786, which leaves 11 bytes of the 797 for the one index record: two
  // for the field number, then the name. AGE's 70 bytes are the usual 29 plus a 41-byte qualifier.
  static constexpr size_t kIndexRecord = kFirstField + 29 + 70 + 29 + 29;
};

TEST_F(DefinitionFile, ReadsTheFixture) {
  ASSERT_EQ(people.size(), 797u);
  ASSERT_EQ(parseDefinition(people), DefinitionRead::ok);
  DBCONTEXT& c = dbContext();
  EXPECT_EQ(c.fields, 4);
  EXPECT_EQ(c.memoFields, 1);
  EXPECT_EQ(c.textObjects, 2);
  EXPECT_EQ(c.reports, 1);
  EXPECT_STREQ(c.reportNames[0], "By name");
  EXPECT_EQ(c.total, 3u);
  EXPECT_EQ(c.active, 2u);
  EXPECT_EQ(c.currentIndex, 1);
  std::vector<std::string> order;
  // The walk follows the form's object list and translates each object to its definition through
  // fieldNumber, so it checks the list's links as well as the names.
  for (FIELDOBJ* o = firstFieldObject(); o; o = nextFieldObject(o)) order.push_back(fieldName(fieldDef(o->fieldNumber)));
  EXPECT_EQ(order, (std::vector<std::string>{"NAME", "AGE", "BORN", "NOTES"}));
  FIELDOBJ* age = findFieldByName("AGE");
  EXPECT_EQ(age->recordOffset, 28);
  EXPECT_EQ(age->qualifierKind, 1);
  EXPECT_STREQ(qualifierText(age), "AGE>=0");
  EXPECT_EQ(fieldDef(3)->type, 'M');
  EXPECT_EQ(fieldDef(3)->decimals, 1);
  ASSERT_EQ(c.indexes, 1);
  EXPECT_EQ(indexDesc(1)->fieldNumber, 0);
  EXPECT_STREQ(indexDesc(1)->name, "PEOPLE");
  EXPECT_EQ(indexDesc(1)->keyLength, 20);
  EXPECT_EQ(textOf(firstTextObject(formTextHead())), "Name:");
}

TEST_F(DefinitionFile, WritesTheFixtureBackByteForByte) {
  ASSERT_EQ(parseDefinition(people), DefinitionRead::ok);
  // parseDefinition is given bytes and no file name, so the test supplies the base name itself.
  // The seven bytes are the six letters and the closing zero.
  std::memcpy(dbContext().baseName, "PEOPLE", 7);
  EXPECT_EQ(definitionBytes(), people);
  std::vector<uint8_t> fixed(people.begin(), people.begin() + kDefinitionFixedBytes);
  EXPECT_EQ(definitionFixedPart(), fixed);
}

TEST_F(DefinitionFile, RefusesDamagedFiles) {
  // A case overwrites one or two bytes at an offset and names the exact refusal. The values sit
  // just past a limit where they can: 129 fields, current report 2 when there is one report,
  // current index 2 when there is one index.
  struct Case { const char* name; size_t at; int size; int value; DefinitionRead expected; };
  const Case cases[] = {
      {"a report's type name", 6 + 9, 2, 'R' | 'P' << 8, DefinitionRead::wrongType},
      {"negative field count", 557, 2, 0xFFFF, DefinitionRead::damaged},
      {"more fields than the table holds", 557, 2, 129, DefinitionRead::damaged},
      {"fields beyond the file", 557, 2, 20, DefinitionRead::damaged},
      {"four indexes", 559, 2, 4, DefinitionRead::damaged},
      {"current report beyond the count", 563, 2, 2, DefinitionRead::damaged},
      {"memo count that disagrees", 565, 2, 0, DefinitionRead::damaged},
      {"current index beyond the indexes", 577, 2, 2, DefinitionRead::damaged},
      {"text length beyond the file", 579, 2, 30000, DefinitionRead::damaged},
      {"negative text length", 579, 2, 0xFFFE, DefinitionRead::damaged},
      {"field number out of range", kFirstField, 2, 7, DefinitionRead::damaged},
      {"field number twice", kFirstField + 29, 2, 0, DefinitionRead::damaged},
      {"type code 5", kFirstField + 16, 1, 5, DefinitionRead::damaged},
      {"index on no field", kIndexRecord, 2, 9, DefinitionRead::badIndex},
      {"index name with a path", kIndexRecord + 2, 1, '\\', DefinitionRead::badIndex},
      {"index name with a drive", kIndexRecord + 3, 1, ':', DefinitionRead::badIndex},
      {"empty index name", kIndexRecord + 2, 1, 0, DefinitionRead::badIndex},
  };
  for (const Case& c : cases) {
    // A refused parse may already have filled part of the context, so each case begins with a new
    // one and an unpatched copy of the fixture.
    discardContext();
    initContext();
    std::vector<uint8_t> bytes = people;
    if (c.size == 1) bytes[c.at] = uint8_t(c.value);
    else put16(bytes, c.at, uint16_t(c.value));
    EXPECT_EQ(parseDefinition(bytes), c.expected) << c.name;
  }
  // The cuts fall at an empty file, inside the fixed part, one byte before its end, in the last
  // byte of the second text record (628) and inside the index record (791). Which refusal comes
  // back is left open.
  for (size_t cut : {size_t(0), size_t(105), size_t(578), kFirstField - 1, kIndexRecord + 5}) {
    discardContext();
    initContext();
    std::vector<uint8_t> bytes(people.begin(), people.begin() + cut);
    EXPECT_NE(parseDefinition(bytes), DefinitionRead::ok) << "cut at " << cut;
  }
}

TEST_F(DefinitionFile, AnyNonzeroQualifierLengthMeansFortyOneBytes) {
  std::vector<uint8_t> bytes = people;
  // The length is put at 5 although "AGE>=0" has six characters. Taking the 5 literally would
  // shorten the text and shift the records after it.
  put16(bytes, kFirstField + 29 + 27, 5);  // AGE's qualifier length
  ASSERT_EQ(parseDefinition(bytes), DefinitionRead::ok);
  EXPECT_STREQ(qualifierText(findFieldByName("AGE")), "AGE>=0");
}

TEST_F(DefinitionFile, ABuiltDefinitionReadsBack) {
  DBCONTEXT& c = dbContext();
  ASSERT_EQ(addField(kCharacter, "CITY", "", 30, rectOf(100, 500, 900, 700), 0), 0);
  // The leading equals sign makes this qualifier kind 2, checked after the round trip below; the
  // fixture's "AGE>=0" is kind 1.
  ASSERT_EQ(addField(kNumeric, "PRICE", "=CITY", 9, rectOf(100, 100, 900, 300), 2), 0);
  int16_t texts = 0;
  ASSERT_EQ(addTextObject(formTextHead(), &texts, "Price", rectOf(0, 100, 90, 300), 0, 0), 0);
  // addTextObject counts in the variable it is handed, so the total has to be copied into the
  // context before the definition is written.
  c.textObjects = texts;
  ASSERT_EQ(addIndex(findFieldByName("PRICE"), "SHOP"), 0);
  std::memcpy(c.baseName, "SHOP", 5);
  std::vector<uint8_t> bytes = definitionBytes();
  // PRICE stands above CITY on the form but was added second. Its offset is 30, right after CITY's
  // 30 characters, so a field's place in the record does not follow its place on the form.
  EXPECT_EQ(findFieldByName("PRICE")->recordOffset, 30);
  EXPECT_EQ(findFieldByName("CITY")->recordOffset, 0);
  discardContext();
  initContext();
  ASSERT_EQ(parseDefinition(bytes), DefinitionRead::ok);
  // The new context has lost the base name, and the second writing must start from the same state
  // as the first to give equal bytes.
  std::memcpy(dbContext().baseName, "SHOP", 5);
  EXPECT_EQ(definitionBytes(), bytes);
  EXPECT_EQ(findFieldByName("PRICE")->qualifierKind, 2);
}

// A plain name has one to eight characters and no dot, colon, slash, backslash or space, so it
// cannot carry a drive, a folder or an extension.
TEST(PlainBaseName, Cases) {
  struct Case { const char* name; bool plain; };
  const Case cases[] = {{"PEOPLE", true}, {"A", true}, {"12345678", true}, {"123456789", false}, {"", false},
                        {"..", false}, {"A.B", false}, {"C:X", false}, {"A\\B", false}, {"A/B", false}, {"A B", false}};
  for (const Case& c : cases) EXPECT_EQ(isPlainBaseName(c.name), c.plain) << c.name;
}

}  // namespace

