#include "message_box.h"

#include <w16/windows.h>

#ifndef EM_SETSEL
#define EM_SETSEL 0x00B1
#endif

namespace kvutil {

// The layer has no message boxes or dialog base units yet: until it has, a box is not
// shown (and answers 0, no button), and the base units are the system font's 8 by 16.
int show_message_box(HWND /*owner*/, LPCSTR /*text*/, LPCSTR /*caption*/, UINT /*flags*/) {
  return 0;
}

DWORD dialog_base_units() { return MAKELONG(8, 16); }

HWND dialog_item(HWND dialog, int control) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (static_cast<int16_t>(GetWindowWord(child, GWW_ID)) == control) return child;
  }
  return 0;
}

void focus_and_select(HWND dialog, int control) {
  HWND item = dialog_item(dialog, control);
  if (!item) return;
  SetFocus(item);
  SendMessage(item, EM_SETSEL, 0, MAKELPARAM(0, 32767));
}

}  // namespace kvutil
