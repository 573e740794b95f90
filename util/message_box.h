// The library's way to the system's message boxes and dialog controls.
#pragma once

#include <w16/wintypes.h>

// Values that are facts of the platform.
#ifndef MB_ICONHAND
#define MB_ICONHAND 0x0010
#endif
#ifndef MB_ICONEXCLAMATION
#define MB_ICONEXCLAMATION 0x0030
#endif
#ifndef MB_SYSTEMMODAL
#define MB_SYSTEMMODAL 0x1000
#endif
#ifndef MB_TASKMODAL
#define MB_TASKMODAL 0x2000
#endif

namespace kvutil {

int show_message_box(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);
DWORD dialog_base_units();

// A dialog's control by its id; 0 when there is none.
HWND dialog_item(HWND dialog, int control);
// Gives the control the focus with its whole text selected.
void focus_and_select(HWND dialog, int control);

}  // namespace kvutil
