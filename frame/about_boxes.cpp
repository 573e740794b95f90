// The About box and the two boxes it opens.
#include <w16/windows.h>

#include "frame_ids.h"
#include "frame_services.h"
#include "frame_state.h"
#include "util_bindings.h"

namespace frame {
namespace {

// Every WM_COMMAND ends this box, whichever control sent it, so a control added to its template
// would close it too.
BOOL DEVELOPERS(HWND dialog, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  return FALSE;
}

BOOL PRODINFO(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  // Unlike DEVELOPERS, only OK and Cancel end the box; other commands return FALSE and leave it
  // open.
  if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  return FALSE;
}

BOOL ABOUT(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  HINSTANCE instance = state().instance;
  if (msg == WM_INITDIALOG) {
    util::center_dlg(dialog);
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  // Both inner boxes are modal with this dialog as owner, so the About box stays open beneath them
  // and is usable again once they end. Every command other than these two closes it.
  if (wParam == IDC_ABOUT_DEVELOPERS)
    DialogBox(instance, MAKEINTRESOURCE(IDD_DEVELOPERS), dialog, DEVELOPERS);
  else if (wParam == IDC_ABOUT_PRODINFO)
    DialogBox(instance, MAKEINTRESOURCE(IDD_PRODINFO), dialog, PRODINFO);
  else
    EndDialog(dialog, 0);
  return TRUE;
}

}  // namespace

void run_about_box() {
  FrameState& f = state();
  DialogBox(f.instance, MAKEINTRESOURCE(IDD_ABOUT), f.frame_window, ABOUT);
}

}  // namespace frame
