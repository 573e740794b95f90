/*
 * Walks the packed table rows of a chart block once and spreads their numbers into a dense array,
 * so that later lookups are plain indexing.
 */
#include "chart_data.h"

#include "chart_block.h"

#include <cmath>

namespace kvchrt {

ChartData read_chart_data(std::span<const uint8_t> b) {
  const TableHead head = table_head(b);
  ChartData d;
  d.series = head.series();
  d.categories = head.categories();
  d.values.assign(static_cast<size_t>(d.series) * d.categories, 0.0);
  for (int k = 0; k < d.series; ++k) {
    // One walk along the row: each cell is 3 bytes and its double or its text.
    size_t at = get_u16(b, kTableOffset + kTableHeadSize + 2 * static_cast<size_t>(head.first_row + k));
    // Columns before the first data column are walked too, since a cell's place follows only from
    // the sizes before it; a zero row offset leaves the row at 0.
    for (int column = 0; column < head.columns && at && at + 3 <= b.size(); ++column) {
      const bool number = get_u16(b, at) != 0;
      if (column >= head.first_column && number) {
        const double v = get_f64(b, at + 3);
        if (std::isfinite(v)) d.values[static_cast<size_t>(k) * d.categories + (column - head.first_column)] = v;
      }
      at += 3 + (number ? 8 : get_u8(b, at + 2));
    }
  }
  return d;
}

}  // namespace kvchrt
