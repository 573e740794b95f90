// Selecting records by an index range and a formula, sorting them, and the selection
// offered to other programs by path.
#include "record_selection.h"

#include <kvdbmn.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../tests/sample_database.h"
#include "module_state.h"

using namespace kvdbmn;

namespace {

// Runs selections over nine known records and compares the record numbers, in order, with lists
// worked out by hand. The tests go from selectRecords alone, through removed records and
// sortRecordList, to _PROCESSCRITERIA, which does both steps for a database given by path and
// returns a global memory list. Tests of the lower calls work on the fixture's own context. The
// last test also checks that the module's open database keeps its index and record, so it marks
// the database open first and closed again at the end.
struct RecordSelection : SampleDatabase {
  void SetUp() override {
    SampleDatabase::SetUp();
    // 1 Smith 40, 2 Adams 30, 3 Jones 40, 4 Brown 25, 5 Smith 50, then:
    appendAll(kPeople);
    // The literal is split after \xF6 because b and e are hex digits too and would otherwise be
    // read as part of the escape.
    appendAll({{"M\xF6" "bel", 33, "19940305"}, {"Taylor", 60, "19940101"}, {"Morris", 20, "19500101"},
               {"Neg", -5, "19400101"}});
  }
  // Returns the selected numbers cut to the reported count; the call's own result goes to answer
  // when the caller wants it.
  std::vector<uint32_t> select(int index, const char* start, const char* end, const char* formula,
                               int kind = kActiveRecords, int* answer = nullptr) {
    std::vector<uint32_t> list(c.total + 1);
    SelectionRange range{index, start, end, formula};
    // A count the call never set would stay 99 and stretch the list with zeros, so it cannot pass
    // for an empty selection.
    uint32_t count = 99;
    int rc = selectRecords(&c, list, range, kind, &count);
    if (answer) *answer = rc;
    list.resize(count);
    return list;
  }
};

using List = std::vector<uint32_t>;

// Each row gives index, start, end and formula, then the expected result and list. Index 0 means
// record numbers, 1 the names, 2 the ages.
TEST_F(RecordSelection, RangesAndFormulas) {
  struct Case { const char* name; int index; const char* start; const char* end; const char* formula; int answer; List expected; };
  // With an index the list comes in key order, so ages 25 to 40 give 4, 2, 6, 1, 3. A to M* gives
  // 2, 4, 3, 8, 6, and AGE >= 30 drops Brown (25) and Morris (20). In AGE / (AGE - 40) > 0,
  // records 1 and 3 divide by zero and are left out, while Neg passes, as -5 / -45 is positive.
  // The answer is 0 for a range that holds nothing and for an unusable formula.
  const Case cases[] = {
      // Name keys in order: ADAMS 2, BROWN 4, JONES 3, MORRIS 8, MÖBEL 6, NEG 9, SMITH 1 5, TAYLOR 7.
      {"A to M* takes every M, Möbel too", 1, "A", "M*", "", 1, {2, 4, 3, 8, 6}},
      {"Sm* with no end runs to the last key", 1, "Sm*", "", "", 1, {1, 5, 7}},
      {"an end held by two records takes both", 1, "", "smith", "", 1, {2, 4, 3, 8, 6, 9, 1, 5}},
      {"an end between keys", 1, "B", "K", "", 1, {4, 3}},
      {"a start past every key", 1, "Z", "", "", 0, {}},
      {"a start after the end", 1, "m", "B", "", 0, {}},
      {"an end before every key", 1, "", "AA", "", 0, {}},
      {"record numbers", 0, "2", "4", "", 1, {2, 3, 4}},
      {"record numbers backwards", 0, "5", "3", "", 0, {}},
      {"an end past the table", 0, "7", "100", "", 1, {7, 8, 9}},
      {"a formula", 0, "", "", "AGE > 35", 1, {1, 3, 5, 7}},
      {"a formula in a range", 1, "A", "M*", "AGE >= 30", 1, {2, 3, 6}},
      {"a number is no selection formula", 0, "", "", "AGE", 0, {}},
      {"a failed evaluation selects nothing", 0, "", "", "AGE / (AGE - 40) > 0", 1, {5, 7, 9}},
      {"a formula that does not compile", 0, "", "", "AGE >", 0, {}},
      {"age index by number", 2, "25", "40", "", 1, {4, 2, 6, 1, 3}},
  };
  for (const Case& k : cases) {
    int answer = -1;
    EXPECT_EQ(select(k.index, k.start, k.end, k.formula, kActiveRecords, &answer), k.expected) << k.name;
    EXPECT_EQ(answer, k.answer) << k.name;
    EXPECT_EQ(c.currentIndex, 0) << k.name;  // the index current before is current again
  }
}

// Removed records stay in the table and in the indexes. The kind decides which ones a selection
// returns, on top of range and formula: of the removed 3 and 6, only Jones with 40 passes AGE >
// 35.
TEST_F(RecordSelection, RemovedRecordsByKind) {
  uint8_t removed = 0;
  ASSERT_EQ(gotoRecord(&c, 3, &removed), 0);
  ASSERT_EQ(removeRecord(&c), 0);
  ASSERT_EQ(gotoRecord(&c, 6, &removed), 0);
  ASSERT_EQ(removeRecord(&c), 0);
  EXPECT_EQ(select(0, "", "", ""), (List{1, 2, 4, 5, 7, 8, 9}));
  EXPECT_EQ(select(1, "A", "M*", ""), (List{2, 4, 8}));
  EXPECT_EQ(select(0, "", "", "", kRemovedRecords), (List{3, 6}));
  EXPECT_EQ(select(1, "", "", "", kRemovedRecords), (List{3, 6}));
  EXPECT_EQ(select(0, "", "", "AGE > 35", kRemovedRecords), (List{3}));
}

// Bit 0 of the directions belongs to the first key, bit 1 to the second, bit 2 to the third; a set
// bit means ascending. So 2 sorts the first key downwards and the second upwards.
TEST_F(RecordSelection, SortByKeysAndDirections) {
  List all = select(0, "", "", "");
  ASSERT_EQ(all.size(), 9u);
  auto sorted = [&](std::vector<const char*> fields, uint8_t directions) {
    // Field numbers of up to three keys; 0xFF marks a slot without a key.
    uint8_t sort[3] = {0xFF, 0xFF, 0xFF};
    for (size_t i = 0; i < fields.size(); ++i) sort[i] = uint8_t(findFieldByName(fields[i])->fieldNumber);
    // Sorts a copy, so each call starts from the same record order.
    List list = all;
    sortRecordList(&c, list, sort, directions, uint32_t(list.size()));
    return list;
  };
  // Ages as numbers, the negative one with its leading blank first.
  EXPECT_EQ(sorted({"AGE"}, 1).front(), 9u);
  EXPECT_EQ(sorted({"AGE"}, 1).back(), 7u);
  // Equal first keys are ordered by the second; descending first, ascending second.
  EXPECT_EQ(sorted({"AGE", "NAME"}, 2), (List{7, 5, 3, 1, 6, 2, 4, 8, 9}));
  // The two Smiths show the second key at work: with age descending, record 5 (50) comes before
  // record 1 (40); with 7, all ascending, they change places.
  EXPECT_EQ(sorted({"NAME", "AGE"}, 1), (List{2, 4, 3, 8, 6, 9, 5, 1, 7}));
  EXPECT_EQ(sorted({"NAME", "AGE", "BORN"}, 7), (List{2, 4, 3, 8, 6, 9, 1, 5, 7}));
  // Case does not order text.
  setCurrentIndex(&c, 0);
  uint8_t removed = 0;
  ASSERT_EQ(gotoRecord(&c, 2, &removed), 0);
  // Compared by character code, "adams" would come after the capitalised names; it has to stay
  // first.
  setField("NAME", "adams");
  ASSERT_EQ(writeRecord(&c, 0), 0);
  EXPECT_EQ(sorted({"NAME"}, 1).front(), 2u);
  // No usable key leaves the list as it was.
  EXPECT_EQ(sorted({}, 7), all);
}

// Goes through the exported calls as another program would: prepare the criteria, get a list, read
// it, give it back.
TEST_F(RecordSelection, ProcessCriteriaOnTheOpenDatabase) {
  markDatabaseOpen(true);  // the module shows the database
  CRITERIA criteria;
  // Filled with a pattern first, so that a byte _INITCRITERIA does not set is noticed in the
  // checks below.
  std::memset(&criteria, 0x55, sizeof criteria);
  _INITCRITERIA(&criteria);
  // Checked by byte offset, so a change in the structure's order or packing fails here as well as
  // a wrong value.
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&criteria);
  EXPECT_EQ(bytes[0], 0x00);
  EXPECT_EQ(bytes[1], 0x01);
  for (int i = 2; i < 208; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(bytes[208], 0xFF);
  EXPECT_EQ(bytes[210], 0xFF);
  EXPECT_EQ(bytes[211], 7);

  // Index 2 and record 4 differ from what the criteria use, so a call that moved the module's own
  // database would show.
  setCurrentIndex(&c, 2);
  uint8_t removed = 0;
  ASSERT_EQ(gotoRecord(&c, 4, &removed), 0);
  criteria.index = 1;
  std::strcpy(criteria.start, "A");
  std::strcpy(criteria.end, "M*");
  std::strcpy(criteria.formula, "AGE > 0");
  criteria.sort[0] = uint8_t(findFieldByName("AGE")->fieldNumber);
  criteria.directions = 6;  // the first key descending
  DWORD count = 0;
  // All five names from A to M* have an age above 0. By descending age that is Jones 40, Möbel 33,
  // Adams 30, Brown 25, Morris 20.
  HGLOBAL list = _PROCESSCRITERIA(path.c_str(), &criteria, &count);
  ASSERT_NE(list, 0);
  ASSERT_EQ(count, 5u);
  auto* entries = static_cast<const uint32_t*>(GlobalLock(list));
  // The numbers are copied out while the block is locked; the pointer must not be used after the
  // unlock.
  EXPECT_EQ(List(entries, entries + count), (List{3, 6, 2, 4, 8}));
  GlobalUnlock(list);
  _DESTROYRECORDLIST(list);
  // The caller's criteria come back unchanged, with the star still in the end value.
  EXPECT_STREQ(criteria.end, "M*");
  // The module's database is where it was.
  EXPECT_EQ(dbContext().currentIndex, 2);
  EXPECT_EQ(dbContext().currentRecord, 4u);

  // Nothing matching: still a list, with count 0.
  std::strcpy(criteria.formula, "AGE > 1000");
  list = _PROCESSCRITERIA(path.c_str(), &criteria, &count);
  // Callers have to tell failure by the handle, not by the count, and must destroy an empty list
  // too.
  EXPECT_NE(list, 0);
  EXPECT_EQ(count, 0u);
  _DESTROYRECORDLIST(list);
  // A database that cannot be opened.
  EXPECT_EQ(_PROCESSCRITERIA((folder / "NONE.KDF").c_str(), &criteria, &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(databaseOpen());
  markDatabaseOpen(false);
}

}  // namespace

