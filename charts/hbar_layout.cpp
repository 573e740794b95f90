// Layout of the horizontal bar chart: values along the bottom, categories down the left
// side. Bar records as for vertical bars (22 bytes each).
#include "chart_data.h"
#include "chart_layout.h"
#include "chart_module.h"

#include <algorithm>
#include <cmath>

namespace kvchrt {

namespace {

// Coordinates are worked out as long long and brought into the 16-bit field here through
// saturate16, so a value far outside the scale does not wrap round to the other side of the chart.
void i16(w16::ByteWriter& w, long long v) { w.i16(saturate16(v)); }

// Writes one record per value, category by category and within each the series in order. A record
// is four coordinates (8 bytes), the shade (2), the value (8) and the position of its text (4), 22
// bytes in all. The caller has written the count word in front of them.
void placeHBars(w16::ByteWriter& w, const LayoutFrame& f, const Scaling& s, const ChartData& data,
                TextMeasurer& text, const FontMeasure& values_font) {
  const ScaleFigures& g = s.figures;
  const int b = s.bar;
  // y runs downward, with a gap before the first category and after each one. With b 200, a gap of
  // 100 and two series, the bars start at top + 100 and top + 300 and the next category at top +
  // 600, a pitch of 500.
  long long y = g.top + to_twips(b * f.gap);
  for (int j = 0; j < data.categories; ++j) {
    for (int k = 0; k < data.series; ++k) {
      const double v = data.value(k, j);
      const long long x =
          std::max<long long>(g.crossing_line + static_cast<long long>(to_twips((v - g.crossing) * s.factor)), g.left);
      // Below the crossing the bar runs leftwards, so its value end becomes the left edge. With
      // the crossing line at 1000 and x at 700 the bar is 700 to 1000, and a text 200 wide starts
      // at 700 + 150 - 100 = 750, centred.
      const long long left = v < g.crossing ? x : g.crossing_line;
      const long long right = v < g.crossing ? g.crossing_line : x;
      const int extent = text.extent(chart_value_text(v));
      i16(w, left);
      i16(w, y);
      i16(w, right);
      i16(w, y + b);
      w.u16(bar_shade(f.block, data.series, k, j));
      w.f64(v);
      i16(w, left + (right - left) / 2 - extent / 2);
      i16(w, y + b / 2 + values_font.height / 2);
      y += b;
    }
    y += to_twips(b * f.gap);
  }
}

}  // namespace

bool layoutHBarChart(HGLOBAL& block) {
  LayoutFrame f;
  if (!begin_layout(block, f, false)) return false;
  TextMeasurer text(f.bytes());
  const std::span<uint8_t> b = f.bytes();
  f.legend_labels = get_u16(b, f.series <= 1 ? CB_CATEGORY_LABELS : CB_SERIES_LABELS);
  ScaleInputs in;
  in.block = b;
  in.type = CHART_HBAR;
  in.width = f.width;
  in.height = f.height;
  in.series = f.series;
  in.categories = f.categories;
  in.legend_width = legendWidth(b, text, f.legend_labels, f.legend);
  in.gap = f.gap;
  in.inset = f.inset;
  in.bands = f.bands;
  in.widest_category = widestCategoryLabel(b, text);
  in.pixel_height = chart_module().pixel_height;
  in.category_font = text.measureText(CB_CATEGORY_ATTR);
  in.value_font = text.measureText(CB_VALUE_ATTR);
  in.value_extent = [&text](std::string_view s) { return text.extent(s); };
  const bool auto_scale = get_u16(b, kOptionsOffset + kOptAutoScale) != 0;
  Scaling s = scale_horizontal(in, auto_scale);
  put_i16(b, CB_RIGHT_MARGIN, 0);
  const TickCount ticks = countTickLabels(s.figures.maximum, s.figures.minimum, s.figures.unit);
  // The record holds the rotated figures: word 8 the category pitch, word 52 the value
  // tick spacing.
  ScaleFigures stored = s.figures;
  stored.pitch = s.figures.tick_spacing;
  stored.tick_spacing = s.figures.pitch;
  // Bars and labels are placed from s. Where the manual scale was refused, the four figures
  // already in the record are read back first, so that the write below does not replace them.
  if (s.manual_refused) {
    stored.maximum = scale_double(b, 10);
    stored.minimum = scale_double(b, 18);
    stored.unit = scale_double(b, 26);
    stored.crossing = scale_double(b, 34);
  }
  set_horizontal_scale(b, stored);

  // The directory's offsets count from the start of the block, not of the new area. With a block
  // of 900 bytes, a section 40 bytes into w is entered as 940.
  const size_t area_at = f.block.size();
  w16::ByteWriter w;
  w.zeros(kDirectorySize);
  w.put_u16(0, static_cast<uint16_t>(area_at + w.size()));
  const ChartData data = read_chart_data(b);
  const bool items = data.series > 0 && data.categories > 0;
  const FontMeasure values_font = text.measureText(CB_DATA_ATTR);
  // The count word is written even without items, since check_layout reads it and expects 0 for an
  // empty table.
  w.u16(items ? static_cast<uint16_t>(data.series * data.categories) : 0);
  if (items) placeHBars(w, f, s, data, text, values_font);
  if (w.size() + area_at > kMaxBlockSize) return false;
  w.put_u16(2, static_cast<uint16_t>(area_at + w.size()));
  buildHBarValueLabels(w, f, text, s, ticks.count);
  w.put_u16(4, static_cast<uint16_t>(area_at + w.size()));
  buildHBarCategoryLabels(w, f, text, s);
  if (w.size() + area_at > kMaxBlockSize) return false;
  w.put_u16(6, static_cast<uint16_t>(area_at + w.size()));
  // Without a legend a single zero word stands in its place, which check_legend accepts as a
  // complete section.
  if (f.legend)
    buildLegend(w, f, text, {s.figures.right, s.figures.top, s.figures.bottom, f.width});
  else
    w.u16(0);
  // The value labels below the plot are the lower edge the across title keeps clear of.
  placeTitles(f, s.figures.bottom + 2 * in.value_font.height, f.width, f.height);
  return store_layout(block, f, w);
}

}  // namespace kvchrt
