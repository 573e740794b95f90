// "Create Indexes": three lists of the fields that can be indexed.
#include "create_indexes_dialog.h"

#include <kvutil.h>
#include <module_protocol.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "index_table.h"
#include "kdf_file.h"
#include "layout_design_ids.h"
#include "module_state.h"

namespace kvdbmn {

// Lives on the stack of runCreateIndexesDialog and is reached by the dialog procedure through the
// module state. existing needs an entry for each of the three lists, because showExisting indexes
// it by list number.
struct IndexDialog {
  std::string name;  // the database name
  std::vector<std::string> existing;  // the field of index 1 to 3, or "" for none
};

namespace {

constexpr DWORD kHelpCreateIndexes = 5030;
constexpr int kLists[] = {IDC_INDEX_FIRST, IDC_INDEX_SECOND, IDC_INDEX_THIRD};


bool indexable(const FIELDOBJ* f) { return f->typeCode != kLogical && f->typeCode != kMemo; }

void showExisting(HWND dialog, const IndexDialog& d) {
  for (size_t i = 0; i < std::size(kLists); ++i) {
    HWND list = GetDlgItem(dialog, kLists[i]);
    LRESULT at = 0;  // "None"
    if (!d.existing[i].empty()) {
      at = SendMessage(list, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(d.existing[i].c_str()));
      // CB_FINDSTRINGEXACT answers a negative value when the field is not in the list; the list
      // then falls back to entry 0.
      if (at < 0) at = 0;
    }
    SendMessage(list, CB_SETCURSEL, WPARAM(at), 0);
  }
}

void initDialog(HWND dialog, IndexDialog& d) {
  CENTERDLG(dialog);
  SetDlgItemText(dialog, IDC_INDEX_DATABASE, d.name.c_str());
  char none[40] = {};
  LoadString(moduleState().module_instance, IDS_INDEX_NONE, none, sizeof none);
  for (int id : kLists) {
    HWND list = GetDlgItem(dialog, id);
    // showExisting and apply both read position 0 as no index, so this entry goes in ahead of the
    // fields.
    SendMessage(list, CB_ADDSTRING, 0, LPARAM(none));
    for (FIELDOBJ* f = firstFieldObject(); f; f = nextFieldObject(f))
      if (indexable(f)) SendMessage(list, CB_ADDSTRING, 0, LPARAM(fieldName(fieldDef(f->fieldNumber)).c_str()));
  }
  // Each existing index now takes the database name as its name.
  for (int i = 1; i <= dbContext().indexes; ++i)
    if (INDEXDESC* x = indexDesc(i)) {
      // Clearing the whole name first and copying at most one byte less than its size keeps it
      // terminated, with no rest of a longer old name.
      std::fill(std::begin(x->name), std::end(x->name), '\0');
      d.name.copy(x->name, sizeof x->name - 1);
    }
  showExisting(dialog, d);
}

// The lists' choices become the index requests, under the database name in lower case.
void apply(HWND dialog, const IndexDialog& d) {
  // The name is cut to 8 characters, so "CUSTOMERS" gives "customer".
  std::string lower = d.name.substr(0, 8);
  for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  std::vector<IndexEntry> requests;
  for (int id : kLists) {
    HWND list = GetDlgItem(dialog, id);
    const LRESULT at = SendMessage(list, CB_GETCURSEL, 0, 0);
    // This also skips the negative answer of a list without a selection. Skipped lists leave no
    // gap: with choices in the first and third list, the third becomes index 2.
    if (at <= 0) continue;  // "None"
    char text[kNameLength + 2] = {};
    SendMessage(list, CB_GETLBTEXT, WPARAM(at), LPARAM(text));
    if (const FIELDOBJ* f = findFieldByName(text); f && requests.size() < kMaxIndexes)
      requests.push_back({f, lower});
  }
  // The descriptors take the fields' record offsets: they must be the current ones.
  recomputeRecordOffsets();
  setIndexes(int(requests.size()), requests.data());
  dbContext().currentIndex = 0;
}

}  // namespace

BOOL DBSAVEFILEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // The dialog's data must be in the module state before DialogBox runs; without it each message
  // is left to the default handling.
  if (!moduleState().openDialogs.indexes) return FALSE;
  IndexDialog& d = *moduleState().openDialogs.indexes;
  switch (message) {
    case WM_INITDIALOG:
      initDialog(dialog, d);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDC_INDEX_OK:
          apply(dialog, d);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
        case IDC_INDEX_CANCEL:
          // Cancel first puts the lists back to the fields found at the start and then applies
          // them like OK, so the index requests are set on both ways out.
          showExisting(dialog, d);
          apply(dialog, d);
          EndDialog(dialog, 0);
          return TRUE;
        case IDC_HELP_BUTTON: {
          const ModuleState& m = moduleState();
          if (m.frame_window) SendMessage(m.frame_window, FM_HELP, 1, LPARAM(kHelpCreateIndexes));
          return TRUE;
        }
      }
      return FALSE;
  }
  return FALSE;
}

int runCreateIndexesDialog(HWND owner, const char* databaseName) {
  ModuleState& m = moduleState();
  IndexDialog d;
  d.name = databaseName ? databaseName : "";
  for (int i = 1; i <= kMaxIndexes; ++i) {
    const DBFIELDDEF* def = i <= dbContext().indexes ? indexFieldName(i) : nullptr;
    d.existing.push_back(def ? fieldName(def) : "");
  }
  // The previous pointer and help context are put back after the dialog, so a nested call does not
  // leave the outer dialog without its data.
  IndexDialog* outer = moduleState().openDialogs.indexes;
  moduleState().openDialogs.indexes = &d;
  const DWORD help = m.help_context;
  m.help_context = kHelpCreateIndexes;
  const int result = DialogBox(m.module_instance, "DBFNAMES", owner, DBSAVEFILEDLGPROC);
  m.help_context = help;
  moduleState().openDialogs.indexes = outer;
  // Anything but 1 counts as Cancel, including the -1 DialogBox gives when the dialog cannot be
  // created.
  return result == 1 ? 1 : 0;
}

}  // namespace kvdbmn
