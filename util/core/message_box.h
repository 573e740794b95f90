// The library's way to the system's message boxes and dialog controls.
#pragma once

#include <w16/windows.h>

namespace kvutil {

int show_message_box(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);
DWORD dialog_base_units();

// A dialog's control by its id; 0 when there is none.
HWND dialog_item(HWND dialog, int control);
// Gives the control the focus with its whole text selected.
void focus_and_select(HWND dialog, int control);

}  // namespace kvutil
