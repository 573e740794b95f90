// What the module reports as saved is on the disk: appends and updates on a disk that
// fills up, and a close whose last writes fail.
#include "sample_database.h"

#include <w16/kernel_testing.h>

using namespace kvdbmn;

namespace {

struct SavedRecords : SampleDatabase {
  void TearDown() override {
    w16_limit_written_bytes(-1);
    w16_fail_write(0);
    SampleDatabase::TearDown();
  }

  // Appends people named P1, P2, ...; the numbers of those writeRecord accepted.
  std::vector<int> appendMany(int count) {
    std::vector<int> accepted;
    for (int i = 1; i <= count; ++i) {
      std::memset(recordBuffer(&c), ' ', c.recordLength);
      setField("NAME", "P" + std::to_string(i));
      setAge(i);
      if (writeRecord(&c, 1) == 0) accepted.push_back(i);
    }
    return accepted;
  }

  // The names the table holds after a fresh open.
  std::vector<std::string> namesOnDisk() {
    std::vector<std::string> names;
    for (uint32_t n = 1; n <= c.total; ++n) {
      uint8_t removed = 0;
      if (gotoRecord(&c, n, &removed) == 0) names.push_back(current());
    }
    return names;
  }
};

TEST_F(SavedRecords, AppendsAcceptedOnAFillingDiskAreAllThereAfterClose) {
  w16_limit_written_bytes(900);
  std::vector<int> accepted = appendMany(50);
  ASSERT_LT(accepted.size(), 50u) << "the disk never filled";
  // Close reports a failure to write what it still held, and keeps the database open.
  takeModuleMessages();
  int closed = closeDatabase(&c);
  if (closed == 0) {
    EXPECT_TRUE(c.table);
    EXPECT_FALSE(takeModuleMessages().empty());
    w16_limit_written_bytes(-1);
    ASSERT_TRUE(closeDatabase(&c));
  }
  w16_limit_written_bytes(-1);
  ASSERT_EQ(initContext(), 1);
  ASSERT_EQ(openDatabase(&c, path, OpenPurpose::use), OpenResult::opened);
  std::vector<std::string> expected;
  for (int i : accepted) expected.push_back("P" + std::to_string(i));
  std::vector<std::string> names = namesOnDisk();
  names.resize(std::min(names.size(), expected.size() + 50));
  for (std::string& n : names) n.erase(n.find_last_not_of(' ') + 1);
  // Every accepted record is there; an index holds no key of a record that is not.
  for (const std::string& e : expected)
    EXPECT_NE(std::find(names.begin(), names.end(), e), names.end()) << e;
  expectIndexesAgreeWithTable();
}

TEST_F(SavedRecords, AnUpdateThatCannotReachTheDiskIsNotReportedSaved) {
  appendAll(kPeople);
  uint8_t removed = 0;
  ASSERT_EQ(gotoRecord(&c, 2, &removed), 0);
  setField("NAME", "Changed");
  w16_limit_written_bytes(0);
  EXPECT_NE(writeRecord(&c, 0), 0);
  w16_limit_written_bytes(-1);
  reopen();
  ASSERT_EQ(gotoRecord(&c, 2, &removed), 0);
  EXPECT_NE(current().substr(0, 7), "Changed");
  expectIndexesAgreeWithTable();
}

// An append the disk refused is saved again by the entry's next save of the same record:
// once there is room, it is there once, with its keys.
TEST_F(SavedRecords, AnAppendSavedAgainAfterAFullDiskIsThereOnce) {
  appendAll(kPeople);
  std::memset(recordBuffer(&c), ' ', c.recordLength);
  setField("NAME", "Late");
  setAge(33);
  w16_limit_written_bytes(0);
  EXPECT_NE(writeRecord(&c, 1), 0);
  EXPECT_NE(writeRecord(&c, 1), 0);  // tried again on the full disk
  w16_limit_written_bytes(-1);
  ASSERT_EQ(writeRecord(&c, 1), 0);
  expectIndexesAgreeWithTable();
  reopen();
  EXPECT_EQ(c.total, 6u);
  EXPECT_EQ(namesOnDisk().back().substr(0, 4), "Late");
  expectIndexesAgreeWithTable();
}

}  // namespace

