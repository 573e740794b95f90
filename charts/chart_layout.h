// Layout: from a chart's type, data, options, attributes, titles and size to the geometry
// that painting and hit tests read. The plot and scale figures go into the block's scale
// record; everything else into a layout area appended behind the stored part:
//
//   LayoutDirectory   4 u16 offsets from the block start: type items, value labels,
//                     category labels, legend (pies: pie area, 0, 0, legend)
//   type items        u16 count, then the type's records (sizes below)
//   ValueLabelList    5 i16 {count, left, top, right, bottom}, then per label
//                     {x, y, length, its characters}
//   CategoryLabelList 5 i16 {count, left, top, right, bottom}, then per label
//                     {x, baseline y, characters, u16 text offset in the block}
//   LegendLayout      7 i16 {shown, left, top, right, bottom, entry bytes, entries placed}
//                     and one 18-byte entry per label {swatch l, t, r, b, FillCode,
//                     text x, baseline y, length, u16 text offset}; only {0} when hidden
//   54 spare bytes
#pragma once

#include "chart_block.h"
#include "chart_text.h"
#include "value_scaling.h"

#include <w16/byte_io.h>

#include <cstdint>
#include <span>
#include <vector>

namespace kvchrt {

constexpr size_t kDirectorySize = 8;
constexpr size_t kBarRecordSize = 22;
constexpr size_t kPointRecordSize = 16;
constexpr size_t kAreaRecordSize = 32;
constexpr size_t kHLCRecordSize = 10;
constexpr size_t kPieHeaderSize = 20;
constexpr size_t kPieSegmentSize = 36;
constexpr size_t kLabelHeaderSize = 10;
constexpr size_t kValueLabelHead = 6;
constexpr size_t kCategoryEntrySize = 8;
constexpr size_t kLegendHeaderSize = 14;
constexpr size_t kLegendEntrySize = 18;
constexpr size_t kLayoutSpare = 54;

// Runs the layout routine of the block's type. True with the (perhaps moved) block when the
// layout was stored; false with the block unchanged when the type is not laid out, the
// block cannot grow or it would pass 65,535 bytes.
bool layoutChart(HGLOBAL& block);

// The pieces every type's layout shares, on a working copy of the stored part.
struct LayoutFrame {
  std::vector<uint8_t> block;  // the stored part, updated in place, the area appended later
  int type = 0;
  int width = 0;   // usable size: the block's less one display pixel (pies: whole)
  int height = 0;
  int inset = 0;
  int series = 0;
  int categories = 0;
  double gap = 0.0;
  bool legend = false;
  size_t legend_labels = 0;  // offset of the label list the legend shows
  TitleBands bands;
  std::span<uint8_t> bytes() { return block; }
};

// Copies the stored part of the block and measures its frame: inset, titles, bands.
bool begin_layout(HGLOBAL block, LayoutFrame& frame, bool whole_size);

int frameInset(std::span<uint8_t> b);
void measureTitles(std::span<uint8_t> b, TextMeasurer& text, int type);
TitleBands titleBands(std::span<const uint8_t> b, int type, int inset);
int widestCategoryLabel(std::span<uint8_t> b, TextMeasurer& text);
int legendWidth(std::span<uint8_t> b, TextMeasurer& text, size_t labels, bool on);

void buildValueLabels(w16::ByteWriter& w, LayoutFrame& f, TextMeasurer& text, const Scaling& s, int count);
void buildHBarValueLabels(w16::ByteWriter& w, LayoutFrame& f, TextMeasurer& text, const Scaling& s, int count);
// Answers the baseline of the first label (or of where it would be).
int buildCategoryLabels(w16::ByteWriter& w, LayoutFrame& f, TextMeasurer& text, const Scaling& s,
                        size_t area_offset);
void buildHBarCategoryLabels(w16::ByteWriter& w, LayoutFrame& f, TextMeasurer& text, const Scaling& s);

struct LegendBounds {
  int right;   // plot right R
  int top;     // T
  int bottom;  // B
  int width;   // W
};
void buildLegend(w16::ByteWriter& w, LayoutFrame& f, TextMeasurer& text, LegendBounds bounds);
void placeTitles(LayoutFrame& f, int lower_edge, int width, int height);

// The shade of a legend entry: category shades for single-series bar charts and pies, else
// series shades.
uint16_t legend_shade(std::span<const uint8_t> b, int type, int series, int i);

// Appends the area to the working copy and stores both in the block.
bool store_layout(HGLOBAL& block, LayoutFrame& f, w16::ByteWriter& area);

// The fill code of the bar of series k in category j.
uint16_t bar_shade(std::span<const uint8_t> b, int series, int k, int j);

// Per type.
bool layoutBarChart(HGLOBAL& block);
bool layoutHBarChart(HGLOBAL& block);
bool layoutLineChart(HGLOBAL& block);
bool layoutPointChart(HGLOBAL& block);
bool layoutAreaChart(HGLOBAL& block);
bool layoutHLCChart(HGLOBAL& block);
bool layoutPieChart(HGLOBAL& block, bool explode);

// The directory of a laid-out block (offsets 0 when the block has no layout).
struct LayoutDirectory {
  size_t items = 0, value_labels = 0, category_labels = 0, legend = 0;
};
LayoutDirectory layout_directory(std::span<const uint8_t> b);

}  // namespace kvchrt
