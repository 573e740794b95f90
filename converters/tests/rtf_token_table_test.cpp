// KVRTF's token resources as the build makes them: the index, every word's token and
// default, and names the table cannot hold.
#include "rtf_control_words.h"
#include "rtf_reader.h"
#include "rtf_token_table.h"

#include <gtest/gtest.h>
#include <w16/windows.h>

namespace {

class TokenTableTest : public testing::Test {
 protected:
  void SetUp() override {
    library_ = LoadLibrary("KVRTF");
    // LoadLibrary reports errors as values below 32, so a nonzero handle is not yet a success.
    ASSERT_GE(library_, 32);
    ASSERT_TRUE(table_.load(library_));
  }
  // This also runs when SetUp failed, so a value that is only an error code must not be freed.
  void TearDown() override {
    if (library_ >= 32) FreeLibrary(library_);
  }
  HINSTANCE library_ = 0;
  kvrtf::TokenTable table_;
};

TEST_F(TokenTableTest, IndexGivesTheFirstRecordOfEachLength) {
  // Entry i is the position of the first word with i + 1 letters. Words of one letter take records
  // 0 to 4, and those of two letters 5 to 30. The 0 for lengths 14 to 16 means there are no such
  // words.
  const int16_t expected[16] = {0, 5, 31, 51, 86, 132, 166, 211, 240, 255, 262, 263, 264, 0, 0, 0};
  ASSERT_EQ(table_.index().size(), 16u);
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(table_.index()[i], expected[i]) << "length " << i + 1;
}

TEST_F(TokenTableTest, EveryWordIsFoundWithItsTokenAndDefault) {
  for (size_t i = 0; i < kvrtf::kControlWordCount; ++i) {
    const kvrtf::ControlWord& w = kvrtf::kControlWords[i];
    SCOPED_TRACE(std::string(w.name));
    const kvrtf::TokenEntry e = table_.find(w.name);
    // The expected token comes from the word's position in the list, so moving a word changes its
    // token.
    EXPECT_EQ(e.token, kvrtf::token_at(i));
    EXPECT_EQ(e.has_default, w.has_default);
    if (w.has_default) {
      EXPECT_EQ(e.default_value, w.default_value);
    }
  }
}

TEST_F(TokenTableTest, TokensCarryTheirClassAndRunningNumber) {
  struct Case {
    const char* name;
    uint16_t token;
  };
  // The high byte is the class and the low byte the number within it: 0x1919 is number 25 of class
  // 0x19.
  const Case cases[] = {
      {"rtf", 0x0100},      {"ansi", 0x0104},     {"fscript", 0x0208}, {"pict", 0x0600},
      {"wbmwidthbytes", 0x0618}, {"info", 0x1000}, {"operator", 0x1023}, {"s", 0x1700},
      {"dxfrtext", 0x1750}, {"b", 0x1900},        {"revised", 0x1919}, {"par", 0x2000},
      {"chftnsepc", 0x2014},
  };
  for (const Case& c : cases) EXPECT_EQ(table_.find(c.name).token, c.token) << c.name;
}

TEST_F(TokenTableTest, NamesOutsideTheTableGiveNoToken) {
  // These cover an empty name, unknown words of lengths the table has, a different case, a known
  // word with one more letter, and a name longer than the index reaches.
  const char* names[] = {"", "x", "bold", "Par", "wbmwidthbytesx", "abcdefghijklmnopqrstuvwxyz"};
  for (const char* n : names) EXPECT_EQ(table_.find(n).token, 0) << n;
}

}  // namespace

namespace {

// A library without the token resources: the reader answers 6 and sends nothing.
int16_t refusing_host(WORD, WORD, void*, int16_t, LPARAM) {
  ADD_FAILURE() << "a message was sent";
  return 0;
}

TEST(TokenTableMissing, ImportAnswersSix) {
  // KVRVK loads as a library but has no token resources. The file handle is invalid too, so the
  // answer shows that the tokens decide the result.
  HINSTANCE other = LoadLibrary("KVRVK");
  ASSERT_GE(other, 32);
  EXPECT_EQ(kvrtf::import_rtf(other, 0, HFILE_ERROR, nullptr, &refusing_host), CV_NO_TOKENS);
  FreeLibrary(other);
}

}  // namespace
