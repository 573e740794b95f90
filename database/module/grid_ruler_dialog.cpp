// "Grids and Rulers": the grid steps and which rulers are shown.
#include <kvutil.h>
#include <module_protocol.h>

#include "layout_design_ids.h"
#include "layout_editing.h"
#include "module_state.h"
#include "rulers.h"

namespace kvdbmn {

namespace {

constexpr DWORD kHelpGridRuler = 5041;
constexpr int kMaxGrid = 32767;

RulerCopies& copies() { return moduleState().rulerCopies; }

int iMeasureUnit() {
  const IntlSettings* intl = _ITGETSYSINTL();
  return intl && intl->iMeasure == 1 ? kUnitInch : kUnitCentimetre;
}

void initDialog(HWND dialog) {
  CENTERDLG(dialog);
  const GridSettings& g = gridSettings();
  const int unit = iMeasureUnit();
  for (int id : {IDC_HORIZONTAL_GRID, IDC_VERTICAL_GRID})
    SendDlgItemMessage(dialog, id, WM_SETFONT, WPARAM(GetStockObject(SYSTEM_FIXED_FONT)), 0);
  _SETDLGITEMLOGICAL(dialog, IDC_HORIZONTAL_GRID, g.horizontal, 4, unit);
  _SETDLGITEMLOGICAL(dialog, IDC_VERTICAL_GRID, g.vertical, 4, unit);
  copies() = {g.horizontalRuler, g.verticalRuler};
  CheckDlgButton(dialog, IDC_HORIZONTAL_RULER, copies().horizontal ? 1 : 0);
  CheckDlgButton(dialog, IDC_VERTICAL_RULER, copies().vertical ? 1 : 0);
}

void acceptValues(HWND dialog) {
  GridSettings& g = gridSettings();
  const int unit = iMeasureUnit();
  const char* caption = moduleState().caption;
  // A refused grid keeps its old value; the dialog still ends.
  int value = 0;
  if (_GETDLGITEMLOGICAL(caption, dialog, IDC_HORIZONTAL_GRID, &value, 4, unit, 0, 0, kMaxGrid))
    g.horizontal = value;
  if (_GETDLGITEMLOGICAL(caption, dialog, IDC_VERTICAL_GRID, &value, 4, unit, 0, 0, kMaxGrid))
    g.vertical = value;
  g.horizontalRuler = copies().horizontal;
  g.verticalRuler = copies().vertical;
}

}  // namespace

BOOL GRIDANDRULERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      initDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDC_HORIZONTAL_RULER:
        case IDC_VERTICAL_RULER:
          if (HIWORD(lParam) == BN_CLICKED) {
            bool& copy = wParam == IDC_HORIZONTAL_RULER ? copies().horizontal : copies().vertical;
            copy = !copy;
            CheckDlgButton(dialog, int(wParam), copy ? 1 : 0);
          }
          return TRUE;
        case IDOK:
          acceptValues(dialog);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case IDC_HELP_BUTTON: {
          const ModuleState& m = moduleState();
          if (m.frame_window) SendMessage(m.frame_window, FM_HELP, 1, LPARAM(kHelpGridRuler));
          return TRUE;
        }
      }
      return FALSE;
  }
  return FALSE;
}

int runGridRulerDialog(HWND owner) {
  ModuleState& m = moduleState();
  const DWORD outer = m.help_context;
  m.help_context = kHelpGridRuler;
  const int result = DialogBox(m.module_instance, MAKEINTRESOURCE(IDD_GRID_RULER), owner, GRIDANDRULERDLGPROC);
  m.help_context = outer;
  // The rulers follow at once beside a design window.
  if (result == 1)
    if (HWND designer = layoutState().designer; designer && IsWindow(designer)) applyRulerSettings(GetParent(designer));
  return result == 1 ? 1 : 0;
}

void applyRulerSettings(HWND parent) {
  const GridSettings& g = gridSettings();
  if (!g.horizontalRuler && horizontalRuler()) SendMessage(horizontalRuler(), WM_CLOSE, 0, 0);
  if (!g.verticalRuler && verticalRuler()) SendMessage(verticalRuler(), WM_CLOSE, 0, 0);
  showRulers(parent);
}

}  // namespace kvdbmn
