// The record selection dialog.
#pragma once

#include <w16/windows.h>

#include <cstdint>

namespace kvdbmn {

// Edits a criteria block from its index number on (206 bytes), and with sort (three field
// numbers) and directions its sort keys too: 1 OK (the block written), 0 Cancel. Without
// a title the dialog is called "Record Selection".
int runSelectionDialog(HWND owner, uint8_t* block, uint8_t* sort, uint8_t* directions, const char* title);

}  // namespace kvdbmn
