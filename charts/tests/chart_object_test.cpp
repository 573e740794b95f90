// The chart object procedure: its (result, handle) answers, the options it toggles, the
// text attributes and shades of the selection, and the menu state.
#include "chart_object.h"

#include "chart_fixtures.h"
#include "chart_module.h"
#include "selection_marks.h"

#include <gtest/gtest.h>

using namespace kvchrt;
using kvchrt_test::block_bytes;
using kvchrt_test::make_chart;

namespace {

// The answer packs two words: the result in the low one and the block's handle in the high one.
// object_result() and object_block() take them apart.
DWORD send(HGLOBAL block, UINT message, WPARAM w = 0, LPARAM l = 0) { return chartObjectProc(block, message, w, l); }

// Writes the selection straight into the block, without painting or a hit test. The lock ends with
// the function, so the block is unlocked again before the next message is sent.
void select(HGLOBAL block, uint16_t kind, uint16_t index) {
  LockedBlock lock(block);
  set_selection(lock.bytes(), kind, index);
}

TEST(ChartObject, CreateAndSize) {
  // Creation is the one message here that is sent without a block and still succeeds; the new
  // handle comes back in the answer and belongs to the test.
  const DWORD made = send(0, WM_CREATE);
  ASSERT_EQ(object_result(made), 1);
  HGLOBAL block = object_block(made);
  ASSERT_NE(block, 0);
  EXPECT_EQ(GlobalSize(block), 405u);
  // The width is the low word and the height the high word of the last argument, both in twips.
  EXPECT_EQ(send(block, WM_SIZE, 0, MAKELONG(2880, 1440)), MAKELONG(1, block));
  EXPECT_EQ(get_chart_width(block), 2880);
  EXPECT_EQ(get_chart_height(block), 1440);
  // The height must be read as a signed word. -5 then goes up to 1; read as unsigned it would be
  // 65,531 and end up at the upper limit instead.
  send(block, WM_SIZE, 0, MAKELONG(0, static_cast<WORD>(-5)));
  EXPECT_EQ(get_chart_width(block), 1) << "sizes stay within 1 to 32,767 twips";
  EXPECT_EQ(get_chart_height(block), 1);
  GlobalFree(block);
}

TEST(ChartObject, WithoutABlockEverythingAnswersZero) {
  // The whole answer is compared with 0, so neither a result nor a handle may come back.
  for (UINT m : {static_cast<UINT>(WM_SIZE), static_cast<UINT>(WM_PAINT), static_cast<UINT>(WM_COMMAND),
                 static_cast<UINT>(WM_LBUTTONDOWN), CO_LAYOUT, CO_SETATTR, CO_GETATTR, CO_LOAD, CO_SAVE})
    EXPECT_EQ(send(0, m, 0, 0), 0u) << m;
}

TEST(ChartObject, LegendAndGridToggle) {
  HGLOBAL block = make_chart({{1, 2}});
  EXPECT_EQ(object_result(send(block, WM_COMMAND, kCmdLegend)), 1);
  EXPECT_EQ(get_legend_option(block), 1);
  // Hiding the legend while it is selected has to drop the selection too, or the block would name
  // an element that is no longer drawn.
  select(block, kSelectLegend, 0);
  send(block, WM_COMMAND, kCmdLegend);
  EXPECT_EQ(get_legend_option(block), 0);
  EXPECT_EQ(selection_kind(block_bytes(block)), kSelectNothing) << "the hidden legend is no longer selected";
  select(block, kSelectValueAxis, 0);
  send(block, WM_COMMAND, kCmdLegend);
  EXPECT_EQ(selection_kind(block_bytes(block)), kSelectValueAxis) << "showing it changes no selection";
  EXPECT_EQ(object_result(send(block, WM_COMMAND, kCmdGrid)), 1);
  EXPECT_EQ(get_u16(block_bytes(block), kOptionsOffset + kOptGrid), 1);
  // An unknown command is answered with 0, in contrast to the 1 of a toggled option.
  EXPECT_EQ(object_result(send(block, WM_COMMAND, 9999)), 0);
  GlobalFree(block);
}

TEST(ChartObject, SingleSeriesBarShades) {
  HGLOBAL block = make_chart({{1, 2, 3}});
  // With one series the index of a bar is also its category, so the shade goes to the entry of
  // category 2 and the series entry keeps its 16.
  select(block, kSelectBar, 2);
  EXPECT_EQ(object_result(send(block, CO_GETATTR, kAttrShade)), 16) << "no shade of its own: series entry 0";
  EXPECT_EQ(object_result(send(block, CO_SETATTR, kAttrShade, 5)), 1);
  const std::vector<uint8_t> b = block_bytes(block);
  EXPECT_EQ(shade_entry(b, 2 + 2), 5) << "category entry 2";
  EXPECT_EQ(shade_entry(b, 0), 16);
  EXPECT_EQ(object_result(send(block, CO_GETATTR, kAttrShade)), 5);
  GlobalFree(block);
}

TEST(ChartObject, SeveralSeriesShadeTheSeries) {
  HGLOBAL block = make_chart({{1, 2, 3}, {4, 5, 6}});
  // Bars are numbered category by category: with two series, index 3 is 3 / 2 = 1 for the category
  // and 3 % 2 = 1 for the series. The shade is then stored for the series, not for the single bar.
  select(block, kSelectBar, 3);  // series 1 in category 1
  send(block, CO_SETATTR, kAttrShade, 9);
  EXPECT_EQ(shade_entry(block_bytes(block), 1), 9);
  GlobalFree(block);
}

TEST(ChartObject, PieAttributes) {
  HGLOBAL block = make_chart({{1, 2}}, CHART_PIE);
  select(block, kSelectSegment, 1);
  EXPECT_EQ(object_result(send(block, CO_SETATTR, kAttrBold, 1)), 1);
  EXPECT_EQ(get_attr(block_bytes(block), CB_PIE_ATTR).style, KV_STYLE_BOLD);
  // The result of setting an attribute says whether something changed, so the same request answers
  // 1 the first time and 0 the second.
  EXPECT_EQ(object_result(send(block, CO_SETATTR, kAttrBold, 1)), 0) << "already bold";
  EXPECT_EQ(object_result(send(block, CO_GETATTR, kAttrShade)), 12) << "segment 1's entry without its unset bit";
  select(block, kSelectMainTitle, 0);
  // Without the pie selected, the same message goes to the attribute of whichever element is: here
  // it is the main title's.
  send(block, CO_SETATTR, kAttrItalic, 1);
  const std::vector<uint8_t> b = block_bytes(block);
  EXPECT_EQ(get_attr(b, title_offset(0) + kTitleAttr).style, KV_STYLE_ITALIC);
  EXPECT_EQ(get_u8(b, title_offset(0) + kTitleHorizontal), 1);
  GlobalFree(block);
}

TEST(ChartObject, LineShadesAreAScratchWord) {
  HGLOBAL block = make_chart({{1, 2}}, CHART_LINE);
  select(block, kSelectLine, 0);
  const std::vector<uint8_t> before = block_bytes(block);
  EXPECT_EQ(object_result(send(block, CO_GETATTR, kAttrShade)), 0);
  // The request is answered with 1 as if the shade had been set, yet the bytes of the block stay
  // as they were. A caller cannot take this 1 as proof of a change in the chart.
  EXPECT_EQ(object_result(send(block, CO_SETATTR, kAttrShade, 7)), 1);
  EXPECT_EQ(block_bytes(block), before);
  GlobalFree(block);
}

TEST(ChartObject, TextAttributesOfTheSelection) {
  HGLOBAL block = make_chart({{1, 2}});
  select(block, kSelectCategoryAxis, 0);
  EXPECT_EQ(object_result(send(block, CO_SETATTR, kAttrUnderline, 1)), 1);
  // Underlining is stored as two style bits, 0x60, but is read back through the message as plain
  // 1.
  EXPECT_EQ(get_attr(block_bytes(block), CB_CATEGORY_ATTR).style, 0x60);
  EXPECT_EQ(object_result(send(block, CO_GETATTR, kAttrUnderline)), 1);
  EXPECT_EQ(object_result(send(block, CO_SETATTR, kAttrSize, 14)), 1);
  EXPECT_EQ(object_result(send(block, CO_GETATTR, kAttrSize)), 14);
  EXPECT_EQ(object_result(send(block, CO_SETATTR, kAttrFace, 2)), 1);
  EXPECT_EQ(object_result(send(block, CO_GETATTR, kAttrFace)), 2);
  // For an attribute number that is not known, reading answers 2 while setting answers 0.
  EXPECT_EQ(object_result(send(block, CO_GETATTR, 5)), 2) << "unknown attribute";
  EXPECT_EQ(object_result(send(block, CO_SETATTR, 5, 1)), 0);
  select(block, kSelectNothing, 0);
  // With no selection there is no element to change, so the request has to answer 0 as well.
  EXPECT_EQ(object_result(send(block, CO_SETATTR, kAttrBold, 1)), 0) << "nothing selected: the scratch attribute";
  GlobalFree(block);
}

TEST(ChartObject, LayoutAnswersTheNewHandleAndUnknownTypesFail) {
  // Layout needs the module's reference context, so it must exist before CO_LAYOUT is sent.
  kvchrt_test::ReferenceContext reference;
  HGLOBAL block = make_chart({{1, 2}});
  const DWORD laid = send(block, CO_LAYOUT);
  EXPECT_EQ(object_result(laid), 1);
  // Growing the block can give it a new handle. From here on the test uses the one in the answer
  // and frees that one.
  HGLOBAL moved = object_block(laid);
  EXPECT_GT(GlobalSize(moved), get_u16(block_bytes(moved), CB_STORED_SIZE));
  set_chart_type(moved, 8);
  EXPECT_EQ(object_result(send(moved, CO_LAYOUT)), 0);
  // A click on a chart that could not be laid out is told apart by its own result, 3.
  EXPECT_EQ(object_result(send(moved, WM_LBUTTONDOWN, 0, MAKELONG(10, 10))), 3);
  GlobalFree(moved);
}

TEST(ChartObject, MenuState) {
  HMENU menu = CreateMenu();
  // The items must be in the menu first, because their state is looked up by command number
  // further down.
  for (WORD c : {kCmdShades, kCmdBorder, kCmdChartType, kCmdScale, kCmdLegend, kCmdClusterGap, kCmdGrid, kCmdTitles,
                 kCmdDataValues, kCmdSelect})
    AppendMenu(menu, MF_STRING, c, "x");
  const auto state = [&](WORD c) { return GetMenuState(menu, c, MF_BYCOMMAND); };
  // Even without a block the message updates the menu: it grays the commands that need a chart.
  send(0, CO_MENUSTATE, static_cast<WPARAM>(menu));
  EXPECT_TRUE(state(kCmdChartType) & MF_GRAYED);
  EXPECT_TRUE(state(kCmdSelect) & MF_GRAYED);
  HGLOBAL block = make_chart({{1, 2}});
  send(block, WM_COMMAND, kCmdLegend);
  // The mask decides which commands are available: with bits 4 and 6 set, scale and legend are
  // enabled while titles and grid stay gray.
  chart_module().enable_mask = (1 << 4) | (1 << 6);
  send(block, CO_MENUSTATE, static_cast<WPARAM>(menu));
  EXPECT_FALSE(state(kCmdChartType) & MF_GRAYED);
  EXPECT_FALSE(state(kCmdScale) & MF_GRAYED);
  EXPECT_TRUE(state(kCmdTitles) & MF_GRAYED);
  EXPECT_FALSE(state(kCmdLegend) & MF_GRAYED);
  // The check mark follows the option in the block and not the mask, so it shows that the legend
  // was switched on by the command above.
  EXPECT_TRUE(state(kCmdLegend) & MF_CHECKED);
  EXPECT_TRUE(state(kCmdGrid) & MF_GRAYED);
  EXPECT_FALSE(state(kCmdGrid) & MF_CHECKED);
  // The module is shared by all tests in the program, so the mask is put back to 0 for those that
  // follow.
  chart_module().enable_mask = 0;
  DestroyMenu(menu);
  GlobalFree(block);
}

}  // namespace
