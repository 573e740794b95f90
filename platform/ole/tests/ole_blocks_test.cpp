// Blocks crossing between processes: the format a peer's data names here, and a block made
// from a peer's bytes read back as the same bytes.
#include <gtest/gtest.h>

#include <w16/windows.h>

#include "ole/ole_blocks.h"

#include <string>

namespace {

using namespace w16::ole;

WireData data(uint16_t format, const std::string& name) {
  WireData d;
  d.format = format;
  d.name = name;
  d.bytes = {1, 2, 3};
  return d;
}

TEST(OleBlocks, AFormatCrossesByNumberWhenStandardAndByNameWhenRegistered) {
  const OLECLIPFORMAT native = RegisterClipboardFormat("Native");
  struct Case {
    uint16_t format;
    const char* name;
    OLECLIPFORMAT here;
  } cases[] = {
      {CF_TEXT, "", CF_TEXT},
      {CF_METAFILEPICT, "", CF_METAFILEPICT},
      {0, "Native", native},
      {uint16_t(native), "", 0},  // the sender's own number of a registered format
      {0xE404, "", 0},
      {CF_TEXT, "Native", 0},  // a number and a name at once
      {0, "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(format_of(data(c.format, c.name)), c.here) << c.format << " " << c.name;
}

TEST(OleBlocks, APeersBytesBecomeABlockReadBackAlike) {
  for (const WireData& d : {data(CF_TEXT, ""), data(0, "Native")}) {
    HANDLE block = block_of_data(d);
    ASSERT_TRUE(block);
    std::optional<WireData> back = data_of_block(format_of(d), block);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bytes, d.bytes);
    EXPECT_EQ(back->format, d.format);
    EXPECT_EQ(back->name, d.name);
    free_block(format_of(d), block);
  }
}

}  // namespace
