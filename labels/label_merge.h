// Merging records into the label lines, and the print state that previews and prints
// share.
#pragma once

#include <kvutil.h>

#include <cstdint>
#include <string>

#include "job_record.h"

namespace labels {

enum MergeKind : int { kNoMerge = 0, kRecordList = 1, kSourceRecords = 2 };

struct PrintState {
  int merge_kind = kNoMerge;
  DWORD source_records = 0;
  bool book = false;
  int copies = 1;
  int first_label = 1;
  int choice = 0;  // 0 all, 1 a range, 2 selected address book records
  DWORD from = 1, to = 0;
  DWORD records = 0;
  DWORD first_record = 1;
  HGLOBAL list = 0;
  int64_t labels = 0;
  int64_t last_page = 0;
  DWORD selected = 0;
  WORD only_selected = 0;
  WORD option = 0;
  char data_file[KV_MERGE_NAME_BYTES] = {};
};

PrintState& printState();

// A coordinate as the drawing calls take it: 16 bits, clamped.
constexpr int16_t s16(int64_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

constexpr size_t kMergedLineMax = 199;  // characters of one merged line
constexpr size_t kValueMax = 255;       // characters of one field value

// A line with every known {FIELD} replaced by that field of the record.
std::string mergeLine(const char* line, DWORD record);
bool hasMergeFields();
// The field list mergeLine keeps is read again at its next use (the list was replaced).
void forgetFieldList();
bool prepareMerge();

// Draws one page of labels (view 1 printing; 2 and 5 one label; 3 a page; 4 the New File
// dialog's box) with its origin moved by the offsets when not printing.
void drawLabelPage(int64_t page, HDC dc, int view, int x_offset, int y_offset);
// Where the page's right and bottom edges lie for the template box (view 4).
void setPageBounds(int right, int bottom);

}  // namespace labels
