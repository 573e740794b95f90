// Layout of the vertical charts: bar, stacked bar, line, point, area and high-low-close.
// One frame (title bands, plot and scale, tick and category labels, legend, titles) with
// the item records of each type:
//   BarRecord   22 bytes {left, top, right, bottom, shade, double value, text x, text y}
//   PointRecord 16 bytes {x, y, double value, label x, label y}
//   AreaRecord  32 bytes {closing, x0, base0, x0, top0, x1, top1, x1, base1, shade,
//                         double value, text x, text y}
//   HLCRecord   10 bytes {tick end, close, x, low, high}
#include "chart_data.h"
#include "chart_layout.h"

#include <algorithm>
#include <cmath>

namespace kvchrt {

namespace {

// Coordinates are worked out in 64 bits and pass through saturate16 here, at the moment of
// writing, so the sums before it need no overflow checks of their own.
void i16(w16::ByteWriter& w, long long v) { w.i16(saturate16(v)); }

// The y of a value: the crossing line less the value's distance from the crossing value.
long long value_y(const Scaling& s, double v) {
  // y grows downward, so larger values give smaller results. The distance is truncated toward
  // zero, which pulls values on both sides toward the crossing line: with the line at 3000, a
  // crossing of 0 and a factor of 2.5, 101 gives 3000 - 252 = 2748 and -101 gives 3252.
  return s.figures.crossing_line - static_cast<long long>(to_twips((v - s.figures.crossing) * s.factor));
}

// What the place functions share for one layout. The references point at locals of
// layout_vertical, so an Items must not outlive that call.
struct Items {
  const LayoutFrame& f;
  const Scaling& s;
  const ChartData& data;
  TextMeasurer& text;
  FontMeasure values_font;
};

void placeBars(w16::ByteWriter& w, Items& it) {
  const ScaleFigures& g = it.s.figures;
  const int b = it.s.bar;
  const std::span<const uint8_t> block = it.f.block;
  long long x = g.left + to_twips(b * it.f.gap);
  for (int j = 0; j < it.data.categories; ++j) {
    for (int k = 0; k < it.data.series; ++k) {
      const double v = it.data.value(k, j);
      // A value far below the scale is held at the plot's bottom edge; the top has no such limit
      // here.
      const long long y = std::min<long long>(value_y(it.s, v), g.bottom);
      // A value under the crossing hangs from the line and one above stands on it, so the two
      // edges swap roles to keep top above bottom in the record.
      const long long top = v < g.crossing ? g.crossing_line : y;
      const long long bottom = v < g.crossing ? y : g.crossing_line;
      const int extent = it.text.extent(chart_value_text(v));
      i16(w, x);
      i16(w, top);
      i16(w, x + b);
      i16(w, bottom);
      w.u16(bar_shade(block, it.data.series, k, j));
      w.f64(v);
      // The text is centred on the bar; one wider than the bar sticks out equally on both sides.
      // For b = 200 and an extent of 90 it starts at x + 55.
      i16(w, x + b / 2 - extent / 2);
      i16(w, top + (bottom - top) / 2 + it.values_font.height / 2);
      x += b;
    }
    x += to_twips(b * it.f.gap);
  }
}

// The series stack upwards from the crossing line by their absolute values.
void placeStackedBars(w16::ByteWriter& w, Items& it) {
  const ScaleFigures& g = it.s.figures;
  const int b = it.s.bar;
  const std::span<const uint8_t> block = it.f.block;
  long long x = g.left + to_twips(b * it.f.gap);
  for (int j = 0; j < it.data.categories; ++j) {
    long long base = g.crossing_line;
    for (int k = 0; k < it.data.series; ++k) {
      const double a = std::fabs(it.data.value(k, j));
      // The length comes from the absolute value alone. With a factor of 2 and the line at 3000,
      // the values 100 and -50 give tops of 2800 and 2700.
      const long long top = base - to_twips(a * it.s.factor);
      const int extent = it.text.extent(chart_value_text(a));
      i16(w, x);
      i16(w, top);
      i16(w, x + b);
      i16(w, base);
      w.u16(bar_shade(block, it.data.series, k, j));
      w.f64(a);
      i16(w, x + b / 2 - extent / 2);
      i16(w, top + (base - top) / 2 + it.values_font.height / 2);
      // The next segment starts at the truncated edge just written, so rounding leaves no gap
      // between segments.
      base = top;
    }
    x += b + to_twips(b * it.f.gap);
  }
}

// Records run series by series, so the points of one line are consecutive. The first category lies
// on the plot's left edge, and each further one is a pitch to the right.
void placePoints(w16::ByteWriter& w, Items& it) {
  const ScaleFigures& g = it.s.figures;
  for (int k = 0; k < it.data.series; ++k)
    for (int j = 0; j < it.data.categories; ++j) {
      const double v = it.data.value(k, j);
      const long long x = g.left + static_cast<long long>(j) * g.pitch;
      const long long y = value_y(it.s, v);
      i16(w, x);
      i16(w, y);
      w.f64(v);
      // The label starts 120 twips, a twelfth of an inch, to the right of its point.
      i16(w, x + 120);
      i16(w, y + it.values_font.ascent / 2);
    }
}

// The four corners go round the outline: base left, top left, top right, base right. The field
// order is the stored format and must stay as it is.
void area_record(w16::ByteWriter& w, int closing, long long x0, long long base0, long long top0, long long x1,
                 long long top1, long long base1, uint16_t shade, double value, long long text_x, long long text_y) {
  i16(w, closing);
  i16(w, x0);
  i16(w, base0);
  i16(w, x0);
  i16(w, top0);
  i16(w, x1);
  i16(w, top1);
  i16(w, x1);
  i16(w, base1);
  w.u16(shade);
  w.f64(value);
  i16(w, text_x);
  i16(w, text_y);
}

// Each series is a run of bands between neighbouring categories; later series stack on
// the one before with their absolute values. A closing record ends each series.
void placeAreas(w16::ByteWriter& w, Items& it) {
  const ScaleFigures& g = it.s.figures;
  const int c = it.data.categories;
  const int h = it.values_font.height;
  const std::span<const uint8_t> block = it.f.block;
  // At least 1, since the series number is taken modulo this count below.
  const int count = std::max(shade_count(block), 1);
  // The y of the value zero, from which the first series rises. With a crossing of 50, a factor of
  // 2 and the line at 2000 it is 2100, the same as value_y gives for 0.
  const long long base = g.crossing_line + to_twips(g.crossing * it.s.factor);
  std::vector<long long> lower(static_cast<size_t>(c), base), upper(static_cast<size_t>(c), base);
  for (int k = 0; k < it.data.series; ++k) {
    const uint16_t shade = shade_entry(block, k % count);
    for (int j = 0; j < c; ++j) {
      const double v = it.data.value(k, j);
      if (k == 0) {
        lower[j] = base;
        upper[j] = value_y(it.s, v);
      } else {
        // The old upper edge has to be taken over as the lower one before it is overwritten.
        lower[j] = upper[j];
        upper[j] = lower[j] - to_twips((std::fabs(v) - g.crossing) * it.s.factor);
      }
    }
    long long x = g.left;
    // c categories have c - 1 bands between them; with the closing record that makes c records per
    // series, which matches the count layout_vertical writes ahead of them.
    for (int j = 0; j + 1 < c; ++j) {
      const double v = k == 0 ? it.data.value(k, j) : std::fabs(it.data.value(k, j));
      const int extent = it.text.extent(chart_value_text(v));
      const long long text_y = h / 2 + upper[j] + (lower[j] - upper[j]) / 2;
      area_record(w, 0, x, lower[j], upper[j], x + g.pitch, upper[j + 1], lower[j + 1], shade, v, x - extent / 2, text_y);
      x += g.pitch;
    }
    if (c > 0) {
      const double v = k == 0 ? it.data.value(k, c - 1) : std::fabs(it.data.value(k, c - 1));
      const int extent = it.text.extent(chart_value_text(v));
      const long long text_y = h / 2 + upper[c - 1] + (lower[c - 1] - upper[c - 1]) / 2;
      // The closing record has no width: both sides lie at the last category. It carries that
      // category's value and text, which no band before it holds.
      area_record(w, 1, x, lower[c - 1], upper[c - 1], x, upper[c - 1], lower[c - 1], shade, v, x - extent / 2, text_y);
    }
  }
}

// The third series supplies the close and its tick, 120 twips long. A missing second or third
// series falls back on the first, so a single series gives a line of no height.
void placeHLC(w16::ByteWriter& w, Items& it) {
  const ScaleFigures& g = it.s.figures;
  const int b = it.s.bar;
  for (int j = 0; j < it.data.categories; ++j) {
    const long long y0 = value_y(it.s, it.data.value(0, j));
    const long long y1 = it.data.series > 1 ? value_y(it.s, it.data.value(1, j)) : y0;
    const long long y2 = it.data.series > 2 ? value_y(it.s, it.data.value(2, j)) : y0;
    const long long x = g.left + b / 2 + static_cast<long long>(j) * b;
    i16(w, x + 120);
    i16(w, y2);
    i16(w, x);
    // The largest y is the lowest point. Taking extremes of the three makes the order of high and
    // low in the data irrelevant.
    i16(w, std::max({y0, y1, y2}));
    i16(w, std::min({y0, y1, y2}));
  }
}

// Runs the frame, the scale, the items, the labels, the legend and the titles in that order, since
// each needs figures from those before it. False means that the frame could not be set up, the
// block would grow past kMaxBlockSize, or storing failed.
bool layout_vertical(HGLOBAL& block, int type) {
  LayoutFrame f;
  if (!begin_layout(block, f, false)) return false;
  f.type = type;
  TextMeasurer text(f.bytes());
  const std::span<uint8_t> b = f.bytes();
  const bool bar_type = type == CHART_BAR || type == CHART_STACKED_BAR;
  // Cleared before legendWidth is asked, so that the plot is scaled without a legend beside it.
  if (type == CHART_HLC) f.legend = false;
  f.legend_labels = get_u16(b, (bar_type && f.series <= 1) ? CB_CATEGORY_LABELS : CB_SERIES_LABELS);
  ScaleInputs in;
  in.block = b;
  in.type = type;
  in.width = f.width;
  in.height = f.height;
  in.series = f.series;
  in.categories = f.categories;
  in.legend_width = legendWidth(b, text, f.legend_labels, f.legend);
  in.gap = f.gap;
  in.inset = f.inset;
  in.bands = f.bands;
  in.show_values = get_u16(b, CB_SHOW_VALUES) == 1;
  // The value font is measured last because value_extent measures in whichever font was selected
  // most recently.
  in.category_font = text.measureText(CB_CATEGORY_ATTR);
  in.value_font = text.measureText(CB_VALUE_ATTR);  // selected for the data scan
  in.value_extent = [&text](std::string_view s) { return text.extent(s); };
  const bool auto_scale = get_u16(b, kOptionsOffset + kOptAutoScale) != 0;
  Scaling s = scale_vertical(in, auto_scale);
  put_i16(b, CB_RIGHT_MARGIN, s.right_margin);
  // Counted from the scale in use, not from the stored one, so the labels fit the plot even when
  // the manual scale was refused.
  const TickCount ticks = countTickLabels(s.figures.maximum, s.figures.minimum, s.figures.unit);
  ScaleFigures stored = s.figures;
  if (s.manual_refused) {
    // The user's values stay in the record for the Scale dialog.
    stored.maximum = scale_double(b, 10);
    stored.minimum = scale_double(b, 18);
    stored.unit = scale_double(b, 26);
    stored.crossing = scale_double(b, 34);
  }
  set_vertical_scale(b, stored);

  const size_t area_at = f.block.size();
  w16::ByteWriter w;
  // Room for the directory of offsets, filled in as each section begins: items at 0, value labels
  // at 2, category labels at 4, legend at 6. Offsets count from the start of the block, hence
  // area_at in each.
  w.zeros(kDirectorySize);
  w.put_u16(0, static_cast<uint16_t>(area_at + w.size()));
  const ChartData data = read_chart_data(b);
  const bool items = data.series > 0 && data.categories > 0;
  // Measured after the scaling is done, since it changes the selected font; the place functions
  // then take their text extents in the data font.
  const FontMeasure values_font = text.measureText(CB_DATA_ATTR);
  Items it{f, s, data, text, values_font};
  // Each case writes a count and then that many records. Without data the count is 0 and no record
  // follows.
  switch (type) {
    case CHART_BAR:
    case CHART_STACKED_BAR:
      w.u16(items ? static_cast<uint16_t>(data.series * data.categories) : 0);
      if (items) (type == CHART_BAR ? placeBars : placeStackedBars)(w, it);
      break;
    case CHART_LINE:
    case CHART_POINT:
      w.u16(items ? static_cast<uint16_t>(data.series * data.categories) : 0);
      if (items) placePoints(w, it);
      break;
    case CHART_AREA:
      w.u16(items ? static_cast<uint16_t>(data.series * data.categories) : 0);
      if (items) placeAreas(w, it);
      break;
    default:
      w.u16(items ? static_cast<uint16_t>(data.categories) : 0);
      if (items) placeHLC(w, it);
      break;
  }
  // Tested before the next offset is narrowed to 16 bits.
  if (w.size() + area_at > kMaxBlockSize) return false;
  w.put_u16(2, static_cast<uint16_t>(area_at + w.size()));
  buildValueLabels(w, f, text, s, ticks.count);
  w.put_u16(4, static_cast<uint16_t>(area_at + w.size()));
  const int first_baseline = buildCategoryLabels(w, f, text, s, area_at);
  if (w.size() + area_at > kMaxBlockSize) return false;
  w.put_u16(6, static_cast<uint16_t>(area_at + w.size()));
  if (f.legend)
    buildLegend(w, f, text, {s.figures.right, s.figures.top, s.figures.bottom, f.width});
  else
    w.u16(0);
  // The titles start from whichever lies lower, the category labels or the plot's bottom edge.
  placeTitles(f, std::max(first_baseline, s.figures.bottom), f.width, f.height);
  return store_layout(block, f, w);
}

}  // namespace

// Bar and stacked bar share this entry, so the type is read from the block; the entries below fix
// theirs.
bool layoutBarChart(HGLOBAL& block) { return layout_vertical(block, get_chart_type(block)); }
bool layoutLineChart(HGLOBAL& block) { return layout_vertical(block, CHART_LINE); }
bool layoutPointChart(HGLOBAL& block) { return layout_vertical(block, CHART_POINT); }
bool layoutAreaChart(HGLOBAL& block) { return layout_vertical(block, CHART_AREA); }
bool layoutHLCChart(HGLOBAL& block) { return layout_vertical(block, CHART_HLC); }

}  // namespace kvchrt
