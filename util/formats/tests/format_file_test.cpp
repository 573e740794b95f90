/*
 * Checks that read_format_records splits bytes into records of four lead bytes, a two-byte length
 * with the low byte first, and the text, and that a record cut short ends the list but keeps those
 * before it.
 */
#include "formats/format_file.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FormatFile, RecordsToTheEnd) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"empty", {}, {}},
      {"two records", {1, 2, 3, 4, 2, 0, 'a', 'b', 9, 9, 9, 9, 0, 0}, {"ab", ""}},
      {"length cut short", {1, 2, 3, 4, 2, 0, 'a', 'b', 5, 5, 5, 5, 7}, {"ab"}},
      {"text cut short", {1, 2, 3, 4, 9, 0, 'a', 'b'}, {}},
      {"lead cut short", {1, 2}, {}},
  };
  for (const Case& c : cases) {
    std::vector<kvutil::UserFormat> records = kvutil::read_format_records(c.bytes);
    ASSERT_EQ(records.size(), c.texts.size()) << c.name;
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].text, c.texts[i]) << c.name;
  }
  std::vector<uint8_t> one = {0xA, 0xB, 0xC, 0xD, 3, 0, 'x', 'y', 'z'};
  auto records = kvutil::read_format_records(one);
  ASSERT_EQ(records.size(), 1u);
  // The lead bytes keep their order, so the last is 0xD.
  EXPECT_EQ(records[0].lead[3], 0xD);
}

}  // namespace
