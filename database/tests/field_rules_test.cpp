/*
 * Checks the rules for the fields, text objects and indexes that a database definition holds in
 * memory. Objects live in a pool of the shared context and hang in lists sorted by their place on
 * the form, while a separate table describes the fields by number. Adding, moving, changing or
 * deleting an object must keep the list, the field table, the memo count and the index
 * descriptions in step. Every test starts with a fresh context from the fixture, so numbers and
 * counts begin at zero.
 */
#include <gtest/gtest.h>

#include "fixture_files.h"
#include "index_table.h"

using namespace kvdbmn;

namespace {

std::vector<std::string> formOrder() {
  std::vector<std::string> names;
  for (FIELDOBJ* o = firstFieldObject(); o; o = nextFieldObject(o)) names.push_back(fieldName(fieldDef(o->fieldNumber)));
  return names;
}

std::vector<std::string> textOrder(MEMHANDLE head) {
  std::vector<std::string> texts;
  for (TEXTOBJ* o = firstTextObject(head); o; o = nextTextObject(o)) texts.emplace_back(textOf(o));
  return texts;
}

struct FieldRules : testing::Test {
  FreshContext context;
};

TEST_F(FieldRules, ObjectsAreKeptInFormOrder) {
  struct Placed { const char* name; int16_t left, top; };
  // Order goes by top, then by left. TOP at 50 comes first, A at left 1000 precedes B at 2000, and
  // B2, placed exactly on B, stays behind it because it was added later.
  const Placed placed[] = {{"B", 2000, 100}, {"A", 1000, 100}, {"TOP", 5000, 50}, {"B2", 2000, 100}, {"LOW", 0, 900}};
  for (const Placed& p : placed) ASSERT_EQ(addField(kCharacter, p.name, "", 5, rectOf(p.left, p.top, p.left + 500, p.top + 200), 0), 0);
  EXPECT_EQ(formOrder(), (std::vector<std::string>{"TOP", "A", "B", "B2", "LOW"}));
  // The same rule for text objects, and moves re-sort.
  int16_t count = 0;
  for (const Placed& p : placed) ASSERT_EQ(addTextObject(formTextHead(), &count, p.name, rectOf(p.left, p.top, p.left + 500, p.top + 200), 0, 0), 0);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(textOrder(formTextHead()), (std::vector<std::string>{"TOP", "A", "B", "B2", "LOW"}));
  // The search ignores case, and a top of 50 or more for the others makes LOW at 0 the first
  // object.
  ASSERT_EQ(moveFieldObject(findFieldByName("low"), rectOf(0, 0, 10, 10)), 0);
  EXPECT_EQ(formOrder(), (std::vector<std::string>{"LOW", "TOP", "A", "B", "B2"}));
  // The first text is TOP, moved here onto the place of B and B2. A moved object goes behind
  // equals already there, so it lands after B2.
  ASSERT_EQ(moveTextObject(formTextHead(), firstTextObject(formTextHead()), rectOf(2000, 100, 2100, 200)), 0);
  EXPECT_EQ(textOrder(formTextHead()), (std::vector<std::string>{"A", "B", "B2", "TOP", "LOW"}));
  // An object that was never linked into the list has to be reported and not inserted.
  FIELDOBJ stranger{};
  EXPECT_EQ(moveFieldObject(&stranger, rectOf(0, 0, 1, 1)), kStatusNoObject);
}

TEST_F(FieldRules, DeletingAFieldRenumbersObjectsTableAndIndexes) {
  ASSERT_EQ(addField(kCharacter, "FIRST", "", 10, rectOf(0, 0, 100, 100), 0), 0);
  ASSERT_EQ(addField(kMemo, "SECOND", "", 10, rectOf(0, 200, 100, 300), 1), 0);
  ASSERT_EQ(addField(kNumeric, "THIRD", "THIRD>0", 6, rectOf(0, 400, 100, 500), 2), 0);
  // FIRST gets index 1 and THIRD index 2, so deleting FIRST removes one index and shifts the
  // other.
  ASSERT_EQ(addIndex(findFieldByName("FIRST"), "DB"), 0);
  ASSERT_EQ(addIndex(findFieldByName("THIRD"), "DB"), 0);
  ASSERT_EQ(dbContext().memoFields, 1);
  // Field numbers are positions in the table: SECOND goes from 1 to 0 and THIRD from 2 to 1. Every
  // stored number, in objects and indexes alike, has to follow.
  ASSERT_EQ(deleteField(findFieldByName("FIRST")), 1);
  DBCONTEXT& c = dbContext();
  EXPECT_EQ(c.fields, 2);
  EXPECT_EQ(fieldName(fieldDef(0)), "SECOND");
  EXPECT_EQ(fieldName(fieldDef(1)), "THIRD");
  EXPECT_EQ(fieldDef(1)->type, 'N');
  EXPECT_EQ(fieldDef(1)->width, 6);
  // The slot freed at the end must be blank, or it would still show THIRD a second time.
  EXPECT_EQ(fieldName(fieldDef(2)), "");
  EXPECT_EQ(findFieldByName("SECOND")->fieldNumber, 0);
  EXPECT_EQ(findFieldByName("THIRD")->fieldNumber, 1);
  ASSERT_EQ(c.indexes, 1);
  // The index of THIRD has moved from 2 to 1 and its field number from 2 to 1 as well.
  EXPECT_EQ(indexDesc(1)->fieldNumber, 1);
  EXPECT_EQ(indexDesc(2), nullptr);
  ASSERT_EQ(deleteField(findFieldByName("SECOND")), 1);
  EXPECT_EQ(c.memoFields, 0);
  EXPECT_EQ(findFieldByName("THIRD")->fieldNumber, 0);
  // The qualifier belongs to the object, so it survives two renumberings.
  EXPECT_STREQ(qualifierText(findFieldByName("THIRD")), "THIRD>0");
  // Deleting a field that is already gone returns 0 and is no error.
  EXPECT_EQ(deleteField(findFieldByName("SECOND")), 0);
}

TEST_F(FieldRules, FieldNames) {
  ASSERT_EQ(addField(kCharacter, "Name", "", 10, rectOf(0, 0, 1, 1), 0), 0);
  struct Case { const char* name; int expected; };
  // A result of -1 means the name is taken, whatever its case, and -2 that its form is wrong. Ten
  // characters are the most allowed; a backslash or an underscore may stand inside a name, but
  // neither an underscore nor a digit may begin it.
  const Case cases[] = {
      {"NAME", -1}, {"name", -1}, {"_NAME", -2}, {"1NAME", -2}, {"", -2}, {"A\\B", 0},
      {"A_1", 0}, {"A-B", -2}, {"ABCDEFGHIJ", 0}, {"ABCDEFGHIJK", -2},
  };
  for (const Case& c : cases) EXPECT_EQ(checkFieldName(nullptr, c.name), c.expected) << c.name;
  // The field being edited may keep its own name.
  EXPECT_EQ(checkFieldName(findFieldByName("NAME"), "NAME"), 0);
}

TEST_F(FieldRules, WidthsAndDefaults) {
  struct Case { uint8_t type; int requested; uint8_t stored; };
  // Character and numeric widths above 254 and 18 give 0, which means refused. Dates, logical
  // fields and memos ignore the request and have fixed widths of 8, 1 and 10.
  const Case cases[] = {{kCharacter, 254, 254}, {kCharacter, 255, 0}, {kNumeric, 18, 18}, {kNumeric, 19, 0},
                        {kDate, 3, 8}, {kLogical, 9, 1}, {kMemo, 1, 10}};
  // The type is printed as an int because a uint8_t would be streamed as a character.
  for (const Case& c : cases) EXPECT_EQ(storedFieldWidth(c.type, c.requested), c.stored) << int(c.type) << " " << c.requested;
  struct Default { int type; int width, decimals; };
  const Default defaults[] = {{kCharacter, 10, 0}, {kNumeric, 10, 0}, {kDate, 8, 0}, {kLogical, 1, 0}, {kMemo, 10, 1}, {-1, 77, 5}};
  for (const Default& d : defaults) {
    // The starting values 77 and 5 match no default, so the row for type -1 proves that an unknown
    // type leaves both untouched.
    int width = 77, decimals = 5;
    defaultFieldSize(d.type, &width, &decimals);
    EXPECT_EQ(width, d.width) << d.type;
    EXPECT_EQ(decimals, d.decimals) << d.type;
  }
}

TEST_F(FieldRules, TheFieldLimitCountsMemoFieldsTwice) {
  // The one memo counts as two. Before the last pass 123 fields count as 124, still below the
  // limit; after it 124 fields count as 125 and reach it.
  for (int i = 0; i < 124; ++i) {
    ASSERT_FALSE(fieldLimitReached()) << i;
    std::string name = "F" + std::to_string(i);
    ASSERT_EQ(addField(i == 0 ? kMemo : kLogical, name, "", 1, rectOf(0, int16_t(i * 10), 1, 1), 0), 0) << i;
  }
  EXPECT_TRUE(fieldLimitReached());  // 124 + 1
}

TEST_F(FieldRules, QualifiersAndReapply) {
  // A leading equals sign makes the qualifier kind 2, other text such as a comparison makes it
  // kind 1, and empty text clears it to 0 with no stored string.
  ASSERT_EQ(addField(kNumeric, "TOTAL", "=PRICE*2", 8, rectOf(0, 0, 1, 1), 2), 0);
  FIELDOBJ* o = findFieldByName("total");
  EXPECT_EQ(o->qualifierKind, 2);
  // Changing the type has to move the memo count both ways: up to 1 here, and back to 0 when the
  // field becomes a character field.
  ASSERT_EQ(reapplyField(o, kMemo, "TOTAL", "TOTAL<>0", 10, 1), 0);
  EXPECT_EQ(o->qualifierKind, 1);
  EXPECT_EQ(dbContext().memoFields, 1);
  EXPECT_EQ(fieldDisplayWidth(o), 10);
  ASSERT_EQ(reapplyField(o, kCharacter, "TOTAL", "", 30, 0), 0);
  EXPECT_EQ(o->qualifierKind, 0);
  EXPECT_EQ(qualifierText(o), nullptr);
  EXPECT_EQ(dbContext().memoFields, 0);
  EXPECT_EQ(fieldDisplayWidth(o), 30);
}

TEST_F(FieldRules, PoolExhaustionIsReportedAndChangesNothing) {
  MEMPOOL& pool = dbContext().pool;
  // With the limit at the size of the first block, the pool cannot grow by adding another.
  pool.byteLimit = pool.blocks[0].size;
  // Fill the block so that nothing more fits.
  while (poolAlloc(&pool, 200)) {}
  // Requests of 200 bytes can leave a gap that a small object would still fit, so tiny requests
  // use up the rest.
  while (poolAlloc(&pool, 2)) {}
  EXPECT_EQ(addField(kCharacter, "X", "X>1", 5, rectOf(0, 0, 1, 1), 0), kStatusNoMemory);
  int16_t count = 0;
  EXPECT_EQ(addTextObject(formTextHead(), &count, "hello", rectOf(0, 0, 1, 1), 0, 0), kStatusNoMemory);
  // The counts are checked because a field or text must not be counted before all of its memory
  // has been obtained.
  EXPECT_EQ(dbContext().fields, 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(firstFieldObject(), nullptr);
}

TEST_F(FieldRules, TextObjectsHitTestingAndTexts) {
  int16_t count = 0;
  // All three texts share one rectangle, so only the header and footer flags can tell them apart.
  // The last argument of textObjectAt selects among them: 0 for plain, 1 for header, 2 for footer.
  ASSERT_EQ(addTextObject(formTextHead(), &count, "ab", rectOf(0, 0, 100, 100), 0, 0), 0);
  ASSERT_EQ(addTextObject(formTextHead(), &count, "head", rectOf(0, 0, 100, 100), 1, 0), 0);
  ASSERT_EQ(addTextObject(formTextHead(), &count, "foot", rectOf(0, 0, 100, 100), 0, 1), 0);
  EXPECT_EQ(footerTextCount(), 1);
  // The far corner belongs to the rectangle, while 101 already lies outside it.
  POINT corner{100, 100};
  EXPECT_EQ(textOf(textObjectAt(formTextHead(), corner, 0)), "ab");
  EXPECT_EQ(textOf(textObjectAt(formTextHead(), corner, 1)), "head");
  EXPECT_EQ(textOf(textObjectAt(formTextHead(), corner, 2)), "foot");
  EXPECT_EQ(textObjectAt(formTextHead(), POINT{101, 0}, 0), nullptr);
  TEXTOBJ* ab = textObjectAt(formTextHead(), corner, 0);
  // An even length keeps its terminating NUL inside the allocation.
  EXPECT_EQ(poolObject<char>(ab->text)[2], '\0');
  // The first new text is as long as the old one and the second is longer, so both a text that
  // fits the old space and one that does not are covered.
  ASSERT_EQ(setTextObjectText(ab, "xy"), 0);
  ASSERT_EQ(setTextObjectText(ab, "longer text"), 0);
  EXPECT_EQ(textOf(ab), "longer text");
  EXPECT_STREQ(poolObject<char>(ab->text), "longer text");
  // Deleting a footer text lowers two counters, the caller's count from 3 to 2 and the footer
  // count from 1 to 0.
  ASSERT_EQ(deleteTextObject(formTextHead(), &count, textObjectAt(formTextHead(), corner, 2)), 1);
  EXPECT_EQ(footerTextCount(), 0);
  EXPECT_EQ(count, 2);
  // The footer count is reached through a reference and put back to zero, so that a failure above
  // does not affect later tests.
  footerTextCount() = 0;
}

TEST_F(FieldRules, FieldObjectAtIncludesEdges) {
  ASSERT_EQ(addField(kCharacter, "A", "", 5, rectOf(10, 10, 20, 20), 0), 0);
  ASSERT_EQ(addField(kCharacter, "B", "", 5, rectOf(15, 15, 30, 30), 0), 0);
  struct Case { POINT p; const char* expected; };
  // The point 20, 20 lies in both rectangles, and A wins because it comes first in form order.
  // Only points beyond A's edge reach B.
  const Case cases[] = {{{10, 10}, "A"}, {{20, 20}, "A"}, {{25, 25}, "B"}, {{9, 10}, nullptr}, {{31, 31}, nullptr}};
  for (const Case& c : cases) {
    FIELDOBJ* o = fieldObjectAt(c.p);
    if (!c.expected) EXPECT_EQ(o, nullptr);
    else EXPECT_EQ(fieldName(fieldDef(o->fieldNumber)), c.expected);
  }
}

TEST_F(FieldRules, IndexLimits) {
  // The fields are 150 wide so that the cap of 100 on the key length shows.
  for (const char* n : {"A", "B", "C", "D"}) ASSERT_EQ(addField(kCharacter, n, "", 150, rectOf(0, 0, 1, 1), 0), 0);
  EXPECT_EQ(addIndex(findFieldByName("A"), "DB"), 0);
  EXPECT_EQ(addIndex(findFieldByName("B"), "DB"), 0);
  EXPECT_EQ(addIndex(findFieldByName("C"), "DB"), 0);
  // Three indexes are the most a database takes. They are numbered from 1, so both 0 and 4 have no
  // description.
  EXPECT_EQ(addIndex(findFieldByName("D"), "DB"), kStatusIndexRefused);
  EXPECT_EQ(indexDesc(4), nullptr);
  EXPECT_EQ(indexDesc(0), nullptr);
  EXPECT_EQ(indexDesc(1)->keyLength, 100);  // capped
  EXPECT_EQ(indexOfField(findFieldByName("B")->fieldNumber), indexDesc(2));
  EXPECT_EQ(fieldName(indexFieldName(3)), "C");
}

}  // namespace

