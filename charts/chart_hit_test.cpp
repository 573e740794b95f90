// Hit tests, the Select dialog's selection and clearing of every chart type. A hit clears
// the current selection, tries the elements in a fixed order and selects the first under
// the point, setting which of Scale, Fonts and Shades the chart window enables.
#include "chart_check.h"
#include "chart_drawing.h"
#include "chart_layout.h"
#include "chart_module.h"
#include "chart_paint.h"
#include "pie_geometry.h"
#include "selection_marks.h"

#include <cmath>

namespace kvchrt {

namespace {

bool is_pie(int type) { return type == CHART_PIE || type == CHART_EXPLODED_PIE; }

// Right and bottom edges are outside, so two rectangles that touch never both claim a point.
bool contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

void enable(bool scale, bool fonts, bool shades) {
  uint16_t& mask = chart_module().enable_mask;
  // Only these three bits are replaced; the other bits of the mask keep their state.
  mask = static_cast<uint16_t>((mask & ~(kEnableScale | kEnableFonts | kEnableShades)) | (scale ? kEnableScale : 0) |
                               (fonts ? kEnableFonts : 0) | (shades ? kEnableShades : 0));
}

bool hitTitle(std::span<const uint8_t> b, int title, POINT p) {
  // An empty title is never hit, whatever its stored rectangle says.
  return !title_text(b, title).empty() && contains(rect_at(b, title_offset(title) + kTitleRect), p);
}

bool legend_shown(std::span<const uint8_t> b) { return get_i16(b, layout_directory(b).legend) != 0; }

// The marks of an element of the type, shown (select) or removed.
int mark_element(HDC dc, std::span<uint8_t> b, int type, int kind, int index, bool select) {
  // A kind that the chart type does not have answers 1 with nothing drawn. That lets
  // clear_chart_selection drop a selection left over from another type instead of failing on it.
  switch (kind) {
    case kSelectLegend:
      return type == CHART_HLC ? 1 : markLegend(dc, b, select);
    case kSelectCategoryAxis:
      return is_pie(type) ? 1 : markCategoryAxis(dc, b, select);
    case kSelectValueAxis:
      return is_pie(type) ? 1 : markValueAxis(dc, b, select);
    case kSelectMainTitle:
      return markTitle(dc, b, kind, select);
    case kSelectXTitle:
    case kSelectYTitle:
      return is_pie(type) ? 1 : markTitle(dc, b, kind, select);
    case kSelectBar:
      if (type == CHART_BAR || type == CHART_STACKED_BAR) return markBarSeries(dc, b, index, select);
      return type == CHART_HBAR ? markHBarSeries(dc, b, index, select) : 1;
    case kSelectArea:
      return type == CHART_AREA ? markAreaSeries(dc, b, index, select) : 1;
    case kSelectLine:
      return type == CHART_LINE ? markLineSeries(dc, b, index, select) : 1;
    case kSelectSegment:
      return is_pie(type) ? markPieSegment(dc, b, index, select) : 1;
    default:
      return 1;
  }
}

// The kinds the Select dialog may choose per type.
bool selectable(int type, int kind) {
  // The cases must agree with those of mark_element: a kind allowed here but not handled there
  // would report success without showing marks.
  switch (kind) {
    case kSelectLegend:
      return type != CHART_HLC;
    case kSelectMainTitle:
      return true;
    case kSelectCategoryAxis:
    case kSelectValueAxis:
    case kSelectXTitle:
    case kSelectYTitle:
      return !is_pie(type);
    case kSelectBar:
      return type == CHART_BAR || type == CHART_STACKED_BAR || type == CHART_HBAR;
    case kSelectArea:
      return type == CHART_AREA;
    case kSelectLine:
      return type == CHART_LINE;
    case kSelectSegment:
      return is_pie(type);
    default:
      return false;
  }
}

void enable_for(int kind) {
  switch (kind) {
    case kSelectValueAxis:
      enable(true, true, false);
      break;
    case kSelectBar:
    case kSelectArea:
    case kSelectLine:
    case kSelectSegment:
      enable(false, false, true);
      break;
    case kSelectNothing:
      enable(false, false, false);
      break;
    // The legend, the category axis and the titles end here: they have a font but neither a scale
    // nor a shade.
    default:
      enable(false, true, false);
      break;
  }
}

double point_angle(double dx, double dy) {
  double a = std::atan2(dy, dx);
  // atan2 answers from minus half a turn to half a turn; negative angles are lifted by a full turn
  // to compare with the segments' end angles. A point straight below the centre moves from minus a
  // quarter to three quarters.
  if (a < 0) a += kFullTurn;
  return a;
}

int hit_pie(HDC dc, std::span<uint8_t> b, POINT p) {
  const int type = get_u16(b, CB_TYPE);
  if (hitTitle(b, 0, p)) {
    enable(false, true, false);
    return markTitle(dc, b, kSelectMainTitle, true) ? 2 : 0;
  }
  if (legend_shown(b) && contains(rect_at(b, layout_directory(b).legend + 2), p)) {
    enable(false, true, false);
    return markLegend(dc, b, true) ? 3 : 0;
  }
  const size_t h = layout_directory(b).items;
  const int n = get_u16(b, h), r = get_i16(b, h + 2), cx = get_i16(b, h + 4), cy = get_i16(b, h + 6);
  // The first segment of an exploded pie is drawn away from the centre by this offset; for a plain
  // pie it is 0 and both circles below coincide.
  const int dx = type == CHART_EXPLODED_PIE ? get_i16(b, h + 16) : 0;
  const int dy = type == CHART_EXPLODED_PIE ? get_i16(b, h + 18) : 0;
  const auto end_angle = [&](int j) { return get_f64(b, h + kPieHeaderSize + kPieSegmentSize * j + 16); };
  int selected = -1;
  int from = 0;
  if (n > 0 && r > 0) {
    // Block coordinates grow downward and angles are measured with y upward, so the y differences
    // are taken the other way round, and dy is subtracted from the centre where dx is added.
    const double ex = p.x - cx - dx, ey = cy - dy - p.y;
    if (std::hypot(ex, ey) <= r) {
      if (point_angle(ex, ey) < end_angle(0)) selected = 0;
      // Inside the shifted circle segment 0 has had its test, so the search around the true centre
      // begins at segment 1.
      from = 1;
    }
    const double x = p.x - cx, y = cy - p.y;
    if (selected < 0 && std::hypot(x, y) <= r) {
      const double a = point_angle(x, y);
      // End angles rise from segment to segment, so the first one beyond the point's angle names
      // the segment. With ends 1.0, 2.5 and 6.28, an angle of 1.7 gives segment 1.
      for (int j = from; j < n; ++j)
        if (end_angle(j) > a) {
          selected = j;
          break;
        }
    }
  }
  if (selected < 0) {
    enable(false, false, false);
    return 2;
  }
  enable(false, false, true);
  if (!markPieSegment(dc, b, selected, true)) return 0;
  return get_u16(b, kOptionsOffset + kOptPercent) ? 3 : 2;
}

}  // namespace

bool inArea(POINT p, std::span<const uint8_t> r) {
  const int x0 = get_i16(r, 2), base0 = get_i16(r, 4), top0 = get_i16(r, 8);
  const int x1 = get_i16(r, 10), top1 = get_i16(r, 12), base1 = get_i16(r, 16);
  // The width is a divisor below, so a piece without width is turned away first.
  if (x1 <= x0 || p.x < x0 || p.x >= x1) return false;
  const double m1 = static_cast<double>(top1 - top0) / (x1 - x0);
  const double m2 = static_cast<double>(base1 - base0) / (x1 - x0);
  // The upper edge is the line through both tops, anchored at x1 so that it meets top1 exactly
  // there. With x from 0 to 100 and tops 200 and 100, x 50 gives -50 + 100 + 100 = 150. The lower
  // edge is found likewise from the bases.
  const double upper = std::trunc(p.x * m1) + top1 - std::trunc(m1 * x1);
  const double lower = std::trunc(m2 * p.x) + base1 - std::trunc(m2 * x1);
  return p.y >= upper && p.y < lower;
}

int clear_chart_selection(HDC dc, std::span<uint8_t> b) {
  const int type = get_u16(b, CB_TYPE);
  const int kind = selection_kind(b);
  int ok = 1;
  if (kind != kSelectNothing) ok = mark_element(dc, b, type, kind, selection_index(b), false);
  // The selection is forgotten only after its marks have been removed; on failure it stays
  // recorded, so the block still tells which marks are showing.
  if (ok) set_selection(b, kSelectNothing, 0);
  return ok;
}

int select_chart_element(HDC dc, std::span<uint8_t> b, int kind, int index) {
  // The block must pass its check and hold more than its stored part before any offset in it is
  // followed.
  if (!check_chart_block(b, ChartForm::kWholeBlock) || get_u16(b, CB_TOTAL_SIZE) <= get_u16(b, CB_STORED_SIZE))
    return 0;
  const int type = get_u16(b, CB_TYPE);
  const bool indexed = kind == kSelectBar || kind == kSelectArea || kind == kSelectLine || kind == kSelectSegment;
  // Choosing the current element again draws nothing. The index matters only for the series and
  // segment kinds.
  if (selection_kind(b) == kind && (!indexed || selection_index(b) == index)) return 1;
  if (kind == kSelectNothing) {
    enable_for(kind);
    return clear_chart_selection(dc, b);
  }
  if (!selectable(type, kind)) return 1;
  const TableHead head = table_head(b);
  // Bars are numbered singly, so 3 series of 4 categories accept 0 to 11; segments are numbered by
  // category, areas and lines by series.
  const int limit = kind == kSelectBar ? head.series() * head.categories()
                    : kind == kSelectSegment ? head.categories()
                    : indexed ? head.series()
                              : 1;
  if (indexed && (index < 0 || index >= limit)) return 1;
  if (kind == kSelectLegend && !legend_shown(b)) return 1;
  enable_for(kind);
  return mark_element(dc, b, type, kind, indexed ? index : 0, true);
}

int hit_chart(HDC dc, std::span<uint8_t> b, POINT p) {
  if (!check_chart_block(b, ChartForm::kWholeBlock) || get_u16(b, CB_TOTAL_SIZE) <= get_u16(b, CB_STORED_SIZE))
    return 3;
  const int type = get_u16(b, CB_TYPE);
  if (type == 8 || type > CHART_HLC) return 3;
  // The old marks go before any test, so a miss leaves the chart with nothing selected; if they
  // cannot be removed, the hit is abandoned with 0.
  if (!clear_chart_selection(dc, b)) return 0;
  if (is_pie(type)) return hit_pie(dc, b, p);
  const LayoutDirectory dir = layout_directory(b);
  // Where rectangles overlap the earlier test wins, so changing the order of these blocks changes
  // what a point selects.
  if (type != CHART_HLC && legend_shown(b) && contains(rect_at(b, dir.legend + 2), p)) {
    enable(false, true, false);
    return markLegend(dc, b, true) ? 3 : 0;
  }
  if (contains(rect_at(b, dir.category_labels + 2), p)) {
    enable(false, true, false);
    return markCategoryAxis(dc, b, true) ? 1 : 0;
  }
  if (contains(rect_at(b, dir.value_labels + 2), p)) {
    enable(true, true, false);
    return markValueAxis(dc, b, true) ? 1 : 0;
  }
  for (int title = 0; title < 3; ++title)
    if (hitTitle(b, title, p)) {
      enable(false, true, false);
      // Adding the title number relies on the three title kinds having consecutive values, in the
      // order main, x, y.
      return markTitle(dc, b, kSelectMainTitle + title, true) ? 2 : 0;
    }
  const int count = get_u16(b, dir.items);
  if (type == CHART_BAR || type == CHART_STACKED_BAR || type == CHART_HBAR) {
    enable(false, false, false);
    for (int i = 0; i < count; ++i)
      if (contains(rect_at(b, dir.items + 2 + kBarRecordSize * i), p)) {
        enable(false, false, true);
        const int ok = type == CHART_HBAR ? markHBarSeries(dc, b, i, true) : markBarSeries(dc, b, i, true);
        return ok ? 2 : 0;
      }
  } else if (type == CHART_AREA) {
    // Area records run series by series, so dividing by the category count gives the series: with
    // 4 categories record 9 belongs to series 2. The minimum of 1 guards that division.
    const int c = std::max(1, table_head(b).categories());
    for (int i = 0; i < count; ++i) {
      const size_t r = dir.items + 2 + kAreaRecordSize * i;
      // Records whose first word is not 0 take no part in the test.
      if (get_i16(b, r) != 0) continue;
      if (inArea(p, b.subspan(r, kAreaRecordSize))) {
        enable(false, false, true);
        return markAreaSeries(dc, b, i / c, true) ? 2 : 0;
      }
    }
  }
  // Line, point and high-low-close charts have no test for their data items, so a point on one
  // arrives here just like a miss.
  enable(false, false, false);
  return 2;
}

}  // namespace kvchrt
