// Layout of the pie charts: the first series' values as segments of a circle, one per
// category, counterclockwise from 3 o'clock.
//   PieHeader  10 i16 {segments, radius, cx, cy, box left, top, right, bottom, dx, dy}
//   PieSegment 36 bytes {start x, y, end x, y, shade, percentage, inner x, y,
//                        double end angle, double value, label x, y}
#include "chart_data.h"
#include "chart_layout.h"
#include "chart_module.h"
#include "pie_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kvchrt {

namespace {

// Saturates first, so a coordinate beyond the 16-bit range stops at its limit instead of wrapping
// round.
void i16(w16::ByteWriter& w, long long v) { w.i16(saturate16(v)); }

std::string pie_label(std::span<const uint8_t> b, double value, int percentage) {
  if (get_u16(b, kOptionsOffset + kOptPercent)) {
    char text[16];
    std::snprintf(text, sizeof text, "%d%c", percentage, '%');
    return text;
  }
  return chart_value_text(value);
}

}  // namespace

// Directory, header, segments and legend are collected in a writer of their own while the frame's
// bytes are read and adjusted; store_layout gets both at the end.
bool layoutPieChart(HGLOBAL& block, bool explode) {
  LayoutFrame f;
  if (!begin_layout(block, f, true)) return false;
  f.type = explode ? CHART_EXPLODED_PIE : CHART_PIE;
  TextMeasurer text(f.bytes());
  const std::span<uint8_t> b = f.bytes();
  const ChartModule& m = chart_module();
  const int W = f.width, H = f.height, d = f.inset, t = f.bands.top;
  const int legend_bottom = H - d;
  const int W2 = W - 2 * d;
  const int H2 = H - 2 * d - t;
  f.legend_labels = get_u16(b, CB_CATEGORY_LABELS);
  const int L = legendWidth(b, text, f.legend_labels, f.legend);

  const ChartData data = read_chart_data(b);
  const int n = f.categories;
  std::vector<double> v(static_cast<size_t>(n));
  double total = 0;
  for (int j = 0; j < n; ++j) {
    // Negative values count by their size: -1 and 3 take 1/4 and 3/4 of the circle.
    v[j] = std::fabs(data.value(0, j));
    total += v[j];
  }
  // A total that overflowed is handled like a chart of zeros; the 1 set below keeps the divisions
  // by total defined.
  if (!std::isfinite(total)) total = 0;
  const bool empty = total == 0;
  if (empty) total = 1;

  const int hc = f.legend ? (W2 - L) / 2 : W2 / 2;
  const int vc = H2 / 2;
  const int cx = hc, cy = d + t + vc;
  const int half = hc < vc ? hc - m.pixel_width : vc - m.pixel_height;
  const bool show_values = get_u16(b, CB_SHOW_VALUES) != 0;
  const int r0 = show_values ? half * 3 / 4 : half * 7 / 8;
  // The shrunken radius and the shift add up to r0, so the moved segment stays within the
  // unexploded circle: r0 = 600 gives r = 450 and e = 150.
  const double e = explode ? r0 * 0.25 : 0.0;
  const int r = explode ? to_twips(r0 * 0.75) : r0;

  const FontMeasure pie_font = text.measureText(CB_PIE_ATTR);
  const FontMeasure values_font = text.measureText(CB_DATA_ATTR);

  const size_t area_at = f.block.size();
  w16::ByteWriter w;
  w.zeros(kDirectorySize);
  // Directory offsets count from the start of the block, hence area_at is added to the writer's
  // own position.
  w.put_u16(0, static_cast<uint16_t>(area_at + w.size()));
  int dx = 0, dy = 0;
  // Only the first segment moves, along its middle angle. With a quarter of the total and e = 150,
  // dx and dy are both about 106; dy is positive upwards.
  if (explode && n > 0) {
    const double middle = kFullTurn * (0.5 * v[0]) / total;
    dx = to_twips(std::cos(middle) * e);
    dy = to_twips(std::sin(middle) * e);
  }
  for (long long word : {static_cast<long long>(n), static_cast<long long>(r), static_cast<long long>(cx),
                         static_cast<long long>(cy), static_cast<long long>(cx) - r, static_cast<long long>(cy) - r,
                         static_cast<long long>(cx) + r, static_cast<long long>(cy) + r, static_cast<long long>(dx),
                         static_cast<long long>(dy)})
    i16(w, word);
  // At least 1, because the shade index below is taken modulo this count.
  const int count = std::max(shade_count(b), 1);
  const int rows = table_head(b).rows;
  double cumulative = 0;
  for (int j = 0; j < n; ++j) {
    // Values 1 and 3 give segments from 0 to 1.570795 and on to 6.28318. In an empty chart each
    // segment starts and ends at the full turn.
    const double start = empty ? kFullTurn : kFullTurn * cumulative / total;
    const double end = empty ? kFullTurn : kFullTurn * (cumulative + v[j]) / total;
    const double middle = empty ? kFullTurn : kFullTurn * (cumulative + 0.5 * v[j]) / total;
    cumulative += v[j];
    const int percentage = to_twips(v[j] / total * 100 + 0.5);
    // Sines are subtracted because y grows downwards while the angles run counterclockwise.
    i16(w, to_twips(cx + r * std::cos(start)));
    i16(w, to_twips(cy - r * std::sin(start)));
    i16(w, to_twips(cx + r * std::cos(end)));
    i16(w, to_twips(cy - r * std::sin(end)));
    w.u16(static_cast<uint16_t>(shade_entry(b, (rows + j) % count) & ~kShadeUnset));
    i16(w, percentage);
    i16(w, to_twips(cx + 2.0 * r / 3 * std::cos(middle) - 1.5 * pie_font.max_width));
    i16(w, to_twips(cy - 2.0 * r / 3 * std::sin(middle) + pie_font.height / 2));
    w.f64(end);
    w.f64(v[j]);
    const int extent = text.extent(pie_label(b, v[j], percentage));
    long long x = to_twips(cx + std::cos(middle) * (r + values_font.height));
    if (middle > kQuarterTurn && middle < kThreeQuarterTurn) x -= extent;  // the text ends there
    i16(w, x);
    // Measured from vc, with d + t added afterwards in long long, which comes to the same height
    // as cy; i16 then saturates the sum.
    i16(w, static_cast<long long>(to_twips(vc - (r + values_font.height) * std::sin(middle))) +
               values_font.ascent / 2 + d + t);
  }
  // Must come before the legend's offset is narrowed to 16 bits for the directory.
  if (w.size() + area_at > kMaxBlockSize) return false;
  w.put_u16(6, static_cast<uint16_t>(area_at + w.size()));
  if (f.legend) {
    put_i16(b, CB_RIGHT_MARGIN, 0);
    // Centres the legend between the circle's right edge and W2: hc = 1600, r0 = 1000, W2 = 4000
    // and L = 800 give 2900 to 3700, whose middle is 3300.
    const int left = (hc + r0 - W2) / 2 + W2 - L / 2;
    buildLegend(w, f, text, {left, d + t, legend_bottom, left + L});
  } else {
    w.u16(0);
  }
  put_i16(b, kScaleOffset + 42, d);
  put_i16(b, kScaleOffset + 44, W - d);
  placeTitles(f, 0, W - d, H2);
  return store_layout(block, f, w);
}

}  // namespace kvchrt
