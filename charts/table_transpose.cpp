#include "table_transpose.h"

#include "chart_block.h"

#include <w16/byte_io.h>

#include <cstring>
#include <new>
#include <vector>

namespace kvchrt {

namespace {

// A label list copied to the writer's position with its offsets made to fit there.
void copy_labels(w16::ByteWriter& w, std::span<const uint8_t> b, size_t list) {
  const int count = label_count(b, list);
  const size_t head = w.size();
  w.u16(static_cast<uint16_t>(count));
  w.zeros(2 * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    w.put_u16(head + 2 + 2 * static_cast<size_t>(i), static_cast<uint16_t>(w.size()));
    w.c_string(label_text(b, list, i));
  }
}

bool transpose(std::span<uint8_t> b, bool reset_shades) {
  const TableHead h = table_head(b);
  const size_t stored = get_u16(b, CB_STORED_SIZE);
  const size_t values = get_u16(b, CB_VALUE_RECORDS);
  const size_t shades = get_u16(b, CB_SHADES);
  if (stored > b.size() || values > stored || shades > values) return false;

  w16::ByteWriter w;
  w.bytes.reserve(stored);
  w.raw(b.data(), kTableOffset);
  // The head: columns and rows, first data row and column exchanged.
  w.u16(static_cast<uint16_t>(h.rows));
  w.u16(static_cast<uint16_t>(h.columns));
  w.u16(static_cast<uint16_t>(h.first_column));
  w.u16(static_cast<uint16_t>(h.first_row));
  // Every cell found once, walking each row from its offset.
  std::vector<std::span<const uint8_t>> cells(static_cast<size_t>(h.rows) * h.columns);
  for (int i = 0; i < h.rows; ++i) {
    const CellInfo first = cell_info(b, i, 0);
    if (!first.offset) return false;
    size_t at = first.offset;
    for (int j = 0; j < h.columns; ++j) {
      if (at + 3 > b.size()) return false;
      const bool number = get_u16(b, at) != 0;
      const size_t length = 3 + (number ? 8 : static_cast<size_t>(get_u8(b, at + 2)));
      if (length > b.size() - at) return false;
      cells[static_cast<size_t>(i) * h.columns + j] = b.subspan(at, length);
      at += length;
    }
  }
  const size_t offsets = w.size();
  w.zeros(2 * static_cast<size_t>(h.columns));
  for (int j = 0; j < h.columns; ++j) {
    w.put_u16(offsets + 2 * static_cast<size_t>(j), static_cast<uint16_t>(w.size()));
    for (int i = 0; i < h.rows; ++i) {
      const std::span<const uint8_t> bytes = cells[static_cast<size_t>(i) * h.columns + j];
      w.raw(bytes.data(), bytes.size());
    }
  }
  const size_t categories = w.size();
  copy_labels(w, b, get_u16(b, CB_SERIES_LABELS));
  const size_t series = w.size();
  copy_labels(w, b, get_u16(b, CB_CATEGORY_LABELS));
  const size_t new_shades = w.size();
  const int shade_entries = shade_count(b);
  w.u16(static_cast<uint16_t>(shade_entries));
  for (int i = 0; i < shade_entries; ++i) {
    uint16_t v = shade_entry(b, i);
    if (reset_shades) {
      // New rows are the old columns: series entries first, then the categories.
      v = i < h.columns ? kChartPalette[i % kPaletteSize]
                        : static_cast<uint16_t>(kChartPalette[(i - h.columns) % kPaletteSize] | kShadeUnset);
    }
    w.u16(v);
  }
  const size_t new_values = w.size();
  // Value records: one per cell, as many as before. The column and row records behind
  // them (all of their words 0) fill the rest: the row offsets gained 2 × (columns − rows)
  // bytes, which is what 8 bytes a column and 6 a row lose when the counts exchange.
  const size_t value_bytes = 10 * static_cast<size_t>(h.rows) * h.columns;
  if (values + value_bytes > stored) return false;
  w.raw(b.data() + values, value_bytes);
  if (w.size() > stored) return false;
  w.zeros(stored - w.size());

  std::span<uint8_t> out(w.bytes);
  put_u16(out, CB_CATEGORY_LABELS, static_cast<uint16_t>(categories));
  put_u16(out, CB_SERIES_LABELS, static_cast<uint16_t>(series));
  put_u16(out, CB_SHADES, static_cast<uint16_t>(new_shades));
  put_u16(out, CB_VALUE_RECORDS, static_cast<uint16_t>(new_values));
  put_u16(out, CB_STORED_END, static_cast<uint16_t>(stored));
  put_u16(out, CB_TOTAL_SIZE, static_cast<uint16_t>(stored));
  std::memcpy(b.data(), w.bytes.data(), stored);
  return true;
}

}  // namespace

bool transpose_check(std::span<uint8_t> b, bool reset_shades) {
  const TableHead h = table_head(b);
  if (h.series() < h.categories()) return false;
  // Memory for the turned table: without it the table stays as it was.
  try {
    return transpose(b, reset_shades);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace kvchrt
