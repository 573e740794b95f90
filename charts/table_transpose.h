// The transpose check of a table that came from outside (a paste, a link update): a chart
// shows its series as the rows of its table, so a table with at least as many series as
// categories is turned over, its series becoming categories and its categories series.
#pragma once

#include <cstdint>
#include <span>

namespace kvchrt {

// Checks and, when s >= c (s = rows − first data row, c = columns − first data column),
// transposes the table of a checked chart in place: new row j holds old column j in old
// row order, the head's counts and first data row and column are exchanged, the row
// offsets are rewritten, the category and series label lists change places with their
// header offsets, and the column and row records follow the new counts. The stored size
// stays the same; a layout behind it no longer applies and is cut off (total = stored).
// With `reset_shades` the series shades come from the chart palette (entry i mod 19) and
// the category shades from the palette with bit 15 set. Answers true when the table was
// turned; false when nothing needed turning or it could not be done (bytes untouched).
bool transpose_check(std::span<uint8_t> block, bool reset_shades);

}  // namespace kvchrt
