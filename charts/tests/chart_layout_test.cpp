// Layout of every type, read back as numbers: bar, point, area, high-low-close and pie
// records, labels, legend and titles, and the layout check on what layout writes and on
// damaged layouts.
#include "chart_layout.h"

#include "chart_check.h"
#include "chart_fixtures.h"
#include "pie_geometry.h"

#include <w16/kernel_testing.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace kvchrt;
using kvchrt_test::block_bytes;
using kvchrt_test::make_chart;

namespace {

// A decoded bar record: the four edges are 16-bit twip coordinates, the shade is the word at byte
// 8 and the value is the double at byte 10.
struct Bar {
  int left, top, right, bottom;
  uint16_t shade;
  double value;
};

// Layout measures text on the module's reference context, so the fixture holds one for the length
// of each test. Tests hand a fresh block to laid_out() and afterwards work on the returned copy of
// its bytes.
class Layout : public testing::Test {
 protected:
  // Lays the chart out and keeps its bytes.
  std::vector<uint8_t> laid_out(HGLOBAL block) {
    // Takes the block over: it is freed here whether or not layout succeeded, so a caller must not
    // use its handle again. The checks are EXPECT and not ASSERT so that the free is still reached
    // after a failure.
    EXPECT_TRUE(layoutChart(block));
    std::vector<uint8_t> b = block_bytes(block);
    GlobalFree(block);
    // Both checks run on whatever layout wrote, so every test that comes through here also shows
    // that the checks accept a good layout of its chart type.
    EXPECT_TRUE(check_layout(b));
    EXPECT_TRUE(check_chart_block(b, ChartForm::kWholeBlock));
    return b;
  }
  static size_t items(const std::vector<uint8_t>& b) { return layout_directory(b).items; }
  static Bar bar(const std::vector<uint8_t>& b, int i) {
    // The items start with a 16-bit count, hence the 2. Record i follows at a fixed stride, and
    // the caller must keep i below that count because nothing here tests it.
    const size_t at = items(b) + 2 + kBarRecordSize * i;
    return {get_i16(b, at), get_i16(b, at + 2), get_i16(b, at + 4), get_i16(b, at + 6), get_u16(b, at + 8),
            get_f64(b, at + 10)};
  }
  // Reads a 16-bit field by its byte offset inside the scale. The tests below use 0 for the plot
  // top, 4 for the plot left, 48 for the crossing line and 52 for the pitch between categories.
  static int scale(const std::vector<uint8_t>& b, size_t field) { return get_i16(b, kScaleOffset + field); }
  kvchrt_test::ReferenceContext reference_;
};

// With two series, record i belongs to category i / 2 and series i % 2. Record 3 is therefore
// category 1 of series 1, and its value is 1 + 3 * 1 + 1 = 5, the middle number of the second row.
TEST_F(Layout, BarsAreNumberedCategoryByCategory) {
  const std::vector<uint8_t> b = laid_out(make_chart({{1, 2, 3}, {4, 5, 6}}));
  ASSERT_EQ(get_u16(b, items(b)), 6);
  // The space between clusters as a fraction of one bar's width. It is cut to whole twips below,
  // so a bar 301 wide would be followed by a gap of 150.
  const double gap = 0.5;
  const int width = bar(b, 0).right - bar(b, 0).left;
  // A width of 0 would let the position checks below hold for bars that cannot be seen, so the
  // test stops here in that case.
  ASSERT_GE(width, 1);
  for (int i = 0; i < 6; ++i) {
    const int j = i / 2, k = i % 2;
    EXPECT_EQ(bar(b, i).value, 1.0 + 3 * k + j) << i;
    EXPECT_EQ(bar(b, i).shade, k == 0 ? 16 : 12) << "series shades with two series";
    EXPECT_EQ(bar(b, i).bottom, scale(b, 48)) << "bars stand on the crossing line";
  }
  // Bars of one cluster touch, and the gap comes after the cluster's last bar: records 0 and 1
  // share an edge, while record 2 starts the next category.
  EXPECT_EQ(bar(b, 1).left, bar(b, 0).right);
  EXPECT_EQ(bar(b, 2).left, bar(b, 1).right + static_cast<int>(width * gap));
  // Y coordinates grow downwards in this mapping, so a higher bar has the smaller top.
  EXPECT_LT(bar(b, 5).top, bar(b, 0).top) << "6 stands higher than 1";
  // Category labels centred under their clusters, below the crossing line.
  const size_t cats = layout_directory(b).category_labels;
  EXPECT_EQ(get_i16(b, cats), 3);
  // A label entry begins with its x and then its y. The x has to fall inside the two-bar cluster,
  // from the left of record 0 to the right of record 1.
  const int label_x = get_i16(b, cats + kLabelHeaderSize);
  EXPECT_GT(label_x, bar(b, 0).left);
  EXPECT_LT(label_x, bar(b, 1).right);
  EXPECT_GT(get_i16(b, cats + kLabelHeaderSize + 2), scale(b, 48));
}

TEST_F(Layout, OneSeriesBarsTakeTheirCategoryShades) {
  HGLOBAL block = make_chart({{1, 2, 3}});
  {
    LockedBlock lock(block);
    // In a chart with one series the shade entry of category j is 2 + j, so this index is 3. The
    // entries of the other categories stay unset and fall back to the series shade.
    set_shade_entry(lock.bytes(), 2 + 1, 7);  // category 1 gets a shade of its own
    // The option has to be written before layout runs, since the legend's entries are placed by
    // layout and read back below.
    put_u16(lock.bytes(), kOptionsOffset + kOptLegend, 1);
  }
  const std::vector<uint8_t> b = laid_out(block);
  EXPECT_EQ(bar(b, 0).shade, 16) << "no shade of its own: the series shade";
  EXPECT_EQ(bar(b, 1).shade, 7);
  // The legend lists the categories with the same shades.
  const size_t legend = layout_directory(b).legend;
  // The first word of the legend says whether it is shown, and the word at byte 12 counts the
  // entries placed: three here, one for each category and not one for the single series.
  EXPECT_EQ(get_i16(b, legend), 1);
  EXPECT_EQ(get_i16(b, legend + 12), 3);
  EXPECT_EQ(get_u16(b, legend + kLegendHeaderSize + 8), 16);
  EXPECT_EQ(get_u16(b, legend + kLegendHeaderSize + kLegendEntrySize + 8), 7);
  // An entry keeps its text as an offset from the start of the block, not from the legend, which
  // is why it is added to the start of the bytes below.
  const size_t text = get_u16(b, legend + kLegendHeaderSize + kLegendEntrySize + 16);
  EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + text), "C2");
}

TEST_F(Layout, NegativeBarsHangFromTheCrossingLineAndAreCutAtTheBottom) {
  HGLOBAL block = make_chart({{5, -5}});
  std::vector<uint8_t> b = laid_out(block);
  // A negative bar swaps its roles: its top lies on the crossing line and its value sets the
  // bottom.
  EXPECT_EQ(bar(b, 1).top, scale(b, 48));
  EXPECT_GT(bar(b, 1).bottom, bar(b, 1).top);
  // Manual scale from 0: the negative bar is cut at the plot bottom.
  block = make_chart({{5, -5}});
  {
    LockedBlock lock(block);
    // With automatic scaling off, layout works from the scale numbers stored in the block instead
    // of deriving them from the data. That leaves -5 below the lowest value of the scale.
    put_u16(lock.bytes(), kOptionsOffset + kOptAutoScale, 0);
    put_f64(lock.bytes(), kScaleOffset + 10, 10);
    put_f64(lock.bytes(), kScaleOffset + 26, 2);
  }
  b = laid_out(block);
  // The field at 2 lies 60 twips below the plot bottom here, so 60 is taken off again. The cut bar
  // has both its top and its bottom on that line, which makes its height 0.
  const int bottom = scale(b, 2);  // plot bottom + 60 with the crossing on it
  EXPECT_EQ(bar(b, 1).top, bottom - 60);
  EXPECT_EQ(bar(b, 1).bottom, bottom - 60);
}

// One category with 2 and -3 gives a stack of height 5: series 0 stands on the crossing line and
// series 1 starts at its top, growing upwards although its value is negative.
TEST_F(Layout, StackedBarsStackAbsoluteValuesUpwards) {
  const std::vector<uint8_t> b = laid_out(make_chart({{2}, {-3}}, CHART_STACKED_BAR));
  EXPECT_EQ(bar(b, 0).bottom, scale(b, 48));
  EXPECT_EQ(bar(b, 1).bottom, bar(b, 0).top);
  EXPECT_LT(bar(b, 1).top, bar(b, 1).bottom);
  // The record holds the absolute value that was stacked, so the sign of -3 cannot be read back
  // from the layout.
  EXPECT_EQ(bar(b, 1).value, 3.0);
}

// With a single category there is no distance between points to divide the plot by, so the points
// of both series share the plot's left edge as their x.
TEST_F(Layout, LineWithOneCategorySitsOnThePlotLeft) {
  const std::vector<uint8_t> b = laid_out(make_chart({{4}, {6}}, CHART_LINE));
  ASSERT_EQ(get_u16(b, items(b)), 2);
  const size_t p = items(b) + 2;
  EXPECT_EQ(get_i16(b, p), scale(b, 4));
  EXPECT_EQ(get_i16(b, p + kPointRecordSize), scale(b, 4));
  // A point record holds x, y, the value at byte 4 and the label's x at byte 12. The label stands
  // 120 twips to the right of its point.
  EXPECT_EQ(get_i16(b, p + 12), get_i16(b, p) + 120) << "label x";
  // The pitch is the whole plot: s × b with b the plot width.
  EXPECT_GE(scale(b, 52), scale(b, 44) - scale(b, 4));
}

// Points are stored the other way round from bars: all categories of series 0 come first. Record 4
// is category 4 % 3 = 1 of series 1, with the value 3 - 1 = 2.
TEST_F(Layout, LinePointsAreSeriesBySeries) {
  const std::vector<uint8_t> b = laid_out(make_chart({{1, 2, 3}, {3, 2, 1}}, CHART_POINT));
  const size_t p = items(b) + 2;
  const int pitch = scale(b, 52);
  for (int i = 0; i < 6; ++i) {
    // The first category lies on the plot's left edge and each later one is a whole pitch further
    // right, so record 5 has its x at left + 2 * pitch.
    EXPECT_EQ(get_i16(b, p + i * kPointRecordSize), scale(b, 4) + (i % 3) * pitch) << i;
    EXPECT_EQ(get_f64(b, p + i * kPointRecordSize + 4), i < 3 ? i + 1 : 3 - i % 3) << i;
  }
}

TEST_F(Layout, AreaSeriesStackWithAbsoluteValues) {
  const std::vector<uint8_t> b = laid_out(make_chart({{2, 4}, {-1, -3}}, CHART_AREA));
  // Two series of two categories give four records, one for each point, although a series of two
  // points has just one band. The last record of a series closes it and has 1 in its first word.
  ASSERT_EQ(get_u16(b, items(b)), 4);
  // A record is read as words: 0 is the closing flag, 2 and 4 are the base and top at the left
  // side, 6 and 8 the top and base at the right side. The shade follows at byte 18 and the value
  // at byte 20.
  const auto rec = [&](int i, int field) { return get_i16(b, items(b) + 2 + i * kAreaRecordSize + 2 * field); };
  EXPECT_EQ(rec(0, 0), 0);
  EXPECT_EQ(rec(1, 0), 1) << "closing record";
  EXPECT_EQ(rec(2, 0), 0);
  // Band of series 1 runs from the top corners of series 0 upwards.
  EXPECT_EQ(rec(2, 2), rec(0, 4));  // base0 = top0 of series 0
  EXPECT_EQ(rec(2, 8), rec(0, 6));  // base1 = top1 of series 0
  // A smaller y is higher up, so these two lines say that the band of series 1 has a positive
  // height at both ends although its values are negative.
  EXPECT_LT(rec(2, 4), rec(2, 2));
  EXPECT_LT(rec(2, 6), rec(2, 8));
  // Record 2 is the first one of series 1, whose value -1 is kept as 1.
  EXPECT_EQ(get_f64(b, items(b) + 2 + 2 * kAreaRecordSize + 20), 1.0);
  EXPECT_EQ(get_u16(b, items(b) + 2 + 2 * kAreaRecordSize + 18), 12) << "series 1 shade";
}

TEST_F(Layout, HighLowCloseWithTwoSeries) {
  const std::vector<uint8_t> b = laid_out(make_chart({{10, 20}, {30, 5}}, CHART_HLC));
  // There is one record for each category, not for each value: the two series are merged into a
  // line from the lowest to the highest value with a mark for the close.
  ASSERT_EQ(get_u16(b, items(b)), 2);
  // The words of a record are the x and y of the close, the x of the line, the y of the low and
  // the y of the high.
  const auto rec = [&](int j, int field) { return get_i16(b, items(b) + 2 + j * kHLCRecordSize + 2 * field); };
  EXPECT_LT(rec(0, 4), rec(0, 3)) << "high above low";
  // With two series the close comes from series 0. Category 0 holds 10 and 30, so the close is the
  // low, while category 1 holds 20 and 5, so it is the high.
  EXPECT_EQ(rec(0, 1), rec(0, 3)) << "close at the first series' value (10, the low)";
  EXPECT_EQ(rec(1, 1), rec(1, 4)) << "close at 20, the high";
  // The close is placed 120 twips to the right of its line, and the lines themselves are one pitch
  // apart.
  EXPECT_EQ(rec(0, 0), rec(0, 2) + 120);
  EXPECT_EQ(rec(1, 2) - rec(0, 2), scale(b, 52));
  EXPECT_EQ(get_i16(b, layout_directory(b).legend), 0) << "no legend";
}

TEST_F(Layout, HorizontalBarsRunRightFromTheCrossingLine) {
  const std::vector<uint8_t> b = laid_out(make_chart({{1, 3}}, CHART_HBAR));
  EXPECT_EQ(bar(b, 0).left, scale(b, 4));
  EXPECT_GT(bar(b, 1).right, bar(b, 0).right);
  // With one series each bar is a cluster of its own, so the next bar follows after half a bar's
  // thickness, cut to whole twips. Categories run down the page here.
  EXPECT_EQ(bar(b, 1).top, bar(b, 0).bottom + static_cast<int>((bar(b, 0).bottom - bar(b, 0).top) * 0.5));
  // Tick spacing and pitch must stay at least 1, because the layout check refuses a block in which
  // either is 0.
  EXPECT_GE(scale(b, 8), 1);
  EXPECT_GE(scale(b, 52), 1);
  EXPECT_EQ(get_i16(b, CB_RIGHT_MARGIN), 0);
}

struct Segment {
  int start_x, start_y, end_x, end_y;
  int percentage;
  double end_angle;
};

// Segments follow the pie header at a fixed stride. The percentage is the word at byte 10 and the
// end angle the double at byte 16; the start angle is the end angle of the segment before, or 0
// for the first.
Segment segment(const std::vector<uint8_t>& b, int j) {
  const size_t at = layout_directory(b).items + kPieHeaderSize + kPieSegmentSize * j;
  return {get_i16(b, at), get_i16(b, at + 2), get_i16(b, at + 4), get_i16(b, at + 6), get_i16(b, at + 10),
          get_f64(b, at + 16)};
}

// Shares are taken from absolute values: 1, -1 and 2 add up to 4, which gives 25, 25 and 50
// percent and end angles at a quarter, a half and the whole of a turn.
TEST_F(Layout, PieOfOneOneTwo) {
  const std::vector<uint8_t> b = laid_out(make_chart({{1, -1, 2}}, CHART_PIE));
  const size_t h = layout_directory(b).items;
  EXPECT_EQ(get_u16(b, h), 3);
  const int r = get_i16(b, h + 2), cx = get_i16(b, h + 4), cy = get_i16(b, h + 6);
  EXPECT_GT(r, 0);
  // An offset of 0 in the directory means that the part is absent; a pie has no value axis to
  // label.
  EXPECT_EQ(layout_directory(b).value_labels, 0u);
  EXPECT_NEAR(segment(b, 0).end_angle, kFullTurn / 4, 1e-12);
  EXPECT_NEAR(segment(b, 1).end_angle, kFullTurn / 2, 1e-12);
  EXPECT_NEAR(segment(b, 2).end_angle, kFullTurn, 1e-12);
  EXPECT_EQ(segment(b, 0).percentage, 25);
  EXPECT_EQ(segment(b, 1).percentage, 25);
  EXPECT_EQ(segment(b, 2).percentage, 50);
  EXPECT_EQ(segment(b, 0).start_x, cx + r);  // 3 o'clock
  EXPECT_EQ(segment(b, 0).start_y, cy);
  // Angles run anticlockwise from 3 o'clock, so a quarter turn ends at the top. The x is allowed
  // to be 1 off because it comes from a rounded cosine near 0.
  EXPECT_NEAR(segment(b, 0).end_x, cx, 1);  // 12 o'clock
  EXPECT_EQ(segment(b, 0).end_y, cy - r);
}

TEST_F(Layout, PieRadiusExplosionAndShowValues) {
  // Lays out the values 1 and 3 as the given pie type and returns the radius with the x and y
  // shift of segment 0. Each call builds its own block, so the three results are independent.
  const auto radius = [&](int type, bool show) {
    HGLOBAL block = make_chart({{1, 3}}, type);
    {
      LockedBlock lock(block);
      put_u16(lock.bytes(), CB_SHOW_VALUES, show);
    }
    const std::vector<uint8_t> b = laid_out(block);
    const size_t h = layout_directory(b).items;
    return std::tuple<int, int, int>{get_i16(b, h + 2), get_i16(b, h + 16), get_i16(b, h + 18)};
  };
  const auto [plain, dx0, dy0] = radius(CHART_PIE, false);
  const auto [shown, dx1, dy1] = radius(CHART_PIE, true);
  const auto [exploded, dx, dy] = radius(CHART_EXPLODED_PIE, false);
  EXPECT_EQ(dx0, 0);
  EXPECT_EQ(dy0, 0);
  // The ratio of the two radii is 3/4 divided by 7/8, which is 6/7. If a radius of 1750 is used
  // without values, 1500 is expected with them; the tolerance covers the cuts to whole twips.
  EXPECT_NEAR(shown, plain * 6 / 7, 2) << "three quarters instead of seven eighths";
  // The radius shrinks to three quarters and the segment moves out by the remaining quarter, so
  // its rim reaches as far as the plain pie's and not beyond.
  EXPECT_EQ(exploded, static_cast<int>(plain * 0.75));
  // Segment 0 is a quarter turn; its middle is at 45°.
  EXPECT_NEAR(dx, plain * 0.25 * std::cos(kFullTurn / 8), 1);
  EXPECT_NEAR(dy, plain * 0.25 * std::sin(kFullTurn / 8), 1);
}

// With a sum of 0 there are no shares to compute. Both segments are still written, but each starts
// and ends at the same point.
TEST_F(Layout, PieOfZerosHasOnlyEmptySegments) {
  const std::vector<uint8_t> b = laid_out(make_chart({{0, 0}}, CHART_PIE));
  for (int j = 0; j < 2; ++j) {
    EXPECT_EQ(segment(b, j).start_x, segment(b, j).end_x);
    EXPECT_EQ(segment(b, j).start_y, segment(b, j).end_y);
  }
}

TEST_F(Layout, LegendWithMoreLabelsThanFitPlacesWhatFits) {
  // Forty series of one category, because the legend of a chart with several series lists the
  // series.
  std::vector<std::vector<double>> values(40, std::vector<double>{1.0});
  HGLOBAL block = make_chart(values);
  {
    LockedBlock lock(block);
    put_u16(lock.bytes(), kOptionsOffset + kOptLegend, 1);
  }
  // The height is set before layout, since it limits the rows that the legend can place.
  set_chart_height(block, 2880);
  const std::vector<uint8_t> b = laid_out(block);
  const size_t legend = layout_directory(b).legend;
  const int top = get_i16(b, legend + 4);
  const int placed = get_i16(b, legend + 12);
  // The word at byte 10 covers all 40 labels at 18 each, 720, even though fewer are placed. The
  // word at byte 12 counts just the placed ones, so a reader of the entries must go by that one.
  EXPECT_EQ(get_i16(b, legend + 10), 40 * 18);
  EXPECT_GT(placed, 0);
  EXPECT_LT(placed, 40);
  const int h = get_i16(b, CB_LEGEND_ATTR + 3);
  // One row is kept free at the top and one at the bottom of the plot's height, where h is the
  // height of a row.
  const int space = scale(b, 46) - scale(b, 0) - 2 * h;  // plot bottom is the zero line here
  // One more row is held back after the division. With h = 240 and a space of 1920 that gives 1920
  // / 240 - 1 = 7 labels.
  EXPECT_EQ(placed, space / h - 1);
  EXPECT_EQ(top, scale(b, 0) + h) << "the box starts at the plot top";
}

TEST_F(Layout, TitlesWithoutTextHaveNoBandOrRectangle) {
  HGLOBAL block = make_chart({{1, 2}});
  std::vector<uint8_t> plain = laid_out(block);
  // Checks the four coordinates of all three titles: a title without text must keep an empty
  // rectangle at 0.
  for (int t = 0; t < 3; ++t)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(get_i16(plain, title_offset(t) + kTitleRect + 2 * i), 0);
  block = make_chart({{1, 2}});
  {
    LockedBlock lock(block);
    // Six bytes are five letters and the terminating zero that ends the title's text.
    std::memcpy(lock.bytes().data() + title_offset(0) + kTitleText, "Sales", 6);
    std::memcpy(lock.bytes().data() + title_offset(2) + kTitleText, "Units", 6);
  }
  const std::vector<uint8_t> titled = laid_out(block);
  EXPECT_GT(scale(titled, 0), scale(plain, 0)) << "a band for the main title";
  EXPECT_GT(scale(titled, 4), scale(plain, 4)) << "a band for the Y title";
  const size_t main = title_offset(0) + kTitleRect;
  EXPECT_LT(get_i16(titled, main), get_i16(titled, main + 4));
  EXPECT_EQ(get_u8(titled, title_offset(2) + kTitleHorizontal), 0) << "Y title is upright";
  // An upright title takes one character height for each letter, so the five letters of its text
  // give five times the height.
  EXPECT_EQ(get_i16(titled, title_offset(2) + kTitleExtent), 5 * get_i16(titled, title_offset(2) + kTitleCharHeight));
}

TEST_F(Layout, EveryTypeLaysOutWithoutSeriesOrCategories) {
  // The gap in the list is deliberate: 8 is not a type that layout knows, as the next test shows.
  for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 9}) {
    // The first case has no series at all; the second has one series without categories. Both must
    // still pass the layout checks and end with an item count of 0.
    for (const auto& values : {std::vector<std::vector<double>>{}, std::vector<std::vector<double>>{{}}}) {
      HGLOBAL block = make_chart(values, type);
      const std::vector<uint8_t> b = laid_out(block);
      const size_t n = get_u16(b, layout_directory(b).items);
      EXPECT_EQ(n, 0u) << type;
    }
  }
}

TEST_F(Layout, UnknownTypesAreNotLaidOut) {
  // Layout must refuse the type before it writes anything, so the bytes are compared too.
  // laid_out() cannot be used because it expects success, hence the block is freed here.
  for (int type : {8, 10, 300}) {
    HGLOBAL block = make_chart({{1}}, type);
    const std::vector<uint8_t> before = block_bytes(block);
    EXPECT_FALSE(layoutChart(block));
    EXPECT_EQ(block_bytes(block), before);
    GlobalFree(block);
  }
}

TEST_F(Layout, FailureToGrowLeavesTheBlock) {
  HGLOBAL block = make_chart({{1, 2, 3}});
  const std::vector<uint8_t> before = block_bytes(block);
  // The failure is armed after the block exists and its bytes are copied, so that it hits the
  // allocation made by layout. It is switched off again before the test goes on, or later
  // allocations would be affected.
  w16_fail_allocation(1);
  HGLOBAL kept = block;
  EXPECT_FALSE(layoutChart(block));
  w16_fail_allocation(0);
  // A failed layout must leave the caller with the same handle and the same content, since the
  // caller still owns the block and goes on using it.
  EXPECT_EQ(block, kept);
  EXPECT_EQ(block_bytes(block), before);
  GlobalFree(block);
}

TEST_F(Layout, TooLargeALayoutFails) {
  // 20 × 100 bars of 22 bytes pass 65,535 bytes with the table.
  std::vector<std::vector<double>> values(20, std::vector<double>(100, 1.0));
  HGLOBAL block = make_chart(values);
  // The stored chart on its own must still fit. Otherwise the refusal below would say nothing
  // about layout's own size limit.
  ASSERT_NE(block, 0);
  const std::vector<uint8_t> before = block_bytes(block);
  EXPECT_FALSE(layoutChart(block));
  EXPECT_EQ(block_bytes(block), before);
  GlobalFree(block);
}

// Damage to a layout written by layout itself.
TEST_F(Layout, DamagedLayoutsAreRefused) {
  HGLOBAL block = make_chart({{1, 2}, {3, 4}});
  const std::vector<uint8_t> good = laid_out(block);
  // The offsets come from the good layout, so each case can aim at one word inside a known part of
  // it.
  const LayoutDirectory d = layout_directory(good);
  // The layout area begins where the stored part ends, and its first word is the offset of the
  // items. That is the word that the first two cases overwrite.
  const size_t stored = get_u16(good, CB_STORED_SIZE);
  const size_t total = get_u16(good, CB_TOTAL_SIZE);
  struct Case {
    const char* name;
    size_t at;
    uint16_t value;
  };
  // Each case changes a single word. For example, two series of two categories need four bars, so
  // a count of 5 must be refused although the memory for it may well be there.
  const Case cases[] = {
      {"items_outside_the_area", stored, static_cast<uint16_t>(total)},
      {"items_in_the_stored_part", stored, 20},
      {"bar_count_not_s_by_c", d.items, 5},
      {"value_label_count_too_large", d.value_labels, 2000},
      {"value_label_length_past_the_area", d.value_labels + kLabelHeaderSize + 4, 60000},
      {"category_count_past_the_area", d.category_labels, 3000},
      {"category_text_past_the_block", d.category_labels + kLabelHeaderSize + 6, static_cast<uint16_t>(total)},
      {"tick_spacing_0", kScaleOffset + 8, 0},
      {"pitch_0", kScaleOffset + 52, 0},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps the damage of one from hiding what the next one should
    // show.
    std::vector<uint8_t> b = good;
    put_u16(b, c.at, c.value);
    EXPECT_FALSE(check_layout(b)) << c.name;
    // The check of the whole block has to refuse the same damage, since it is expected to cover
    // the layout as well as the stored part.
    EXPECT_FALSE(check_chart_block(b, ChartForm::kWholeBlock)) << c.name;
  }
}

}  // namespace
