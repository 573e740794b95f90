// Painting, hit tests, selection and clearing of every chart type, from the layout stored
// in the block. A block whose layout does not pass its check paints nothing.
#pragma once

#include <w16/windows.h>

#include <cstdint>
#include <span>

namespace kvchrt {

// Per type, on a device context mapped to twips with baseline text alignment.
int paintBarChart(HDC dc, std::span<uint8_t> b);
int paintHBarChart(HDC dc, std::span<uint8_t> b);
int paintLineChart(HDC dc, std::span<uint8_t> b);
int paintPointChart(HDC dc, std::span<uint8_t> b);
int paintAreaChart(HDC dc, std::span<uint8_t> b);
int paintHLCChart(HDC dc, std::span<uint8_t> b);
int paintPieChart(HDC dc, std::span<uint8_t> b);

// Hit tests: 3 legend selected (pies: also a segment while percentages are shown), 1 an
// axis, 2 a title, a bar, a segment, an area or nothing; 0 when a mark could not be drawn.
int hit_chart(HDC dc, std::span<uint8_t> b, POINT p);
// The selection of the Select dialog, after clear_chart_selection.
int select_chart_element(HDC dc, std::span<uint8_t> b, int kind, int index);
// Removes the marks of the current selection and selects nothing.
int clear_chart_selection(HDC dc, std::span<uint8_t> b);

// The type's painting routine; 0 for a type that is not painted or a layout that does
// not pass its check.
int paint_chart(HDC dc, std::span<uint8_t> b);

// Whether a point lies in an area band: x in [x0, x1), not above the upper edge and above
// the lower edge.
bool inArea(POINT p, std::span<const uint8_t> record);

}  // namespace kvchrt
