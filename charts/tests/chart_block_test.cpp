// The chart block: the builder's bytes, the palette, reuse, accessors and cell access.
#include "chart_block.h"
#include "chart_fixtures.h"

#include <w16/byte_io.h>
#include <w16/kernel_testing.h>

#include <gtest/gtest.h>

using namespace kvchrt;
using kvchrt_test::block_bytes;
using kvchrt_test::make_chart;

namespace {

TEST(ChartBlock, ThreeCategoriesTwoSeriesHaveTheirOffsetsAndShades) {
  HGLOBAL block = make_chart({{1, 2, 3}, {4, 5, 6}});
  ASSERT_NE(block, 0);
  const std::vector<uint8_t> b = block_bytes(block);
  EXPECT_EQ(get_u16(b, CB_VERSION), 1001);
  EXPECT_EQ(get_u16(b, CB_TABLE), 481);
  EXPECT_EQ(get_u16(b, 481), 4);  // columns
  EXPECT_EQ(get_u16(b, 483), 3);  // rows
  EXPECT_EQ(get_u16(b, 489), 489 + 6);  // the first row's cells follow the row offsets
  EXPECT_EQ(shade_count(b), 7);
  const uint16_t expected[] = {16, 12, 19, 0x8000 | 16, 0x8000 | 12, 0x8000 | 19, 0x8000 | 13};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(shade_entry(b, i), expected[i]) << i;
  // The size rule: fixed parts, offsets, cells, labels, shades and the unread records.
  const size_t cells = 4 + 3 * 6 + 2 * (6 + 3 * 11);  // row 0: "" and "C1".."C3"; rows 1, 2: name and 3 numbers
  const size_t labels = 5 * 3;                           // "C1\0".."C3\0", "S1\0", "S2\0"
  const size_t size = 495 + 2 * (3 + 2 + 3) + cells + labels + 2 * (3 * 3 + 4 + 3) + 4 * (10 * 3 + 8);
  EXPECT_EQ(b.size(), size);
  EXPECT_EQ(get_u16(b, CB_TOTAL_SIZE), size);
  EXPECT_EQ(get_u16(b, CB_STORED_SIZE), size);
  EXPECT_EQ(get_u16(b, CB_STORED_END), size);
  EXPECT_EQ(cell_value(b, 2, 3), 6.0);
  EXPECT_EQ(cell_value(b, 0, 1), 0.0);  // text
  EXPECT_EQ(cell_info(b, 0, 2).length, 2);
  EXPECT_EQ(cell_info(b, 1, 2).length, 8);
  EXPECT_EQ(label_text(b, get_u16(b, CB_CATEGORY_LABELS), 2), "C3");
  EXPECT_EQ(label_text(b, get_u16(b, CB_SERIES_LABELS), 1), "S2");
  GlobalFree(block);
}

// A one-series, one-category table written out field by field.
TEST(ChartBlock, SmallBlockMatchesItsBytes) {
  HGLOBAL block = make_chart({{2.5}});
  ASSERT_NE(block, 0);
  const std::vector<uint8_t> got = block_bytes(block);

  w16::ByteWriter w;
  const uint16_t size = 405 + 12 + 8 + 56 + 8 + 4 + (4 + 6) + (6 + 11) + (2 + 2 + 3) + (2 + 2 + 3) + (2 + 8) +
                        40 + 16 + 12;
  w.u16(1001);
  w.u16(0);
  w.u16(size);
  w.u16(size);
  for (uint16_t v : {405, 417, 425, 481}) w.u16(v);
  const uint16_t categories = 481 + 8 + 4 + 10 + 17;
  w.u16(categories);
  w.u16(categories + 7);
  w.u16(categories + 14);
  w.u16(categories + 24);
  w.u16(size);
  w.u16(0);  // type: the fixture sets 0
  w.i16(7200);
  w.i16(4320);
  const auto attr = [&] {
    w.u8(0);
    w.u8(0);
    w.u8(8);
    w.i16(0);
    w.u8(0);
  };
  attr();
  w.f64(0.5);
  for (int i = 0; i < 4; ++i) attr();
  w.zeros(14);  // right margin, faces, border, show values, 80, inset
  for (int t = 0; t < 3; ++t) {
    w.zeros(82);
    attr();
    w.zeros(19);
  }
  ASSERT_EQ(w.size(), 405u);
  w.zeros(12);                     // selection
  w.u16(1);                        // auto scale
  w.zeros(6);
  w.zeros(2);                      // scale: top
  w.u16(60);                       // axis bottom
  w.zeros(4);
  w.u16(1);                        // tick spacing
  w.zeros(32);
  w.i16(-60);                      // axis start
  w.zeros(8);
  w.u16(1);                        // pitch
  w.zeros(2);
  w.u16(2);                        // columns
  w.u16(2);                        // rows
  w.u16(1);
  w.u16(1);
  w.u16(493);
  w.u16(493 + 4 + 6);
  w.u16(0);  w.u8(1);  w.u8(0);                 // ""
  w.u16(0);  w.u8(3);  w.c_string("C1");
  w.u16(0);  w.u8(3);  w.c_string("S1");
  w.u16(1);  w.u8(8);  w.f64(2.5);
  w.u16(1);  w.u16(categories + 4);  w.c_string("C1");
  w.u16(1);  w.u16(categories + 11);  w.c_string("S1");
  w.u16(4);  w.u16(16);  w.u16(12);  w.u16(0x8010);  w.u16(0x800C);
  for (int i = 0; i < 4; ++i) {
    attr();
    w.u16(1);
    w.u8(0);
    w.u8(0);
  }
  w.zeros(16);
  w.zeros(12);
  ASSERT_EQ(w.size(), size);
  EXPECT_EQ(got, w.bytes);
  GlobalFree(block);
}

TEST(ChartBlock, TheTwentiethSeriesStartsThePaletteAgain) {
  std::vector<std::vector<double>> values(21, std::vector<double>{1.0});
  HGLOBAL block = make_chart(values);
  ASSERT_NE(block, 0);
  const std::vector<uint8_t> b = block_bytes(block);
  EXPECT_EQ(shade_entry(b, 19), 16);  // row 19
  EXPECT_EQ(shade_entry(b, 20), 12);
  GlobalFree(block);
}

TEST(ChartBlock, ReusedBlockKeepsTypeSizeBorderFacesAndTitles) {
  HGLOBAL block = make_chart({{1, 2}}, CHART_PIE);
  {
    LockedBlock lock(block);
    put_u16(lock.bytes(), CB_BORDER, 5);
    put_u16(lock.bytes(), CB_FACE_COUNT, 3);
    std::memcpy(lock.bytes().data() + title_offset(0) + kTitleText, "Sales", 6);
    put_u8(lock.bytes(), title_offset(0) + kTitleAttr + 2, 14);
    put_u16(lock.bytes(), CB_SHOW_VALUES, 1);
  }
  std::vector<uint8_t> cells;
  append_number_cell(cells, 7.0);
  CellTable t;
  t.cells = cells;
  t.rows = 1;
  t.columns = 1;
  t.first_row = 0;
  t.first_column = 0;
  HGLOBAL rebuilt = buildChartBlock(block, t);
  ASSERT_NE(rebuilt, 0);
  const std::vector<uint8_t> b = block_bytes(rebuilt);
  EXPECT_EQ(get_u16(b, CB_TYPE), CHART_PIE);
  EXPECT_EQ(get_i16(b, CB_WIDTH), 7200);
  EXPECT_EQ(get_u16(b, CB_BORDER), 5);
  EXPECT_EQ(get_u16(b, CB_FACE_COUNT), 3);
  EXPECT_EQ(title_text(b, 0), "Sales");
  EXPECT_EQ(get_attr(b, title_offset(0) + kTitleAttr).size, 8);
  EXPECT_EQ(get_u16(b, CB_SHOW_VALUES), 0);
  EXPECT_EQ(cell_value(b, 0, 0), 7.0);
  GlobalFree(rebuilt);
}

TEST(ChartBlock, BuilderRefusesWhatCannotBeBuiltAndLeavesTheBlock) {
  HGLOBAL block = make_chart({{1, 2}});
  const std::vector<uint8_t> before = block_bytes(block);
  std::vector<uint8_t> cells;
  append_text_cell(cells, "x");
  CellTable t;
  t.cells = cells;
  t.rows = 1;
  t.columns = 2;  // a cell short
  EXPECT_EQ(buildChartBlock(block, t), 0);
  // Past 65,535 bytes: 6,000 numbers need 66,000 bytes of cells alone.
  std::vector<uint8_t> big;
  for (int i = 0; i < 6000; ++i) append_number_cell(big, i);
  t.cells = big;
  t.rows = 1;
  t.columns = 6000;
  t.first_row = 0;
  t.first_column = 0;
  EXPECT_EQ(buildChartBlock(block, t), 0);
  // Memory short, for a block that has to grow.
  cells.clear();
  for (int i = 0; i < 40; ++i) append_number_cell(cells, i);
  t.cells = cells;
  t.columns = 40;
  w16_fail_allocation(1);
  EXPECT_EQ(buildChartBlock(block, t), 0);
  w16_fail_allocation(0);
  EXPECT_EQ(block_bytes(block), before);
  GlobalFree(block);
}

TEST(ChartBlock, EmptyBlockAndAccessors) {
  HGLOBAL block = createEmptyChartBlock();
  ASSERT_NE(block, 0);
  EXPECT_EQ(GlobalSize(block), 405u);
  EXPECT_EQ(get_cluster_gap(block), 0.5);
  EXPECT_EQ(get_chart_type(block), 0);
  EXPECT_EQ(get_u16(block_bytes(block), CB_VERSION), 0);
  set_chart_type(block, CHART_HLC);
  set_chart_width(block, 2880);
  set_chart_height(block, -5);
  set_cluster_gap(block, 2.0);
  EXPECT_EQ(get_chart_type(block), CHART_HLC);
  EXPECT_EQ(get_chart_width(block), 2880);
  EXPECT_EQ(get_chart_height(block), -5);
  EXPECT_EQ(get_cluster_gap(block), 2.0);
  EXPECT_EQ(get_legend_option(block), 0);
  GlobalFree(block);
  EXPECT_EQ(get_chart_type(0), 0);
}

TEST(ChartBlock, NonFiniteCellsCountAsZero) {
  HGLOBAL block = make_chart({{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 3}});
  const std::vector<uint8_t> b = block_bytes(block);
  EXPECT_EQ(cell_value(b, 1, 1), 0.0);
  EXPECT_EQ(cell_value(b, 1, 2), 0.0);
  EXPECT_EQ(cell_value(b, 1, 3), 3.0);
  EXPECT_EQ(cell_value(b, 5, 0), 0.0);  // no such row
  GlobalFree(block);
}

TEST(ChartBlock, ValuesSaturateIntoSixteenBits) {
  EXPECT_EQ(saturate16(1e300), 32767);
  EXPECT_EQ(saturate16(-1e300), -32768);
  EXPECT_EQ(saturate16(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(saturate16(-12.9), -12);
  EXPECT_EQ(saturate16(40000LL), 32767);
}

}  // namespace
