// "Define Report Field". A new column is added first and checked against the current
// record; a refused one is removed again, so only columns whose formula and format agree
// stay in the report.
#include "report_field_dialog.h"

#include <kvutil.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "column_format.h"
#include "db_context.h"
#include "field_def_dialog.h"
#include "formula/formula.h"
#include "layout_editing.h"
#include "module_state.h"
#include "object_list.h"
#include "report_designer_ids.h"
#include "report_file.h"

namespace kvdbmn {

// The state of one run of the dialog. It lives on the stack of runReportFieldDialog, and the
// dialog procedure reaches it through the module state. The kept copy has meaning only while
// column is nonzero.
struct ColumnDialog {
  MEMHANDLE column = 0;  // the column edited, 0 for a new one
  bool footer = false;
  COLUMNOBJ kept{};  // the column as it was, for Cancel
  HWND widthEdit = 0;
  std::vector<const FIELDOBJ*> quickFields;  // the Quick Define list, in its order
  int result = 0;
};

namespace {

constexpr int kMaxFormula = 40;
constexpr int kMaxWidthDigits = 3;
constexpr int kMaxWidth = 100;
constexpr int kMemoColumnWidth = 10;
// The status by which setReportColumn and addReportColumn refuse a formula; the user is told that
// it contains a memo.
constexpr int kFormulaRefused = -2;


ListHead columnHead() { return {dbContext().report.anchor, 1}; }

// The handle is what stays between messages, and it is turned into a pointer on each call. Null
// means a new column, or one that has just been deleted.
COLUMNOBJ* editedColumn(const ColumnDialog& d) { return d.column ? poolObject<COLUMNOBJ>(d.column) : nullptr; }

void complain(HWND dialog, UINT string) {
  const ModuleState& m = moduleState();
  _PRINTERROR(dialog, m.module_instance, m.caption, string, MB_ICONEXCLAMATION);
}

void selectAndFocus(HWND dialog, int control) {
  HWND item = GetDlgItem(dialog, control);
  SendMessage(item, EM_SETSEL, 0, MAKELPARAM(0, 32767));
  SetFocus(item);
}

// A missing selection (-1) counts as the first entry and an unknown tag becomes 0, so the result
// is never negative.
int chosenFormatTag(HWND dialog) {
  const int position = int(SendDlgItemMessage(dialog, IDC_COLUMN_FORMAT, LB_GETCURSEL, 0, 0));
  return std::max(0, columnFormatTag(std::max(0, position)));
}

// The reverse of chosenFormatTag; a tag that is not in the list selects the first entry.
void showFormat(HWND dialog, int tag) {
  SendDlgItemMessage(dialog, IDC_COLUMN_FORMAT, LB_SETCURSEL, WPARAM(std::max(0, columnFormatPosition(tag))), 0);
}

// The stored formula may fill its field without a terminator, so it is copied into a buffer one
// byte longer before its tokens are turned back into field names for editing.
std::string formulaWithNames(const COLUMNOBJ* column) {
  char stored[sizeof column->formula + 1] = {};
  std::memcpy(stored, column->formula, sizeof column->formula);
  char names[kFormulaBytes] = {};
  detokenizeFormula(names, stored);
  return names;
}

// False means the format list could not be filled, and the dialog procedure then ends the dialog
// at once. The width edit has been taken over by that time, which end() undoes.
bool initDialog(HWND dialog, ColumnDialog& d) {
  CENTERDLG(dialog);
  const ModuleState& m = moduleState();
  SendDlgItemMessage(dialog, IDC_COLUMN_FORMULA, WM_SETFONT, WPARAM(GetStockObject(SYSTEM_FIXED_FONT)), 0);
  SendDlgItemMessage(dialog, IDC_COLUMN_FORMULA, EM_LIMITTEXT, kMaxFormula, 0);
  SendDlgItemMessage(dialog, IDC_COLUMN_WIDTH, EM_LIMITTEXT, kMaxWidthDigits, 0);
  d.widthEdit = GetDlgItem(dialog, IDC_COLUMN_WIDTH);
  takeDigitsOnly(d.widthEdit);
  // Three consecutive strings fill positions 0 to 2, and the position itself is stored as the
  // column's justification.
  for (UINT id = IDS_JUSTIFY_LEFT; id < IDS_JUSTIFY_LEFT + 3; ++id) {
    char text[40] = {};
    LoadString(m.module_instance, id, text, sizeof text);
    SendDlgItemMessage(dialog, IDC_COLUMN_JUSTIFY, CB_ADDSTRING, 0, LPARAM(text));
  }
  HWND formats = GetDlgItem(dialog, IDC_COLUMN_FORMAT);
  if (!LOWORD(_NFFILLDIALOGBOX(formats, LB_ADDSTRING, FALSE))) return false;
  // The times close the list; a column does not print them.
  for (int count = int(SendMessage(formats, LB_GETCOUNT, 0, 0)); count > kColumnFormatCount; --count)
    SendMessage(formats, LB_DELETESTRING, WPARAM(count - 1), 0);
  for (FIELDOBJ* f = firstFieldObject(); f; f = nextFieldObject(f)) {
    // A footer column is offered numeric fields only. Skipping before both the combo entry and the
    // push keeps their indexes equal, which quickDefine depends on.
    if (d.footer && f->typeCode != kNumeric) continue;
    const std::string name = fieldName(fieldDef(f->fieldNumber));
    SendDlgItemMessage(dialog, IDC_COLUMN_QUICK, CB_ADDSTRING, 0, LPARAM(name.c_str()));
    d.quickFields.push_back(f);
  }
  if (const COLUMNOBJ* column = editedColumn(d)) {
    // Taken before any edit, because a failed OK can leave new values in the column while the
    // dialog stays open.
    d.kept = *column;
    SetDlgItemText(dialog, IDC_COLUMN_FORMULA, formulaWithNames(column).c_str());
    SetDlgItemInt(dialog, IDC_COLUMN_WIDTH, column->width, FALSE);
    const int justification = column->justification;
    SendDlgItemMessage(dialog, IDC_COLUMN_JUSTIFY, CB_SETCURSEL, WPARAM(std::min(justification, 2)), 0);
    showFormat(dialog, column->format);
  } else {
    SetDlgItemInt(dialog, IDC_COLUMN_WIDTH, 1, FALSE);
    SendDlgItemMessage(dialog, IDC_COLUMN_JUSTIFY, CB_SETCURSEL, 0, 0);
    SendMessage(formats, LB_SETCURSEL, 0, 0);
    EnableWindow(GetDlgItem(dialog, IDC_COLUMN_DELETE), FALSE);
  }
  return true;
}

// Fills the controls from a field and changes nothing in the report; the values take effect
// through OK, where they can still be edited or refused.
void quickDefine(HWND dialog, ColumnDialog& d) {
  const int i = int(SendDlgItemMessage(dialog, IDC_COLUMN_QUICK, CB_GETCURSEL, 0, 0));
  if (i < 0 || i >= int(d.quickFields.size())) return;
  const FIELDOBJ* f = d.quickFields[size_t(i)];
  SetDlgItemText(dialog, IDC_COLUMN_FORMULA, fieldName(fieldDef(f->fieldNumber)).c_str());
  // Types without a case below keep tag 0 and the field's own display width.
  int tag = 0, width = fieldDisplayWidth(f);
  switch (f->typeCode) {
    case kNumeric: tag = 1; break;
    case kDate: {
      const IntlSettings* intl = _ITGETSYSINTL();
      // With the Windows date order set to day first (iDate 1) the tag is 22; otherwise, or
      // without settings, it is 14. The width then follows the format instead of the field.
      tag = intl && intl->iDate == 1 ? 22 : 14;
      width = dateFormatWidth(tag);
      break;
    }
    case kLogical: tag = 30; break;
    case kMemo:
      tag = kFormatMemo;
      width = kMemoColumnWidth;
      break;
    default: break;
  }
  showFormat(dialog, tag);
  SetDlgItemInt(dialog, IDC_COLUMN_WIDTH, UINT(std::max(0, width)), FALSE);
}

void formatChosen(HWND dialog) {
  const int tag = chosenFormatTag(dialog);
  // A date format dictates its width, so a typed width is overwritten; other formats leave it
  // alone.
  if (isDateFormat(tag)) SetDlgItemInt(dialog, IDC_COLUMN_WIDTH, UINT(dateFormatWidth(tag)), FALSE);
}

// The rectangle of a column of width characters at (left, top).
RECT columnRect(int left, int top, int width) {
  // One spare character is added to the width, and the height is one and a half lines plus 1. For
  // example, width 10 with 8-pixel characters and 16-pixel lines gives 11 * 8 = 88 across and 8 +
  // 16 + 1 = 25 down.
  const LayoutEditState& s = layoutState();
  return RECT{int16_t(left), int16_t(top), int16_t(left + (width + 1) * s.charWidth),
              int16_t(top + s.lineHeight / 2 + s.lineHeight + 1)};
}

void repaintContainer() {
  // The panes are child windows of the container and are invalidated one by one along with it.
  // Without a designer there is nothing to do.
  if (HWND d = layoutState().designer) {
    InvalidateRect(d, nullptr, TRUE);
    for (HWND child = GetWindow(d, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      InvalidateRect(child, nullptr, TRUE);
  }
}

// The message of a failed check, with the focus where the fault lies; true when it passed.
bool checked(HWND dialog, COLUMNOBJ* column) {
  const int fit = checkColumnFormat(column);
  if (fit == -1) {
    complain(dialog, IDS_INVALID_FORMAT);
    SetFocus(GetDlgItem(dialog, IDC_COLUMN_FORMAT));
  } else if (fit == 1) {
    complain(dialog, IDS_INVALID_COLUMN);
    selectAndFocus(dialog, IDC_COLUMN_FORMULA);
  }
  return fit == 0;
}

// Returns true when the dialog may close. An existing column is changed in place, while a new one
// is added to the report first and taken out again if it is refused.
bool okPressed(HWND dialog, ColumnDialog& d) {
  const ModuleState& m = moduleState();
  REPORTDEF& report = dbContext().report;
  char formula[kMaxFormula + 1] = {};
  GetDlgItemText(dialog, IDC_COLUMN_FORMULA, formula, sizeof formula);
  const int justification = std::max(0, int(SendDlgItemMessage(dialog, IDC_COLUMN_JUSTIFY, CB_GETCURSEL, 0, 0)));
  const int tag = chosenFormatTag(dialog);
  int width = 0;
  if (!_GETDLGITEMINT(m.caption, dialog, IDC_COLUMN_WIDTH, &width, 0, 0, 1, kMaxWidth)) return false;
  if (width == 0) {
    // An empty width reads as 0, which no column can print: it is refused as 0 is.
    SetDlgItemText(dialog, IDC_COLUMN_WIDTH, "0");
    // Run again on the zero just written, this call makes the usual range complaint; its answer
    // isn't needed, as OK fails either way.
    _GETDLGITEMINT(m.caption, dialog, IDC_COLUMN_WIDTH, &width, 0, 0, 1, kMaxWidth);
    return false;
  }

  if (COLUMNOBJ* column = editedColumn(d)) {
    if (setReportColumn(column, formula, uint16_t(justification), uint8_t(tag), uint16_t(width)) == kFormulaRefused) {
      complain(dialog, IDS_MEMO_IN_FORMULA);
      selectAndFocus(dialog, IDC_COLUMN_FORMULA);
      return false;
    }
    // The column already holds the new values here. After a failed check they stay until another
    // OK replaces them or Cancel puts the kept copy back.
    if (!checked(dialog, column)) return false;
    // The top left corner stays where it was; the new width moves the right edge.
    const RECT r = column->rect;
    column->rect = columnRect(r.left, r.top, width);
    resortReportColumn(&report, column);
    return true;
  }

  LayoutEditState& s = layoutState();
  RECT r = columnRect(s.placingRect.left, s.placingRect.top, width);
  snapToGrid(&r, 0);
  // addReportColumn answers with a status and not the column, so the handles are noted beforehand
  // and the one not among them is the new column. With 3 and 7 before and 3, 9 and 7 after, it is
  // 9.
  std::vector<MEMHANDLE> before;
  for (COLUMNOBJ* c = firstReportColumn(&report); c; c = nextReportColumn(c)) before.push_back(handleInList(columnHead(), c));
  const int status = addReportColumn(&report, formula, uint16_t(justification), uint8_t(tag), uint16_t(width), &r,
                                     d.footer ? 1 : 0);
  COLUMNOBJ* added = nullptr;
  for (COLUMNOBJ* c = firstReportColumn(&report); c; c = nextReportColumn(c))
    if (std::find(before.begin(), before.end(), handleInList(columnHead(), c)) == before.end()) added = c;
  if (status == kFormulaRefused) {
    complain(dialog, IDS_MEMO_IN_FORMULA);
    selectAndFocus(dialog, IDC_COLUMN_FORMULA);
    // A refused column can already be in the list. The footer count has not been raised yet, so it
    // isn't lowered here.
    if (added) removeReportColumn(&report, added);
    return false;
  }
  if (!added) return false;  // the pool is full: nothing was added
  // Raised as soon as the column is known to be in the list, and lowered again below if the check
  // removes it, so count and list stay in step.
  if (d.footer) ++report.footerFieldCount;
  if (!checked(dialog, added)) {
    removeReportColumn(&report, added);
    if (d.footer) --report.footerFieldCount;
    return false;
  }
  // The layout's target becomes the new column, not whatever it referred to before.
  s.target = columnObjectRef(added);
  return true;
}

void deletePressed(ColumnDialog& d) {
  REPORTDEF& report = dbContext().report;
  COLUMNOBJ* column = editedColumn(d);
  if (!column) return;
  // Read before the removal, since the column must not be touched afterwards.
  const bool footer = column->footer != 0;
  LayoutEditState& s = layoutState();
  // The selection is dropped first so that it can't refer to the removed column.
  s.selected = {};
  if (removeReportColumn(&report, column) && footer && report.footerFieldCount > 0) --report.footerFieldCount;
  d.column = 0;
  s.target.handle = 0;
  s.editListIndex = -1;
  repaintContainer();
}

// For a new column there is nothing to restore, because okPressed has already removed a refused
// one.
void restoreKept(ColumnDialog& d) {
  COLUMNOBJ* column = editedColumn(d);
  if (!column) return;
  // The column's present links are carried over the copy, so that restoring its values can't bring
  // back outdated neighbours and break the list.
  const MEMHANDLE next = column->next, previous = column->previous;
  *column = d.kept;
  column->next = next;
  column->previous = previous;
}

// The width edit is released while its window still exists, and clearing the handle tells the
// later release in runReportFieldDialog that it has been done.
void end(HWND dialog, ColumnDialog& d, int result) {
  releaseDigitsOnly(d.widthEdit);
  d.widthEdit = 0;
  d.result = result;
  EndDialog(dialog, result);
}

}  // namespace

BOOL RPTFIELDDEFDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Without a running dialog there is no state to work on, so the message is left unhandled.
  if (!moduleState().openDialogs.column) return FALSE;
  ColumnDialog& d = *moduleState().openDialogs.column;
  switch (message) {
    case WM_INITDIALOG:
      if (!initDialog(dialog, d)) end(dialog, d, 0);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          if (okPressed(dialog, d)) {
            repaintContainer();
            end(dialog, d, 1);
          }
          return TRUE;
        case IDCANCEL:
          restoreKept(d);
          end(dialog, d, 0);
          return TRUE;
        case IDC_COLUMN_DELETE:
          if (!d.column) return TRUE;
          deletePressed(d);
          // Delete ends with 1 like OK, because the report has changed.
          end(dialog, d, 1);
          return TRUE;
        case IDC_COLUMN_QUICK:
          if (HIWORD(lParam) == CBN_SELCHANGE) quickDefine(dialog, d);
          return TRUE;
        case IDC_COLUMN_FORMAT:
          if (HIWORD(lParam) == LBN_SELCHANGE) formatChosen(dialog);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// An existing column decides for itself whether it is a footer column; the footer argument counts
// only for a new one.
int runReportFieldDialog(HWND owner, COLUMNOBJ* column, bool footer) {
  ColumnDialog d;
  d.column = column ? handleInList(columnHead(), column) : 0;
  d.footer = column ? column->footer != 0 : footer;
  // The previous pointer is put back after the run, so a dialog opened inside another leaves the
  // outer one its state, and the module state never keeps a pointer to the local d.
  ColumnDialog* outer = moduleState().openDialogs.column;
  moduleState().openDialogs.column = &d;
  const int result = DialogBox(moduleState().module_instance, MAKEINTRESOURCE(IDD_REPORT_FIELD), owner,
                               RPTFIELDDEFDLGPROC);
  // Covers a run that finished without end(); after end() the handle is already 0.
  releaseDigitsOnly(d.widthEdit);
  moduleState().openDialogs.column = outer;
  return result == 1 ? 1 : 0;
}

int reportFieldFromLayout(HWND owner, int kind) {
  const LayoutEditState& s = layoutState();
  // While an object is being edited its column is opened. Otherwise, or when the target is not a
  // column, the null pointer starts a new one, and kind then decides between body and footer.
  COLUMNOBJ* column = s.editing ? objectColumn(s.target) : nullptr;
  return runReportFieldDialog(owner, column, kind == kKindFooterField);
}

}  // namespace kvdbmn
