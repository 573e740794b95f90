// The record selection dialog: an index range, a selection formula built from lists of
// fields, operators and functions, and up to three sort keys.
#include "selection_dialog.h"

#include <w16/windows.h>

#include <kvutil.h>
#include <module_protocol.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "form_order.h"
#include "index_table.h"
#include "module_boxes.h"
#include "module_state.h"
#include "record_selection_ids.h"
#include "window_procs.h"

namespace kvdbmn {

namespace {

constexpr UINT kStringRecordSelection = 112;
constexpr UINT kStringNone = 345;
constexpr UINT kStringRecordNumber = 360;
// The formula field in the block has 123 bytes: 122 characters and the ending null.
constexpr int kFormulaLimit = 122;
constexpr int kValueLimit = 40;
constexpr UINT kFunctionStrings[] = {600, 601, 602, 603, 604, 605, 606, 607, 608, 609, 610, 611, 612,
                                     613, 614, 615, 616, 620, 621, 625, 626, 627, 640, 645, 646, 662,
                                     630, 631, 635, 636, 637, 650, 651, 652, 653, 654, 664};
constexpr UINT kOperatorStrings[] = {665, 666, 667, 668, 669, 655, 656, 657, 658, 659, 660};

SelectionDialog& selection() { return moduleState().selectionDialog; }

// Reads at most n bytes, so a field without an ending null can't run on into the next one.
std::string blockText(const uint8_t* at, size_t n) {
  return std::string(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), n));
}

// Clears the whole field first, so no tail of a longer earlier text stays behind, and copies at
// most n - 1 bytes, so that the last one remains null. n must be at least 1.
void putText(uint8_t* at, size_t n, const std::string& text) {
  std::memset(at, 0, n);
  std::memcpy(at, text.data(), std::min(text.size(), n - 1));
}

std::string itemText(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// Puts text at the formula's caret; caretBack places the caret that many characters before
// the end of what was inserted.
void insertAtCaret(HWND dialog, const std::string& text, int caretBack) {
  HWND edit = GetDlgItem(dialog, IDC_SELECT_FORMULA);
  // The whole present text counts, even a selected part that the insertion would replace. With 120
  // characters present, 2 more still fit, but 3 make 123 and nothing is inserted; the formula just
  // gets the focus back.
  if (int(itemText(dialog, IDC_SELECT_FORMULA).size() + text.size()) > kFormulaLimit) {
    SetFocus(edit);
    return;
  }
  SendMessage(edit, EM_REPLACESEL, 0, LPARAM(text.c_str()));
  DWORD selection = DWORD(SendMessage(edit, EM_GETSEL, 0, 0));
  // After the replacement the selection is empty and sits behind the inserted text, so its low
  // word is the end of that text.
  int caret = int(LOWORD(selection)) - caretBack;
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(caret, caret));
  int lines = int(SendMessage(edit, EM_GETLINECOUNT, 0, 0));
  SendMessage(edit, EM_LINESCROLL, 0, MAKELPARAM(std::max(0, lines - 3), 0));
  SetFocus(edit);
}

std::string comboText(HWND dialog, int id) {
  LRESULT at = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
  // With no item selected the answer is negative, and the caller gets an empty text.
  if (at < 0) return {};
  char text[256] = {};
  SendDlgItemMessage(dialog, id, CB_GETLBTEXT, WPARAM(at), LPARAM(text));
  return text;
}

void fillLists(HWND dialog) {
  for (size_t i = 0; i < formOrder().size(); ++i)
    if (const FIELDOBJ* f = formField(int(i)); f && f->typeCode != kMemo) {
      // The position in this vector links the sort lists to the fields: fillSortKeys adds its
      // items in the same order, and acceptDialog turns a chosen position back into a field
      // number.
      selection().fields.push_back(f);
      SendDlgItemMessage(dialog, IDC_SELECT_FIELDS, CB_ADDSTRING, 0,
                         LPARAM(fieldName(fieldDef(f->fieldNumber)).c_str()));
    }
  for (UINT id : kFunctionStrings)
    SendDlgItemMessage(dialog, IDC_SELECT_FUNCTIONS, CB_ADDSTRING, 0, LPARAM(moduleText(id).substr(0, 24).c_str()));
  for (UINT id : kOperatorStrings)
    SendDlgItemMessage(dialog, IDC_SELECT_OPERATORS, CB_ADDSTRING, 0, LPARAM(moduleText(id).substr(0, 24).c_str()));
  DBCONTEXT& c = dbContext();
  SendDlgItemMessage(dialog, IDC_SELECT_INDEX, CB_ADDSTRING, 0, LPARAM(moduleText(kStringRecordNumber).c_str()));
  for (int i = 1; i <= std::min<int>(c.indexes, 3); ++i)
    if (const DBFIELDDEF* name = indexFieldName(i))
      SendDlgItemMessage(dialog, IDC_SELECT_INDEX, CB_ADDSTRING, 0, LPARAM(fieldName(name).c_str()));
  int index = selection().block[0];
  // The remembered block can name an index that no longer exists. With 3 remembered and one index
  // left, the list falls back to item 0, the record number.
  SendDlgItemMessage(dialog, IDC_SELECT_INDEX, CB_SETCURSEL, WPARAM(index <= c.indexes ? index : 0), 0);
}

// Needs selection().fields already filled by fillLists.
void fillSortKeys(HWND dialog) {
  for (int k = 0; k < 3; ++k) {
    int id = IDC_SORT_FIRST + k;
    SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, LPARAM(moduleText(kStringNone).c_str()));
    int selected = 0;
    for (size_t i = 0; i < selection().fields.size(); ++i) {
      SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0,
                         LPARAM(fieldName(fieldDef(selection().fields[i]->fieldNumber)).c_str()));
      // Item 0 is "none", so field i is item i + 1. A key that matches no listed field leaves item
      // 0 selected.
      if (selection().fields[i]->fieldNumber == selection().sort[k]) selected = int(i) + 1;
    }
    SendDlgItemMessage(dialog, id, CB_SETCURSEL, WPARAM(selected), 0);
    // Bit k set means that key k sorts up. Each key has two neighbouring radio buttons, up and
    // then down: key 1 uses IDC_SORT_UP_FIRST + 2 and + 3.
    bool up = *selection().directions & (1u << k);
    CheckRadioButton(dialog, IDC_SORT_UP_FIRST + 2 * k, IDC_SORT_UP_FIRST + 2 * k + 1,
                     IDC_SORT_UP_FIRST + 2 * k + (up ? 0 : 1));
  }
}

void initDialog(HWND dialog) {
  CENTERDLG(dialog);
  // Without sort keys, the controls from the first sort list to the last key's second button (2 *
  // 2 + 1 = 5) are disabled. The loop relies on the ids lying in one run.
  if (!selection().sort)
    for (int id = IDC_SORT_FIRST; id <= IDC_SORT_UP_FIRST + 5; ++id) EnableWindow(GetDlgItem(dialog, id), FALSE);
  selection().fields.clear();
  fillLists(dialog);
  HFONT fixed = HFONT(GetStockObject(SYSTEM_FIXED_FONT));
  for (int id : {IDC_SELECT_INDEX, IDC_SELECT_START, IDC_SELECT_END, IDC_SELECT_FORMULA, IDC_SELECT_FIELDS,
                 IDC_SELECT_FUNCTIONS})
    SendDlgItemMessage(dialog, id, WM_SETFONT, WPARAM(fixed), 0);
  if (selection().sort) fillSortKeys(dialog);
  SendDlgItemMessage(dialog, IDC_SELECT_START, EM_LIMITTEXT, kValueLimit, 0);
  SendDlgItemMessage(dialog, IDC_SELECT_END, EM_LIMITTEXT, kValueLimit, 0);
  SendDlgItemMessage(dialog, IDC_SELECT_FORMULA, EM_LIMITTEXT, kFormulaLimit, 0);
  // The block's layout: byte 0 is the index number, 1 to 41 the start, 42 to 82 the end and 83 to
  // 205 the formula, 206 bytes in all. acceptDialog writes to the same offsets, so the two must
  // change together.
  SetDlgItemText(dialog, IDC_SELECT_START, blockText(selection().block + 1, 41).c_str());
  SetDlgItemText(dialog, IDC_SELECT_END, blockText(selection().block + 42, 41).c_str());
  SetDlgItemText(dialog, IDC_SELECT_FORMULA, blockText(selection().block + 83, 123).c_str());
  SetWindowText(dialog, selection().title.c_str());
}

// Writes straight into the caller's block and sort keys. It runs on OK alone, which is why Cancel
// leaves them as they were.
void acceptDialog(HWND dialog) {
  LRESULT index = SendDlgItemMessage(dialog, IDC_SELECT_INDEX, CB_GETCURSEL, 0, 0);
  // A list without a selection answers a negative number, stored as 0.
  selection().block[0] = uint8_t(index > 0 ? index : 0);
  putText(selection().block + 1, 41, itemText(dialog, IDC_SELECT_START).substr(0, kValueLimit));
  putText(selection().block + 42, 41, itemText(dialog, IDC_SELECT_END).substr(0, kValueLimit));
  putText(selection().block + 83, 123, itemText(dialog, IDC_SELECT_FORMULA).substr(0, kFormulaLimit));
  if (!selection().sort) return;
  *selection().directions = 0;
  for (int k = 0; k < 3; ++k) {
    selection().sort[k] = 0xFF;
    // The bits are gathered from zero: keys 0 and 2 up and key 1 down give 0x05. The direction is
    // stored even for a key set to "none".
    if (IsDlgButtonChecked(dialog, IDC_SORT_UP_FIRST + 2 * k)) *selection().directions |= uint8_t(1u << k);
    LRESULT p = SendDlgItemMessage(dialog, IDC_SORT_FIRST + k, CB_GETCURSEL, 0, 0);
    // Undoes the shift made by item 0: position 1 is fields[0]. Position 0 or no selection leaves
    // the 0xFF set above.
    if (p > 0 && size_t(p) <= selection().fields.size()) selection().sort[k] = uint8_t(selection().fields[size_t(p) - 1]->fieldNumber);
  }
}

}  // namespace

BOOL RECSELECTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      initDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDC_SELECT_FIELDS:
        case IDC_SELECT_OPERATORS:
          // The 16-bit message carries the notification in lParam's high word and the control id
          // alone in wParam. Other notifications, such as the list dropping down, must not insert
          // anything.
          if (HIWORD(lParam) == CBN_SELCHANGE) insertAtCaret(dialog, comboText(dialog, int(wParam)), 0);
          return TRUE;
        case IDC_SELECT_FUNCTIONS:
          if (HIWORD(lParam) == CBN_SELCHANGE) {
            std::string text = comboText(dialog, IDC_SELECT_FUNCTIONS);
            bool call = !text.empty() && text.back() == '(';
            // A function text ending in "(" gets its closing bracket, and the caret goes between
            // the two: "len(" becomes " len() ", and 2 back from its end is just before ")". Other
            // texts leave the caret before the trailing space.
            insertAtCaret(dialog, " " + text + (call ? ")" : "") + " ", call ? 2 : 1);
          }
          return TRUE;
        case IDOK:
          acceptDialog(dialog);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case IDC_SELECT_HELP: {
          ModuleState& m = moduleState();
          if (m.frame_window) SendMessage(m.frame_window, FM_HELP, 1, LPARAM(-1));
          return TRUE;
        }
        default: return FALSE;
      }
    default: return FALSE;
  }
}

// The dialog procedure finds its data in the shared module state, so one selection dialog can be
// open at a time, and the caller's buffers must outlive the call. A caller that passes sort must
// pass directions too, since both are then read and written.
int runSelectionDialog(HWND owner, uint8_t* block, uint8_t* sort, uint8_t* directions, const char* title) {
  selection().block = block;
  selection().sort = sort;
  selection().directions = directions;
  selection().title = title ? title : moduleText(kStringRecordSelection);
  ModuleState& m = moduleState();
  LPCSTR name = sort ? "RECSELECTANDSORTDLG" : MAKEINTRESOURCE(IDD_SELECT_RECORDS);
  int answer = DialogBox(m.module_instance, name, owner, RECSELECTDLGPROC);
  // Drops the pointers to the caller's buffers, which may not exist after the return.
  selection() = {};
  // A dialog that could not be opened answers like Cancel.
  return answer == 1 ? 1 : 0;
}

}  // namespace kvdbmn
