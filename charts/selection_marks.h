// The marks that show which element of a chart is selected: the mark bitmap copied with
// destination XNOR source, so that copying the same marks again removes them. Showing and
// hiding a selection is the same operation.
//
// Each routine copies the marks of its element and, when every copy succeeded, writes the
// selection {kind when `select` is set, else 0; index} and answers 1; it answers 0 and
// leaves the selection when no memory context could be made or a copy failed.
#pragma once

#include <w16/windows.h>

#include <cstdint>
#include <span>

namespace kvchrt {

constexpr DWORD kMarkRop = 0x990066;  // destination XNOR source

void set_selection(std::span<uint8_t> b, uint16_t kind, uint16_t index);
uint16_t selection_kind(std::span<const uint8_t> b);
uint16_t selection_index(std::span<const uint8_t> b);

int markLegend(HDC dc, std::span<uint8_t> b, bool select);
int markTitle(HDC dc, std::span<uint8_t> b, int kind, bool select);
int markCategoryAxis(HDC dc, std::span<uint8_t> b, bool select);
int markValueAxis(HDC dc, std::span<uint8_t> b, bool select);
int markBarSeries(HDC dc, std::span<uint8_t> b, int index, bool select);
int markHBarSeries(HDC dc, std::span<uint8_t> b, int index, bool select);
int markAreaSeries(HDC dc, std::span<uint8_t> b, int index, bool select);
int markPieSegment(HDC dc, std::span<uint8_t> b, int index, bool select);
int markLineSeries(HDC dc, std::span<uint8_t> b, int index, bool select);

}  // namespace kvchrt
