// The record entry's dialogs: Find, Go To, Set Index, the definition's save prompt, and
// the field match that merging and altering ask when a source field has no namesake.
#include "record_dialogs.h"

#include <kvutil.h>
#include <module_protocol.h>

#include <algorithm>
#include <cstring>

#include "date_display.h"
#include "db_lifecycle.h"
#include "find_record.h"
#include "form_order.h"
#include "index_table.h"
#include "module_boxes.h"
#include "module_state.h"
#include "record_access.h"
#include "record_copy.h"
#include "record_entry.h"
#include "record_entry_ids.h"
#include "window_procs.h"

namespace kvdbmn {

namespace {

constexpr DWORD kHelpFind = 5020;
constexpr DWORD kHelpSetIndex = 5031;
constexpr UINT kStringNoSearchable = 335;
constexpr UINT kStringNone = 345;
constexpr UINT kStringRecordNumber = 347;
// The longest text read from a dialog's edit. Find and Go To limit their edits to the same length,
// so itemText never cuts what was typed there.
constexpr int kTextMax = 255;

// DialogBox hands the procedures no pointer of their own, so the run functions leave their input
// here and the procedures leave their answers here.
RecordDialogs& dialogs() { return moduleState().recordDialogs; }

void sendHelp() {
  ModuleState& m = moduleState();
  if (m.frame_window) SendMessage(m.frame_window, FM_HELP, 1, LPARAM(m.help_context));
}

// The buffer starts zeroed and has one byte more than the limit, so the text stays terminated and
// an unreadable control gives an empty string.
std::string itemText(HWND dialog, int id) {
  char text[kTextMax + 1] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// A memo's text is not among the record's own bytes, so Find leaves memo fields out. A field
// without a definition or with qualifier kind 2 is left out too.
bool searchable(const FIELDOBJ* f) {
  const DBFIELDDEF* d = fieldDef(f->fieldNumber);
  return d && d->type != 'M' && f->qualifierKind != 2;
}

// Index numbers start at 1, because 0 stands for record number order. A number without a
// descriptor is skipped.
bool hasIndex(const FIELDOBJ* f) {
  DBCONTEXT& c = dbContext();
  for (int i = 1; i <= c.indexes; ++i)
    if (INDEXDESC* d = indexDesc(i); d && d->fieldNumber == f->fieldNumber) return true;
  return false;
}

// The chosen field's value in the current record, as the record entry shows it.
void loadFindField(HWND dialog) {
  // The position serves directly as an index into findDialog.fields, which holds only while the
  // list keeps the order in which WM_INITDIALOG added the names. With no selection the message
  // returns a negative value.
  const auto at = SendDlgItemMessage(dialog, IDC_FIND_FIELDS, LB_GETCURSEL, 0, 0);
  if (at < 0 || size_t(at) >= dialogs().findDialog.fields.size()) return;
  const FIELDOBJ* f = dialogs().findDialog.fields[size_t(at)];
  std::string value = displayForm(&dbContext(), f);
  // EM_LIMITTEXT restrains typing but not text set by the program, so a longer value is cut here.
  SetDlgItemText(dialog, IDC_FIND_TEXT, value.substr(0, kTextMax).c_str());
  const bool indexed = hasIndex(f);
  EnableWindow(GetDlgItem(dialog, IDC_FIND_RESET_INDEX), indexed);
  // Only the tick is changed, not findDialog.reset. Passing over a field without an index and
  // returning to an indexed one therefore brings the user's tick back.
  CheckDlgButton(dialog, IDC_FIND_RESET_INDEX, indexed && dialogs().findDialog.reset ? 1 : 0);
}

// A stock font belongs to the system, so nobody has to delete it when the dialog closes.
void fixedFont(HWND dialog, std::initializer_list<int> ids) {
  HFONT font = HFONT(GetStockObject(SYSTEM_FIXED_FONT));
  for (int id : ids) SendDlgItemMessage(dialog, id, WM_SETFONT, WPARAM(font), 0);
}

// Finds the entry that begins with the typed text, going round the list once from the given
// position. With 4 entries and from 3 it looks at 3, 0, 1, 2. Empty text or no match gives -1.
int matchEntryFor(HWND dialog, const std::string& typed, int from) {
  const int count = int(SendDlgItemMessage(dialog, IDC_MATCH_TARGETS, CB_GETCOUNT, 0, 0));
  if (typed.empty() || count <= 0) return -1;
  for (int step = 0; step < count; ++step) {
    const int i = (from + step) % count;
    // CB_GETLBTEXT takes no buffer size, so an entry and its terminator must fit in these 64
    // bytes.
    char text[64] = {};
    SendDlgItemMessage(dialog, IDC_MATCH_TARGETS, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
    if (_LSTRNICMP(text, typed.c_str(), int(typed.size())) == 0) return i;
  }
  return -1;
}

}  // namespace

FindChoice& findChoice() { return dialogs().find; }

// OK stores the choice in dialogs().find and ends with 1. Cancel ends with 0 and leaves the
// earlier choice there, so Find Next still has it.
BOOL FINDRECDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      CENTERDLG(dialog);
      fixedFont(dialog, {IDC_FIND_FIELDS, IDC_FIND_TEXT, IDC_FIND_RESET_INDEX});
      SendDlgItemMessage(dialog, IDC_FIND_TEXT, EM_LIMITTEXT, kTextMax, 0);
      for (const FIELDOBJ* f : dialogs().findDialog.fields)
        SendDlgItemMessage(dialog, IDC_FIND_FIELDS, LB_ADDSTRING, 0,
                           LPARAM(fieldName(fieldDef(f->fieldNumber)).c_str()));
      SendDlgItemMessage(dialog, IDC_FIND_FIELDS, LB_SETCURSEL, 0, 0);
      loadFindField(dialog);
      SetFocus(GetDlgItem(dialog, IDC_FIND_TEXT));
      SendDlgItemMessage(dialog, IDC_FIND_TEXT, EM_SETSEL, 0, MAKELPARAM(0, 32767));
      // FALSE tells Windows that the focus has been set here. TRUE would move it to the dialog's
      // first control.
      return FALSE;
    }
    case WM_COMMAND:
      // The control's id is the whole of wParam, and its notification code is the high word of
      // lParam.
      switch (wParam) {
        case IDC_FIND_FIELDS:
          if (HIWORD(lParam) == LBN_SELCHANGE) loadFindField(dialog);
          return TRUE;
        case IDC_FIND_RESET_INDEX:
          dialogs().findDialog.reset = IsDlgButtonChecked(dialog, IDC_FIND_RESET_INDEX) != 0;
          return TRUE;
        case IDOK:
        case IDC_FIND_FIND: {
          const auto at = SendDlgItemMessage(dialog, IDC_FIND_FIELDS, LB_GETCURSEL, 0, 0);
          if (at < 0 || size_t(at) >= dialogs().findDialog.fields.size()) return TRUE;
          dialogs().find.field = dialogs().findDialog.fields[size_t(at)];
          dialogs().find.fieldNumber = dialogs().find.field->fieldNumber;
          dialogs().find.text = itemText(dialog, IDC_FIND_TEXT);
          const DBFIELDDEF* d = fieldDef(dialogs().find.field->fieldNumber);
          // A date is turned into its stored form for the search, but a text with a wildcard is no
          // complete date to convert and stays as typed.
          const bool wildcard = dialogs().find.text.find_first_of("*?+") != std::string::npos;
          if (d && d->type == 'D' && !wildcard) dialogs().find.text = displayToDate(dialogs().find.text);
          // A disabled box means that the chosen field has no index. A tick remembered from
          // another field must not take effect for this one.
          if (!IsWindowEnabled(GetDlgItem(dialog, IDC_FIND_RESET_INDEX))) dialogs().findDialog.reset = false;
          findResetIndex() = dialogs().findDialog.reset;
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL:
        case IDC_FIND_CANCEL: EndDialog(dialog, 0); return TRUE;
        case IDC_RECORD_HELP: sendHelp(); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

int runFindDialog() {
  // The list is rebuilt at every call and holds pointers to the form's field objects, not copies,
  // so those objects must stay in place while the dialog is open.
  dialogs().findDialog.fields.clear();
  for (size_t i = 0; i < formOrder().size(); ++i)
    if (const FIELDOBJ* f = formField(int(i)); f && searchable(f)) dialogs().findDialog.fields.push_back(f);
  if (dialogs().findDialog.fields.empty()) {
    moduleError(kStringNoSearchable);
    return 0;
  }
  // A named local that lives until the return, and so covers the whole run of the modal dialog.
  HelpContext help(kHelpFind);
  ModuleState& m = moduleState();
  return DialogBox(m.module_instance, "FINDREC", m.database_window, FINDRECDLGPROC) == 1 ? 1 : 0;
}

BOOL GOTORECDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CENTERDLG(dialog);
      fixedFont(dialog, {IDC_GOTO_NUMBER});
      SendDlgItemMessage(dialog, IDC_GOTO_NUMBER, EM_LIMITTEXT, kTextMax, 0);
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK) {
        dialogs().gotoText = itemText(dialog, IDC_GOTO_NUMBER);
        // Only digits count as a number: "12" ends with 1, while "", "-3" and "12a" end with 0
        // just as Cancel does. The size is not checked, so a caller must expect up to 255 digits.
        const bool digits = !dialogs().gotoText.empty() &&
                            dialogs().gotoText.find_first_not_of("0123456789") == std::string::npos;
        EndDialog(dialog, digits ? 1 : 0);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

bool runGoToDialog(std::string* number) {
  ModuleState& m = moduleState();
  dialogs().gotoText.clear();
  // The caller's string is written only on success. Cancel, a refused text and a dialog that could
  // not open all leave it as it was.
  if (DialogBox(m.module_instance, "GOTOREC", m.database_window, GOTORECDLGPROC) != 1) return false;
  *number = dialogs().gotoText;
  return true;
}

BOOL SETINDEXDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DBCONTEXT& c = dbContext();
  switch (message) {
    case WM_INITDIALOG: {
      CENTERDLG(dialog);
      SetWindowText(dialog, dialogs().indexCaption.c_str());
      SendDlgItemMessage(dialog, IDC_INDEX_LIST, LB_ADDSTRING, 0, LPARAM(moduleText(kStringRecordNumber).c_str()));
      for (int i = 1; i <= c.indexes; ++i) {
        INDEXDESC* d = indexDesc(i);
        // An index without a descriptor still gets an entry, an empty one. Entry 0 is the record
        // number and entry i is index i, so skipping one would shift every later choice.
        const std::string name = d ? fieldName(fieldDef(d->fieldNumber)) : std::string();
        SendDlgItemMessage(dialog, IDC_INDEX_LIST, LB_ADDSTRING, 0, LPARAM(name.c_str()));
      }
      SendDlgItemMessage(dialog, IDC_INDEX_LIST, LB_SETCURSEL, WPARAM(c.currentIndex), 0);
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case IDC_INDEX_LIST:
          // A double click goes on as OK, and the list's other notifications need no action.
          if (HIWORD(lParam) != LBN_DBLCLK) return TRUE;
          [[fallthrough]];
        case IDOK: {
          const auto at = SendDlgItemMessage(dialog, IDC_INDEX_LIST, LB_GETCURSEL, 0, 0);
          if (at >= 0) setCurrentIndex(&c, int(at));
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case IDC_RECORD_HELP: sendHelp(); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

bool runSetIndexDialog(UINT captionString) {
  ModuleState& m = moduleState();
  // Stored before the dialog opens, because the procedure reads it in WM_INITDIALOG.
  dialogs().indexCaption = moduleText(captionString);
  HelpContext help(kHelpSetIndex);
  return DialogBox(m.module_instance, "SETINDEX", m.database_window, SETINDEXDLGPROC) == 1;
}

BOOL DOYESNOCANCELDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CENTERDLG(dialog);
      SetDlgItemText(dialog, IDC_SAVE_PROMPT_TEXT, moduleText(14).c_str());
      // Modes 0 and 8 take string 2 as the caption, and every other mode takes 113.
      SetWindowText(dialog, moduleText(moduleState().report_mode && moduleState().report_mode != 8 ? 113 : 2).c_str());
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDYES: EndDialog(dialog, 1); return TRUE;
        case IDNO: EndDialog(dialog, 0); return TRUE;
        case IDCANCEL: EndDialog(dialog, -1); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

int runSavePrompt() {
  ModuleState& m = moduleState();
  const int answer = DialogBox(m.module_instance, MAKEINTRESOURCE(IDD_SAVE_PROMPT), m.database_window,
                               DOYESNOCANCELDLGPROC);
  // DialogBox returns -1 when it cannot create the dialog, which then counts as Cancel and not as
  // No.
  return answer == 1 ? 1 : answer == 0 ? 0 : -1;
}

BOOL DBMRGMATCHDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      CENTERDLG(dialog);
      SetDlgItemText(dialog, IDC_MATCH_SOURCE, dialogs().match.source.c_str());
      // The entry for no field comes first, so target i stands at position i + 1. IDOK takes that
      // 1 off again.
      SendDlgItemMessage(dialog, IDC_MATCH_TARGETS, CB_ADDSTRING, 0, LPARAM(moduleText(kStringNone).c_str()));
      for (int i = 0; i < dialogs().match.count; ++i)
        SendDlgItemMessage(dialog, IDC_MATCH_TARGETS, CB_ADDSTRING, 0, LPARAM(fieldName(&dialogs().match.targets[i]).c_str()));
      SendDlgItemMessage(dialog, IDC_MATCH_TARGETS, CB_SETCURSEL, 0, 0);
      dialogs().match.last = 0;
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDC_MATCH_TARGETS:
          if (HIWORD(lParam) == CBN_EDITUPDATE || HIWORD(lParam) == CBN_EDITCHANGE) {
            std::string typed = itemText(dialog, IDC_MATCH_TARGETS).substr(0, 10);
            // The search starts behind the last match, so another edit can reach the next name
            // with the same beginning. With NAME at 1 and NUMBER at 2, "N" finds 1, and "NU" then
            // finds 2.
            const int at = matchEntryFor(dialog, typed, dialogs().match.last + 1);
            // Selecting puts the entry's text in the edit: keep what was typed.
            SendDlgItemMessage(dialog, IDC_MATCH_TARGETS, CB_SETCURSEL, WPARAM(at < 0 ? 0 : at), 0);
            SetDlgItemText(dialog, IDC_MATCH_TARGETS, typed.c_str());
            SendDlgItemMessage(dialog, IDC_MATCH_TARGETS, CB_SETEDITSEL, 0, MAKELPARAM(typed.size(), typed.size()));
            dialogs().match.last = at < 0 ? 0 : at;
          } else if (HIWORD(lParam) == CBN_SELCHANGE) {
            dialogs().match.last = int(SendDlgItemMessage(dialog, IDC_MATCH_TARGETS, CB_GETCURSEL, 0, 0));
          }
          return TRUE;
        case IDOK: {
          // The text decides, not the list's selection, and the search runs from the top. Entry 3
          // gives target 2, while entry 0 or no match gives -1.
          const int at = matchEntryFor(dialog, itemText(dialog, IDC_MATCH_TARGETS), 0);
          dialogs().match.answer = at >= 1 ? at - 1 : -1;
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL:
          dialogs().match.answer = -1;
          EndDialog(dialog, 0);
          return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

int askFieldMatch(const DBFIELDDEF* target, int targetCount, const char* sourceName) {
  ModuleState& m = moduleState();
  // The array is borrowed, so it must stay valid until the dialog closes. The answer starts at -1,
  // which makes a dialog that fails to open mean no field.
  dialogs().match.targets = target;
  dialogs().match.count = targetCount;
  dialogs().match.source = sourceName ? sourceName : "";
  dialogs().match.answer = -1;
  // Without a database window the frame becomes the owner.
  DialogBox(m.module_instance, "DBMERGE", m.database_window ? m.database_window : m.frame_window, DBMRGMATCHDLGPROC);
  return dialogs().match.answer;
}

// The merge and window code calls back through these pointers. They are plain assignments, so
// running this again does no harm.
void installRecordEntryHooks() {
  mergeHooks().askFieldMatch = askFieldMatch;
  entryWindowHooks().shown = recordEntryShown;
  entryWindowHooks().saveRecord = saveIfChanged;
}

}  // namespace kvdbmn
