/*
 * Shows a link's source as "caption : name" and lets the user switch its update mode. runDataLink
 * copies the reference into g_link, PASTEDLGPROC changes that copy, and the copy goes back only
 * when the dialog ends with 1, so Cancel and a dialog that cannot be opened leave the caller's
 * reference alone.
 */
#include "data_link_dialog.h"

#include "chart_app.h"
#include "chart_resources.h"

#include <kvutil.h>

#include <cstdio>

namespace kvchrt {

namespace {

constexpr int kSource = 101;
constexpr int kAutomatic = 102;
constexpr int kManual = 103;

// The reference the dialog works on; copied back only on OK.
ChartReference g_link{};

}  // namespace

int runDataLink(HWND owner, ChartReference& reference) {
  g_link = reference;
  const int answer = DialogBox(chart_app().module_instance, MAKEINTRESOURCE(IDD_DATA_LINK), owner,
                               reinterpret_cast<DLGPROC>(PASTEDLGPROC));
  if (answer != 1) return 0;
  reference = g_link;
  return 1;
}

}  // namespace kvchrt

using namespace kvchrt;

extern "C" BOOL CALLBACK PASTEDLGPROC(HWND box, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      CENTERDLG(box);
      // Both are fixed arrays, and a completely filled one could lack the closing zero that %s
      // needs.
      g_link.caption[sizeof g_link.caption - 1] = 0;
      g_link.name[sizeof g_link.name - 1] = 0;
      char text[160];
      std::snprintf(text, sizeof text, "%s : %s", g_link.caption, g_link.name);
      SetDlgItemText(box, kSource, text);
      // A mode other than 0 shows as automatic, and OK then stores it as 1.
      CheckRadioButton(box, kAutomatic, kManual, g_link.update_mode ? kAutomatic : kManual);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kAutomatic:
        case kManual:
          CheckRadioButton(box, kAutomatic, kManual, LOWORD(wParam));
          return TRUE;
        case IDOK:
          g_link.update_mode = IsDlgButtonChecked(box, kAutomatic) ? 1 : 0;
          EndDialog(box, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(box, 0);
          return TRUE;
        default:
          return TRUE;
      }
    default:
      return FALSE;
  }
}
