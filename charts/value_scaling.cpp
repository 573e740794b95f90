/*
 * Turns chart data, or the manual scale stored in the block, into plot edges, axis limits, tick
 * steps and bar sizes in twips. scale_vertical and scale_horizontal take the stored scale if it is
 * wanted and usable, and otherwise the automatic one. Each then runs two steps on one Scaling: the
 * plot area step sets limits, label width, edges and bar width, and the value scale step derives
 * ticks, pitch and the crossing line from them, so the order is fixed. Automatic scales get their
 * step from niceStep; manual ones keep their unit and round the maximum up to whole units.
 */
#include "value_scaling.h"

#include "chart_data.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace kvchrt {

// Cuts towards zero, so 2907.5 becomes 2907. NaN gives 0 and large values stop at a billion,
// because converting a double that does not fit into int is undefined.
int to_twips(double v) {
  if (!(v == v)) return 0;
  if (v >= 1e9) return 1000000000;
  if (v <= -1e9) return -1000000000;
  return static_cast<int>(v);
}

namespace {

// range / step style quotients that may overflow count as 1.
double finite_or_one(double v) { return std::isfinite(v) ? v : 1.0; }

// The smallest of base, 10 base, 100 base, ... that is not less than v; the search stops at
// the largest double.
double power_at_least(double base, double v) {
  double p = base;
  while (p < v) {
    // Tested before multiplying, so p cannot become infinite. For base 2 and v 100 the loop goes
    // 2, 20, 200.
    if (p > DBL_MAX / 10) return DBL_MAX;
    p *= 10;
  }
  return p;
}

// A count of intervals kept within int.
int count_of(double v) {
  // Whatever is below 1, NaN included, gives 0, so callers that divide by the count raise it to 1
  // first.
  if (!(v >= 1.0)) return v == v && v > 0 ? static_cast<int>(v) : 0;
  return v > 1e9 ? 1000000000 : static_cast<int>(v);
}

// These types pile the series of a category on one another, so the axis must cover their sums and
// not just single cells.
bool is_stacking(int type) { return type == CHART_STACKED_BAR || type == CHART_AREA; }

// The data range: the first cell and every data cell, or the stacked sums from 0; each new
// maximum and minimum is measured in the value font.
struct DataRange {
  double maximum = 0, minimum = 0;
  int widest = 0;
};

DataRange data_range(const ScaleInputs& in, bool stacked) {
  const ChartData data = read_chart_data(in.block);
  DataRange r;
  // Without a value_extent nothing is measured and widest stays 0; hbarPlotAreaAuto makes use of
  // that.
  const auto measure = [&](double v) {
    if (in.value_extent) r.widest = std::max(r.widest, in.value_extent(chart_value_text(v)));
  };
  if (stacked) {
    for (int j = 0; j < data.categories; ++j) {
      // Positive and negative values pile up separately: 5, -2 and 3 give 8 and -2, not 6.
      double positive = 0, negative = 0;
      for (int k = 0; k < data.series; ++k) {
        const double v = data.value(k, j);
        (v > 0 ? positive : negative) += v;
      }
      // A sum that overflowed or is NaN counts as 1, which keeps the limits finite.
      positive = finite_or_one(positive);
      negative = finite_or_one(negative);
      if (positive > r.maximum) {
        r.maximum = positive;
        measure(positive);
      }
      if (negative < r.minimum) {
        r.minimum = negative;
        measure(negative);
      }
    }
    return r;
  }
  r.maximum = r.minimum = cell_value(in.block, 0, 0);
  measure(r.maximum);
  for (int k = 0; k < data.series; ++k)
    for (int j = 0; j < data.categories; ++j) {
      // A NaN cell fails both comparisons and so leaves the range alone.
      const double v = data.value(k, j);
      if (v > r.maximum) {
        r.maximum = v;
        measure(v);
      }
      if (v < r.minimum) {
        r.minimum = v;
        measure(v);
      }
    }
  return r;
}

// Widens the range to whole numbers and makes it include 0: 3.2 to 7.5 becomes 0 to 8, and -35 to
// -10 becomes -35 to 0.
void round_range(double& maximum, double& minimum) {
  maximum = maximum < 0 ? 0 : std::ceil(maximum);
  minimum = minimum > 0 ? 0 : std::floor(minimum);
}

// b = span / divisor, at least 1; a divisor that is not positive (no categories) gives the
// whole span.
int bar_width(int span, double divisor) {
  if (!(divisor > 0) || !std::isfinite(divisor)) return std::max(1, span);
  return std::max(1, to_twips(span / divisor));
}

void bar_and_cluster(const ScaleInputs& in, Scaling& s, bool manual) {
  const int span = s.figures.right - s.figures.left;
  const int sc = in.series, c = in.categories;
  switch (in.type) {
    case CHART_BAR:
      // The span holds c + 1 gaps, counted in bar widths, and sc bars for each category. Two
      // series, two categories and a gap of 0.5 make 5.5 bars, so a span of 6399 gives 1163.
      s.bar = bar_width(span, (c + 1) * in.gap + static_cast<double>(sc) * c);
      s.cluster = sc * s.bar;
      break;
    case CHART_STACKED_BAR:
    case CHART_HLC:
      // One bar stands for a whole category here, so the number of series does not enter.
      s.bar = bar_width(span, (c + 1) * in.gap + c);
      s.cluster = s.bar;
      break;
    default:  // line, point, area: the category pitch is s × b, and so is the cluster
      // c points have c - 1 pitches between them. A single category has none: the manual scale
      // then counts one pitch and divides the span by the series, the automatic one takes the
      // whole span as bar.
      if (manual)
        s.bar = bar_width(span, static_cast<double>(std::max(c - 1, 1)) * sc);
      else
        s.bar = c > 1 && sc != 0 ? bar_width(span, static_cast<double>(c - 1) * sc) : std::max(1, span);
      s.cluster = s.bar * std::max(sc, 1);
      break;
  }
}

// Pitch, slots and first divider of the vertical charts.
void pitch_and_divider(const ScaleInputs& in, Scaling& s, bool manual) {
  ScaleFigures& f = s.figures;
  const double b = s.bar;
  int p;
  if (in.type == CHART_BAR) {
    p = in.categories != 0 ? to_twips((in.series + in.gap) * b) : s.bar;
    if (!manual && p < 1) p = 1;
    // A pitch is one gap and one cluster, so half a gap more reaches the middle of the gap behind
    // the first cluster.
    f.first_divider = f.left + p + to_twips(b * in.gap * 0.5);
  } else if (in.type == CHART_STACKED_BAR || in.type == CHART_HLC) {
    p = std::max(1, to_twips((1 + in.gap) * b));
    f.first_divider = f.left + p + to_twips(b * in.gap * 0.5);
  } else {
    p = std::max(1, to_twips((in.series + in.gap) * b));
    // Line, point and area charts have their first divider on the left edge, with no gap before
    // it.
    f.first_divider = f.left;
  }
  f.pitch = p;
  // The manual path does not raise a bar chart's pitch to 1, so the divisor is held there.
  f.slots = (f.right - f.left) / std::max(p, 1);
}

int vertical_left(const ScaleInputs& in, int label_width) {
  return 3 * in.value_font.max_width / 2 + in.inset + in.bands.left + label_width;
}

int vertical_top(const ScaleInputs& in) { return in.value_font.height / 2 + in.inset + in.bands.top; }

// CHART_HLC gives up no width for a legend, even if legend_width is set.
int legend_part(const ScaleInputs& in) { return in.type == CHART_HLC ? 0 : in.legend_width; }

}  // namespace

// Rounds a raw step up or down to a readable one and returns it with the number of intervals and
// the axis length top. count matters only for steps above 2 and up to 5, as the start of the
// search; the other branches work it out from the range.
NiceStep niceStep(double step, double range, int count) {
  double top;
  if (step > 5) {
    // The bound is slightly below a tenth, so a step of exactly a tenth goes on to the next
    // branch: 6 of 60 gives 20. A step of 11 in a range of 1000 is well below and goes up to 100.
    if (step < 0.0999999000001 * range)
      step = power_at_least(10, step);
    else if (step < 0.2 * range)
      step = 0.1 * power_at_least(2, range);
    else if (step < 0.25 * range)
      step = 0.1 * power_at_least(2.5, range);
    else
      step = 0.1 * power_at_least(5, range);
    count = count_of(range / step);
    // The count was cut to a whole number, so one interval is added unless the range is met
    // exactly: 110 in steps of 20 needs 6 and ends at 120.
    if (count * step != range) ++count;
    top = count * step;
  } else if (step > 2) {
    // The two loops move the count to the fewest intervals of 5 that cover the range: 10 for a
    // range of 30 falls to 6, 3 for a range of 31 rises to 7.
    step = 5;
    while (count > 0 && count * 5.0 > range) --count;
    while (count * 5.0 < range) ++count;
    top = count * 5.0;
  } else if (step > 1) {
    // Half the range, rounded up: 9 gives 5 intervals and a top of 10.
    count = (count_of(range) + 1) / 2;
    step = 2;
    top = count * 2.0;
  } else {
    step = 1;
    count = count_of(range);
    top = range;
  }
  // Callers divide by count and top, so a range of 0 must still leave with 1 for both.
  if (count < 1) count = 1;
  if (!std::isfinite(top)) top = range;  // count × step past the largest double
  if (!(top > 0) || !std::isfinite(top)) top = 1;
  return {step, count, top};
}

// Counts the labels and their characters as chart_value_text writes them. Numbers that are not
// finite or a unit that is not positive give a count of 0.
TickCount countTickLabels(double maximum, double minimum, double unit) {
  TickCount t;
  if (!(unit > 0) || !std::isfinite(unit) || !std::isfinite(maximum) || !std::isfinite(minimum)) return t;
  for (int k = 0; k < kMaxTickLabels; ++k) {
    const double v = minimum + k * unit;
    // The bound is one unit past the maximum, so rounding cannot lose the label at the maximum. If
    // the unit does not fit evenly, one label lies above it: 0 to 10 by 3 counts 12 too.
    if (!(v < maximum + unit)) break;
    ++t.count;
    t.characters += static_cast<int>(chart_value_text(v).size());
  }
  return t;
}

bool manual_scale_usable(double maximum, double minimum, double unit, double crossing) {
  if (!std::isfinite(maximum) || !std::isfinite(minimum) || !std::isfinite(unit) || !std::isfinite(crossing))
    return false;
  const double range = maximum - minimum;
  // The difference of two finite limits can overflow, hence the second finite test. A maximum not
  // above the minimum needs no test of its own, since a positive unit is then larger than the
  // range.
  if (!std::isfinite(range) || !(unit > 0) || unit > range) return false;
  return range / unit <= kMaxManualUnits;
}

Scaling plotAreaAuto(const ScaleInputs& in) {
  Scaling s;
  ScaleFigures& f = s.figures;
  const DataRange r = data_range(in, is_stacking(in.type));
  f.maximum = r.maximum;
  f.minimum = r.minimum;
  round_range(f.maximum, f.minimum);
  // The step is not known yet, so the widest data value stands for the labels, with one twip
  // added.
  s.label_width = r.widest + 1;
  f.left = vertical_left(in, s.label_width);
  f.top = vertical_top(in);
  f.right = in.width - in.category_font.max_width - legend_part(in) - in.inset -
            (in.show_values ? s.label_width : 0);
  s.right_margin = in.category_font.max_width;
  // A chart narrower than its margins would give a negative span; it gets an empty plot instead.
  f.right = std::max(f.right, f.left);
  // With negative values the category labels lie inside the plot, below the crossing line.
  f.bottom = in.height - in.inset - in.category_font.height / 2 - in.bands.bottom -
             (f.minimum == 0 ? in.category_font.height : 0);
  f.bottom = std::max(f.bottom, f.top);
  bar_and_cluster(in, s, false);
  return s;
}

// Needs the edges and limits from plotAreaAuto and may lower the minimum again.
void valueScaleAuto(const ScaleInputs& in, Scaling& s) {
  ScaleFigures& f = s.figures;
  const int plot = f.bottom - f.top;
  double range = finite_or_one(f.maximum - f.minimum);
  // Ticks are to be at least three ascents apart: 4320 twips and an ascent of 180 give 8 + 1 = 9
  // intervals to aim at.
  int count = std::max(1, plot / std::max(1, 3 * in.value_font.ascent) + 1);
  NiceStep n = niceStep(range / count, range, count);
  if (f.minimum < 0) {
    if (n.step == 0) n.step = 1;
    // The minimum moves to a multiple of the step, one step below the cut quotient: -35 by 5 gives
    // -8 and so -40. The range has grown by that, so the step is worked out again with one more
    // interval.
    const double k = std::trunc(f.minimum / n.step) - 1;
    f.minimum = k * n.step;
    range = finite_or_one(f.maximum - f.minimum);
    n = niceStep(range / (n.count + 1), range, n.count + 1);
  }
  f.tick_spacing = plot / n.count;
  s.factor = plot / n.top;
  f.intervals = n.count;
  f.unit = n.step;
  pitch_and_divider(in, s, false);
  if (f.minimum >= 0 || (range >= -0.01 && range <= 0.01)) {
    f.zero_line = f.bottom;
  } else {
    // Twips count downwards and the minimum is negative, so this moves up from the bottom: 4680 +
    // 4560 / 40 × -40 = 120.
    f.zero_line = to_twips(f.bottom + std::trunc(plot / n.top * f.minimum));
  }
  f.crossing_line = f.zero_line;
  f.crossing = 0;
}

// Expects values that passed manual_scale_usable, as it divides by the unit without a check.
Scaling plotAreaManual(const ScaleInputs& in, double maximum, double minimum, double unit, double crossing) {
  Scaling s;
  ScaleFigures& f = s.figures;
  const double whole = (maximum - minimum) / unit;
  const double n = std::trunc(whole) + (whole != std::trunc(whole) ? 1 : 0);
  f.minimum = minimum;
  f.maximum = minimum + n * unit;
  f.unit = unit;
  f.crossing = crossing;
  int widest = 0;
  if (in.value_extent) {
    for (int k = 0; k < kMaxTickLabels; ++k) {
      const double v = minimum + k * unit;
      if (v > f.maximum) break;
      widest = std::max(widest, in.value_extent(chart_value_text(v)));
    }
    // Measured separately because rounding can carry the last step of the loop just past the
    // maximum and end it early.
    widest = std::max(widest, in.value_extent(chart_value_text(f.maximum)));
  }
  s.label_width = widest;
  // If the axes cross within the first unit above the minimum, a band of one text line is kept
  // below the plot for the category labels.
  const int extra = minimum + unit > crossing ? in.value_font.height : 0;
  f.left = vertical_left(in, s.label_width);
  f.top = vertical_top(in);
  f.right = std::max(in.width - in.value_font.max_width - legend_part(in) - in.inset, f.left);
  s.right_margin = in.value_font.max_width;
  f.bottom = std::max(in.height - in.inset - in.category_font.height / 2 - in.bands.bottom - extra, f.top);
  bar_and_cluster(in, s, true);
  return s;
}

void valueScaleManual(const ScaleInputs& in, Scaling& s) {
  ScaleFigures& f = s.figures;
  const int plot = f.bottom - f.top;
  double range = f.maximum - f.minimum;
  // The maximum is a whole number of units above the minimum, but the quotient may come out a
  // little low; adding a half keeps 3.9999 from being cut to 3.
  const int n = std::max(1, count_of(range / f.unit + 0.5));
  if (!(range > 0)) range = 1;
  f.tick_spacing = plot / n;
  s.factor = plot / range;
  f.intervals = n;
  pitch_and_divider(in, s, true);
  if (f.minimum >= 0) {
    f.zero_line = f.bottom;
    // With limits of 0 and 12 and a crossing at 6, the line lies half the plot above the bottom.
    f.crossing_line = to_twips(f.bottom - std::trunc((f.crossing - f.minimum) * plot / range));
  } else if (range >= -0.01 && range <= 0.01) {
    f.zero_line = f.crossing_line = f.bottom;
  } else {
    // Both lines are measured up from the minimum: for -10 to 10 and a crossing at 0 they meet in
    // the middle.
    f.zero_line = to_twips(f.bottom + std::trunc(plot / range * f.minimum));
    f.crossing_line = to_twips(f.bottom + std::trunc(plot * (f.minimum - f.crossing) / range));
  }
}

namespace {

// label_width must be set before this call, since half a value label is kept free right of the
// plot. Bars share the height here, by the same division as CHART_BAR uses for the width.
void hbar_rectangle(const ScaleInputs& in, Scaling& s) {
  ScaleFigures& f = s.figures;
  f.left = 3 * in.category_font.max_width / 2 + in.inset + in.bands.left + in.widest_category;
  f.top = in.inset + in.bands.top + 120;
  f.right = std::max(in.width - s.label_width / 2 - in.inset - in.category_font.max_width - in.legend_width, f.left);
  s.right_margin = 0;
  f.bottom = std::max(in.height - in.inset - 2 * in.value_font.height - in.bands.bottom, f.top);
  s.bar = bar_width(f.bottom - f.top, (in.categories + 1) * in.gap + static_cast<double>(in.series) * in.categories);
  s.cluster = s.bar * std::max(in.series, 1);
}

void hbar_pitch(const ScaleInputs& in, Scaling& s) {
  ScaleFigures& f = s.figures;
  const double b = s.bar;
  f.pitch = in.categories != 0 ? to_twips((in.series + in.gap) * b) : s.bar;
  // Categories are counted from the bottom up, so the divider is subtracted from the bottom edge.
  f.first_divider = f.bottom - f.pitch - to_twips(in.gap * b * 0.5) - in.pixel_height;
}

int widest_of(const ScaleInputs& in, double a, double b) {
  if (!in.value_extent) return 0;
  return std::max(in.value_extent(chart_value_text(a)), in.value_extent(chart_value_text(b)));
}

}  // namespace

Scaling hbarPlotAreaAuto(const ScaleInputs& in) {
  Scaling s;
  ScaleFigures& f = s.figures;
  ScaleInputs plain = in;
  // Only the ends of the axis are measured for the label width, so data_range works on a copy that
  // has no measuring function.
  plain.value_extent = nullptr;
  const DataRange r = data_range(plain, false);
  f.maximum = r.maximum;
  f.minimum = r.minimum;
  round_range(f.maximum, f.minimum);
  s.label_width = widest_of(in, f.maximum, f.minimum);
  hbar_rectangle(in, s);
  return s;
}

// Same search as valueScaleAuto along the width. The horizontal path sets crossing_line but
// neither zero_line nor slots.
void hbarValueScaleAuto(const ScaleInputs& in, Scaling& s) {
  ScaleFigures& f = s.figures;
  hbar_pitch(in, s);
  const int plot = f.right - f.left;
  double range = finite_or_one(f.maximum - f.minimum);
  // Labels stand side by side, so each gets one and a half label widths: 6350 twips and labels of
  // 300 give 14 intervals.
  const int count = std::max(1, plot / std::max(1, 3 * s.label_width / 2));
  NiceStep n = niceStep(range / count, range, count);
  if (f.minimum < 0) {
    if (n.step == 0) n.step = 1;
    const double k = std::trunc(f.minimum / n.step) - 1;
    f.minimum = k * n.step;
    range = finite_or_one(f.maximum - f.minimum);
    n = niceStep(range / (n.count + 1), range, n.count + 1);
  }
  // With nothing above 0 the axis is made exactly as long as its intervals together.
  if (f.maximum == 0) f.minimum = -n.top;
  f.tick_spacing = plot / n.count;
  s.factor = plot / n.top;
  f.intervals = n.count;
  f.unit = n.step;
  if (f.minimum >= 0 || (range >= -0.01 && range <= 0.01))
    f.crossing_line = f.left;
  else
    f.crossing_line = to_twips(f.left - std::trunc(f.minimum * plot / range));
  f.crossing = 0;
}

Scaling hbarPlotAreaManual(const ScaleInputs& in, double maximum, double minimum, double unit, double crossing) {
  Scaling s;
  ScaleFigures& f = s.figures;
  const double whole = (maximum - minimum) / unit;
  const double n = std::trunc(whole) + (whole != std::trunc(whole) ? 1 : 0);
  f.minimum = minimum;
  f.maximum = minimum + n * unit;
  f.unit = unit;
  f.crossing = crossing;
  // Must follow the rounding of the maximum, whose text may be wider than that of the stored one,
  // and come before the rectangle that uses it.
  s.label_width = widest_of(in, f.maximum, f.minimum);
  hbar_rectangle(in, s);
  return s;
}

void hbarValueScaleManual(const ScaleInputs& in, Scaling& s) {
  ScaleFigures& f = s.figures;
  hbar_pitch(in, s);
  const int plot = f.right - f.left;
  double range = f.maximum - f.minimum;
  if (range == 0) range = 1;
  const int n = std::max(1, count_of(range / f.unit + 0.5));
  f.tick_spacing = plot / n;
  s.factor = plot / range;
  f.intervals = n;
  if (f.minimum < 0 && range >= -0.01 && range <= 0.01)
    f.crossing_line = f.left;
  else
    f.crossing_line = to_twips(f.left + std::trunc((f.crossing - f.minimum) / range * plot));
}

namespace {

struct StoredScale {
  double maximum, minimum, unit, crossing;
};

// The offsets follow the order of the fields in StoredScale, so neither may be reordered alone.
StoredScale stored_scale(std::span<const uint8_t> b) {
  return {scale_double(b, 10), scale_double(b, 18), scale_double(b, 26), scale_double(b, 34)};
}

}  // namespace

Scaling scale_vertical(const ScaleInputs& in, bool auto_scale) {
  const StoredScale m = stored_scale(in.block);
  if (!auto_scale && manual_scale_usable(m.maximum, m.minimum, m.unit, m.crossing)) {
    Scaling s = plotAreaManual(in, m.maximum, m.minimum, m.unit, m.crossing);
    valueScaleManual(in, s);
    return s;
  }
  Scaling s = plotAreaAuto(in);
  valueScaleAuto(in, s);
  // Set only when a manual scale was asked for and could not be used, so a caller can tell this
  // from a chosen automatic scale.
  s.manual_refused = !auto_scale;
  return s;
}

Scaling scale_horizontal(const ScaleInputs& in, bool auto_scale) {
  const StoredScale m = stored_scale(in.block);
  if (!auto_scale && manual_scale_usable(m.maximum, m.minimum, m.unit, m.crossing)) {
    Scaling s = hbarPlotAreaManual(in, m.maximum, m.minimum, m.unit, m.crossing);
    hbarValueScaleManual(in, s);
    return s;
  }
  Scaling s = hbarPlotAreaAuto(in);
  hbarValueScaleAuto(in, s);
  s.manual_refused = !auto_scale;
  return s;
}

}  // namespace kvchrt
