// The record selection dialog.
#pragma once

#include <w16/windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "db_context.h"

namespace kvdbmn {

// The open selection dialog's block, sort keys and fields.
struct SelectionDialog {
  uint8_t* block = nullptr;  // index number, start, end and formula (206 bytes)
  uint8_t* sort = nullptr;
  uint8_t* directions = nullptr;
  std::string title;
  std::vector<const FIELDOBJ*> fields;  // non-memo fields in form order
};

// Edits a criteria block from its index number on (206 bytes), and with sort (three field
// numbers) and directions its sort keys too: 1 OK (the block written), 0 Cancel. Without
// a title the dialog is called "Record Selection".
int runSelectionDialog(HWND owner, uint8_t* block, uint8_t* sort, uint8_t* directions, const char* title);

}  // namespace kvdbmn
