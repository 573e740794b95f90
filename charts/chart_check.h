// The one check of every chart that comes from outside the module (a chart file, a
// module's stored chart, a clipboard or link block, OLE Native data) before anything reads
// it, and the repairs made to what passes.
//
// What is refused: a header shorter than 405 bytes or than its stored size; a version
// other than 1000 and 1001; sub-record offsets other than 405, 417, 425, 481; label lists,
// shade list, value records and end of the stored part out of order, or an end other than
// the stored size; a total size below the stored size or past the bytes present; a table
// whose row offsets or cells run past the first label list, whose first data row or
// column lies beyond it, or whose text cells are empty or unterminated; label and shade
// lists that overrun their part, or fewer shades than rows and columns; an unterminated
// title; a cluster gap that is not a number from 0 to 10. Value, column and row records
// are read by nothing and not checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kvchrt {

enum class ChartForm {
  kStoredPart,  // files and module documents: the stored part only; the total size word
                // is taken as the stored size
  kWholeBlock,  // clipboard, link and Native blocks: the total size counts, and a layout
                // behind the stored part is checked too
};

// True when the bytes hold a chart this module can read safely.
bool check_chart_block(std::span<const uint8_t> bytes, ChartForm form);

// The repairs made to a chart that passed: the face-table handle is cleared (the reader
// makes its own table), a selection of an unknown kind or beyond its series, bars or
// segments becomes none, and for the stored part the total size becomes the stored size.
void repair_chart_block(std::span<uint8_t> bytes, ChartForm form);
// The selection part of the repair, also run after every rebuild of a chart's table: a
// selection of an unknown kind, or whose index names no series, bar or segment of the
// table, becomes none.
void clear_stale_selection(std::span<uint8_t> bytes);

// A layout behind the stored part: true when every offset, count, label and text it holds
// lies where painting may read it. A block without a layout (total = stored) has none.
bool check_layout(std::span<const uint8_t> bytes);

// A face table as it travels: `count` records of 30 bytes (29 in old files) from `at`, each
// name terminated within its 28 bytes. Faces above 255 are refused (indexes are bytes).
bool check_face_records(std::span<const uint8_t> bytes, size_t at, size_t count, size_t record_size);

// A ChartReference at the start of the bytes: its three texts terminated within their
// fields and its transfer size (252) within the bytes that follow it.
bool check_chart_reference(std::span<const uint8_t> bytes, bool size_counts);

// A packed chart ("Kaveldor Chart", the packed request form): reference, whole block, face
// count and face records.
bool check_packed_chart(std::span<const uint8_t> bytes);

}  // namespace kvchrt
