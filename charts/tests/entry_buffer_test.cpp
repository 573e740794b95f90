// The data entry table: loading it from a chart and building a chart from it.
#include "chart_check.h"
#include "chart_fixtures.h"
#include "entry_buffer.h"
#include "selection_marks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace kvchrt;
using namespace kvchrt_test;

namespace {

// Zero bytes make each text slot an empty string, so a test only writes the slots it is about. The
// memset needs EntryBuffer to stay plain data without constructors of its own.
std::unique_ptr<EntryBuffer> empty_buffer() {
  auto e = std::make_unique<EntryBuffer>();
  std::memset(e.get(), 0, sizeof *e);
  return e;
}

// Fills a cleared buffer from the block, which is locked for the load only. found receives the
// loader's result: 0 when nothing was cut, kEntryNameCut when a series name was shortened.
std::unique_ptr<EntryBuffer> loaded(HGLOBAL block, int* found = nullptr) {
  auto e = empty_buffer();
  LockedBlock lock(block);
  const int f = load_entry_buffer(lock.bytes(), *e);
  if (found) *found = f;
  return e;
}

// The stored part of a block, which is what files keep.
std::vector<uint8_t> stored_part(HGLOBAL block) {
  std::vector<uint8_t> b = block_bytes(block);
  // Bytes behind the stored size are dropped so that comparing two blocks does not depend on them.
  b.resize(get_u16(b, CB_STORED_SIZE));
  return b;
}

// Owns the handle and frees it at the end of the scope, so one handle belongs in one object. A
// null handle is allowed, which lets a test check for a failed build after wrapping the result.
struct Built {
  HGLOBAL block;
  explicit Built(HGLOBAL b) : block(b) {}
  ~Built() {
    if (block) GlobalFree(block);
  }
  std::vector<uint8_t> bytes() const { return block_bytes(block); }
};

TEST(EntryBuffer, CountsComeFromTheHighestNameLabelOrNumber) {
  struct Case {
    const char* what;
    void (*fill)(EntryBuffer&);
    int series, categories;
  };
  // rows is indexed by category and then column, with the label in column 0 and series 1 to 4
  // behind it, so rows[19][4] is category 20 of series 4. An empty table still gives a chart of
  // one series and one category, and text that is no number does not raise the counts.
  const Case cases[] = {
      {"empty", [](EntryBuffer&) {}, 1, 1},
      {"row 20, series 4", [](EntryBuffer& e) { std::strcpy(e.rows[19][4], "7"); }, 4, 20},
      {"a name alone", [](EntryBuffer& e) { std::strcpy(e.names[2], "East"); }, 3, 1},
      {"a label alone", [](EntryBuffer& e) { std::strcpy(e.rows[4][0], "May"); }, 1, 5},
      {"text that is no number", [](EntryBuffer& e) { std::strcpy(e.rows[9][3], "n/a"); }, 1, 1},
      {"row 150", [](EntryBuffer& e) { std::strcpy(e.rows[149][1], "-2.5"); }, 1, 150},
  };
  for (const Case& c : cases) {
    auto e = empty_buffer();
    c.fill(*e);
    // The 0 means that there is no earlier chart, so the block comes from the texts alone.
    Built b(build_block_from_entries(0, *e));
    ASSERT_NE(b.block, 0) << c.what;
    const std::vector<uint8_t> bytes = b.bytes();
    const TableHead h = table_head(bytes);
    EXPECT_EQ(h.series(), c.series) << c.what;
    EXPECT_EQ(h.categories(), c.categories) << c.what;
    EXPECT_TRUE(check_chart_block(bytes, ChartForm::kWholeBlock)) << c.what;
    for (int k = 0; k < h.series(); ++k)
      for (int j = 0; j < h.categories(); ++j) {
        // Two cases enter a number: 7 lands at k 3, j 19 and -2.5 at j 149. The remaining cells,
        // left empty or holding text, must still be number cells with the value 0.
        const double expected = (c.series == 4 && k == 3 && j == 19) ? 7 : (c.categories == 150 && j == 149) ? -2.5 : 0;
        ASSERT_EQ(cell_value(bytes, 1 + k, 1 + j), expected) << c.what << " " << k << "," << j;
        ASSERT_TRUE(cell_info(bytes, 1 + k, 1 + j).number);
      }
  }
}

TEST(EntryBuffer, LoadShowsValuesAndCutsLongNames) {
  // Each inner list is one series, so 1/3 is category 2 of series 1 and appears in rows[1][1].
  Built chart(make_chart({{1.5, 1.0 / 3}, {1e15, -0.25}}));
  int found = 0;
  auto e = loaded(chart.block, &found);
  EXPECT_EQ(found, 0);
  EXPECT_STREQ(e->names[0], "S1");
  EXPECT_STREQ(e->rows[1][0], "C2");
  EXPECT_STREQ(e->rows[0][1], "1.5");
  EXPECT_STREQ(e->rows[1][1], "3.3333e-01") << "the display, not the value";
  EXPECT_STREQ(e->rows[0][2], "1e15");
  EXPECT_STREQ(e->rows[1][2], "-0.25");
  EXPECT_EQ(e->rows[2][0][0], 0);

  // Built from a table whose first series name has 40 characters.
  std::vector<uint8_t> cells;
  CellTable t;
  t.rows = 2;
  t.columns = 2;
  // Cells are appended row by row: the empty corner and the category label, then the series name
  // and its value.
  append_text_cell(cells, "");
  append_text_cell(cells, "A");
  t.category_labels = {"A"};
  t.series_labels = {std::string(40, 'L')};
  append_text_cell(cells, t.series_labels[0]);
  append_number_cell(cells, 1);
  t.cells = cells;
  Built long_name(buildChartBlock(0, t));
  auto cut = loaded(long_name.block, &found);
  // Of the 40 characters 29 remain, and the result tells the caller that a name was cut.
  EXPECT_EQ(found, kEntryNameCut);
  EXPECT_EQ(std::string(cut->names[0]), std::string(29, 'L'));
}

TEST(EntryBuffer, UntouchedSlotsKeepTheirValuesExactly) {
  // The display loses part of these values, 1e-10 even reads 0, so they survive only if the build
  // takes them from the old block.
  const double third = 1.0 / 3, tiny = 1e-10, big = 123456789.123456789;
  Built chart(make_chart({{third, tiny, big}, {2, 0.1 + 0.2, -7e-5}}, CHART_LINE));
  {
    // The settings differ from one another in place and kind, so the comparison below notices if
    // the rebuild drops one. The scope ends the lock before the block is loaded.
    LockedBlock lock(chart.block);
    put_u16(lock.bytes(), CB_BORDER, 3);
    put_u16(lock.bytes(), CB_SHOW_VALUES, 1);
    put_f64(lock.bytes(), CB_CLUSTER_GAP, 2.5);
    std::memcpy(lock.bytes().data() + title_offset(0) + kTitleText, "Sales", 6);
    put_u16(lock.bytes(), kOptionsOffset + kOptLegend, 1);
    set_selection(lock.bytes(), kSelectLine, 1);
  }
  auto e = loaded(chart.block);
  Built same(build_block_from_entries(chart.block, *e));
  ASSERT_NE(same.block, 0);
  EXPECT_EQ(stored_part(same.block), stored_part(chart.block)) << "OK on an untouched table changes nothing";

  // A changed slot is read from its text; the others keep their doubles.
  std::strcpy(e->rows[1][2], "0.5");
  Built edited(build_block_from_entries(chart.block, *e));
  const std::vector<uint8_t> b = edited.bytes();
  // rows[1][2] is category 2 of series 2, which is cell (2, 2) when the header row and the name
  // column are counted.
  EXPECT_EQ(cell_value(b, 2, 2), 0.5);
  EXPECT_EQ(cell_value(b, 1, 1), third);
  EXPECT_EQ(cell_value(b, 1, 2), tiny);
  EXPECT_EQ(cell_value(b, 1, 3), big);
  EXPECT_EQ(cell_value(b, 2, 3), -7e-5);
  EXPECT_EQ(get_u16(b, CB_TYPE), CHART_LINE);
  EXPECT_EQ(get_u16(b, CB_BORDER), 3);
  EXPECT_EQ(get_f64(b, CB_CLUSTER_GAP), 2.5);
  EXPECT_EQ(title_text(b, 0), "Sales");
  EXPECT_EQ(selection_kind(b), kSelectLine);
  EXPECT_EQ(selection_index(b), 1);
}

TEST(EntryBuffer, ShadesOfWhatRemainsAreKeptAndNewSeriesTakeThePalette) {
  Built chart(make_chart({{1, 2, 3}, {4, 5, 6}}));
  {
    LockedBlock lock(chart.block);
    set_shade_entry(lock.bytes(), 1, 7);      // series 2
    set_shade_entry(lock.bytes(), 3 + 2, 5);  // category 3 (rows 3)
  }
  auto e = loaded(chart.block);
  std::strcpy(e->rows[0][3], "9");  // a third series
  std::strcpy(e->rows[3][1], "1");  // a fourth category
  Built grown(build_block_from_entries(chart.block, *e));
  const std::vector<uint8_t> b = grown.bytes();
  const TableHead h = table_head(b);
  ASSERT_EQ(h.rows, 4);
  ASSERT_EQ(h.columns, 5);
  EXPECT_EQ(shade_entry(b, 0), kChartPalette[0]);
  EXPECT_EQ(shade_entry(b, 1), 7);
  EXPECT_EQ(shade_entry(b, 2), kChartPalette[2]) << "the new series";
  // Shades are listed by table row first and by column after that. The third series adds a row, so
  // the category part starts at 4 instead of 3, and the shade of category 3 moves from entry 5 to
  // entry 6.
  EXPECT_EQ(shade_entry(b, 4 + 2), 5);
  EXPECT_EQ(shade_entry(b, 4 + 4), kChartPalette[4] | kShadeUnset) << "the new category";
}

TEST(EntryBuffer, AShrunkTableClearsAStaleSelection) {
  struct Case {
    uint16_t kind, index;
    bool kept;
  };
  // Two series of three categories shrunk to one series of one category.
  const Case cases[] = {{kSelectBar, 5, false},        {kSelectBar, 0, true},      {kSelectSegment, 2, false},
                        {kSelectLegend, 0, true},      {kSelectLine, 1, false},    {kSelectValueAxis, 0, true}};
  // Each round needs a new chart, since the selection is written into the block itself.
  for (const Case& c : cases) {
    Built chart(make_chart({{1, 2, 3}, {4, 5, 6}}));
    {
      LockedBlock lock(chart.block);
      set_selection(lock.bytes(), c.kind, c.index);
    }
    auto e = loaded(chart.block);
    // Names and labels count towards the size as numbers do, so both arrays must be emptied for
    // the table to shrink to one by one.
    std::memset(e->rows, 0, sizeof e->rows);
    std::memset(e->names, 0, sizeof e->names);
    std::strcpy(e->rows[0][1], "1");
    Built shrunk(build_block_from_entries(chart.block, *e));
    const std::vector<uint8_t> b = shrunk.bytes();
    EXPECT_EQ(selection_kind(b), c.kept ? c.kind : uint16_t{kSelectNothing}) << c.kind << "/" << c.index;
  }
}

TEST(EntryBuffer, OverTheLimitIsMoreThanFourSeriesOr150Categories) {
  // Exactly 4 by 150 is still within the limit; the next two charts each pass one of the bounds by
  // one.
  Built four(make_chart(std::vector<std::vector<double>>(4, std::vector<double>(150, 1))));
  Built five(make_chart(std::vector<std::vector<double>>(5, std::vector<double>(2, 1))));
  Built wide(make_chart(std::vector<std::vector<double>>(1, std::vector<double>(151, 1))));
  EXPECT_FALSE(entries_over_limit(block_bytes(four.block)));
  EXPECT_TRUE(entries_over_limit(block_bytes(five.block)));
  EXPECT_TRUE(entries_over_limit(block_bytes(wide.block)));
  // Loading keeps what fits.
  auto e = loaded(five.block);
  EXPECT_STREQ(e->names[3], "S4");
  Built kept(build_block_from_entries(five.block, *e));
  // The fifth series did not fit the buffer, so it is gone from the rebuilt chart even though the
  // old block still has it.
  EXPECT_EQ(table_head(block_bytes(kept.block)).series(), 4);
}

}  // namespace
