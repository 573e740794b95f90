// The dialog manager's seams for message boxes, the controls and the common dialogs.
#pragma once

#include <w16/windows.h>

#include "user/dialog_template.h"

// Visible outside the library, so tests and other areas can use them.
#pragma GCC visibility push(default)

namespace w16::user {

// Creates a dialog from a parsed template; 0 on failure. `font` 0 uses the template's.
HWND create_dialog(HINSTANCE instance, const DialogTemplate& tmpl, HWND owner, DLGPROC proc,
                   LPARAM param);
// Runs the modal loop of a created dialog: the owner's top-level window is disabled
// (unless `owner` is 0), the host's modal callback runs, then the pump with
// MSGF_DIALOGBOX until EndDialog. Destroys the dialog; answers EndDialog's result.
int run_modal_dialog(HWND dialog, HWND owner);
// The top-level window a child window given as an owner stands for.
HWND owner_window(HWND owner);
// A control of a dialog took the focus: the default push button follows it.
void dialog_focus_moved(HWND control);
// The dialog's base units (pixels per 4 horizontal and 8 vertical dialog units).
POINT dialog_base_units(HWND dialog);

}  // namespace w16::user

#pragma GCC visibility pop
