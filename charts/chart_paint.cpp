/*
 * Paints a chart from the positions already stored in its block; nothing is laid out anew.
 * paint_chart checks the block and hands it to the routine of its type, which draws shapes, legend
 * and the like and ends with redraw_marks, whose answer becomes the answer of the paint. The
 * shapes come from the layout's item list, a count followed by records of fixed size. The per-type
 * routines make no check of their own, so a direct caller must have checked the block.
 */
#include "chart_paint.h"

#include "chart_check.h"
#include "chart_drawing.h"
#include "chart_layout.h"
#include "chart_module.h"
#include "pie_geometry.h"
#include "selection_marks.h"

#include <kvutil.h>

#include <algorithm>
#include <cstdio>

namespace kvchrt {

namespace {

int scale_word(std::span<const uint8_t> b, size_t field) { return get_i16(b, kScaleOffset + field); }
bool show_values(std::span<const uint8_t> b) { return get_u16(b, CB_SHOW_VALUES) == 1; }
bool marks_drawn() { return !chart_module().no_marks; }

// The pen and background of a paint, put back when it ends (the stock pen in metafile mode).
class PaintState {
 public:
  explicit PaintState(HDC dc) : dc_(dc), pen_(SelectObject(dc, GetStockObject(BLACK_PEN))), bk_(chartBkColor(dc)) {}
  ~PaintState() {
    // In metafile mode the saved pen and colour are not used: a metafile context records calls and
    // cannot report what was selected before.
    if (!chart_module().metafile) SetBkColor(dc_, bk_);
    SelectObject(dc_, chart_module().metafile ? GetStockObject(BLACK_PEN) : pen_);
  }
  PaintState(const PaintState&) = delete;
  PaintState& operator=(const PaintState&) = delete;

 private:
  HDC dc_;
  HGDIOBJ pen_;
  COLORREF bk_;
};

// A record holds the rectangle in its first 8 bytes, the value at 10 and the text position at 18
// and 20. The values wait for a second loop so that no later bar is painted over an earlier bar's
// text.
void drawBars(HDC dc, std::span<const uint8_t> b) {
  const size_t items = layout_directory(b).items;
  const int count = get_u16(b, items);
  for (int i = 0; i < count; ++i) {
    const size_t r = items + 2 + kBarRecordSize * i;
    const RECT rect = rect_at(b, r);
    if (chart_rect_visible(dc, rect)) _FRAMERECT(&rect, dc, 1, 12, get_u16(b, r + 8), chart_module().device_flag);
  }
  if (!show_values(b)) return;
  SelectedFont font(dc, chartFont(b, CB_DATA_ATTR));
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < count; ++i) {
    const size_t r = items + 2 + kBarRecordSize * i;
    draw_value_text(dc, get_i16(b, r + 18), get_i16(b, r + 20), get_f64(b, r + 10));
  }
}

// Marks of the stored selection after a repaint, for the kinds the type shows.
int redraw_marks(HDC dc, std::span<uint8_t> b, int type) {
  if (!marks_drawn()) return 1;
  const int kind = selection_kind(b), index = selection_index(b);
  // A kind the type does not show answers 1, the same as success, so a selection left from another
  // type does not make the paint look failed.
  switch (kind) {
    case kSelectLegend:
      return type == CHART_HLC ? 1 : markLegend(dc, b, true);
    case kSelectCategoryAxis:
      return type == CHART_PIE || type == CHART_EXPLODED_PIE ? 1 : markCategoryAxis(dc, b, true);
    case kSelectValueAxis:
      return type == CHART_PIE || type == CHART_EXPLODED_PIE ? 1 : markValueAxis(dc, b, true);
    case kSelectMainTitle:
      return markTitle(dc, b, kind, true);
    case kSelectXTitle:
    case kSelectYTitle:
      return type == CHART_PIE || type == CHART_EXPLODED_PIE ? 1 : markTitle(dc, b, kind, true);
    case kSelectBar:
      if (type == CHART_BAR || type == CHART_STACKED_BAR) return markBarSeries(dc, b, index, true);
      return type == CHART_HBAR ? markHBarSeries(dc, b, index, true) : 1;
    case kSelectArea:
      return type == CHART_AREA ? markAreaSeries(dc, b, index, true) : 1;
    case kSelectLine:
      return type == CHART_LINE ? markLineSeries(dc, b, index, true) : 1;
    case kSelectSegment:
      return type == CHART_PIE || type == CHART_EXPLODED_PIE ? markPieSegment(dc, b, index, true) : 1;
    default:
      return 1;
  }
}

// The points are stored series by series, c to a series. With c = 3, point 4 is in series 4 / 3 =
// 1 at category 4 % 3 = 1, and its line comes from point 3.
void drawPoints(HDC dc, std::span<const uint8_t> b, bool lines) {
  const size_t items = layout_directory(b).items;
  const int count = get_u16(b, items);
  const int c = table_head(b).categories();
  const bool values = show_values(b);
  SelectedFont font(dc, values ? chartFont(b, CB_DATA_ATTR) : 0);
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < count; ++i) {
    const size_t p = items + 2 + kPointRecordSize * i;
    const int x = get_i16(b, p), y = get_i16(b, p + 2);
    const int series = c > 0 ? i / c : 0;
    // The first point of a series gets no line, or it would be joined to the last point of the
    // series before. Testing c first avoids a division by zero in a table without categories.
    if (lines && c > 0 && i % c != 0) {
      MoveTo(dc, get_i16(b, p - kPointRecordSize), get_i16(b, p - kPointRecordSize + 2));
      LineTo(dc, x, y);
    }
    drawPointMarker(dc, x, y, series);
    if (values) draw_value_text(dc, get_i16(b, p + 12), get_i16(b, p + 14), get_f64(b, p + 4));
  }
}

void drawAreas(HDC dc, std::span<const uint8_t> b) {
  const size_t items = layout_directory(b).items;
  const int count = get_u16(b, items);
  const ChartModule& m = chart_module();
  // RestoreDC undoes the clip, fill mode and pens set below in one step, before the values are
  // written, so the texts are not cut off at the clip rectangle.
  const int saved = SaveDC(dc);
  SetPolyFillMode(dc, WINDING);
  SelectObject(dc, GetStockObject(NULL_PEN));
  IntersectClipRect(dc, scale_word(b, 4), scale_word(b, 0), scale_word(b, 44), scale_word(b, 48));
  const auto corners = [&](size_t r, POINT* p) {
    for (int k = 0; k < 4; ++k) p[k] = {get_i16(b, r + 2 + 4 * k), get_i16(b, r + 4 + 4 * k)};
  };
  const auto bounds = [&](const POINT* p) {
    RECT r{p[0].x, p[0].y, p[0].x, p[0].y};
    for (int k = 1; k < 4; ++k) {
      r.left = std::min<int>(r.left, p[k].x);
      r.right = std::max<int>(r.right, p[k].x);
      r.top = std::min<int>(r.top, p[k].y);
      r.bottom = std::max<int>(r.bottom, p[k].y);
    }
    return r;
  };
  for (int i = 0; i < count; ++i) {
    const size_t r = items + 2 + kAreaRecordSize * i;
    if (get_i16(b, r) != 0) continue;
    POINT p[4];
    corners(r, p);
    if (chart_rect_visible(dc, bounds(p))) _DRAWPOLYGON(dc, p, 4, get_u16(b, r + 18), m.device_flag);
  }
  // The edges get their own loop after all fills, since a band filled later could cover the edge
  // of an earlier one.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  size_t last_band = 0, first_band = 0;
  bool any = false;
  for (int i = 0; i < count; ++i) {
    const size_t r = items + 2 + kAreaRecordSize * i;
    if (get_i16(b, r) != 0) continue;
    if (!any) first_band = r;
    any = true;
    last_band = r;
    POINT p[4];
    corners(r, p);
    RECT box = bounds(p);
    // One more pixel row gives the box some height even when all four corners share one y, where
    // an edge is still to be drawn.
    box.bottom += m.pixel_height;
    if (chart_rect_visible(dc, box)) {
      MoveTo(dc, p[1].x, p[1].y);
      LineTo(dc, p[2].x, p[2].y);
    }
  }
  if (any) {
    // A vertical line closes the shape, from corner 2 of the last band not skipped to the y of
    // corner 0 of the first.
    MoveTo(dc, get_i16(b, last_band + 10), get_i16(b, last_band + 12));
    LineTo(dc, get_i16(b, last_band + 10), get_i16(b, first_band + 4));
  }
  RestoreDC(dc, saved);
  if (!show_values(b)) return;
  SelectedFont font(dc, chartFont(b, CB_DATA_ATTR));
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < count; ++i) {
    const size_t r = items + 2 + kAreaRecordSize * i;
    draw_value_text(dc, get_i16(b, r + 28), get_i16(b, r + 30), get_f64(b, r + 20));
  }
}

void drawHLC(HDC dc, std::span<const uint8_t> b) {
  const size_t items = layout_directory(b).items;
  const int count = get_u16(b, items);
  const int p = chart_module().pixel_height;
  for (int i = 0; i < count; ++i) {
    const size_t r = items + 2 + kHLCRecordSize * i;
    const int tick_end = get_i16(b, r), close = get_i16(b, r + 2), x = get_i16(b, r + 4);
    MoveTo(dc, x, get_i16(b, r + 6));
    LineTo(dc, x, get_i16(b, r + 8));
    // The tick is two lines one pixel row apart: with a pixel height of 15 and a close of 600 they
    // lie at y 600 and 615.
    for (int y : {close, close + p}) {
      MoveTo(dc, x, y);
      LineTo(dc, tick_end, y);
    }
  }
}

// Moves a sliver's end point at least one device pixel away from its start, so that it
// is drawn as a sliver and not as a whole circle.
void nudgeSegmentEnd(double start_angle, POINT start, POINT& end) {
  const ChartModule& m = chart_module();
  if (start_angle < kThreeQuarterTurn) {
    if (start.x - end.x < m.pixel_width) end.x -= m.pixel_width;
  } else if (end.x - start.x < m.pixel_width) {
    end.x += m.pixel_width;
  }
  // A start in the first or last quarter turn needs an end with a smaller y, any other start one
  // with a larger y. With a start angle of 0, a pixel height of 15, start.y 300 and end.y 295, the
  // gap of 5 is too small and end.y becomes 280.
  if (start_angle < kQuarterTurn || start_angle >= kThreeQuarterTurn) {
    if (start.y - end.y < m.pixel_height) end.y -= m.pixel_height;
  } else if (end.y - start.y < m.pixel_height) {
    end.y += m.pixel_height;
  }
}

std::string pie_text(std::span<const uint8_t> b, size_t segment) {
  if (get_u16(b, kOptionsOffset + kOptPercent)) {
    char text[16];
    std::snprintf(text, sizeof text, "%d%c", get_i16(b, segment + 10), '%');
    return text;
  }
  return chart_value_text(get_f64(b, segment + 24));
}

}  // namespace

int paintBarChart(HDC dc, std::span<uint8_t> b) {
  PaintState state(dc);
  drawVerticalAxes(dc, b, true);
  drawBars(dc, b);
  drawAxisLabels(dc, b);
  drawLegend(dc, b);
  return redraw_marks(dc, b, get_u16(b, CB_TYPE));
}

int paintHBarChart(HDC dc, std::span<uint8_t> b) {
  PaintState state(dc);
  drawHBarAxes(dc, b);
  drawBars(dc, b);
  drawLegend(dc, b);
  return redraw_marks(dc, b, CHART_HBAR);
}

int paintLineChart(HDC dc, std::span<uint8_t> b) {
  PaintState state(dc);
  drawVerticalAxes(dc, b, false);
  drawPoints(dc, b, true);
  drawAxisLabels(dc, b);
  drawLegend(dc, b);
  return redraw_marks(dc, b, CHART_LINE);
}

int paintPointChart(HDC dc, std::span<uint8_t> b) {
  PaintState state(dc);
  drawVerticalAxes(dc, b, false);
  drawPoints(dc, b, false);
  drawAxisLabels(dc, b);
  drawLegend(dc, b);
  return redraw_marks(dc, b, CHART_POINT);
}

int paintAreaChart(HDC dc, std::span<uint8_t> b) {
  PaintState state(dc);
  // The fills go before the axes here, unlike the shapes of the other types with axes, so that
  // they do not hide the axis lines.
  drawAreas(dc, b);
  drawVerticalAxes(dc, b, false);
  drawAxisLabels(dc, b);
  drawLegend(dc, b);
  return redraw_marks(dc, b, CHART_AREA);
}

int paintHLCChart(HDC dc, std::span<uint8_t> b) {
  PaintState state(dc);
  drawVerticalAxes(dc, b, false);
  drawHLC(dc, b);
  drawAxisLabels(dc, b);
  return redraw_marks(dc, b, CHART_HLC);
}

int paintPieChart(HDC dc, std::span<uint8_t> b) {
  PaintState state(dc);
  const ChartModule& m = chart_module();
  drawTitles(dc, b);
  const size_t h = layout_directory(b).items;
  const int n = get_u16(b, h), r = get_i16(b, h + 2);
  const bool exploded = get_u16(b, CB_TYPE) == CHART_EXPLODED_PIE;
  if (r > 0) {
    RECT box = rect_at(b, h + 8);
    POINT shift{get_i16(b, h + 16), get_i16(b, h + 18)};
    if (!m.metafile) {
      // Rounded through device units so that the pie is round on the display.
      POINT p[2] = {{box.left, box.top}, {box.right, box.bottom}};
      POINT s[2] = {{0, 0}, shift};
      LPtoDP(dc, p, 2);
      LPtoDP(dc, s, 2);
      // Takes one off the second y when both are even or both odd, so that the height in pixels is
      // odd: 10 and 50 become 10 and 49, a height of 39.
      if ((p[0].y & 1) == (p[1].y & 1)) p[1].y -= 1;
      DPtoLP(dc, p, 2);
      // The shift is a distance, not a position, so it is converted as a pair with the origin and
      // subtracted, which cancels any offset in the mapping.
      POINT d[2] = {{0, 0}, pt(s[1].x - s[0].x, s[1].y - s[0].y)};
      DPtoLP(dc, d, 2);
      shift = pt(d[1].x - d[0].x, d[1].y - d[0].y);
      box = {p[0].x, p[0].y, p[1].x, p[1].y};
    }
    SelectedFont font(dc, chartFont(b, CB_PIE_ATTR));
    double previous_end = 0;
    for (int j = 0; j < n; ++j) {
      const size_t s = h + kPieSegmentSize * j + kPieHeaderSize;
      // Only the first segment is pulled out, and a positive shift.y moves it towards smaller y.
      const int dx = exploded && j == 0 ? shift.x : 0, dy = exploded && j == 0 ? -shift.y : 0;
      const RECT moved = rc(box.left + dx, box.top + dy, box.right + dx, box.bottom + dy);
      POINT start = pt(get_i16(b, s) + dx, get_i16(b, s + 2) + dy);
      POINT end = pt(get_i16(b, s + 4) + dx, get_i16(b, s + 6) + dy);
      const double end_angle = get_f64(b, s + 16);
      // Equal end points are tested before the nudge, so such a segment is left out and not
      // widened into a sliver.
      if (chart_rect_visible(dc, moved) && (start.x != end.x || start.y != end.y)) {
        if (end_angle - previous_end < kOneDegree) nudgeSegmentEnd(previous_end, start, end);
        _DRAWPIE(dc, moved.left, moved.top, moved.right, moved.bottom, start.x, start.y, end.x, end.y,
                 get_u16(b, s + 8), m.device_flag);
      }
      // The start angle of a segment is the end angle of the one before, so this is kept up even
      // when a segment was not drawn; otherwise the next width would be wrong.
      previous_end = end_angle;
    }
  }
  if (show_values(b)) {
    SelectedFont font(dc, chartFont(b, CB_DATA_ATTR));
    SetBkMode(dc, TRANSPARENT);
    for (int j = 0; j < n; ++j) {
      const size_t s = h + kPieSegmentSize * j + kPieHeaderSize;
      // The texts take the shift as stored, not the copy rounded for the display above.
      const int dx = exploded && j == 0 ? get_i16(b, h + 16) : 0, dy = exploded && j == 0 ? -get_i16(b, h + 18) : 0;
      const std::string text = pie_text(b, s);
      TextOut(dc, get_i16(b, s + 32) + dx, get_i16(b, s + 34) + dy, text.data(), static_cast<int>(text.size()));
    }
  }
  drawLegend(dc, b);
  return redraw_marks(dc, b, get_u16(b, CB_TYPE));
}

// The check runs first, so the sizes are compared only in a block that passed it. A total size no
// greater than the stored size leaves no room for a layout after the stored part, and nothing is
// painted.
int paint_chart(HDC dc, std::span<uint8_t> b) {
  // Painting reads the layout without further checks.
  if (!check_chart_block(b, ChartForm::kWholeBlock) || get_u16(b, CB_TOTAL_SIZE) <= get_u16(b, CB_STORED_SIZE))
    return 0;
  switch (get_u16(b, CB_TYPE)) {
    case CHART_BAR:
    case CHART_STACKED_BAR:
      return paintBarChart(dc, b);
    case CHART_HBAR:
      return paintHBarChart(dc, b);
    case CHART_LINE:
      return paintLineChart(dc, b);
    case CHART_POINT:
      return paintPointChart(dc, b);
    case CHART_AREA:
      return paintAreaChart(dc, b);
    case CHART_HLC:
      return paintHLCChart(dc, b);
    case CHART_PIE:
    case CHART_EXPLODED_PIE:
      return paintPieChart(dc, b);
    default:
      return 0;
  }
}

}  // namespace kvchrt
