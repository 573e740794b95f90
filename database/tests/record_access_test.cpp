/*
 * Runs navigation, removal, saving and memo storage against a database on disk that the
 * SampleDatabase fixture builds afresh for each test. The tests share one context: gotoRecord
 * makes a record current and loads the record buffer, setField edits that buffer, and writeRecord
 * saves it, with 0 for an update and 1 for an append. setCurrentIndex picks the order stepRecord
 * follows: 0 is record order, 1 NAME, 2 AGE. Some tests provoke failures with a null handle or an
 * impossible record number, then put the real value back.
 */
#include <gtest/gtest.h>

#include "sample_database.h"

using namespace kvdbmn;

namespace {

using RecordAccess = SampleDatabase;

TEST_F(RecordAccess, NoRecords) {
  EXPECT_EQ(c.total, 0u);
  for (int index : {0, 1}) {
    ASSERT_EQ(setCurrentIndex(&c, index), 0);
    EXPECT_EQ(stepRecord(&c, 1), kNoRecords);
    EXPECT_EQ(stepRecord(&c, 0), kNoRecords);
    EXPECT_EQ(c.currentRecord, 0u);
  }
}

TEST_F(RecordAccess, CharacterKeysAreUpperCaseAndBlankPadded) {
  char key[kKeyBytes];
  makeKey(key, "Smith", 10, kCharacter, false);
  EXPECT_STREQ(key, "SMITH     ");
  char a[kKeyBytes], b[kKeyBytes];
  // The last argument says which form the date has: stored digits with false, the form with
  // slashes with true. Both give the same eight-byte key, compared with memcmp because it is
  // binary and may hold zero bytes.
  makeKey(a, "19930102", 8, kDate, false);
  makeKey(b, "01/02/93", 8, kDate, true);
  EXPECT_EQ(std::memcmp(a, b, 8), 0);
  makeKey(a, "yyyymmdd", 8, kDate, false);
  EXPECT_EQ(std::string(a, 8), std::string(8, '\0'));
}

// Record order and index order, with removed records and duplicate keys.
TEST_F(RecordAccess, NavigationInBothOrders) {
  appendAll(kPeople);  // 1 Smith 40, 2 Adams 30, 3 Jones 40, 4 Brown 25, 5 Smith 50
  uint8_t removed = 0;
  ASSERT_EQ(gotoRecord(&c, 3, &removed), 0);
  ASSERT_EQ(removeRecord(&c), 0);  // Jones removed
  EXPECT_EQ(c.active, 4u);
  EXPECT_EQ(c.currentRecord, 4u);  // moved on to the next active record
  // Direction 1 steps forward, 0 back and 2 on to the next removed record, in the order of the
  // chosen index. For example, index 2 forward from record 1 (age 40) passes over removed Jones,
  // also 40, and lands on record 5. At either end, or when no removed record follows, the status
  // is nonzero and the current record stays put.
  struct Case { int index; uint32_t start; int direction; int status; uint32_t expected; };
  const Case cases[] = {
      {0, 1, 1, 0, 2},  {0, 2, 1, 0, 4},  {0, 4, 0, 0, 2},  {0, 5, 1, kMovedToLast, 5}, {0, 1, 0, kMovedToFirst, 1},
      {0, 2, 2, 0, 3},  {0, 4, 2, kNotFound, 4},
      // NAME order: Adams 2, Brown 4, (Jones 3 removed), Smith 1, Smith 5
      {1, 2, 1, 0, 4},  {1, 4, 1, 0, 1},  {1, 1, 1, 0, 5},  {1, 5, 1, kMovedToLast, 5}, {1, 1, 0, 0, 4},
      {1, 2, 0, kMovedToFirst, 2}, {1, 4, 2, 0, 3},
      // AGE order: 25 Brown 4, 30 Adams 2, 40 Smith 1, (40 Jones 3 removed), 50 Smith 5
      {2, 2, 1, 0, 1},  {2, 1, 1, 0, 5},  {2, 5, 0, 0, 1},  {2, 4, 0, kMovedToFirst, 4},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(setCurrentIndex(&c, k.index), 0);
    ASSERT_EQ(gotoRecord(&c, k.start, &removed), 0);
    EXPECT_EQ(stepRecord(&c, k.direction), k.status) << "index " << k.index << " from " << k.start << " dir " << k.direction;
    EXPECT_EQ(c.currentRecord, k.expected) << "index " << k.index << " from " << k.start << " dir " << k.direction;
  }
  struct Ends { int index; uint32_t first, last; };
  for (Ends e : {Ends{0, 1, 5}, Ends{1, 2, 5}, Ends{2, 4, 5}}) {
    ASSERT_EQ(setCurrentIndex(&c, e.index), 0);
    EXPECT_EQ(firstRecord(&c), 0);
    EXPECT_EQ(c.currentRecord, e.first) << e.index;
    EXPECT_EQ(lastRecord(&c), 0);
    EXPECT_EQ(c.currentRecord, e.last) << e.index;
    EXPECT_EQ(firstRemovedIfAny(&c), 0);
    EXPECT_EQ(c.currentRecord, 3u) << e.index;
  }
}

// Adams comes first in NAME order, so removal moves on to Brown, the next name. Unremoving goes
// back to record 2 and sets lastRemoved to 0, meaning none.
TEST_F(RecordAccess, RemoveAndUnremoveLast) {
  appendAll(kPeople);
  ASSERT_EQ(setCurrentIndex(&c, 1), 0);
  uint8_t removed = 0;
  ASSERT_EQ(gotoRecord(&c, 2, &removed), 0);  // Adams
  ASSERT_EQ(removeRecord(&c), 0);
  EXPECT_EQ(current(), "Brown");
  EXPECT_EQ(c.lastRemoved, 2u);
  ASSERT_EQ(unremoveLastRecord(&c), 0);
  EXPECT_EQ(c.currentRecord, 2u);
  EXPECT_EQ(c.active, 5u);
  EXPECT_EQ(c.lastRemoved, 0u);
  ASSERT_TRUE(readRecordInto(&c, 2, recordBuffer(&c), &removed));
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(firstRemovedIfAny(&c), kNothingRemoved);
  reopen();
  EXPECT_EQ(c.active, 5u);
}

// Record 1 goes from Smith, 40 to Zimmer, 99, so its old key must leave both indexes as the new
// one enters. An old key left behind would give the index walk one pair too many.
TEST_F(RecordAccess, UpdatesMoveTheirKeys) {
  appendAll(kPeople);
  uint8_t removed = 0;
  ASSERT_EQ(gotoRecord(&c, 1, &removed), 0);
  setField("NAME", "Zimmer");
  setAge(99);
  ASSERT_EQ(writeRecord(&c, 0), 0);
  expectIndexesAgreeWithTable();
  ASSERT_EQ(setCurrentIndex(&c, 1), 0);
  ASSERT_EQ(lastRecord(&c), 0);
  EXPECT_EQ(current(), "Zimmer");
}

TEST_F(RecordAccess, AFailedWriteLeavesTableAndIndexesAgreeing) {
  appendAll(kPeople);
  uint8_t removed = 0;
  ASSERT_EQ(gotoRecord(&c, 2, &removed), 0);
  setField("NAME", "Changed");
  c.currentRecord = 99;  // the engine refuses a record beyond the table
  EXPECT_NE(writeRecord(&c, 0), 0);
  c.currentRecord = 2;
  expectIndexesAgreeWithTable();
  // An append the table refuses (the table closed behind the module's back) adds no key.
  ASSERT_EQ(gotoRecord(&c, 2, &removed), 0);
  // Kept aside and put back, because the checks below and the fixture's close need the real table.
  LPVOID table = c.table;
  c.table = nullptr;
  EXPECT_NE(writeRecord(&c, 1), 0);
  c.table = table;
  EXPECT_EQ(c.total, 5u);
  expectIndexesAgreeWithTable();
}

TEST_F(RecordAccess, KeyAndUnremoveFailuresAreReported) {
  appendAll(kPeople);
  uint8_t removed = 0;
  ASSERT_EQ(gotoRecord(&c, 2, &removed), 0);
  INDEXDESC* name = indexDesc(1);
  LPVOID index = name->index;
  name->index = nullptr;  // the engine refuses every key of this index
  setField("NAME", "Other");
  EXPECT_EQ(writeRecord(&c, 0), kKeyFailed);
  EXPECT_EQ(writeRecord(&c, 1), kKeyFailed);
  name->index = index;
  // Unremove Last counts the record active only once its mark is cleared.
  ASSERT_EQ(gotoRecord(&c, 3, &removed), 0);
  ASSERT_EQ(removeRecord(&c), 0);
  // Read after the removal, so it is 4, and the failed unremove must leave it there. lastRemoved
  // stays 3, so the record is still remembered as the one to unremove.
  uint32_t active = c.active;
  LPVOID table = c.table;
  c.table = nullptr;
  EXPECT_EQ(unremoveLastRecord(&c), kUnremoveFailed);
  c.table = table;
  EXPECT_EQ(c.active, active);
  EXPECT_EQ(c.lastRemoved, 3u);
}

// Forty records share one NAME key, so the key alone cannot tell where stepping stands; the record
// number has to. Forward must meet each record once, and backward the same ones in reverse.
TEST_F(RecordAccess, SteppingThroughManyEqualKeys) {
  std::vector<Person> same;
  for (int i = 0; i < 40; ++i) same.push_back({"Same", 20 + i % 3, "19990101"});
  appendAll(same);
  ASSERT_EQ(setCurrentIndex(&c, 1), 0);
  ASSERT_EQ(firstRecord(&c), 0);
  std::vector<uint32_t> forward{c.currentRecord};
  while (stepRecord(&c, 1) == 0) {
    forward.push_back(c.currentRecord);
    if (forward.size() == 20) {
      // A write in between moves keys; stepping goes on from the current record.
      setAge(99);
      ASSERT_EQ(writeRecord(&c, 0), 0);
    }
  }
  ASSERT_EQ(forward.size(), 40u);
  std::vector<uint32_t> sorted = forward;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::vector<uint32_t> backward{c.currentRecord};
  while (stepRecord(&c, 0) == 0) backward.push_back(c.currentRecord);
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, forward);
}

TEST_F(RecordAccess, MemosAndTheCutMemo) {
  append(kPeople[0]);
  const FIELDOBJ* notes = findFieldByName("NOTES");
  std::strcpy(memoBuffer(&c), "A short note");
  ASSERT_EQ(writeMemo(&c, notes), 0);
  ASSERT_EQ(writeRecord(&c, 0), 0);
  // Cleared so that the text compared below can only come from the stored memo.
  std::memset(memoBuffer(&c), 0, kMemoBufferBytes);
  ASSERT_EQ(readMemo(&c, notes), 0);
  EXPECT_STREQ(memoBuffer(&c), "A short note");
  // A memo that fills the buffer (it may be longer in the file) is kept by its block
  // when it comes back unchanged.
  std::memset(memoBuffer(&c), 'x', kMemoBufferBytes - 1);
  memoBuffer(&c)[kMemoBufferBytes - 1] = '\0';
  ASSERT_EQ(writeMemo(&c, notes), 0);
  std::string reference(recordBuffer(&c) + notes->recordOffset, 10);
  ASSERT_EQ(readMemo(&c, notes), 0);
  ASSERT_EQ(writeMemo(&c, notes), 0);
  EXPECT_EQ(std::string(recordBuffer(&c) + notes->recordOffset, 10), reference);
  // One changed character is enough to store the memo anew, which shows in the ten-character
  // reference the record buffer holds for NOTES.
  memoBuffer(&c)[0] = 'y';
  ASSERT_EQ(writeMemo(&c, notes), 0);
  EXPECT_NE(std::string(recordBuffer(&c) + notes->recordOffset, 10), reference);
}

}  // namespace

