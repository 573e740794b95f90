// The transpose check of tables from outside: more categories than series stay as they
// are, others are turned into a chart the check accepts.
#include "chart_check.h"
#include "chart_fixtures.h"
#include "table_transpose.h"

#include <gtest/gtest.h>

using namespace kvchrt;
using namespace kvchrt_test;

namespace {

// The value names its place: series k, category j holds 10k + j + 0.5. In the tables that get
// turned j stays below 10, so no two cells are equal and a misplaced one shows.
std::vector<std::vector<double>> table(int series, int categories) {
  std::vector<std::vector<double>> v(series, std::vector<double>(categories));
  for (int k = 0; k < series; ++k)
    for (int j = 0; j < categories; ++j) v[k][j] = 10 * k + j + 0.5;
  return v;
}

TEST(TableTranspose, TurnsTablesWithAtLeastAsManySeriesAsCategories) {
  struct Case {
    int series, categories;
    bool turned;
  };
  // Equal counts are turned as well, as 3 by 3 and 1 by 1 show.
  const Case cases[] = {{3, 12, false}, {3, 3, true}, {5, 2, true}, {1, 1, true}, {2, 3, false}};
  for (const Case& c : cases) {
    HGLOBAL block = make_chart(table(c.series, c.categories));
    std::vector<uint8_t> before = block_bytes(block);
    std::vector<uint8_t> b = before;
    EXPECT_EQ(transpose_check(b, false), c.turned) << c.series << "x" << c.categories;
    if (!c.turned) {
      EXPECT_EQ(b, before);
      GlobalFree(block);
      continue;
    }
    const TableHead h = table_head(b);
    EXPECT_EQ(h.series(), c.categories);
    EXPECT_EQ(h.categories(), c.series);
    // Turning moves the same cells and labels about, so the stored size stays.
    EXPECT_EQ(get_u16(b, CB_STORED_SIZE), get_u16(before, CB_STORED_SIZE));
    // The check gets the stated total size only, without bytes of the vector behind it.
    EXPECT_TRUE(check_chart_block(std::span<const uint8_t>(b).first(get_u16(b, CB_TOTAL_SIZE)), ChartForm::kWholeBlock));
    for (int k = 0; k < h.series(); ++k)
      for (int j = 0; j < h.categories(); ++j) EXPECT_EQ(cell_value(b, 1 + k, 1 + j), 10 * j + k + 0.5);
    // The labels changed places with their lists.
    EXPECT_EQ(label_text(b, get_u16(b, CB_CATEGORY_LABELS), 0), "S1");
    EXPECT_EQ(label_text(b, get_u16(b, CB_SERIES_LABELS), c.categories - 1), "C" + std::to_string(c.categories));
    EXPECT_EQ(cell_info(b, 0, 1).length, 2) << "the header row holds the old series names";
    // Turned again without a shade reset, it is the table it was.
    EXPECT_EQ(transpose_check(b, false), c.series == c.categories);
    if (c.series == c.categories) {
      EXPECT_EQ(b, before);
    }
    GlobalFree(block);
  }
}

TEST(TableTranspose, ShadeResetGivesThePaletteToTheNewSeriesAndCategories) {
  HGLOBAL block = make_chart(table(5, 2));
  std::vector<uint8_t> b = block_bytes(block);
  // A shade set by hand, which the reset has to replace.
  set_shade_entry(b, 0, 3);
  ASSERT_TRUE(transpose_check(b, true));
  // 3 rows and 6 columns now.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(shade_entry(b, i), kChartPalette[i]);
  // Category shades start behind the 3 row entries and carry the unset mark, which the series
  // shades do not.
  for (int j = 0; j < 6; ++j) EXPECT_EQ(shade_entry(b, 3 + j), kChartPalette[j] | kShadeUnset);
  GlobalFree(block);
}

TEST(TableTranspose, ALayoutBehindTheTableIsCutOff) {
  HGLOBAL block = make_chart(table(4, 4));
  std::vector<uint8_t> b = block_bytes(block);
  const size_t stored = get_u16(b, CB_STORED_SIZE);
  // Forty bytes behind the stored part, counted in the total size, stand in for a layout. The
  // table is 4 by 4 because one with more categories than series would not be turned.
  b.resize(stored + 40, 0);
  put_u16(b, CB_TOTAL_SIZE, static_cast<uint16_t>(stored + 40));
  ASSERT_TRUE(transpose_check(b, false));
  EXPECT_EQ(get_u16(b, CB_TOTAL_SIZE), stored);
  GlobalFree(block);
}

}  // namespace
