/*
 * Sends a block to the layout routine of its type and supplies the steps those routines share.
 * begin_layout copies the stored part into a LayoutFrame and measures titles and bands there; the
 * build functions append label and legend records to a ByteWriter, taking texts and shades from
 * that copy; store_layout joins copy and area in the resized block. Until store_layout runs, these
 * helpers change the copy and not the block itself. placeTitles needs the scale record filled in
 * first, and buildLegend needs f.legend_labels, which begin_layout does not set.
 */
#include "chart_layout.h"

#include "chart_module.h"

#include <kvutil.h>

#include <algorithm>
#include <cmath>

namespace kvchrt {

namespace {

bool is_pie(int type) { return type == CHART_PIE || type == CHART_EXPLODED_PIE; }

// The axis titles of a type: the one drawn across (X; Y for horizontal bars) and the one
// drawn one character a line (Y; X for horizontal bars).
int across_title(int type) { return type == CHART_HBAR ? 2 : 1; }
int upright_title(int type) { return type == CHART_HBAR ? 1 : 2; }

// Figures read back from the title record, so they are current only after measureTitles has run.
// The extent runs along the writing direction: text width for an across title, stacked height for
// an upright one.
struct TitleInfo {
  bool has_text;
  int char_width, char_height, extent;
};

TitleInfo title_info(std::span<const uint8_t> b, int title) {
  const size_t t = title_offset(title);
  return {!title_text(b, title).empty(), get_i16(b, t + kTitleCharWidth), get_i16(b, t + kTitleCharHeight),
          get_i16(b, t + kTitleExtent)};
}

void put_rect(std::span<uint8_t> b, size_t at, int l, int t, int r, int bottom) {
  put_i16(b, at, saturate16(static_cast<long long>(l)));
  put_i16(b, at + 2, saturate16(static_cast<long long>(t)));
  put_i16(b, at + 4, saturate16(static_cast<long long>(r)));
  put_i16(b, at + 6, saturate16(static_cast<long long>(bottom)));
}

// A 16-bit field written from an int, saturating.
void i16(w16::ByteWriter& w, long long v) { w.i16(saturate16(v)); }

}  // namespace

// Refuses a stored size smaller than the header or larger than the memory behind the handle, so
// the header fields read below lie inside the copy. An earlier layout area behind the stored part
// is not copied; a new layout replaces it instead of adding to it.
bool begin_layout(HGLOBAL handle, LayoutFrame& f, bool whole_size) {
  LockedBlock lock(handle);
  if (!lock) return false;
  const std::span<uint8_t> b = lock.bytes();
  const size_t stored = get_u16(b, CB_STORED_SIZE);
  if (stored < CB_HEADER_SIZE || stored > b.size()) return false;
  f.block.assign(b.begin(), b.begin() + stored);
  const std::span<uint8_t> c = f.bytes();
  f.type = get_u16(c, CB_TYPE);
  const ChartModule& m = chart_module();
  const int width = std::clamp<int>(get_i16(c, CB_WIDTH), 1, 32767);
  const int height = std::clamp<int>(get_i16(c, CB_HEIGHT), 1, 32767);
  // A width of 10 twips less a 15-twip pixel gives 0, not -5.
  f.width = std::max(0, width - (whole_size ? 0 : m.pixel_width));
  f.height = std::max(0, height - (whole_size ? 0 : m.pixel_height));
  const bool bar_type = f.type == CHART_BAR || f.type == CHART_STACKED_BAR || f.type == CHART_HBAR;
  f.gap = bar_type ? std::clamp(get_f64(c, CB_CLUSTER_GAP), 0.0, 10.0) : 0.0;
  // std::clamp passes a NaN through, since its comparisons are false. NaN is the one value unequal
  // to itself, so this test catches it.
  if (!(f.gap == f.gap)) f.gap = 0.0;
  f.legend = get_u16(c, kOptionsOffset + kOptLegend) != 0;
  const TableHead head = table_head(c);
  f.series = head.series();
  f.categories = head.categories();
  // Order matters: titleBands adds the inset and reads the character sizes that measureTitles
  // stores.
  f.inset = frameInset(c);
  TextMeasurer text(c);
  measureTitles(c, text, f.type);
  f.bands = titleBands(c, f.type, f.inset);
  return true;
}

int frameInset(std::span<uint8_t> b) {
  const int inset = _GETPENTHICKNESS(get_u16(b, CB_BORDER)) + _GETPENTHICKNESS(4);
  put_i16(b, CB_INSET, inset);
  return inset;
}

// An upright title stacks its characters, so its extent is their number times the line height: 5
// characters of height 200 give 1000. The type decides which of titles 1 and 2 is upright, so the
// figures are stale after a change of type until this runs again.
void measureTitles(std::span<uint8_t> b, TextMeasurer& text, int type) {
  for (int title = 0; title < 3; ++title) {
    const size_t t = title_offset(title);
    const bool horizontal = title == 0 || (title == 1 && type != CHART_HBAR) || (title == 2 && type == CHART_HBAR);
    put_u16(b, t + kTitleNumber, static_cast<uint16_t>(title));
    put_u8(b, t + kTitleHorizontal, horizontal ? 1 : 0);
    const FontMeasure m = text.measureText(t + kTitleAttr);
    const std::string_view s = title_text(b, title);
    put_i16(b, t + kTitleCharWidth, m.max_width);
    put_i16(b, t + kTitleCharHeight, m.height);
    put_i16(b, t + kTitleAscent, m.ascent);
    put_i16(b, t + kTitleLength, static_cast<int>(s.size()));
    const long long extent = horizontal ? text.extent(s) : static_cast<long long>(s.size()) * m.height;
    put_i16(b, t + kTitleExtent, saturate16(extent));
  }
}

// A title with text reserves two character sizes plus the inset, one without text just the inset:
// height 240 and inset 40 give 520 or 40. Pies have no axis titles, so their left and bottom bands
// keep the defaults.
TitleBands titleBands(std::span<const uint8_t> b, int type, int inset) {
  TitleBands bands;
  const TitleInfo main = title_info(b, 0);
  bands.top = main.has_text ? 2 * main.char_height + inset : inset;
  if (is_pie(type)) return bands;
  const TitleInfo upright = title_info(b, upright_title(type));
  bands.left = upright.has_text ? 2 * upright.char_width + inset : inset;
  const TitleInfo across = title_info(b, across_title(type));
  bands.bottom = across.has_text ? 2 * across.char_height + inset : inset;
  return bands;
}

int widestCategoryLabel(std::span<uint8_t> b, TextMeasurer& text) {
  // The result is not needed; the call makes the category font the one that extent measures in.
  text.measureText(CB_CATEGORY_ATTR);
  const size_t list = get_u16(b, CB_CATEGORY_LABELS);
  int widest = 0;
  for (int i = 0; i < label_count(b, list); ++i) widest = std::max(widest, text.extent(label_text(b, list, i)));
  return widest;
}

// Covers the entry that buildLegend places: a margin, a swatch as wide as the ascent, a gap and
// the text. A widest label of 900, character width 120 and ascent 180 give 900 + 480 + 180 = 1560.
int legendWidth(std::span<uint8_t> b, TextMeasurer& text, size_t labels, bool on) {
  if (!on) return 0;
  const FontMeasure m = text.measureText(CB_LEGEND_ATTR);
  int widest = 0;
  for (int i = 0; i < label_count(b, labels); ++i) widest = std::max(widest, text.extent(label_text(b, labels, i)));
  return widest + 4 * m.max_width + m.ascent;
}

// Labels climb from the axis bottom, lowered by half the ascent to centre them on their ticks:
// bottom 3000, spacing 500 and ascent 180 put label 2 at 3000 - 1000 + 90 = 2090. Records vary in
// length with their text, so a reader has to walk the list from its start.
void buildValueLabels(w16::ByteWriter& w, LayoutFrame& f, TextMeasurer& text, const Scaling& s, int count) {
  const FontMeasure m = text.measureText(CB_VALUE_ATTR);
  const ScaleFigures& g = s.figures;
  i16(w, count);
  i16(w, f.inset + f.bands.left);
  i16(w, f.inset + f.bands.top);
  i16(w, g.left);
  i16(w, g.bottom);
  for (int k = 0; k < count; ++k) {
    // Multiplying by k, instead of adding the unit step by step, keeps rounding errors from piling
    // up.
    const std::string t = chart_value_text(g.minimum + k * g.unit);
    i16(w, f.inset + m.max_width + f.bands.left);
    i16(w, g.bottom - static_cast<long long>(k) * g.tick_spacing + m.ascent / 2);
    i16(w, static_cast<long long>(t.size()));
    w.text(t);
  }
}

void buildHBarValueLabels(w16::ByteWriter& w, LayoutFrame&, TextMeasurer& text, const Scaling& s, int count) {
  const FontMeasure m = text.measureText(CB_VALUE_ATTR);
  const ScaleFigures& g = s.figures;
  i16(w, count);
  i16(w, g.left);
  i16(w, g.bottom);
  i16(w, g.right);
  i16(w, g.bottom + 2LL * m.height);
  for (int k = 0; k < count; ++k) {
    const std::string t = chart_value_text(g.minimum + k * g.unit);
    // Centres the text under its tick: left 1000, spacing 800 and extent 300 put label 1 at 1000 +
    // 60 + 800 - 150 = 1710.
    i16(w, g.left + 60 + static_cast<long long>(k) * g.tick_spacing - text.extent(t) / 2);
    i16(w, g.bottom + 3LL * m.height / 2);
    i16(w, static_cast<long long>(t.size()));
    w.text(t);
  }
}

int buildCategoryLabels(w16::ByteWriter& w, LayoutFrame& f, TextMeasurer& text, const Scaling& s, size_t) {
  const FontMeasure m = text.measureText(CB_CATEGORY_ATTR);
  const ScaleFigures& g = s.figures;
  const std::span<const uint8_t> b = f.bytes();
  const size_t list = get_u16(b, CB_CATEGORY_LABELS);
  // Bounded by the label list as well, because the loop reads text offsets from it by index.
  const int count = std::min(label_count(b, list), f.categories);
  const long long baseline = g.crossing_line + static_cast<long long>(m.height) + 60;
  i16(w, count);
  i16(w, g.left);
  i16(w, g.crossing_line);
  i16(w, g.right);
  i16(w, baseline);
  const bool slotted = f.type == CHART_BAR || f.type == CHART_STACKED_BAR || f.type == CHART_HLC;
  // Slotted types centre a label between two dividers, and x0 is the divider at the slot's right
  // end. The other types centre it on the data point itself, starting at the plot's left edge.
  long long x0 = slotted ? g.first_divider : g.left;
  for (int i = 0; i < count; ++i) {
    const std::string_view label = label_text(b, list, i);
    // The longest prefix that fits the cluster; nothing when one character is too wide.
    size_t n = label.size();
    // Must end up as the extent of the shortened text, since the centring below uses it. A label
    // cut to nothing still gets a record, of length 0, so record i stays category i.
    int extent = text.extent(label);
    while (n > 0 && extent > s.cluster) extent = --n ? text.extent(label.substr(0, n)) : 0;
    // With first divider 1500, pitch 600 and extent 200, label 0 starts at 1500 - 300 - 100 =
    // 1100.
    const long long x = slotted ? x0 - g.pitch / 2 - extent / 2 : x0 - extent / 2;
    i16(w, x);
    i16(w, baseline);
    i16(w, static_cast<long long>(n));
    // The list is a count word followed by one text offset per label. The offset stays valid in
    // the final block because store_layout keeps the stored part at the front.
    w.u16(get_u16(b, list + 2 + 2 * static_cast<size_t>(i)));
    x0 += g.pitch;
  }
  return saturate16(baseline);
}

void buildHBarCategoryLabels(w16::ByteWriter& w, LayoutFrame& f, TextMeasurer& text, const Scaling& s) {
  const FontMeasure m = text.measureText(CB_CATEGORY_ATTR);
  const ScaleFigures& g = s.figures;
  const std::span<const uint8_t> b = f.bytes();
  const size_t list = get_u16(b, CB_CATEGORY_LABELS);
  const int count = std::min(label_count(b, list), f.categories);
  i16(w, count);
  i16(w, f.inset + f.bands.left);
  i16(w, g.top);
  i16(w, g.left);
  i16(w, g.bottom);
  // Half the cluster gap, then half a pitch, then half a line to bring the baseline below the
  // centre: top 500, bar 200, gap 0.5, height 240 and pitch 300 give 500 + 50 + 120 + 150 = 820.
  const long long first = g.top + static_cast<long long>(std::trunc(s.bar * f.gap * 0.5)) + m.height / 2 + g.pitch / 2;
  for (int j = 0; j < count; ++j) {
    i16(w, f.inset + f.bands.left + m.max_width / 2);
    i16(w, first + static_cast<long long>(j) * g.pitch);
    i16(w, static_cast<long long>(label_text(b, list, j).size()));
    w.u16(get_u16(b, list + 2 + 2 * static_cast<size_t>(j)));
  }
}

// Category shades follow the table's row shades in the list: with 3 rows, category 2 uses entry 5.
// Indexes wrap at the list's count, so a short list repeats. An unset category shade becomes entry
// 0 for bars; a pie uses the code left once the flag is removed.
uint16_t legend_shade(std::span<const uint8_t> b, int type, int series, int i) {
  const int count = shade_count(b);
  if (count <= 0) return 0;
  const int rows = table_head(b).rows;
  const bool bars = type == CHART_BAR || type == CHART_STACKED_BAR || type == CHART_HBAR;
  if ((bars && series <= 1) || is_pie(type)) {
    const uint16_t v = shade_entry(b, (rows + i) % count);
    if (!(v & kShadeUnset)) return v;
    return is_pie(type) ? static_cast<uint16_t>(v & ~kShadeUnset) : shade_entry(b, 0);
  }
  return shade_entry(b, i % count);
}

// Has to agree with legend_shade, or bars and legend swatches differ: for series 0 an unset
// category shade falls back to entry 0 in both.
uint16_t bar_shade(std::span<const uint8_t> b, int series, int k, int j) {
  const int count = shade_count(b);
  if (count <= 0) return 0;
  if (series > 1) return shade_entry(b, k % count);
  const uint16_t v = shade_entry(b, (table_head(b).rows + j) % count);
  return v & kShadeUnset ? shade_entry(b, k % count) : v;
}

// Writes the shown word as 1 whatever f.legend says, so a caller hiding the legend must not come
// here.
void buildLegend(w16::ByteWriter& w, LayoutFrame& f, TextMeasurer& text, LegendBounds lb) {
  const FontMeasure m = text.measureText(CB_LEGEND_ATTR);
  const std::span<const uint8_t> b = f.bytes();
  const int h = m.height, mw = m.max_width, a = m.ascent;
  const int n = label_count(b, f.legend_labels);
  const long long x = lb.right + static_cast<long long>(get_i16(b, CB_RIGHT_MARGIN));
  const long long space = static_cast<long long>(lb.bottom) - lb.top - 2LL * h;
  long long box;
  int step;  // entry spacing in half heights
  int placed = n;
  bool centred = true;
  // With height 200, 3 entries and space 1500, the box is 7 * 200 = 1400 and step 3 sets the
  // entries 300 apart.
  if ((2LL * n + 1) * h <= space) {
    box = (2LL * n + 1) * h;
    step = 3;
  } else if (2LL * n * h <= space) {
    box = 2LL * n * h;
    step = 4;
  } else if ((n + 1LL) * h <= space) {
    box = (n + 1LL) * h;
    step = 2;
  } else {
    // Only the entries that fit are placed.
    box = space;
    step = 2;
    // Space 900 and height 200 place 900 / 200 - 1 = 3 entries. The max avoids a division by zero,
    // and the clamp turns negative space into 0 entries.
    placed = static_cast<int>(std::clamp<long long>(space / std::max(1, h) - 1, 0, n));
    centred = false;
  }
  long long top = centred ? lb.top + (space - box) / 2 : lb.top;
  // space left out one line height above and one below the box; this puts the upper one back.
  top += h;
  i16(w, 1);
  i16(w, x + mw);
  i16(w, top);
  i16(w, static_cast<long long>(lb.width) - f.inset);
  i16(w, top + box);
  // Records follow for all n labels, placed or not, so the byte count uses n while the next word
  // tells how many fit.
  i16(w, static_cast<long long>(n) * kLegendEntrySize);
  i16(w, placed);
  for (int i = 0; i < n; ++i) {
    // Halving comes last so that odd half heights are not lost.
    const long long y = top + 3LL * h / 2 + static_cast<long long>(h) * step * i / 2;
    i16(w, x + mw);
    i16(w, y - a);
    i16(w, x + mw + a);
    i16(w, y);
    w.u16(legend_shade(b, f.type, f.series, i));
    i16(w, x + 3LL * mw / 2 + a);
    i16(w, y);
    i16(w, static_cast<long long>(label_text(b, f.legend_labels, i).size()));
    w.u16(get_u16(b, f.legend_labels + 2 + 2 * static_cast<size_t>(i)));
  }
}

// For types other than pies the axis positions come from the scale record in the working copy, so
// that must be written before this call.
void placeTitles(LayoutFrame& f, int lower_edge, int width, int height) {
  const std::span<uint8_t> b = f.bytes();
  const int d = f.inset;
  const long long W = width, H = height;
  // Clears rectangles from an earlier layout; a title without text keeps this empty one.
  for (int title = 0; title < 3; ++title) put_rect(b, title_offset(title) + kTitleRect, 0, 0, 0, 0);
  const TitleInfo main = title_info(b, 0);
  if (main.has_text) {
    long long left = d;
    // Centres between the inset and the right edge: W 6000, d 100 and extent 1900 give 100 + 4000
    // / 2 = 2100. A title too long for that starts at the inset.
    if (main.extent < W - d) left = d + (W - d - main.extent) / 2;
    const long long top = d + main.char_height / 2;
    put_rect(b, title_offset(0) + kTitleRect, left, top, W - d, std::min(H - d, top + main.char_height));
  }
  if (is_pie(f.type)) return;
  const long long start = get_i16(b, kScaleOffset + 42);
  const long long plot_right = get_i16(b, kScaleOffset + 44);
  const int across = across_title(f.type);
  const TitleInfo x = title_info(b, across);
  if (x.has_text) {
    long long left = start;
    if (x.extent < plot_right - start) left = start + (plot_right - start - x.extent) / 2;
    put_rect(b, title_offset(across) + kTitleRect, left, lower_edge + static_cast<long long>(x.char_height), W - d,
             std::min(H - d, lower_edge + 2LL * x.char_height));
  }
  const int upright = upright_title(f.type);
  const TitleInfo y = title_info(b, upright);
  if (y.has_text) {
    const long long plot_top = get_i16(b, kScaleOffset + 0);
    const long long axis_bottom = get_i16(b, kScaleOffset + 2);
    long long top = plot_top;
    // A plot from 500 to 2500 and an extent of 600 give 500 + 1400 / 2 = 1200. A longer title
    // starts at the plot top and is cut at the lower inset.
    if (y.extent < axis_bottom - plot_top) top += (axis_bottom - plot_top - y.extent) / 2;
    put_rect(b, title_offset(upright) + kTitleRect, d + static_cast<long long>(y.char_width),
             top, d + 2LL * y.char_width, std::min(top + y.extent, H - d));
  }
}

// The area must begin with the directory, because layout_directory looks for it directly behind
// the stored part.
bool store_layout(HGLOBAL& block, LayoutFrame& f, w16::ByteWriter& area) {
  area.zeros(kLayoutSpare);
  const size_t total = f.block.size() + area.size();
  if (total > kMaxBlockSize) return false;
  // Set in the working copy before the copying below, which carries it into the block. The limit
  // above keeps it within 16 bits.
  put_u16(f.bytes(), CB_TOTAL_SIZE, static_cast<uint16_t>(total));
  // A failed GlobalReAlloc leaves the old memory valid, so the caller's handle is replaced only
  // after success.
  HGLOBAL moved = GlobalReAlloc(block, total, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (!moved) return false;
  block = moved;
  LockedBlock lock(block);
  if (!lock || lock.bytes().size() < total) return false;
  std::memcpy(lock.bytes().data(), f.block.data(), f.block.size());
  std::memcpy(lock.bytes().data() + f.block.size(), area.bytes.data(), area.size());
  return true;
}

LayoutDirectory layout_directory(std::span<const uint8_t> b) {
  const size_t stored = get_u16(b, CB_STORED_SIZE);
  // A total no larger than the stored part means that no area follows, and reading offsets there
  // would run past the block's contents.
  if (get_u16(b, CB_TOTAL_SIZE) <= stored) return {};
  return {get_u16(b, stored), get_u16(b, stored + 2), get_u16(b, stored + 4), get_u16(b, stored + 6)};
}

bool layoutChart(HGLOBAL& block) {
  if (!block) return false;
  const int type = get_chart_type(block);
  // Read once, so the wait cursor is set and restored on the same window. Keep a single way out
  // below, or the cursor stays changed.
  const HWND window = chart_module().current_window;
  if (window) _SETWAITCURSOR(window);
  bool ok = false;
  switch (type) {
    case CHART_BAR:
    case CHART_STACKED_BAR:
      ok = layoutBarChart(block);
      break;
    case CHART_HBAR:
      ok = layoutHBarChart(block);
      break;
    case CHART_LINE:
      ok = layoutLineChart(block);
      break;
    case CHART_POINT:
      ok = layoutPointChart(block);
      break;
    case CHART_AREA:
      ok = layoutAreaChart(block);
      break;
    case CHART_HLC:
      ok = layoutHLCChart(block);
      break;
    case CHART_PIE:
    case CHART_EXPLODED_PIE:
      ok = layoutPieChart(block, type == CHART_EXPLODED_PIE);
      break;
    default:
      break;
  }
  if (window) _RESTORECURSOR(window);
  return ok;
}

}  // namespace kvchrt
