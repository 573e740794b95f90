/*
 * Thin forwards to the windowing API, except that focus_and_select ignores a missing control and
 * otherwise selects from 0 to 32767, the largest signed 16-bit position.
 */
#include "core/message_box.h"

#include <w16/windows.h>

namespace kvutil {

int show_message_box(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
  return MessageBox(owner, text, caption, flags);
}

DWORD dialog_base_units() { return GetDialogBaseUnits(); }

HWND dialog_item(HWND dialog, int control) { return GetDlgItem(dialog, control); }

void focus_and_select(HWND dialog, int control) {
  HWND item = GetDlgItem(dialog, control);
  if (!item) return;
  SetFocus(item);
  SendMessage(item, EM_SETSEL, 0, MAKELPARAM(0, 32767));
}

}  // namespace kvutil
