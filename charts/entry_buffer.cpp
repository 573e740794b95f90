// Loading the data entry table from a chart and building a chart from it.
#include "entry_buffer.h"

#include "chart_block.h"
#include "chart_check.h"

#include <kvutil.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace kvchrt {

namespace {

// Copies at most 29 characters into a slot; true when the text was longer.
bool put_slot(char* slot, std::string_view text) {
  const size_t n = std::min<size_t>(text.size(), kEntryTextLimit);
  std::memcpy(slot, text.data(), n);
  slot[n] = 0;
  return text.size() > n;
}

std::string_view slot_text(const char* slot) { return {slot, strnlen(slot, kEntrySlotSize - 1)}; }

// The value a slot stands for: the kept double while the slot shows the text it was
// loaded with, else its text read as a number. False when it is not a number.
bool slot_value(const EntryBuffer& e, int row, int series, double* value) {
  const std::string_view text = slot_text(e.rows[row][1 + series]);
  if (text.empty()) return false;
  if (e.number[row][series]) {
    char shown[64];
    formatChartValue(e.kept[row][series], 12, shown);
    if (text == shown) {
      *value = e.kept[row][series];
      return true;
    }
  }
  const std::string copy(text);
  return _PARSENUMERIC(copy.c_str(), value) != 0;
}

}  // namespace

bool entries_over_limit(std::span<const uint8_t> b) {
  const TableHead head = table_head(b);
  return head.series() > kEntrySeries || head.categories() > kEntryRows;
}

int load_entry_buffer(std::span<const uint8_t> b, EntryBuffer& e) {
  std::memset(&e, 0, sizeof e);
  int found = 0;
  const size_t series_labels = get_u16(b, CB_SERIES_LABELS);
  const size_t category_labels = get_u16(b, CB_CATEGORY_LABELS);
  const int names = std::min(label_count(b, series_labels), kEntrySeries);
  for (int k = 0; k < names; ++k)
    if (put_slot(e.names[k], label_text(b, series_labels, k))) found |= kEntryNameCut;
  const TableHead head = table_head(b);
  const int rows = std::min(head.categories(), kEntryRows);
  const int series = std::min(head.series(), kEntrySeries);
  for (int j = 0; j < rows; ++j) {
    put_slot(e.rows[j][0], label_text(b, category_labels, j));
    for (int k = 0; k < series; ++k) {
      const CellInfo cell = cell_info(b, head.first_row + k, head.first_column + j);
      if (!cell.offset || !cell.number) continue;
      const double v = cell_value(b, head.first_row + k, head.first_column + j);
      char text[64];
      formatChartValue(v, 12, text);
      put_slot(e.rows[j][1 + k], text);
      e.kept[j][k] = v;
      e.number[j][k] = true;
    }
  }
  return found;
}

HGLOBAL build_block_from_entries(HGLOBAL old, const EntryBuffer& e) {
  // The counts: the highest series and row that hold a name, a label or a number.
  int m = 0, k = 0;
  for (int s = 0; s < kEntrySeries; ++s)
    if (e.names[s][0]) m = std::max(m, s + 1);
  for (int r = 0; r < kEntryRows; ++r) {
    if (e.rows[r][0][0]) k = std::max(k, r + 1);
    for (int s = 0; s < kEntrySeries; ++s) {
      double v;
      if (slot_value(e, r, s, &v)) {
        m = std::max(m, s + 1);
        k = std::max(k, r + 1);
      }
    }
  }
  m = std::max(m, 1);
  k = std::max(k, 1);

  CellTable t;
  t.columns = k + 1;
  t.rows = m + 1;
  std::vector<uint8_t> cells;
  cells.reserve(static_cast<size_t>(t.columns) * (t.rows * 11 + 33));
  append_text_cell(cells, "");
  for (int j = 0; j < k; ++j) {
    t.category_labels.emplace_back(slot_text(e.rows[j][0]));
    append_text_cell(cells, t.category_labels.back());
  }
  for (int s = 0; s < m; ++s) {
    t.series_labels.emplace_back(slot_text(e.names[s]));
    append_text_cell(cells, t.series_labels.back());
    for (int j = 0; j < k; ++j) {
      double v = 0.0;
      if (!slot_value(e, j, s, &v)) v = 0.0;
      append_number_cell(cells, v);
    }
  }
  t.cells = cells;
  HGLOBAL block = buildChartBlock(0, t);
  if (!block || !old) return block;

  LockedBlock from(old);
  LockedBlock to(block);
  if (!from || !to) {
    GlobalFree(block);
    return 0;
  }
  const std::span<const uint8_t> a = from.bytes();
  const std::span<uint8_t> b = to.bytes();
  if (a.size() < kTableOffset) return block;
  // Everything of the header from the chart type on: type, size, attributes, gap, faces,
  // border, show-values word and titles; then selection, options and scale.
  std::memcpy(b.data() + CB_TYPE, a.data() + CB_TYPE, CB_HEADER_SIZE - CB_TYPE);
  std::memcpy(b.data() + kSelectionOffset, a.data() + kSelectionOffset, kTableOffset - kSelectionOffset);
  clear_stale_selection(b);
  // The shades of the series and categories that are still there.
  const TableHead was = table_head(a), now = table_head(b);
  const int old_count = shade_count(a);
  for (int i = 0; i < std::min(was.rows, now.rows) && i < old_count; ++i) set_shade_entry(b, i, shade_entry(a, i));
  for (int j = 0; j < std::min(was.columns, now.columns) && was.rows + j < old_count; ++j)
    set_shade_entry(b, now.rows + j, shade_entry(a, was.rows + j));
  return block;
}

}  // namespace kvchrt
