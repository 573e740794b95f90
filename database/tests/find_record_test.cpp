/*
 * Checks findRecord in its two uses: with a null field the text is a record number to go to, and
 * with a field it is a value to look for. The tests build on the SampleDatabase fixture, append
 * the people table, move to a start record and then compare the status, the found code and the
 * current record. A search that fails must leave the current record where it was, because later
 * cases and callers go on from there.
 */
#include "find_record.h"

#include <gtest/gtest.h>

#include "sample_database.h"

using namespace kvdbmn;

namespace {

using FindRecord = SampleDatabase;

// Record 3 is removed first, so the active table has a gap inside its range. The first case moves
// to record 2, and each later case is refused and must stay there.
TEST_F(FindRecord, GoTo) {
  appendAll(kPeople);
  uint8_t removed = 0;
  ASSERT_EQ(gotoRecord(&c, 3, &removed), 0);
  ASSERT_EQ(removeRecord(&c), 0);
  struct Case { const char* text; int status; int found; uint32_t current; };
  // The found code stays at -1 when nothing is reported, is 11 for a number below the first record
  // and 9 for one that is removed or past the end. The long numbers are 2^32+2 and 2^64+2: cut to
  // 32 or 64 bits they would become 2, a real record.
  const Case cases[] = {{"2", 0, -1, 2}, {"0", kNotFound, 11, 2}, {"-5", kNotFound, 11, 2},
                        {"6", kNotFound, 9, 2}, {"3", kNotFound, 9, 2}, {"", kEmptyText, -1, 2},
                        // Beyond the table however long: never wrapped onto a record.
                        {"4294967298", kNotFound, 9, 2}, {"18446744073709551618", kNotFound, 9, 2},
                        {"99999999999999999999999999", kNotFound, 9, 2}};
  for (const Case& k : cases) {
    int found = -1;
    EXPECT_EQ(findRecord(&c, nullptr, k.text, kActiveRecords, &found, 0), k.status) << k.text;
    EXPECT_EQ(found, k.found) << k.text;
    EXPECT_EQ(c.currentRecord, k.current) << k.text;
    EXPECT_EQ(current(), "Adams") << k.text;
  }
}

TEST_F(FindRecord, ByFieldInEachMode) {
  appendAll(kPeople);  // 1 Smith 40, 2 Adams 30, 3 Jones 40, 4 Brown 25, 5 Smith 50
  // With kFromStart the start record does not matter; without it the search begins after the
  // current record, so "smith" from record 1 gives 5 and from 5 gives nothing.
  struct Case { const char* name; int index; bool reset; const char* field; const char* text; uint32_t start; int flags; int status; uint32_t expected; };
  const Case cases[] = {
      {"scan from the start", 0, false, "NAME", "smith", 5, kFromStart, 0, 1},
      {"scan after the current record", 0, false, "NAME", "smith", 1, 0, 0, 5},
      {"scan with no further match", 0, false, "NAME", "smith", 5, 0, kNotFound, 5},
      {"scan with a wildcard", 0, false, "NAME", "*o*", 1, 0, 0, 3},
      {"own index, plain text", 1, false, "NAME", "SMITH", 2, kFromStart, 0, 1},
      {"own index, next duplicate", 1, false, "NAME", "Smith", 1, 0, 0, 5},
      {"own index, no match", 1, false, "NAME", "Smyth", 2, kFromStart, kNotFound, 2},
      {"own index, wildcard walks the keys", 1, false, "NAME", "Sm*", 2, kFromStart, 0, 1},
      {"another field's index", 2, false, "NAME", "Jones", 1, kFromStart, 0, 3},
      {"reset index makes the field's index current", 0, true, "AGE", "40", 2, kFromStart, 0, 1},
      {"numeric field by scan", 0, false, "AGE", "25", 1, kFromStart, 0, 4},
      {"date field by display text", 0, false, "BORN", "03/03/80", 1, kFromStart, 0, 3},
  };
  for (const Case& k : cases) {
    // The index is chosen before the move to the start record, so that the move takes place under
    // the index the search will use.
    ASSERT_EQ(setCurrentIndex(&c, k.index), 0);
    uint8_t removed = 0;
    ASSERT_EQ(gotoRecord(&c, k.start, &removed), 0);
    findResetIndex() = k.reset;
    int found = 0;
    EXPECT_EQ(findRecord(&c, findFieldByName(k.field), k.text, kActiveRecords, &found, k.flags), k.status) << k.name;
    EXPECT_EQ(c.currentRecord, k.expected) << k.name;
    // The buffers hold the current record whatever the answer.
    uint8_t mark = 0;
    std::vector<char> stored(c.recordLength);
    // The stored bytes are read into a separate vector, which leaves the context's own buffers as
    // findRecord left them for the two comparisons.
    ASSERT_TRUE(readRecordInto(&c, c.currentRecord, stored.data(), &mark));
    EXPECT_EQ(std::memcmp(stored.data(), recordBuffer(&c), c.recordLength), 0) << k.name;
    EXPECT_EQ(std::memcmp(recordCopy(&c), recordBuffer(&c), c.recordLength), 0) << k.name;
    if (k.reset) {
      EXPECT_EQ(c.currentIndex, 2) << k.name;
    }
    // The setting is shared state outside the context, so it is switched back after the case.
    findResetIndex() = false;
  }
}

TEST_F(FindRecord, RemovedRecords) {
  appendAll(kPeople);
  uint8_t removed = 0;
  ASSERT_EQ(gotoRecord(&c, 3, &removed), 0);
  ASSERT_EQ(removeRecord(&c), 0);
  int found = 0;
  EXPECT_EQ(findRecord(&c, findFieldByName("NAME"), "Jones", kActiveRecords, &found, kFromStart), kNotFound);
  EXPECT_EQ(findRecord(&c, findFieldByName("NAME"), "Jones", kRemovedRecords, &found, kFromStart), 0);
  EXPECT_EQ(c.currentRecord, 3u);
}

}  // namespace

