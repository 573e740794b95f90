// Painting on a memory bitmap, checked by pixels where the layout put bars, segments,
// markers and axes; selection marks; hit tests as a table.
#include "chart_paint.h"

#include "chart_drawing.h"
#include "chart_fixtures.h"
#include "chart_layout.h"
#include "chart_module.h"
#include "selection_marks.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kvchrt;
using kvchrt_test::make_chart;

namespace {

// A white 24-bit bitmap of the chart's size at 96 pixels per inch, mapped to twips, and
// the module's mark bitmap (6 × 6 black pixels, which the XNOR copy turns into an
// inversion).
class Painted : public testing::Test {
 protected:
  static constexpr int kWidth = 7200, kHeight = 4320;  // 480 × 288 pixels
  void SetUp() override {
    ChartModule& m = chart_module();
    // Painting reads the resolution from the module, so it has to match the bitmap: 1440 twips to
    // the inch at 96 pixels make 15 twips to a pixel.
    m.dpi_x = m.dpi_y = 96;
    m.pixel_width = m.pixel_height = 15;
    dc_ = CreateCompatibleDC(0);
    bitmap_ = CreateBitmap(kWidth / 15, kHeight / 15, 1, 24, nullptr);
    old_ = SelectObject(dc_, bitmap_);
    // This runs before the mapping is set, so the size is in pixels. After chartMapping() the same
    // call takes twips, as the tests below do.
    PatBlt(dc_, 0, 0, kWidth / 15, kHeight / 15, WHITENESS);
    chartMapping(dc_);
    SetTextAlign(dc_, TA_BASELINE);
    mark_ = CreateBitmap(6, 6, 1, 24, nullptr);
    HDC memory = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(memory, mark_);
    PatBlt(memory, 0, 0, 6, 6, BLACKNESS);
    // A bitmap can be selected into one device context at a time, so it is taken out here to let
    // the painting code select it for copying.
    SelectObject(memory, old);
    DeleteDC(memory);
    m.mark = mark_;
    m.mark_width = m.mark_height = 6;
  }
  void TearDown() override {
    for (HGLOBAL b : blocks_) GlobalFree(b);
    // The module must not keep a handle to the mark once the bitmap is deleted.
    chart_module().mark = 0;
    DeleteObject(mark_);
    // The first bitmap goes back into the context before ours is deleted, because GDI does not
    // delete a bitmap that is still selected.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // A laid-out chart whose bytes stay locked for the test.
  std::span<uint8_t> chart(const std::vector<std::vector<double>>& values, int type,
                           void (*setup)(std::span<uint8_t>) = nullptr) {
    HGLOBAL block = make_chart(values, type);
    set_chart_width(block, kWidth);
    set_chart_height(block, kHeight);
    // Options and titles are written before layout, since they change what layout places. The
    // inner scope ends the lock before layout may need to resize the block.
    if (setup) {
      LockedBlock lock(block);
      setup(lock.bytes());
    }
    // Layout comes before the lasting lock: it can move the block, which would leave a span taken
    // earlier pointing at the old bytes.
    EXPECT_TRUE(layoutChart(block));
    blocks_.push_back(block);
    locks_.push_back(std::make_unique<LockedBlock>(block));
    return locks_.back()->bytes();
  }
  // Coordinates are twips, the same unit as the layout's records, and the mapping turns them into
  // pixels.
  COLORREF at(int x, int y) { return GetPixel(dc_, x, y); }
  bool white(int x, int y) { return at(x, y) == RGB(255, 255, 255); }
  std::vector<COLORREF> snapshot() {
    std::vector<COLORREF> pixels;
    // Steps of 15 twips read each pixel once, 480 * 288 = 138,240 in all, so two equal snapshots
    // mean an unchanged picture.
    for (int y = 0; y < kHeight; y += 15)
      for (int x = 0; x < kWidth; x += 15) pixels.push_back(at(x, y));
    return pixels;
  }
  static RECT bar(std::span<const uint8_t> b, int i) {
    return rect_at(b, layout_directory(b).items + 2 + kBarRecordSize * i);
  }
  static int scale(std::span<const uint8_t> b, size_t field) { return get_i16(b, kScaleOffset + field); }

  kvchrt_test::ReferenceContext reference_;
  HDC dc_ = 0;
  HBITMAP bitmap_ = 0, mark_ = 0;
  HGDIOBJ old_ = 0;
  std::vector<HGLOBAL> blocks_;
  std::vector<std::unique_ptr<LockedBlock>> locks_;
};

TEST_F(Painted, BarsAndAxesWhereTheLayoutPutsThem) {
  const std::span<uint8_t> b = chart({{1, 2, 3}}, CHART_BAR);
  EXPECT_EQ(paint_chart(dc_, b), 1);
  for (int i = 0; i < 3; ++i) {
    const RECT r = bar(b, i);
    EXPECT_FALSE(white((r.left + r.right) / 2, (r.top + r.bottom) / 2)) << "inside bar " << i;
    // 60 twips are 4 pixels, far enough from the edge that the bar's outline is not hit.
    EXPECT_TRUE(white((r.left + r.right) / 2, r.top - 60)) << "above bar " << i;
  }
  const RECT gap_between{bar(b, 0).right, 0, bar(b, 1).left, 0};
  // The point is 200 twips above the bars' base, so that the category axis does not count as ink
  // in the gap.
  EXPECT_TRUE(white((gap_between.left + gap_between.right) / 2, bar(b, 0).bottom - 200));
  const int axis_x = scale(b, 4), top = scale(b, 0), bottom = scale(b, 48);
  EXPECT_EQ(at(axis_x, (top + bottom) / 2), RGB(0, 0, 0)) << "value axis";
  // The same gap is used for the axis, because there the line is not covered by a bar.
  EXPECT_EQ(at((bar(b, 0).right + bar(b, 1).left) / 2, bottom), RGB(0, 0, 0)) << "category axis";
}

TEST_F(Painted, HorizontalBars) {
  const std::span<uint8_t> b = chart({{1, 3}}, CHART_HBAR);
  EXPECT_EQ(paint_chart(dc_, b), 1);
  for (int i = 0; i < 2; ++i) {
    const RECT r = bar(b, i);
    EXPECT_FALSE(white((r.left + r.right) / 2, (r.top + r.bottom) / 2)) << i;
    // Values run to the right here, so the empty spot is looked for beyond the right edge instead
    // of above the top.
    EXPECT_TRUE(white(r.right + 60, (r.top + r.bottom) / 2)) << i;
  }
}

TEST_F(Painted, PieSegments) {
  const std::span<uint8_t> b = chart({{1, 1, 2}}, CHART_PIE);
  EXPECT_EQ(paint_chart(dc_, b), 1);
  const size_t h = layout_directory(b).items;
  const int r = get_i16(b, h + 2), cx = get_i16(b, h + 4), cy = get_i16(b, h + 6);
  // The values 1, 1 and 2 give ends at 90, 180 and 360 degrees, so the middles are at 45 and 135
  // degrees, or 0.785 and 2.356 radians.
  for (double angle : {0.785, 2.356}) {  // the middles of the first two segments (the third is white)
    // The sine is subtracted because y grows downwards while the angles run anticlockwise.
    const int x = cx + static_cast<int>(r / 2 * std::cos(angle)), y = cy - static_cast<int>(r / 2 * std::sin(angle));
    EXPECT_FALSE(white(x, y)) << angle;
  }
  EXPECT_TRUE(white(cx + r + 120, cy));
  // The segments differ in shade: 16, 12 and 19 cleared of their unset bit.
  EXPECT_NE(at(cx + r / 2, cy - r / 4), at(cx - r / 2, cy - r / 4));
}

TEST_F(Painted, LineMarkersOnTheirPoints) {
  const std::span<uint8_t> b = chart({{1, 3, 2}, {2, 1, 3}}, CHART_LINE);
  EXPECT_EQ(paint_chart(dc_, b), 1);
  const size_t p = layout_directory(b).items + 2;
  for (int i = 0; i < 6; ++i) {
    const int x = get_i16(b, p + kPointRecordSize * i), y = get_i16(b, p + kPointRecordSize * i + 2);
    // Looks one pixel up and to the left of the point, where the body of a marker centred on it
    // must have left ink.
    EXPECT_FALSE(white(x - 15, y - 15)) << "marker of point " << i;
  }
}

TEST_F(Painted, EveryTypePaintsAndUnlaidBlocksPaintNothing) {
  for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 9}) {
    // Negative values together with legend, grid, values and all three titles make each type go
    // through as much of its painting as possible.
    const std::span<uint8_t> b = chart({{1, -2, 3}, {2, 2, -1}, {3, 1, 1}}, type, [](std::span<uint8_t> b) {
      put_u16(b, kOptionsOffset + kOptLegend, 1);
      put_u16(b, kOptionsOffset + kOptGrid, 1);
      put_u16(b, CB_SHOW_VALUES, 1);
      std::memcpy(b.data() + title_offset(0) + kTitleText, "Title", 6);
      std::memcpy(b.data() + title_offset(1) + kTitleText, "Across", 7);
      std::memcpy(b.data() + title_offset(2) + kTitleText, "Upright", 8);
    });
    EXPECT_EQ(paint_chart(dc_, b), 1) << type;
  }
  // The mapping is in force now, so the size is given in twips and clears the whole bitmap.
  PatBlt(dc_, 0, 0, kWidth, kHeight, WHITENESS);
  const std::vector<COLORREF> blank = snapshot();
  HGLOBAL block = make_chart({{1, 2}});
  {
    LockedBlock lock(block);
    // A block without a layout is answered with 0, and the snapshot below confirms that nothing
    // was drawn before the refusal.
    EXPECT_EQ(paint_chart(dc_, lock.bytes()), 0);
  }
  GlobalFree(block);
  EXPECT_EQ(snapshot(), blank);
}

TEST_F(Painted, MarksCopiedTwiceLeaveTheScreen) {
  const std::span<uint8_t> b = chart({{1, 2, 3}, {3, 2, 1}}, CHART_BAR);
  paint_chart(dc_, b);
  const std::vector<COLORREF> before = snapshot();
  // Showing the marks also stores the selection, and removing them clears it. Record 3 is category
  // 1 of series 1.
  EXPECT_EQ(markBarSeries(dc_, b, 3, true), 1);
  EXPECT_EQ(selection_kind(b), kSelectBar);
  EXPECT_EQ(selection_index(b), 3);
  EXPECT_NE(snapshot(), before);
  EXPECT_EQ(markBarSeries(dc_, b, 3, false), 1);
  EXPECT_EQ(selection_kind(b), kSelectNothing);
  // The marks are inverted pixels, so a second copy at the same place restores what was there.
  // This holds as long as nothing is painted between the two.
  EXPECT_EQ(snapshot(), before);
  // Only the module's handle is cleared; mark_ still holds the bitmap for TearDown(). Without a
  // mark the call must fail and leave the selection as it was.
  chart_module().mark = 0;
  EXPECT_EQ(markLegend(dc_, b, true), 0) << "no mark to copy";
  EXPECT_EQ(selection_kind(b), kSelectNothing);
}

TEST_F(Painted, RepaintShowsTheStoredSelectionUnlessMarksAreOff) {
  const std::span<uint8_t> b = chart({{1, 2, 3}}, CHART_BAR);
  paint_chart(dc_, b);
  const std::vector<COLORREF> unselected = snapshot();
  // Stores the selection without drawing marks, so whatever differs afterwards was drawn by the
  // repaint.
  set_selection(b, kSelectBar, 1);
  PatBlt(dc_, 0, 0, kWidth, kHeight, WHITENESS);
  paint_chart(dc_, b);
  EXPECT_NE(snapshot(), unselected);
  PatBlt(dc_, 0, 0, kWidth, kHeight, WHITENESS);
  chart_module().no_marks = true;
  paint_chart(dc_, b);
  // Reset at once, because the flag lives in the shared module and would suppress marks in later
  // tests too.
  chart_module().no_marks = false;
  EXPECT_EQ(snapshot(), unselected);
}

// One click and what it must lead to. The point is a function of the block because positions are
// known once the chart has been laid out.
struct HitCase {
  const char* name;
  int type;
  // The point, from the laid-out block.
  POINT (*where)(std::span<const uint8_t> b);
  int result;
  uint16_t kind, index;
  uint16_t mask;
};

POINT in_bar(std::span<const uint8_t> b, int i) {
  const RECT r = rect_at(b, layout_directory(b).items + 2 + kBarRecordSize * i);
  return {static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
}
// The rectangle comes after a leading word. A title's rectangle has no such word, so its case
// passes an offset that is 2 lower to make up for it.
POINT in_rect(std::span<const uint8_t> b, size_t header) {
  const RECT r = rect_at(b, header + 2);
  return {static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
}

// The charts hold {1, 2, 3} and {3, 2, 1}. The result tells the areas apart: 1 for an axis, 3 for
// the legend and 2 for the rest of the chart, whether or not the click selected something.
const HitCase kHits[] = {
    {"bar_3_selects_series_1", CHART_BAR, [](auto b) { return in_bar(b, 3); }, 2, kSelectBar, 3, kEnableShades},
    {"legend", CHART_BAR, [](auto b) { return in_rect(b, layout_directory(b).legend); }, 3, kSelectLegend, 0,
     kEnableFonts},
    {"category_axis", CHART_BAR, [](auto b) { return in_rect(b, layout_directory(b).category_labels); }, 1,
     kSelectCategoryAxis, 0, kEnableFonts},
    {"value_axis", CHART_BAR, [](auto b) { return in_rect(b, layout_directory(b).value_labels); }, 1,
     kSelectValueAxis, 0, kEnableFonts | kEnableScale},
    {"main_title", CHART_BAR, [](auto b) { return in_rect(b, title_offset(0) + kTitleRect - 2); }, 2,
     kSelectMainTitle, 0, kEnableFonts},
    {"empty_plot", CHART_BAR, [](auto b) { return POINT{static_cast<int16_t>(get_i16(b, kScaleOffset + 44) - 30), static_cast<int16_t>(get_i16(b, kScaleOffset) + 30)}; }, 2,
     kSelectNothing, 0, 0},
    {"hbar_bar", CHART_HBAR, [](auto b) { return in_bar(b, 2); }, 2, kSelectBar, 2, kEnableShades},
    {"line_not_selected_by_click",
     CHART_LINE,
     [](auto b) {
       // The click lands exactly on the first point, so a miss cannot explain that no line is
       // selected.
       const size_t p = layout_directory(b).items + 2;
       return POINT{get_i16(b, p), get_i16(b, p + 2)};
     },
     2, kSelectNothing, 0, 0},
    {"area_band_selects_its_series",
     CHART_AREA,
     [](auto b) {
       // The middle of series 0's first band, between its base and top.
       const size_t r = layout_directory(b).items + 2;
       // Takes the x halfway between the band's two sides and goes 30 twips up from the base at
       // its left side, which is inside the band and close to its lower edge.
       return POINT{static_cast<int16_t>((get_i16(b, r + 2) + get_i16(b, r + 10)) / 2),
                    static_cast<int16_t>(get_i16(b, r + 4) - 30)};
     },
     2, kSelectArea, 0, kEnableShades},
    {"pie_segment_2",
     CHART_PIE,
     [](auto b) {
       const size_t h = layout_directory(b).items;
       // The pie shows the first series: 1 and 2 of 6 fill the upper half, so segment 2 is the
       // lower half. Half a radius straight below the centre is its middle.
       return POINT{get_i16(b, h + 4), static_cast<int16_t>(get_i16(b, h + 6) + get_i16(b, h + 2) / 2)};
     },
     2, kSelectSegment, 2, kEnableShades},
    {"pie_outside", CHART_PIE, [](auto b) { return POINT{5, static_cast<int16_t>(get_i16(b, layout_directory(b).items + 6))}; }, 2,
     kSelectNothing, 0, 0},
};

TEST_F(Painted, HitTests) {
  for (const HitCase& c : kHits) {
    const std::span<uint8_t> b = chart({{1, 2, 3}, {3, 2, 1}}, c.type, [](std::span<uint8_t> b) {
      put_u16(b, kOptionsOffset + kOptLegend, 1);
      std::memcpy(b.data() + title_offset(0) + kTitleText, "Sales", 6);
    });
    paint_chart(dc_, b);
    // All bits are set beforehand, so the expected mask shows that the hit test also clears the
    // bits that do not fit the new selection.
    chart_module().enable_mask = 0xFFFF;
    EXPECT_EQ(hit_chart(dc_, b, c.where(b)), c.result) << c.name;
    EXPECT_EQ(selection_kind(b), c.kind) << c.name;
    EXPECT_EQ(selection_index(b), c.index) << c.name;
    // The three bits that depend on the selection are compared; the others in the mask are left
    // out of the test.
    EXPECT_EQ(chart_module().enable_mask & (kEnableScale | kEnableFonts | kEnableShades), c.mask) << c.name;
  }
}

TEST_F(Painted, ClickingAgainMovesTheMarks) {
  const std::span<uint8_t> b = chart({{1, 2, 3}}, CHART_BAR);
  paint_chart(dc_, b);
  const std::vector<COLORREF> plain = snapshot();
  hit_chart(dc_, b, in_bar(b, 0));
  // The second click has to remove the marks of bar 0 before it shows those of bar 2. If it did
  // not, the last snapshot would still hold inverted pixels.
  hit_chart(dc_, b, in_bar(b, 2));
  EXPECT_EQ(selection_index(b), 2);
  EXPECT_EQ(clear_chart_selection(dc_, b), 1);
  EXPECT_EQ(snapshot(), plain) << "every mark shown was removed";
}

TEST_F(Painted, SelectElementAsTheSelectDialogDoes) {
  const std::span<uint8_t> b = chart({{1, 2, 3}, {3, 2, 1}}, CHART_LINE);
  paint_chart(dc_, b);
  // A line can be selected this way although a click on one does not select it.
  EXPECT_EQ(select_chart_element(dc_, b, kSelectLine, 1), 1);
  EXPECT_EQ(selection_kind(b), kSelectLine);
  EXPECT_EQ(chart_module().enable_mask & kEnableShades, kEnableShades);
  EXPECT_EQ(clear_chart_selection(dc_, b), 1);
  // An element that does not exist is still answered with 1, so a caller must read the stored
  // selection to learn whether something was selected.
  EXPECT_EQ(select_chart_element(dc_, b, kSelectBar, 0), 1) << "no bars in a line chart";
  EXPECT_EQ(selection_kind(b), kSelectNothing);
  EXPECT_EQ(select_chart_element(dc_, b, kSelectLine, 9), 1) << "no such series";
  EXPECT_EQ(selection_kind(b), kSelectNothing);
}

TEST(InArea, Table) {
  // A band from (0, base 100, top 50) to (100, top 0, base 100).
  std::vector<uint8_t> r(32, 0);
  // After the closing flag come the corners as x and y pairs: left base, left top, right top,
  // right base.
  const int16_t v[] = {0, 0, 100, 0, 50, 100, 0, 100, 100};
  for (int i = 0; i < 9; ++i) put_i16(r, 2 * i, v[i]);
  struct Case {
    POINT p;
    bool in;
  };
  // The top edge falls from y 50 at the left to 0 at the right, so at x = 50 it is at 25: y 90 is
  // inside and y 20 is above. The left side counts as inside, while the right side and the base do
  // not, so neighbouring bands do not both claim a point.
  const Case cases[] = {{{50, 90}, true}, {{50, 20}, false}, {{0, 60}, true}, {{100, 60}, false},
                        {{-1, 60}, false}, {{50, 100}, false}, {{99, 5}, true}};
  for (const Case& c : cases) EXPECT_EQ(inArea(c.p, r), c.in) << c.p.x << "," << c.p.y;
  // A band without width has no slope to compute, so it has to be refused even for an x on its
  // left side.
  put_i16(r, 10, 0);  // x1 = x0: no band
  EXPECT_FALSE(inArea({0, 60}, r));
}

}  // namespace
