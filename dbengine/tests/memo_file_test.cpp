/*
 * Checks how memo texts are stored, by reading them back through the engine and by looking at the
 * file's bytes. The file consists of 512-byte blocks: block 0 is a header whose first four bytes
 * hold the next free block, and each text starts on a block of its own. Storing a text yields a
 * ten-character field with its block number, and that field is the key for reading it again. The
 * fixture creates and opens a new file for each test; tests that replace or inspect a closed file
 * close the handle first.
 */
#include <kvdbw.h>

#include "engine_test_helper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kvdbw_test;

namespace {

class MemoTest : public testing::Test {
 protected:
  void SetUp() override {
    path = test_folder() + "/m.dbt";
    ASSERT_EQ(_DBMCREAT(dos(path).c_str()), DB_OK);
    ASSERT_EQ(_DBMOPEN(dos(path).c_str(), &h, slots.memos), DB_OK);
  }

  std::string put(const std::string& text, WORD expected = DB_OK) {
    char field[10];
    EXPECT_EQ(_DBPUTM(h, text.c_str(), field, slots.memos), expected);
    // The field has no NUL, so its length is given. Use the result only when DB_OK was expected.
    return std::string(field, 10);
  }

  std::string get(const std::string& field, WORD* rc = nullptr) {
    static char text[DB_MEMO_TEXT + 16];
    // The buffer is static and keeps the last text, so it is refilled to stop an old answer from
    // passing as a new one.
    std::memset(text, '#', sizeof text);
    WORD r = _DBGETM(h, field.c_str(), text, slots.memos);
    if (rc) *rc = r;
    return r == DB_OK ? std::string(text) : "";
  }

  DWORD next_free_on_disk() {
    auto bytes = file_bytes(path);
    // The number is stored low byte first. The top byte is made unsigned before the shift, since
    // 128 or more would run into the sign bit of an int.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24;
  }

  std::string path;
  SlotTables slots;
  LPVOID h = nullptr;
};

}  // namespace

TEST_F(MemoTest, NewFileIsOneHeaderBlock) {
  auto bytes = file_bytes(path);
  ASSERT_EQ(bytes.size(), 512u);
  // The first free block is 1, right behind the header; the other 511 bytes are zero.
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 511);
}

TEST_F(MemoTest, TextsTakeWholeBlocks) {
  struct Case { size_t length; const char* field; DWORD next_free; };
  // A text takes its length plus two end bytes, rounded up to whole blocks: 1200 + 2 bytes need
  // three, so a text at block 5 moves the next free block to 8.
  const Case cases[] = {
      {510, "         1", 2},  // with the two end bytes: exactly one block
      {511, "         2", 4},  // spills into a second block
      {0, "         4", 5},
      {1200, "         5", 8},
  };
  for (const auto& c : cases) {
    // The letter depends on the length, so bytes from a neighbouring text would be noticed.
    std::string text(c.length, 'a' + char(c.length % 26));
    EXPECT_EQ(put(text), c.field) << c.length;
    EXPECT_EQ(next_free_on_disk(), c.next_free) << "the header follows every text";
    EXPECT_EQ(get(c.field), text) << c.length;
  }
  auto bytes = file_bytes(path);
  EXPECT_EQ(bytes[512 + 510], 0x1A);
  EXPECT_EQ(bytes[512 + 511], 0x1A);
  // Block 2 starts at byte 1024, so the last of its 511 letters is at 1534 and the second end byte
  // falls into block 3.
  EXPECT_EQ(bytes[1024 + 510], 'a' + 511 % 26);
  EXPECT_EQ(bytes[1535], 0x1A) << "both end bytes, also across a block boundary";
  EXPECT_EQ(bytes[1536], 0x1A);
  ASSERT_EQ(_DBMCLOSE(h, slots.memos), DB_OK);
  EXPECT_EQ(next_free_on_disk(), 8u);
}

TEST_F(MemoTest, TextLimitIsWhatGetCanReturnWhole) {
  std::string longest(4999, 'x');
  std::string field = put(longest);
  EXPECT_EQ(get(field), longest);
  put(std::string(5000, 'y'), DB_FAIL);
  // 4999 characters and two end bytes fill ten blocks, 1 to 10, so 11 was already the next free
  // block before the refusal.
  EXPECT_EQ(next_free_on_disk(), 11u) << "a refused text writes nothing";
}

TEST_F(MemoTest, LongerForeignTextsReadAsTheirStart) {
  // Another program's text of 6000 characters at block 1.
  std::vector<uint8_t> bytes(512, 0);
  // 6002 bytes take twelve blocks, which makes 13 the next free one.
  bytes[0] = 13;
  bytes.insert(bytes.end(), 6000, 'z');
  bytes.push_back(0x1A);
  bytes.push_back(0x1A);
  ASSERT_EQ(_DBMCLOSE(h, slots.memos), DB_OK);
  write_bytes(path, bytes);
  ASSERT_EQ(_DBMOPEN(dos(path).c_str(), &h, slots.memos), DB_OK);
  EXPECT_EQ(get("         1"), std::string(4999, 'z'));
}

TEST_F(MemoTest, MemoFieldsAreCheckedBeforeReading) {
  put("hello");
  struct Case { const char* field; WORD rc; const char* text; };
  // Blanks are skipped wherever they stand, so "  0  0 0 1" is block 1. The last number doesn't
  // fit in 32 bits. As get returns an empty text on failure too, rc is what tells a refused field
  // from a blank one.
  const Case cases[] = {
      {"         1", DB_OK, "hello"}, {"1         ", DB_OK, "hello"}, {"  0  0 0 1", DB_OK, "hello"},
      {"          ", DB_OK, ""},       // blank: no memo
      {"         0", DB_OK, ""},       // block 0 is the header
      {"        1x", DB_FAIL, ""},     {"        -1", DB_FAIL, ""},
      {"         9", DB_FAIL, ""},     // beyond the file
      {"9999999999", DB_FAIL, ""},
  };
  for (const auto& c : cases) {
    WORD rc;
    std::string text = get(c.field, &rc);
    EXPECT_EQ(rc, c.rc) << c.field;
    EXPECT_EQ(text, c.text) << c.field;
  }
}

TEST_F(MemoTest, TextEndsAtAPairOfEndBytes) {
  // The literal is split because c and d are hex digits and would otherwise become part of the
  // \x1a escape.
  std::string field = put("ab\x1a\x1a" "cd");
  EXPECT_EQ(get(field), "ab");
  field = put("a\x1a" "b");
  EXPECT_EQ(get(field), "a") << "a single end byte ends the text when read";
}

TEST_F(MemoTest, SlotsAreCheckedAndFreed) {
  EXPECT_EQ(__DBTOFF(h, slots.memos), 0);
  EXPECT_EQ(__DBTOFF(static_cast<uint8_t*>(h) + 1, slots.memos), 1);
  ASSERT_EQ(_DBMCLOSE(h, slots.memos), DB_OK);
  EXPECT_EQ(__DBTOFF(h, slots.memos), 1);
  char field[10];
  EXPECT_EQ(_DBPUTM(h, "x", field, slots.memos), DB_FAIL);
  LPVOID handles[DB_SLOTS];
  // Opening DB_SLOTS files works only if the slot closed above can be used again.
  for (auto& handle : handles) ASSERT_EQ(_DBMOPEN(dos(path).c_str(), &handle, slots.memos), DB_OK);
  LPVOID extra;
  EXPECT_EQ(_DBMOPEN(dos(path).c_str(), &extra, slots.memos), DB_FAIL) << "no free slot";
  for (auto& handle : handles) EXPECT_EQ(_DBMCLOSE(handle, slots.memos), DB_OK);
  h = nullptr;
  // The slots are free again, so this failure comes from the file name and not from a full slot
  // table.
  EXPECT_EQ(_DBMOPEN((dos(path) + "x").c_str(), &extra, slots.memos), DB_FAIL);
}
