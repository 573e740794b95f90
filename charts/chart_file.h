// Chart files (.CHT) and the chart data other modules keep in their own documents.
//
//   offset        size         content
//   0             106          document header: total length, 106, "Kaveldor Chart Id",
//                              version 1001 (1000 and 1001 are read), 0, the notice
//   106           264          the chart's link reference (ChartReference)
//   370           2            face count n
//   372           2            version 1001: the face-table header word; absent in 1000
//   374           30 × n       face records (29 bytes each from 372 in version 1000)
//   374 + 30 n    stored size  the ChartBlock's stored part, selection kind 0
//
// A module's stored chart is the same from offset 106 on. Everything read is checked
// whole before any of it is used (chart_check.h).
#pragma once

#include <kvchrt.h>
#include <w16/windows.h>

#include <cstdint>

namespace kvchrt {

constexpr char kChartTypeName[] = "Kaveldor Chart Id";
constexpr size_t kPathSize = 80;
constexpr size_t kNameSize = 60;

// CO_LOAD: reads a chart at the file's position into the block (reallocated). Answers the
// bytes read, 0 on any failure with the block as it was; the reference buffer receives
// the stored reference. The module's file-version flag tells whether faces carry the
// header word.
// `short_of_memory` tells a failure for want of memory from a chart that was refused.
DWORD load_chart(HGLOBAL& block, HFILE file, ChartReference* reference, bool* short_of_memory = nullptr);
// CO_SAVE: writes the reference (a "?" appended to the name of a reference without a path,
// its update mode 0), the faces and the stored part with selection kind 0. Answers the
// bytes written, 0 on failure; the block and the reference are left as they were.
DWORD save_chart(HGLOBAL block, HFILE file, const ChartReference* reference);

// The header: the version read (1000, 1001) with the file positioned after it, else 0.
int read_chart_header(HFILE file);
bool write_chart_header(HFILE file, DWORD length);
// Opens a chart file read-only: the handle and its version, or HFILE_ERROR.
HFILE open_chart_file(const char* path, int* version);
bool is_chart_file(const char* path);

// Results of reading a named file.
constexpr int kReadOk = 0;
constexpr int kNotAChartFile = 2009;
constexpr int kCannotRead = 2014;

// Reads a named chart file into a new block (faces in a new table stored in it): 2009 for
// a file that is not a readable chart, 2014 when memory is short. A link reference that
// names another module than the spreadsheet holds no link.
int read_chart_file(const char* path, HGLOBAL* block, ChartReference* link);

// The whole-file save: written beside the target, committed, moved over it in one step.
// False with the old file untouched and nothing left beside it on any failure.
bool write_chart_file(const char* path, HGLOBAL block, const ChartReference& link);

}  // namespace kvchrt
