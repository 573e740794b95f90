/*
 * Draws small marks around a selected chart part and records that selection in the chart block.
 * Each mark function takes the mark's size in the target's units, reads the part's rectangle or
 * points from the stored layout, and turns them into top-left corners. These go to finish, which
 * copies the mark bitmap to each corner and then writes the selection. The layout must therefore
 * already be in the block. Marking and unmarking draw in the same way and differ only in the kind
 * that is stored.
 */
#include "selection_marks.h"

#include "chart_block.h"
#include "chart_drawing.h"
#include "chart_layout.h"
#include "chart_module.h"

#include <vector>

namespace kvchrt {

namespace {

struct MarkSize {
  int w, h;
};

// A mark's top-left corner in twips, saturated into the layer's 16-bit coordinates when
// copied.
struct Corner {
  long long x, y;
};

// The mark's size in twips on the target (its pixels as they are in metafile mode).
MarkSize mark_size(HDC dc) {
  const ChartModule& m = chart_module();
  if (m.metafile) return {m.mark_width, m.mark_height};
  POINT p[2] = {{0, 0}, {saturate16(static_cast<long long>(m.mark_width)), saturate16(static_cast<long long>(m.mark_height))}};
  DPtoLP(dc, p, 2);
  return {p[1].x - p[0].x, p[1].y - p[0].y};
}

// Copies the mark with its top-left corner at each point; stops at the first failure.
bool copy_marks(HDC dc, const std::vector<Corner>& corners, MarkSize size) {
  const ChartModule& m = chart_module();
  if (!m.mark) return false;
  HDC memory = CreateCompatibleDC(dc);
  if (!memory) return false;
  const HGDIOBJ old = SelectObject(memory, m.mark);
  // BitBlt takes one width and height in logical units for both sides, so the memory context needs
  // the chart's mapping too for the source to cover the whole mark.
  if (!m.metafile) chartMapping(memory);
  bool ok = true;
  for (const Corner& p : corners) {
    if (!BitBlt(dc, saturate16(p.x), saturate16(p.y), size.w, size.h, memory, 0, 0, kMarkRop)) {
      // Leaves the loop rather than the function, so that the bitmap is deselected and the memory
      // context deleted on failure as well.
      ok = false;
      break;
    }
  }
  SelectObject(memory, old);
  DeleteDC(memory);
  return ok;
}

// The selection is written only after every mark was copied; on failure the result is 0 and the
// block keeps its former selection. Unmarking stores kind 0 but still stores the index.
int finish(HDC dc, std::span<uint8_t> b, const std::vector<Corner>& corners, MarkSize size, uint16_t kind, int index,
           bool select) {
  if (!copy_marks(dc, corners, size)) return 0;
  set_selection(b, select ? kind : 0, static_cast<uint16_t>(index));
  return 1;
}

int series_count(std::span<const uint8_t> b) { return table_head(b).series(); }
int category_count(std::span<const uint8_t> b) { return table_head(b).categories(); }

}  // namespace

// Kind and index are two adjacent words at kSelectionOffset; the two readers below rely on the
// same order.
void set_selection(std::span<uint8_t> b, uint16_t kind, uint16_t index) {
  put_u16(b, kSelectionOffset, kind);
  put_u16(b, kSelectionOffset + 2, index);
}

uint16_t selection_kind(std::span<const uint8_t> b) { return get_u16(b, kSelectionOffset); }
uint16_t selection_index(std::span<const uint8_t> b) { return get_u16(b, kSelectionOffset + 2); }

int markLegend(HDC dc, std::span<uint8_t> b, bool select) {
  const MarkSize m = mark_size(dc);
  // The rectangle follows a leading word in the legend area, hence the 2. Half a mark is taken off
  // below so that each mark is centred on the middle of the top or bottom edge.
  const RECT r = rect_at(b, layout_directory(b).legend + 2);
  const int x = r.left + (r.right - r.left) / 2 - m.w / 2;
  return finish(dc, b, {{x, r.top - m.h / 2}, {x, r.bottom - m.h / 2}}, m, kSelectLegend, 0, select);
}

// The kind also picks the title: its distance from kSelectMainTitle is the index given to
// title_offset.
int markTitle(HDC dc, std::span<uint8_t> b, int kind, bool select) {
  const MarkSize m = mark_size(dc);
  const size_t t = title_offset(kind - kSelectMainTitle);
  RECT r = rect_at(b, t + kTitleRect);
  // A horizontal title is marked at the middle of its text, not of its band.
  const int extent = get_i16(b, t + kTitleExtent);
  // The trimmed right edge is written back to the block. With left 500, right 4500 and extent 1200
  // it becomes 1700, so the middle is 1100 instead of 2500. A later call finds nothing left to
  // trim and gets the same corners, so unmarking meets the marks drawn before.
  if (get_u8(b, t + kTitleHorizontal) && r.left + extent < r.right) {
    r.right = r.left + extent;
    put_i16(b, t + kTitleRect + 4, r.right);
  }
  const int x = r.left + (r.right - r.left) / 2 - m.w / 2;
  return finish(dc, b, {{x, r.top - m.h / 2 - m.h}, {x, r.bottom}}, m, static_cast<uint16_t>(kind), 0, select);
}

int markCategoryAxis(HDC dc, std::span<uint8_t> b, bool select) {
  const MarkSize m = mark_size(dc);
  const RECT r = rect_at(b, layout_directory(b).category_labels + 2);
  const int y = r.top + (r.bottom - r.top) / 2 - m.h / 2;
  // The left mark is centred on the left edge, while the right one ends at the right edge.
  return finish(dc, b, {{r.left - m.w / 2, y}, {r.right - m.w, y}}, m, kSelectCategoryAxis, 0, select);
}

int markValueAxis(HDC dc, std::span<uint8_t> b, bool select) {
  const MarkSize m = mark_size(dc);
  const RECT r = rect_at(b, layout_directory(b).value_labels + 2);
  const int x = r.left + (r.right - r.left) / 2;
  // The upper mark starts at the top edge; the lower one is centred on the bottom edge.
  return finish(dc, b, {{x, r.top}, {x, r.bottom - m.h / 2}}, m, kSelectValueAxis, 0, select);
}

namespace {

// The bars a bar selection marks: the one bar with one series, else the series in every
// category.
std::vector<RECT> selected_bars(std::span<const uint8_t> b, int index) {
  std::vector<RECT> bars;
  const size_t items = layout_directory(b).items;
  const int count = get_u16(b, items);
  const int s = series_count(b);
  // Here the index is the number of a single bar. This branch also keeps a series count of 0 away
  // from the modulo below.
  if (s <= 1) {
    if (index < count) bars.push_back(rect_at(b, items + 2 + kBarRecordSize * index));
    return bars;
  }
  // Bars are stored category by category, so a series recurs every s records: with 3 series and 12
  // bars, index 7 starts at 1 and selects 1, 4, 7 and 10.
  for (int i = index % s; i < count; i += s) bars.push_back(rect_at(b, items + 2 + kBarRecordSize * i));
  return bars;
}

}  // namespace

int markBarSeries(HDC dc, std::span<uint8_t> b, int index, bool select) {
  const MarkSize m = mark_size(dc);
  std::vector<Corner> corners;
  for (const RECT& r : selected_bars(b, index)) {
    const int x = r.left + (r.right - r.left) / 2 - m.w / 2;
    corners.push_back({x, r.top - m.h / 2});
    corners.push_back({x, r.bottom - m.h / 2});
  }
  return finish(dc, b, corners, m, kSelectBar, index, select);
}

// Marks the middles of the left and right ends, where markBarSeries uses top and bottom.
int markHBarSeries(HDC dc, std::span<uint8_t> b, int index, bool select) {
  const MarkSize m = mark_size(dc);
  std::vector<Corner> corners;
  for (const RECT& r : selected_bars(b, index)) {
    const int y = r.top + (r.bottom - r.top) / 2 - m.h / 2;
    corners.push_back({r.left - m.w / 2, y});
    corners.push_back({r.right - m.w / 2, y});
  }
  return finish(dc, b, corners, m, kSelectBar, index, select);
}

int markAreaSeries(HDC dc, std::span<uint8_t> b, int index, bool select) {
  const MarkSize m = mark_size(dc);
  const size_t items = layout_directory(b).items;
  const int c = category_count(b);
  const int count = get_u16(b, items);
  std::vector<Corner> corners;
  for (int j = 0; j < c; ++j) {
    // Areas are stored series by series, unlike bars: with 4 categories, series 2 has records 8 to
    // 11. The check against count stops the loop before it reads past the last record.
    const int i = index * c + j;
    if (i >= count) break;
    const size_t r = items + 2 + kAreaRecordSize * i;
    // Each band's upper left corner, and the top and base of the series' end.
    corners.push_back({get_i16(b, r + 6) - m.w / 2, get_i16(b, r + 8) - m.h / 2});
    if (j == c - 1) corners.push_back({get_i16(b, r + 2) - m.w / 2, get_i16(b, r + 4) - m.h / 2});
  }
  return finish(dc, b, corners, m, kSelectArea, index, select);
}

int markPieSegment(HDC dc, std::span<uint8_t> b, int index, bool select) {
  const MarkSize m = mark_size(dc);
  const size_t h = layout_directory(b).items;
  // The header's first word is the segment count; an index beyond it returns before anything is
  // drawn or stored.
  if (index >= get_u16(b, h)) return 0;
  const size_t s = h + kPieHeaderSize + kPieSegmentSize * index;
  int dx = 0, dy = 0;
  // Matches layoutPieChart, which shifts only the first segment; its header keeps dx and dy at
  // bytes 16 and 18.
  if (index == 0 && get_u16(b, CB_TYPE) == CHART_EXPLODED_PIE) {
    dx = get_i16(b, h + 16);
    dy = get_i16(b, h + 18);
  }
  // The stored dy points upwards, so it is subtracted from y while dx is added to x.
  const auto at = [&](int x, int y) { return Corner{static_cast<long long>(x) + dx - m.w / 2, static_cast<long long>(y) - dy - m.h / 2}; };
  // Three marks: the circle's centre, then the start and the end of the segment's arc.
  return finish(dc, b,
                {at(get_i16(b, h + 4), get_i16(b, h + 6)), at(get_i16(b, s), get_i16(b, s + 2)),
                 at(get_i16(b, s + 4), get_i16(b, s + 6))},
                m, kSelectSegment, index, select);
}

int markLineSeries(HDC dc, std::span<uint8_t> b, int index, bool select) {
  const MarkSize m = mark_size(dc);
  const size_t items = layout_directory(b).items;
  const int c = category_count(b);
  const int count = get_u16(b, items);
  std::vector<Corner> corners;
  // Points are indexed like areas, one series after another, and the second condition ends the
  // loop at the last stored point.
  for (int j = 0; j < c && index * c + j < count; ++j) {
    const size_t p = items + 2 + kPointRecordSize * (index * c + j);
    corners.push_back({get_i16(b, p) - m.w / 2, get_i16(b, p + 2) - m.h / 2});
  }
  return finish(dc, b, corners, m, kSelectLine, index, select);
}

}  // namespace kvchrt
