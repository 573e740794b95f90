// Value axis scaling: the step rounding, tick counting, the manual scale's checks, and the
// plot and scale figures of both orientations with fonts of known size.
#include "value_scaling.h"

#include "chart_fixtures.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace kvchrt;

namespace {

// step, range and count are the arguments of niceStep; the want fields are the three parts of its
// result.
struct StepCase {
  const char* name;
  double step, range;
  int count;
  double want_step;
  int want_count;
  double want_top;
};

// Steps up to 5 become 1, 2 or 5, and larger ones go by their share of the range. For example 6 of
// 60 is a tenth and gives 0.1 × 200 = 20, 11 of 50 is below a quarter and gives 0.1 × 250 = 25,
// and 20 of 50 is above it and gives 0.1 × 50 = 5.
const StepCase kSteps[] = {
    {"below_1_is_1", 0.5, 5, 10, 1, 5, 5},
    {"exactly_1_is_1", 1, 7, 7, 1, 7, 7},
    {"above_1_is_2", 1.5, 9, 6, 2, 5, 10},
    {"exactly_2_is_2", 2, 10, 5, 2, 5, 10},
    {"above_2_is_5_count_lowered", 3, 30, 10, 5, 6, 30},
    {"exactly_5_is_5", 5, 50, 10, 5, 10, 50},
    {"above_2_count_raised", 2.1, 31, 3, 5, 7, 35},
    {"power_of_ten_threshold", 10, 200, 20, 10, 20, 200},
    {"power_of_ten_above_10", 11, 1000, 90, 100, 10, 1000},
    {"two_tenths_threshold", 6, 60, 10, 20, 3, 60},
    {"quarter_threshold", 11, 50, 4, 25, 2, 50},
    {"half_above_quarter", 20, 50, 2, 5, 10, 50},
    {"zero_range_gives_top_1", 0, 0, 1, 1, 1, 1},
};

TEST(ValueScaling, NiceStep) {
  for (const StepCase& c : kSteps) {
    const NiceStep n = niceStep(c.step, c.range, c.count);
    EXPECT_DOUBLE_EQ(n.step, c.want_step) << c.name;
    EXPECT_EQ(n.count, c.want_count) << c.name;
    EXPECT_DOUBLE_EQ(n.top, c.want_top) << c.name;
  }
  // A step of half the range takes the last branch, where the search for a power stops at DBL_MAX.
  // The step is then a tenth of it, and a top that overflows falls back to the range.
  const NiceStep largest = niceStep(DBL_MAX / 2, DBL_MAX, 2);
  EXPECT_TRUE(std::isfinite(largest.step) && std::isfinite(largest.top));
  EXPECT_GT(largest.top, 0);
}

TEST(ValueScaling, CountTickLabels) {
  const TickCount t = countTickLabels(100, 0, 20);  // 0 20 40 60 80 100
  EXPECT_EQ(t.count, 6);
  // One character for 0, two each for 20 to 80 and three for 100: 1 + 8 + 3.
  EXPECT_EQ(t.characters, 12);
  EXPECT_EQ(countTickLabels(0, 10, 1).count, 0) << "maximum + unit not above the minimum";
  EXPECT_EQ(countTickLabels(10, 0, 0).count, 0) << "unit 0";
  EXPECT_EQ(countTickLabels(10, 0, std::nan("")).count, 0);
  EXPECT_EQ(countTickLabels(1, 0, 1e-300).count, kMaxTickLabels) << "stops after 1001 labels";
}

TEST(ValueScaling, ManualScaleChecks) {
  struct Case {
    double maximum, minimum, unit, crossing;
    bool usable;
  };
  // The pairs sit on both sides of each bound: a unit equal to the range passes and 11 of 10
  // fails, 1000 units pass and 1001 fail. With 1e308 and -1e308 each number is finite but their
  // difference is not.
  const Case cases[] = {
      {10, 0, 3, 0, true},     {10, 0, 10, 0, true},   {10, 0, 0, 0, false},  {10, 0, -1, 0, false},
      {10, 0, 11, 0, false},   {0, 10, 1, 0, false},   {1000, 0, 1, 0, true}, {1001, 0, 1, 0, false},
      {std::nan(""), 0, 1, 0, false}, {10, 0, 1, std::nan(""), false}, {1e308, -1e308, 1e306, 0, false},
      {10, 0, 1e-300, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(manual_scale_usable(c.maximum, c.minimum, c.unit, c.crossing), c.usable)
        << c.maximum << " " << c.minimum << " " << c.unit;
}

// Fonts of known size: every character 100 twips wide; max width 200, height 240,
// ascent 180; no inset and no title bands.
class Scaled : public testing::Test {
 protected:
  // Copies the block into bytes_ and frees it, so the handle is spent after the call. The returned
  // inputs look into bytes_: they see a later set_manual, and a second call of inputs() replaces
  // what the first result refers to.
  ScaleInputs inputs(HGLOBAL block, int type, int width, int height) {
    bytes_ = kvchrt_test::block_bytes(block);
    GlobalFree(block);
    const TableHead head = table_head(bytes_);
    ScaleInputs in;
    in.block = bytes_;
    in.type = type;
    in.width = width;
    in.height = height;
    in.series = head.series();
    in.categories = head.categories();
    // The gap is counted in bar widths; the types numbered above CHART_HBAR get none.
    in.gap = type <= CHART_HBAR ? 0.5 : 0.0;
    in.value_font = in.category_font = {200, 240, 180};
    in.value_extent = [](std::string_view s) { return static_cast<int>(100 * s.size()); };
    return in;
  }
  // Writes the four doubles where scale_vertical and scale_horizontal read them. It must come
  // after inputs(), which fills bytes_.
  void set_manual(double maximum, double minimum, double unit, double crossing) {
    put_f64(bytes_, kScaleOffset + 10, maximum);
    put_f64(bytes_, kScaleOffset + 18, minimum);
    put_f64(bytes_, kScaleOffset + 26, unit);
    put_f64(bytes_, kScaleOffset + 34, crossing);
  }
  std::vector<uint8_t> bytes_;
};

TEST_F(Scaled, PositiveValuesOnAThreeInchPlot) {
  ScaleInputs in = inputs(kvchrt_test::make_chart({{10, 100}, {50, 0}}), CHART_BAR, 7200, 4800);
  const Scaling s = scale_vertical(in, true);
  const ScaleFigures& f = s.figures;
  EXPECT_EQ(f.top, 120);
  EXPECT_EQ(f.bottom, 4440);  // a band for the category labels below the plot
  // "100" is the widest value with 300 twips, and the automatic scale adds 1.
  EXPECT_EQ(s.label_width, 301);
  EXPECT_EQ(f.left, 300 + 301);
  EXPECT_EQ(f.right, 7000);
  EXPECT_EQ(s.right_margin, 200);
  // 4320 twips, ticks at least 3 ascents apart: 9 intervals of 11.1 round to 5 of 20.
  EXPECT_EQ(f.intervals, 5);
  EXPECT_DOUBLE_EQ(f.unit, 20);
  EXPECT_EQ(f.tick_spacing, 864);
  EXPECT_DOUBLE_EQ(s.factor, 43.2);
  EXPECT_EQ(f.zero_line, 4440);
  EXPECT_EQ(f.crossing_line, 4440);
  EXPECT_EQ(s.bar, 1163);  // 6399 / (3 × 0.5 + 2 × 2)
  EXPECT_EQ(s.cluster, 2326);
  EXPECT_EQ(f.pitch, 2907);
  EXPECT_EQ(f.slots, 2);
  // Left edge, one pitch and half a gap: 1163 × 0.5 × 0.5 is cut to 290.
  EXPECT_EQ(f.first_divider, 601 + 2907 + 290);
  std::vector<uint8_t> b = bytes_;
  set_vertical_scale(b, f);
  EXPECT_EQ(get_i16(b, kScaleOffset + 2), 4440 + 60) << "the value axis reaches below the plot";
}

TEST_F(Scaled, AllNegativeValuesLowerTheMinimumByAStep) {
  ScaleInputs in = inputs(kvchrt_test::make_chart({{-10, -35}}), CHART_BAR, 7200, 4800);
  const Scaling s = scale_vertical(in, true);
  const ScaleFigures& f = s.figures;
  EXPECT_EQ(f.bottom, 4680) << "no band below the plot with negative values";
  EXPECT_DOUBLE_EQ(f.maximum, 0);
  // The range of 35 over 9 intervals is rounded to steps of 5; -35 / 5 is -7, one step more makes
  // -8, so the minimum is -40.
  EXPECT_DOUBLE_EQ(f.minimum, -40);
  EXPECT_DOUBLE_EQ(f.unit, 5);
  EXPECT_EQ(f.intervals, 8);
  // With a maximum of 0 the zero line is the top edge: 4680 - 4560.
  EXPECT_EQ(f.zero_line, 120);
}

TEST_F(Scaled, ManualScaleRoundsTheMaximumToWholeUnits) {
  ScaleInputs in = inputs(kvchrt_test::make_chart({{1, 2}}), CHART_BAR, 7200, 4800);
  set_manual(10, 0, 3, 0);
  const Scaling s = scale_vertical(in, false);
  const ScaleFigures& f = s.figures;
  EXPECT_FALSE(s.manual_refused);
  // 10 / 3 is not whole, so four units are taken and the axis ends at 12.
  EXPECT_DOUBLE_EQ(f.maximum, 12);
  // The axes cross within the first unit, so a label band of 240 is kept below the plot.
  EXPECT_EQ(f.bottom, 4440);
  EXPECT_EQ(f.tick_spacing, (4440 - 120) / 4);
  EXPECT_EQ(s.right_margin, 200);
  EXPECT_EQ(f.crossing_line, 4440);
}

TEST_F(Scaled, ManualIntersectAboveTheMinimum) {
  ScaleInputs in = inputs(kvchrt_test::make_chart({{1, 2}}), CHART_BAR, 7200, 4800);
  set_manual(12, 0, 3, 6);
  const Scaling s = scale_vertical(in, false);
  // The crossing at 6 lies beyond the first unit of 3, so there is no label band and the bottom is
  // 4680. Being half of 12, it puts the line halfway up the plot.
  EXPECT_EQ(s.figures.crossing_line, 4680 - (4680 - 120) / 2);
  std::vector<uint8_t> b = bytes_;
  set_vertical_scale(b, s.figures);
  EXPECT_EQ(get_i16(b, kScaleOffset + 2), 4680) << "the value axis stops at the plot bottom";
}

TEST_F(Scaled, HorizontalAutomaticAndManual) {
  ScaleInputs in = inputs(kvchrt_test::make_chart({{10, 100}}), CHART_HBAR, 7200, 4800);
  in.widest_category = 200;
  Scaling s = scale_horizontal(in, true);
  EXPECT_EQ(s.label_width, 300);                           // "100"
  EXPECT_EQ(s.figures.left, 300 + 200);
  EXPECT_EQ(s.figures.top, 120);
  EXPECT_EQ(s.figures.right, 7200 - 150 - 200);
  EXPECT_EQ(s.figures.bottom, 4800 - 480);
  EXPECT_EQ(s.figures.crossing_line, s.figures.left);
  // 6350 twips, labels 450 apart: 14 intervals of 7.1 round to 10 of 10.
  EXPECT_EQ(s.figures.intervals, 10);
  EXPECT_DOUBLE_EQ(s.figures.unit, 10);
  EXPECT_EQ(s.figures.tick_spacing, 635);
  // The same inputs see the new scale. The widest label is now "12", which moves the right edge,
  // so the spacing is checked against the figures and not against a fixed number.
  set_manual(10, 0, 3, 0);
  s = scale_horizontal(in, false);
  EXPECT_DOUBLE_EQ(s.figures.maximum, 12);
  EXPECT_EQ(s.figures.intervals, 4);
  EXPECT_EQ(s.figures.tick_spacing, (s.figures.right - s.figures.left) / 4);
  EXPECT_EQ(s.figures.crossing_line, s.figures.left);
}

TEST_F(Scaled, HorizontalNegativeValues) {
  ScaleInputs in = inputs(kvchrt_test::make_chart({{-10, -35}}), CHART_HBAR, 7200, 4800);
  const Scaling s = scale_horizontal(in, true);
  EXPECT_DOUBLE_EQ(s.figures.maximum, 0);
  EXPECT_LT(s.figures.minimum, -35);
  EXPECT_GT(s.figures.crossing_line, s.figures.left);
  // Steps of 5 take the minimum to -40, and with a maximum of 0 the crossing line falls on the
  // right edge itself, hence not strictly less.
  EXPECT_LE(s.figures.crossing_line, s.figures.right);
}

// Whatever the stored scale or the data, the figures are finite and the steps positive.
TEST_F(Scaled, GuardsGiveFiniteGeometry) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> values;
    double maximum, minimum, unit;
    int width, height;
  };
  const double nan = std::nan("");
  // The first four scales are refused by manual_scale_usable, so they end in automatic scaling
  // even when a manual scale is asked for. The others have a usable manual scale and strain the
  // data or the size instead.
  const Case cases[] = {
      {"unit_0", {{1, 2}}, 10, 0, 0, 7200, 4800},
      {"unit_1e-300", {{1, 2}}, 10, 0, 1e-300, 7200, 4800},
      {"unit_nan", {{1, 2}}, 10, 0, nan, 7200, 4800},
      {"maximum_below_minimum", {{1, 2}}, 0, 10, 1, 7200, 4800},
      {"cells_of_1e308", {{1e308, -1e308}}, 10, 0, 1, 7200, 4800},
      {"cells_not_a_number", {{nan, 3}}, 10, 0, 1, 7200, 4800},
      {"one_category", {{5}}, 10, 0, 1, 7200, 4800},
      {"no_series", {}, 10, 0, 1, 7200, 4800},
      {"one_twip_chart", {{1, 2}}, 10, 0, 1, 1, 1},
  };
  for (int type : {CHART_BAR, CHART_STACKED_BAR, CHART_HBAR, CHART_LINE, CHART_POINT, CHART_AREA, CHART_HLC})
    for (const Case& c : cases)
      for (bool auto_scale : {true, false}) {
        // The inputs are built anew for each combination because the block is freed inside, and
        // the scale has to be written again into the fresh copy.
        ScaleInputs in = inputs(kvchrt_test::make_chart(c.values), type, c.width, c.height);
        set_manual(c.maximum, c.minimum, c.unit, 0);
        const Scaling s = type == CHART_HBAR ? scale_horizontal(in, auto_scale) : scale_vertical(in, auto_scale);
        const ScaleFigures& f = s.figures;
        const std::string where = std::string(c.name) + " type " + std::to_string(type);
        EXPECT_TRUE(std::isfinite(f.maximum) && std::isfinite(f.minimum) && std::isfinite(f.unit)) << where;
        EXPECT_TRUE(std::isfinite(s.factor)) << where;
        EXPECT_GT(f.unit, 0) << where;
        EXPECT_GE(f.pitch, 1) << where;
        // A chart of one twip has no plot left, so a spacing of 0 is allowed here, while bar and
        // pitch must stay at 1 or more.
        EXPECT_GE(f.tick_spacing, 0) << where;
        EXPECT_GE(s.bar, 1) << where;
        EXPECT_LE(f.top, f.bottom) << where;
        EXPECT_LE(f.left, f.right) << where;
        EXPECT_LE(countTickLabels(f.maximum, f.minimum, f.unit).count, kMaxTickLabels) << where;
      }
}

}  // namespace
