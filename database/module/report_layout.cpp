/*
 * Runs the modal Layout dialog on a copy of the current report's layout and writes the report on
 * OK. runLayoutDialog fills a LayoutDialog on its stack and publishes its address in the module
 * state, where the dialog procedure finds it while the box is open. Button clicks change the copy
 * at once, while typed lengths stay as text in the edits until OK. acceptValues then reads the
 * edits in the unit on show and hands them with the choices to acceptLayout, so Cancel has nothing
 * to undo.
 */
#include "report_layout.h"

#include <kvutil.h>
#include <module_protocol.h>

#include "db_context.h"
#include "layout_values.h"
#include "module_ids.h"
#include "module_state.h"
#include "report_layout_ids.h"

namespace kvdbmn {

// The running dialog's working values. Edits hold what the user typed; these hold the
// choices made with the buttons and the values shown again when the unit changes.
struct LayoutDialog {
  LayoutValues values;
  int unit = kUnitInch;  // the unit the lengths are shown in
};

namespace {


// Lengths are in twips, 1440 to the inch: 32760 is 22.75 inches and still fits a signed 16-bit
// value, 7200 is 5 inches and 15840 is 11.
constexpr int kMaxPageValue = 32760;
constexpr int kMaxHSpacing = 7200;
constexpr int kMaxVSpacing = 15840;

int iMeasure() {
  const IntlSettings* intl = _ITGETSYSINTL();
  return intl ? intl->iMeasure : 0;
}

// Two decimals of an inch are coarse for a small gap: 100 twips are 0.0694 inch, and 0.07 would
// already be 100.8 twips.
int spacingDecimals(int unit) { return unit == kUnitInch ? 4 : 2; }

void showMarginsAndSpacings(HWND dialog, const LayoutDialog& d) {
  const LayoutValues& v = d.values;
  _SETDLGITEMLOGICAL(dialog, IDC_LAYOUT_LEFT, v.left, 2, d.unit);
  _SETDLGITEMLOGICAL(dialog, IDC_LAYOUT_TOP, v.top, 2, d.unit);
  _SETDLGITEMLOGICAL(dialog, IDC_LAYOUT_RIGHT, v.right, 2, d.unit);
  _SETDLGITEMLOGICAL(dialog, IDC_LAYOUT_BOTTOM, v.bottom, 2, d.unit);
  _SETDLGITEMLOGICAL(dialog, IDC_LAYOUT_HSPACING, v.hSpacing, spacingDecimals(d.unit), d.unit);
  _SETDLGITEMLOGICAL(dialog, IDC_LAYOUT_VSPACING, v.vSpacing, spacingDecimals(d.unit), d.unit);
}

void showPageSize(HWND dialog, const LayoutDialog& d) {
  _SETDLGITEMLOGICAL(dialog, IDC_LAYOUT_WIDTH, d.values.width, 2, d.unit);
  _SETDLGITEMLOGICAL(dialog, IDC_LAYOUT_HEIGHT, d.values.height, 2, d.unit);
}

// The paper buttons need consecutive ids in the order of the paper values, since the value is the
// offset from Letter: 0 checks Letter.
void checkPaper(HWND dialog, uint16_t paper) {
  CheckRadioButton(dialog, IDC_LAYOUT_LETTER, IDC_LAYOUT_CUSTOM, IDC_LAYOUT_LETTER + paper);
}

void initDialog(HWND dialog, LayoutDialog& d) {
  CENTERDLG(dialog);
  // The unit has to be settled before a length is shown.
  d.unit = layoutUnit(d.values.paper, iMeasure());
  showPageSize(dialog, d);
  showMarginsAndSpacings(dialog, d);
  checkPaper(dialog, d.values.paper);
  CheckRadioButton(dialog, IDC_LAYOUT_PORTRAIT, IDC_LAYOUT_LANDSCAPE,
                   IDC_LAYOUT_PORTRAIT + d.values.orientation);
  CheckDlgButton(dialog, IDC_LAYOUT_PAGE_NUMBERS, d.values.pageNumbers ? 1 : 0);
  CheckDlgButton(dialog, IDC_LAYOUT_COLUMNS, d.values.multipleColumns ? 1 : 0);
}

// Letter, Legal or Custom picked: a paper of another unit shows the lengths in its own;
// Letter and Legal show their size.
void pickPaper(HWND dialog, LayoutDialog& d, uint16_t paper) {
  checkPaper(dialog, paper);
  int unit = layoutUnit(paper, iMeasure());
  // acceptValues will read the edits in the new unit, so the margins and spacings are written
  // again from the held values.
  if (unit != d.unit) {
    d.unit = unit;
    showMarginsAndSpacings(dialog, d);
  }
  // choosePaper comes first, so that showPageSize shows the size belonging to the new paper.
  // Custom leaves both size edits as they are for the user to go on from.
  choosePaper(d.values, paper);
  if (paper != kPaperCustom) showPageSize(dialog, d);
}

void pickOrientation(HWND dialog, LayoutDialog& d, uint16_t orientation) {
  CheckRadioButton(dialog, IDC_LAYOUT_PORTRAIT, IDC_LAYOUT_LANDSCAPE,
                   IDC_LAYOUT_PORTRAIT + orientation);
  // A click on the button already checked must not swap the edits again.
  if (orientation == d.values.orientation) return;
  d.values.orientation = orientation;
  // The texts are exchanged rather than numbers, so a size typed but not yet accepted survives the
  // swap.
  char width[64] = {}, height[64] = {};
  GetDlgItemText(dialog, IDC_LAYOUT_WIDTH, width, sizeof width);
  GetDlgItemText(dialog, IDC_LAYOUT_HEIGHT, height, sizeof height);
  SetDlgItemText(dialog, IDC_LAYOUT_WIDTH, height);
  SetDlgItemText(dialog, IDC_LAYOUT_HEIGHT, width);
}

// Reads every length; the first one refused is complained about, focused and selected
// (by the field helper), and the report is left as it was.
bool acceptValues(HWND dialog, LayoutDialog& d) {
  struct Field {
    int control, maximum;
  };
  constexpr Field kFields[] = {
      {IDC_LAYOUT_HEIGHT, kMaxPageValue}, {IDC_LAYOUT_WIDTH, kMaxPageValue},
      {IDC_LAYOUT_LEFT, kMaxPageValue},   {IDC_LAYOUT_TOP, kMaxPageValue},
      {IDC_LAYOUT_RIGHT, kMaxPageValue},  {IDC_LAYOUT_BOTTOM, kMaxPageValue},
      {IDC_LAYOUT_HSPACING, kMaxHSpacing}, {IDC_LAYOUT_VSPACING, kMaxVSpacing},
  };
  // typed keeps the order of kFields, and TypedLayout is filled from it by position, so a change
  // to one order has to be made in the others.
  int typed[8] = {};
  for (int i = 0; i < 8; ++i) {
    if (!_GETDLGITEMLOGICAL(moduleState().caption, dialog, kFields[i].control, &typed[i], 4,
                            d.unit, 0, 0, kFields[i].maximum))
      return false;
  }
  d.values.multipleColumns = IsDlgButtonChecked(dialog, IDC_LAYOUT_COLUMNS) != 0;
  d.values.pageNumbers = IsDlgButtonChecked(dialog, IDC_LAYOUT_PAGE_NUMBERS) != 0;
  const TypedLayout t = {typed[0], typed[1], typed[2], typed[3],
                         typed[4], typed[5], typed[6], typed[7]};
  // A negative answer from acceptLayout means the values were taken; any other keeps the dialog
  // open.
  return acceptLayout(dbContext().report, d.values, t) < 0;
}

BOOL reportLayoutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Without a published LayoutDialog there is no state to work on, and the message is left
  // unhandled.
  if (!moduleState().openDialogs.layout) return FALSE;
  LayoutDialog& d = *moduleState().openDialogs.layout;
  switch (message) {
    case WM_INITDIALOG:
      initDialog(dialog, d);
      return TRUE;
    case WM_COMMAND: {
      // 16-bit WM_COMMAND packing: wParam is the control id and the high word of lParam the
      // notification code.
      const UINT code = HIWORD(lParam);
      switch (wParam) {
        case IDC_LAYOUT_LETTER:
        case IDC_LAYOUT_LEGAL:
        case IDC_LAYOUT_CUSTOM:
          if (code == BN_CLICKED) pickPaper(dialog, d, uint16_t(wParam - IDC_LAYOUT_LETTER));
          return TRUE;
        case IDC_LAYOUT_WIDTH:
        case IDC_LAYOUT_HEIGHT:
          // Entering either size edit makes the paper Custom. choosePaper is not called, so the
          // size on show stays as the starting point and the unit does not change.
          if (code == EN_SETFOCUS) {
            checkPaper(dialog, kPaperCustom);
            d.values.paper = kPaperCustom;
          }
          return TRUE;
        case IDC_LAYOUT_PORTRAIT:
        case IDC_LAYOUT_LANDSCAPE:
          if (code == BN_CLICKED)
            pickOrientation(dialog, d, uint16_t(wParam - IDC_LAYOUT_PORTRAIT));
          return TRUE;
        case IDOK:
          if (acceptValues(dialog, d)) EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case IDC_LAYOUT_HELP: {
          const ModuleState& m = moduleState();
          if (m.frame_window) SendMessage(m.frame_window, FM_HELP, 1, LPARAM(m.help_context));
          return TRUE;
        }
      }
      return FALSE;
    }
  }
  return FALSE;
}

}  // namespace

int runLayoutDialog(HWND owner) {
  LayoutDialog d;
  d.values = layoutOf(dbContext().report);
  // The former pointer is put back at the end, so a call made while another Layout dialog is open
  // leaves the outer one its state. d lives in this stack frame, so its address must not outlast
  // the call.
  LayoutDialog* outer = moduleState().openDialogs.layout;
  moduleState().openDialogs.layout = &d;
  ModuleState& m = moduleState();
  m.help_context = HELP_REPORT_LAYOUT;
  const int result = DialogBox(m.module_instance, MAKEINTRESOURCE(IDD_REPORT_LAYOUT), owner,
                               reportLayoutDialogProc);
  m.help_context = HELP_MODULE;
  moduleState().openDialogs.layout = outer;
  // DialogBox answers -1 when it cannot make the dialog, which counts as Cancel here.
  return result == 1 ? 1 : 0;
}

}  // namespace kvdbmn
