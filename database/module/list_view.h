// The list view: the selected records of the open database as one text line each in an
// owner-drawn list box filling the database window, under a header line and a separator;
// and the Define List View dialog, which chooses the columns and the list's criteria.
#pragma once

#include <w16/windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "db_context.h"
#include "list_view_file.h"

namespace kvdbmn {

constexpr int kListBoxId = 9;
// The list box holds 32,767 items, two of them the heading lines.
constexpr uint32_t kMaxListedRecords = 32765;
// Horizontal extents and scroll positions are 16-bit: no line may be wider in pixels.
constexpr int kMaxListExtent = 32767;

struct ListView {
  HWND listBox = 0;
  int charWidth = 8;  // the system fixed font's average character width
  // The lines, kept while shown; the list box's items point at them.
  std::vector<std::string> lines;
  std::vector<uint32_t> records;  // list position -> record number
  int position = -1;              // the remembered list position (selection - 2)
  // What 7257 found and 7304 puts back.
  int keptIndex = 0;
  uint32_t keptRecord = 0;
};
ListView& listView();

// The Define List View dialog's working copy of the columns while it is open.
struct ListOrderDialog {
  int16_t order[kListOrderEntries] = {};
  bool listShown = false;
};

// The list box (child 9 of parent), or 0.
HWND createListBox(HWND parent, HINSTANCE instance);
// Fills the list box with the selected records' lines, shows it and gives it the focus.
// False when the list cannot be shown (no memory, or more records than it holds, which
// is said); the caller leaves the list view.
bool showListView(HWND listBox, DBCONTEXT* c);
// The list box's selection became the current record (when it is a record line).
void selectListItem();
// The item of a record's line (its position + 2), or 1 when it is not listed.
int listItemOfRecord(uint32_t record);
// Destroys the list box and lets its lines go.
void destroyListView();

// Draws one of the list's items (WM_DRAWITEM).
void drawListItem(const DRAWITEMSTRUCT* item);

// The Define List View dialog: 1 accepted, 0 cancelled.
int runListOrderDialog(HWND owner);
// Whether the columns of order make a line the list can scroll across.
bool listLineFits(const int16_t* order, int charWidth);

}  // namespace kvdbmn
