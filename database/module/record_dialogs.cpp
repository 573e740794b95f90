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
constexpr int kTextMax = 255;

FindChoice g_find;
struct FindDialog {
  std::vector<const FIELDOBJ*> fields;
  bool reset = false;
} g_find_dialog;

std::string g_goto_text;
std::string g_index_caption;

struct MatchDialog {
  const DBFIELDDEF* targets = nullptr;
  int count = 0;
  std::string source;
  int last = 0;
  int answer = -1;
} g_match;

void sendHelp() {
  ModuleState& m = moduleState();
  if (m.frame_window) SendMessage(m.frame_window, FM_HELP, 1, LPARAM(m.help_context));
}

std::string itemText(HWND dialog, int id) {
  char text[kTextMax + 1] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

bool searchable(const FIELDOBJ* f) {
  const DBFIELDDEF* d = fieldDef(f->fieldNumber);
  return d && d->type != 'M' && f->qualifierKind != 2;
}

bool hasIndex(const FIELDOBJ* f) {
  DBCONTEXT& c = dbContext();
  for (int i = 1; i <= c.indexes; ++i)
    if (INDEXDESC* d = indexDesc(i); d && d->fieldNumber == f->fieldNumber) return true;
  return false;
}

// The chosen field's value in the current record, as the record entry shows it.
void loadFindField(HWND dialog) {
  const auto at = SendDlgItemMessage(dialog, IDC_FIND_FIELDS, LB_GETCURSEL, 0, 0);
  if (at < 0 || size_t(at) >= g_find_dialog.fields.size()) return;
  const FIELDOBJ* f = g_find_dialog.fields[size_t(at)];
  std::string value = displayForm(&dbContext(), f);
  SetDlgItemText(dialog, IDC_FIND_TEXT, value.substr(0, kTextMax).c_str());
  const bool indexed = hasIndex(f);
  EnableWindow(GetDlgItem(dialog, IDC_FIND_RESET_INDEX), indexed);
  CheckDlgButton(dialog, IDC_FIND_RESET_INDEX, indexed && g_find_dialog.reset ? 1 : 0);
}

void fixedFont(HWND dialog, std::initializer_list<int> ids) {
  HFONT font = HFONT(GetStockObject(SYSTEM_FIXED_FONT));
  for (int id : ids) SendDlgItemMessage(dialog, id, WM_SETFONT, WPARAM(font), 0);
}

int matchEntryFor(HWND dialog, const std::string& typed, int from) {
  const int count = int(SendDlgItemMessage(dialog, IDC_MATCH_TARGETS, CB_GETCOUNT, 0, 0));
  if (typed.empty() || count <= 0) return -1;
  for (int step = 0; step < count; ++step) {
    const int i = (from + step) % count;
    char text[64] = {};
    SendDlgItemMessage(dialog, IDC_MATCH_TARGETS, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
    if (_LSTRNICMP(text, typed.c_str(), int(typed.size())) == 0) return i;
  }
  return -1;
}

}  // namespace

FindChoice& findChoice() { return g_find; }

BOOL FINDRECDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      CENTERDLG(dialog);
      fixedFont(dialog, {IDC_FIND_FIELDS, IDC_FIND_TEXT, IDC_FIND_RESET_INDEX});
      SendDlgItemMessage(dialog, IDC_FIND_TEXT, EM_LIMITTEXT, kTextMax, 0);
      for (const FIELDOBJ* f : g_find_dialog.fields)
        SendDlgItemMessage(dialog, IDC_FIND_FIELDS, LB_ADDSTRING, 0,
                           LPARAM(fieldName(fieldDef(f->fieldNumber)).c_str()));
      SendDlgItemMessage(dialog, IDC_FIND_FIELDS, LB_SETCURSEL, 0, 0);
      loadFindField(dialog);
      SetFocus(GetDlgItem(dialog, IDC_FIND_TEXT));
      SendDlgItemMessage(dialog, IDC_FIND_TEXT, EM_SETSEL, 0, MAKELPARAM(0, 32767));
      return FALSE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case IDC_FIND_FIELDS:
          if (HIWORD(lParam) == LBN_SELCHANGE) loadFindField(dialog);
          return TRUE;
        case IDC_FIND_RESET_INDEX:
          g_find_dialog.reset = IsDlgButtonChecked(dialog, IDC_FIND_RESET_INDEX) != 0;
          return TRUE;
        case IDOK:
        case IDC_FIND_FIND: {
          const auto at = SendDlgItemMessage(dialog, IDC_FIND_FIELDS, LB_GETCURSEL, 0, 0);
          if (at < 0 || size_t(at) >= g_find_dialog.fields.size()) return TRUE;
          g_find.field = g_find_dialog.fields[size_t(at)];
          g_find.fieldNumber = g_find.field->fieldNumber;
          g_find.text = itemText(dialog, IDC_FIND_TEXT);
          const DBFIELDDEF* d = fieldDef(g_find.field->fieldNumber);
          const bool wildcard = g_find.text.find_first_of("*?+") != std::string::npos;
          if (d && d->type == 'D' && !wildcard) g_find.text = displayToDate(g_find.text);
          if (!IsWindowEnabled(GetDlgItem(dialog, IDC_FIND_RESET_INDEX))) g_find_dialog.reset = false;
          findResetIndex() = g_find_dialog.reset;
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
  g_find_dialog.fields.clear();
  for (size_t i = 0; i < formOrder().size(); ++i)
    if (const FIELDOBJ* f = formField(int(i)); f && searchable(f)) g_find_dialog.fields.push_back(f);
  if (g_find_dialog.fields.empty()) {
    moduleError(kStringNoSearchable);
    return 0;
  }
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
        g_goto_text = itemText(dialog, IDC_GOTO_NUMBER);
        const bool digits = !g_goto_text.empty() &&
                            g_goto_text.find_first_not_of("0123456789") == std::string::npos;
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
  g_goto_text.clear();
  if (DialogBox(m.module_instance, "GOTOREC", m.database_window, GOTORECDLGPROC) != 1) return false;
  *number = g_goto_text;
  return true;
}

BOOL SETINDEXDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DBCONTEXT& c = dbContext();
  switch (message) {
    case WM_INITDIALOG: {
      CENTERDLG(dialog);
      SetWindowText(dialog, g_index_caption.c_str());
      SendDlgItemMessage(dialog, IDC_INDEX_LIST, LB_ADDSTRING, 0, LPARAM(moduleText(kStringRecordNumber).c_str()));
      for (int i = 1; i <= c.indexes; ++i) {
        INDEXDESC* d = indexDesc(i);
        const std::string name = d ? fieldName(fieldDef(d->fieldNumber)) : std::string();
        SendDlgItemMessage(dialog, IDC_INDEX_LIST, LB_ADDSTRING, 0, LPARAM(name.c_str()));
      }
      SendDlgItemMessage(dialog, IDC_INDEX_LIST, LB_SETCURSEL, WPARAM(c.currentIndex), 0);
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case IDC_INDEX_LIST:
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
  g_index_caption = moduleText(captionString);
  HelpContext help(kHelpSetIndex);
  return DialogBox(m.module_instance, "SETINDEX", m.database_window, SETINDEXDLGPROC) == 1;
}

BOOL DOYESNOCANCELDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CENTERDLG(dialog);
      SetDlgItemText(dialog, IDC_SAVE_PROMPT_TEXT, moduleText(14).c_str());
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
  return answer == 1 ? 1 : answer == 0 ? 0 : -1;
}

BOOL DBMRGMATCHDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      CENTERDLG(dialog);
      SetDlgItemText(dialog, IDC_MATCH_SOURCE, g_match.source.c_str());
      SendDlgItemMessage(dialog, IDC_MATCH_TARGETS, CB_ADDSTRING, 0, LPARAM(moduleText(kStringNone).c_str()));
      for (int i = 0; i < g_match.count; ++i)
        SendDlgItemMessage(dialog, IDC_MATCH_TARGETS, CB_ADDSTRING, 0, LPARAM(fieldName(&g_match.targets[i]).c_str()));
      SendDlgItemMessage(dialog, IDC_MATCH_TARGETS, CB_SETCURSEL, 0, 0);
      g_match.last = 0;
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDC_MATCH_TARGETS:
          if (HIWORD(lParam) == CBN_EDITUPDATE || HIWORD(lParam) == CBN_EDITCHANGE) {
            std::string typed = itemText(dialog, IDC_MATCH_TARGETS).substr(0, 10);
            const int at = matchEntryFor(dialog, typed, g_match.last + 1);
            // Selecting puts the entry's text in the edit: keep what was typed.
            SendDlgItemMessage(dialog, IDC_MATCH_TARGETS, CB_SETCURSEL, WPARAM(at < 0 ? 0 : at), 0);
            SetDlgItemText(dialog, IDC_MATCH_TARGETS, typed.c_str());
            SendDlgItemMessage(dialog, IDC_MATCH_TARGETS, CB_SETEDITSEL, 0, MAKELPARAM(typed.size(), typed.size()));
            g_match.last = at < 0 ? 0 : at;
          } else if (HIWORD(lParam) == CBN_SELCHANGE) {
            g_match.last = int(SendDlgItemMessage(dialog, IDC_MATCH_TARGETS, CB_GETCURSEL, 0, 0));
          }
          return TRUE;
        case IDOK: {
          const int at = matchEntryFor(dialog, itemText(dialog, IDC_MATCH_TARGETS), 0);
          g_match.answer = at >= 1 ? at - 1 : -1;
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL:
          g_match.answer = -1;
          EndDialog(dialog, 0);
          return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

int askFieldMatch(const DBFIELDDEF* target, int targetCount, const char* sourceName) {
  ModuleState& m = moduleState();
  g_match.targets = target;
  g_match.count = targetCount;
  g_match.source = sourceName ? sourceName : "";
  g_match.answer = -1;
  DialogBox(m.module_instance, "DBMERGE", m.database_window ? m.database_window : m.frame_window, DBMRGMATCHDLGPROC);
  return g_match.answer;
}

void installRecordEntryHooks() {
  mergeHooks().askFieldMatch = askFieldMatch;
  entryWindowHooks().shown = recordEntryShown;
  entryWindowHooks().saveRecord = saveIfChanged;
}

}  // namespace kvdbmn
