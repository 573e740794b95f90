// The table of the Chart Data Entry dialog: 150 rows of a category label and four value
// texts, and the names of four series, loaded from a chart and built back into one.
//
// Each text holds at most 29 characters and its NUL within its 30-byte slot. A value slot
// loaded from a number cell also keeps that cell's double: while the slot still shows the
// text it was loaded with, building takes the double, so a value is never rounded to the
// digits shown.
#pragma once

#include <w16/windows.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace kvchrt {

constexpr int kEntryRows = 150;
constexpr int kEntrySeries = 4;
constexpr size_t kEntrySlotSize = 30;  // 29 characters and the NUL
constexpr int kEntryTextLimit = 29;

struct EntryBuffer {
  // Per row: the label in slot 0, the values of series 1 to 4 in slots 1 to 4.
  char rows[kEntryRows][1 + kEntrySeries][kEntrySlotSize];
  char names[kEntrySeries][kEntrySlotSize];
  double kept[kEntryRows][kEntrySeries];  // the double behind a slot loaded from a number
  bool number[kEntryRows][kEntrySeries];
};
static_assert(sizeof(EntryBuffer::rows) == 22500, "150 rows of 150 bytes");

// What loading found: a series name of 30 characters or more was cut to 29.
constexpr int kEntryNameCut = 1;

// Clears the buffer and fills it from a chart's bytes: the first four series names, and
// from the first data column on one row per category (at most 150), each with its label
// and the texts of the first four series' number cells. Answers kEntryNameCut or 0.
int load_entry_buffer(std::span<const uint8_t> block, EntryBuffer& buffer);

// True when the chart holds more than the dialog can show: more than four series or
// more than 150 categories.
bool entries_over_limit(std::span<const uint8_t> block);

// Builds a new chart from the buffer: as many series and categories as the highest name,
// label or value that reads as a number calls for (at least one of each). When `old` is
// given, the new chart keeps its type, attributes, faces, border, size, titles, options,
// scale, selection (none when it names what is gone) and the shades of the series and
// categories it still has. Answers the new block (`old` untouched), 0 when memory is
// short or the chart would not fit its 64 KB.
HGLOBAL build_block_from_entries(HGLOBAL old, const EntryBuffer& buffer);

}  // namespace kvchrt
