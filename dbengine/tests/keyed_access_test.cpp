/*
 * Runs a table and its name index through the calls that use both at once. The fixture creates and
 * opens the two files anew for each test, and its helpers build the key and the record from the
 * same name so that they agree. Records go in by key, are looked up by key and are then walked in
 * key order in both directions. The calls share the slot tables and the index's current position,
 * so a search or step decides where the next step starts.
 */
#include <kvdbw.h>

#include "engine_test_helper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kvdbw_test;

namespace {

// A table of names with an index on them, kept together through _DBPUTRK.
class KeyedTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = test_folder();
    const DBFIELDDEF fields[] = {field("NAME", 'C', 8), field("AGE", 'N', 3)};
    // Both files must exist before they are opened. The key length 8 equals the width of NAME, so
    // a key is the first eight bytes of its record.
    ASSERT_EQ(_DBCREAT(dos(folder + "/p.dbf").c_str(), 2, fields), DB_OK);
    ASSERT_EQ(_DBICREAT(dos(folder + "/p.ndx").c_str(), "NAME", 8, 'C'), DB_OK);
    ASSERT_EQ(_DBOPEN(dos(folder + "/p.dbf").c_str(), &table, slots.tables), DB_OK);
    ASSERT_EQ(_DBIOPEN(dos(folder + "/p.ndx").c_str(), &index, slots.indexes), DB_OK);
  }

  static std::string key(const char* name) {
    std::string k = name;
    // Keys are compared at full width, so a short name needs its blanks: "BOB" becomes "BOB" and
    // five blanks.
    k.resize(8, ' ');
    return k;
  }
  static std::string image(const char* name, int age) {
    char text[12];
    // Eight characters of name and three of age make 11, and the NUL fills the twelfth byte. The
    // deletion mark is not part of the image; the calls return it separately.
    std::snprintf(text, sizeof text, "%-8s%3d", name, age);
    return text;
  }

  WORD put(const char* name, int age) {
    std::string k = key(name), rec = image(name, age);
    return _DBPUTRK(table, index, k.data(), rec.data(), slots.tables);
  }

  std::string folder;
  SlotTables slots;
  LPVOID table = nullptr, index = nullptr;
};

}  // namespace

TEST_F(KeyedTest, PutByKeyAppendsNewKeysAndUpdatesKnownOnes) {
  ASSERT_EQ(put("CAROL", 30), DB_OK);
  ASSERT_EQ(put("ALICE", 41), DB_OK);
  ASSERT_EQ(put("BOB", 25), DB_OK);
  ASSERT_EQ(put("ALICE", 42), DB_OK) << "known key: the record is overwritten";
  DWORD size;
  ASSERT_EQ(_DBSIZE(table, &size, slots.tables), DB_OK);
  // Four puts but three names: the second ALICE added no record.
  EXPECT_EQ(size, 3u);

  char rec[12] = {};
  BYTE deleted;
  std::string k = key("ALICE");
  ASSERT_EQ(_DBGETRK(table, index, k.data(), rec, &deleted, slots.tables), DB_OK);
  EXPECT_EQ(std::string(rec, 11), image("ALICE", 42));
  // ALAN sorts just before ALICE, so a search that settled for the next greater key would wrongly
  // return her record.
  k = key("ALAN");
  EXPECT_EQ(_DBGETRK(table, index, k.data(), rec, &deleted, slots.tables), DB_NOTFOUND) << "next key is not a hit";
  k = key("ZED");
  EXPECT_EQ(_DBGETRK(table, index, k.data(), rec, &deleted, slots.tables), DB_NOTFOUND) << "past the end";

  std::vector<std::string> forward, backward;
  ASSERT_EQ(_DBREWIND(index, slots.indexes), DB_OK) << "the search left the position past the end";
  while (_DBGETNR(table, index, rec, &deleted, slots.tables) == DB_OK) forward.emplace_back(rec, 11);
  EXPECT_EQ(forward, (std::vector<std::string>{image("ALICE", 42), image("BOB", 25), image("CAROL", 30)}));
  EXPECT_EQ(_DBGETNR(table, index, rec, &deleted, slots.tables), DB_EOF);
  // Running off the end leaves the position behind the last key, so the first step back returns
  // CAROL and not BOB.
  WORD rc;
  while ((rc = _DBGETPR(table, index, rec, &deleted, slots.tables)) == DB_OK) backward.emplace_back(rec, 11);
  EXPECT_EQ(rc, DB_BOF);
  EXPECT_EQ(backward, (std::vector<std::string>{image("CAROL", 30), image("BOB", 25), image("ALICE", 42)}));
}

TEST_F(KeyedTest, RecordNumbersBeyondTheTableAreReported) {
  ASSERT_EQ(put("ALICE", 1), DB_OK);
  std::string k = key("GHOST");
  // Puts a key straight into the index for record 9 while the table holds one record, which
  // _DBPUTRK would not do.
  ASSERT_EQ(_DBAKEY(index, k.data(), 9, slots.indexes), DB_OK);
  char rec[12];
  BYTE deleted;
  EXPECT_EQ(_DBGETRK(table, index, k.data(), rec, &deleted, slots.tables), DB_BADKEYREC);
  std::string r = image("GHOST", 2);
  // The key is known, so this would be an update of record 9; it is refused, not turned into an
  // append.
  EXPECT_EQ(_DBPUTRK(table, index, k.data(), r.data(), slots.tables), DB_BADKEYREC);
  ASSERT_EQ(_DBREWIND(index, slots.indexes), DB_OK);
  // ALICE sorts before GHOST and her record exists, so the walk fails only at its second step.
  EXPECT_EQ(_DBGETNR(table, index, rec, &deleted, slots.tables), DB_OK);
  EXPECT_EQ(_DBGETNR(table, index, rec, &deleted, slots.tables), DB_BADKEYREC);
}

TEST_F(KeyedTest, HandlesAreChecked) {
  char rec[12];
  BYTE deleted;
  std::string k = key("A");
  EXPECT_EQ(__NDXOFF(index, slots.indexes), 0);
  // 0 means an open slot and 1 a bad handle. Four bytes further on is still inside the slot table
  // but not at the start of a slot.
  EXPECT_EQ(__NDXOFF(static_cast<uint8_t*>(index) + 4, slots.indexes), 1);
  EXPECT_EQ(_DBNKEY(static_cast<uint8_t*>(index) + 4, nullptr, nullptr, slots.indexes), DB_FAIL);
  EXPECT_EQ(_DBGETNR(table, index, rec, &deleted, slots.indexes), DB_FAIL) << "the table handle in the wrong table";
  SlotTables other;
  EXPECT_EQ(_DBGETNR(table, other.indexes, rec, &deleted, slots.tables), DB_FAIL) << "an index slot not in use";
  ASSERT_EQ(_DBICLOSE(index, slots.indexes), DB_OK);
  // Closing the index leaves the caller's pointer as it was, so the calls must notice from the
  // slot that it is no longer in use.
  EXPECT_EQ(_DBGETRK(table, index, k.data(), rec, &deleted, slots.tables), DB_FAIL) << "a closed index";
  EXPECT_EQ(_DBPUTRK(table, index, k.data(), rec, slots.tables), DB_FAIL);
  index = nullptr;
}
