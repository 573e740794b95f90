// Dialing: the Dial dialog, the Dial List dialog over DIAL.DIR, Log On and hanging up.
#include <kvutil.h>
#include <w16/commdlg.h>
#include <w16/windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dial_list.h"
#include "term_ids.h"
#include "term_module.h"

namespace kvterm {
namespace {

// The position in this table is also the item index in the rate box: initList adds the rates in
// this order, and showEntry and fieldsOf translate by index. showEntry's loop counts on seven
// rates.
constexpr uint16_t kRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200};
// Counted in TermState::ticks; at 100 ms a tick this is about two seconds.
constexpr int kHangUpTicks = 20;

// The number and dialing mode last accepted with OK. They outlive the dialog, so it opens with
// them again; Cancel leaves them as they were.
struct DialState {
  // 24 characters and the NUL. The edit field's limit and the OK handler's buffer take their size
  // from here.
  char number[25] = {};
  bool tone = true;
};
DialState g_dial;

// The working copy shared by the Dial List and Log On dialogs: loadList fills it and both dialogs
// clear the entries on closing. While entries is not empty, current must be a valid index into it.
struct ListDialog {
  std::vector<DialEntry> entries;
  bool loaded = false;
  int current = 0;
  // Full script path of the entry on display. The control shows only the file name, so the path
  // cannot be read back from there.
  std::string script;
};
ListDialog g_list;

void returnFocus() {
  if (HWND screen = moduleState().screen) SetFocus(screen);
}

// Text beyond 255 characters is cut.
std::string itemText(HWND dialog, int control) {
  char text[256] = {};
  GetDlgItemText(dialog, control, text, sizeof text);
  return text;
}

void addText(HWND dialog, int control, const char* text) {
  SendDlgItemMessage(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// Narrowing to 16 bits and extending the sign makes "no selection" arrive as -1, which the range
// checks of the callers rely on.
int selected(HWND dialog, int control) { return int(int16_t(SendDlgItemMessage(dialog, control, CB_GETCURSEL, 0, 0))); }

// Only a rate from the table is passed on, so the rate box can show it; a port set to 14400, for
// example, gives 2400.
uint16_t currentRate() {
  const UINT rate = termState().block.BaudRate;
  for (uint16_t r : kRates)
    if (r == rate) return r;
  return 2400;
}

// False also when the file loads but holds no entries, so true means that entry 0 exists and can
// be shown.
bool loadList() {
  char name[40];
  g_list.entries.clear();
  g_list.loaded = loadDialList(moduleState().data_directory, currentRate(),
                               moduleString(IDS_NEW_ENTRY, name, sizeof name), g_list.entries);
  g_list.current = 0;
  return g_list.loaded && !g_list.entries.empty();
}

// Rebuilds the box from the list and selects current by index. LB_SETCURSEL sends no
// LBN_SELCHANGE, so the selection handler can call this without being entered again.
void fillNames(HWND dialog) {
  SendDlgItemMessage(dialog, IDC_DIAL_NAMES, LB_RESETCONTENT, 0, 0);
  for (const DialEntry& e : g_list.entries)
    SendDlgItemMessage(dialog, IDC_DIAL_NAMES, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name.c_str()));
  SendDlgItemMessage(dialog, IDC_DIAL_NAMES, LB_SETCURSEL, g_list.current, 0);
}

void showScriptName(HWND dialog) {
  char name[KV_PATH_PART_SIZE] = {}, extension[KV_PATH_PART_SIZE] = {};
  std::string shown;
  if (!g_list.script.empty()) {
    _SPLITNAME(g_list.script.c_str(), name, extension, nullptr);
    shown = std::string(name) + extension;
  }
  SetDlgItemText(dialog, IDC_DIAL_SCRIPT, shown.c_str());
}

// Fills the controls from the current entry and overwrites whatever was typed there; callers that
// want to keep edits run askToSave or store first.
void showEntry(HWND dialog) {
  if (g_list.entries.empty()) return;
  const DialEntry& e = g_list.entries[size_t(g_list.current)];
  // Index 2 is 1200, shown for a rate that is not in the table; fieldsOf falls back to the same
  // rate.
  int rate = 2;
  for (int k = 0; k < 7; ++k)
    if (kRates[k] == e.rate) rate = k;
  SendDlgItemMessage(dialog, IDC_DIAL_RATE, CB_SETCURSEL, rate, 0);
  SendDlgItemMessage(dialog, IDC_DIAL_PARITY, CB_SETCURSEL, e.parity <= 2 ? e.parity : 0, 0);
  SendDlgItemMessage(dialog, IDC_DIAL_WORD_LENGTH, CB_SETCURSEL, e.data_bits == 7 ? 0 : 1, 0);
  SendDlgItemMessage(dialog, IDC_DIAL_STOP_BITS, CB_SETCURSEL, e.stop_bits == 2 ? 1 : 0, 0);
  SetDlgItemText(dialog, IDC_DIAL_NAME, e.name.c_str());
  SetDlgItemText(dialog, IDC_DIAL_PHONE, e.phone.c_str());
  SetDlgItemText(dialog, IDC_DIAL_USER, e.user_id.c_str());
  g_list.script = e.script;
  showScriptName(dialog);
}

// The reverse of showEntry: turns item indexes back into values. A box without a selection (-1)
// gives 1200, no parity, 8 data bits or 1 stop bit.
DialEntry fieldsOf(HWND dialog) {
  DialEntry e;
  const int rate = selected(dialog, IDC_DIAL_RATE);
  e.rate = rate >= 0 && rate <= 6 && rate != 2 ? kRates[rate] : 1200;
  const int parity = selected(dialog, IDC_DIAL_PARITY);
  e.parity = uint16_t(parity >= 0 && parity <= 2 ? parity : 0);
  e.data_bits = uint16_t(selected(dialog, IDC_DIAL_WORD_LENGTH) == 0 ? 7 : 8);
  e.stop_bits = uint16_t(selected(dialog, IDC_DIAL_STOP_BITS) == 1 ? 2 : 1);
  e.name = itemText(dialog, IDC_DIAL_NAME);
  e.phone = itemText(dialog, IDC_DIAL_PHONE);
  e.user_id = itemText(dialog, IDC_DIAL_USER);
  e.script = g_list.script;
  return e;
}

// Compares every field of DialEntry. A field added there has to be added here too, or askToSave
// would drop edits to it without asking.
bool differs(const DialEntry& a, const DialEntry& b) {
  return a.rate != b.rate || a.parity != b.parity || a.data_bits != b.data_bits || a.stop_bits != b.stop_bits ||
         a.name != b.name || a.phone != b.phone || a.user_id != b.user_id || a.script != b.script;
}

// On failure the user is told and the list in memory keeps its changes.
bool saveList() {
  if (saveDialList(moduleState().data_directory, g_list.entries)) return true;
  showModuleMessage(moduleState().screen, IDS_DIAL_SAVE_ERROR, MB_OK | MB_ICONSTOP);
  return false;
}

// Changes the list in memory only; saveList writes it to disk.
void store(HWND dialog) {
  if (g_list.entries.empty()) return;
  g_list.entries[size_t(g_list.current)] = fieldsOf(dialog);
}

// Compares the controls with the current entry, so it must run before current changes or showEntry
// refills the controls. After No, the edits stay in the controls until they are overwritten.
void askToSave(HWND dialog) {
  if (g_list.entries.empty()) return;
  if (!differs(fieldsOf(dialog), g_list.entries[size_t(g_list.current)])) return;
  char text[80];
  if (MessageBox(dialog, moduleString(IDS_DIAL_SAVE_CHANGES, text, sizeof text), moduleState().title,
                 MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
    store(dialog);
    saveList();
  }
}

// The last entry cannot be removed, matching the check in removeEntry.
void enableRemove(HWND dialog) { EnableWindow(GetDlgItem(dialog, IDC_DIAL_REMOVE), g_list.entries.size() > 1); }

void newEntry(HWND dialog) {
  // Comes first because showEntry below overwrites the controls.
  askToSave(dialog);
  if (g_list.entries.size() >= size_t(kMaxDialEntries)) {
    // A later load reads no more than the most entries there are.
    MessageBeep(0);
    return;
  }
  char pattern[40];
  moduleString(IDS_NEW_ENTRY_NUMBERED, pattern, sizeof pattern);
  std::string name;
  // Takes the lowest number whose name is free: with 1 and 3 in use the new entry gets 2.
  for (int n = 1;; ++n) {
    char text[60];
    std::snprintf(text, sizeof text, pattern, n);
    bool used = false;
    for (const DialEntry& e : g_list.entries) used = used || e.name == text;
    if (!used) {
      name = text;
      break;
    }
  }
  DialEntry e;
  e.rate = currentRate();
  e.name = name;
  e.phone = "555-1212";
  e.user_id = " ";
  g_list.entries.push_back(e);
  g_list.current = int(g_list.entries.size()) - 1;
  fillNames(dialog);
  showEntry(dialog);
  enableRemove(dialog);
  // Reads the entry back from the controls, so the list holds exactly what fieldsOf returns and
  // askToSave finds no difference until the user edits something.
  store(dialog);
  saveList();
}

void removeEntry(HWND dialog) {
  if (g_list.entries.size() < 2) return;
  char pattern[80], text[200];
  moduleString(IDS_DIAL_REMOVE_QUESTION, pattern, sizeof pattern);
  std::snprintf(text, sizeof text, pattern, g_list.entries[size_t(g_list.current)].name.c_str());
  if (MessageBox(dialog, text, moduleState().title, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK) {
    g_list.entries.erase(g_list.entries.begin() + g_list.current);
    // After the erase the same index names the entry that followed. Only removing the last one
    // needs a step back: with three entries and current 2, two remain and current becomes 1.
    if (g_list.current >= int(g_list.entries.size())) g_list.current = int(g_list.entries.size()) - 1;
    fillNames(dialog);
    showEntry(dialog);
    store(dialog);
    saveList();
  }
  enableRemove(dialog);
  // The Remove button may just have been disabled, and a disabled control must not keep the
  // keyboard focus.
  SetFocus(GetDlgItem(dialog, IDC_DIAL_NAMES));
}

// Changes only the path on display; the entry itself takes it when store runs.
void selectScript(HWND dialog) {
  char file[128] = {};
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dialog;
  // Pairs of label and pattern, ended by an empty string; the literal's own closing NUL supplies
  // that end.
  ofn.lpstrFilter = "Scripts (*.scr)\0*.scr\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrTitle = "Terminal";
  ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  if (!GetOpenFileName(&ofn)) return;
  g_list.script = file;
  showScriptName(dialog);
}

// Adds the items before the list is shown, since a selection can only be set on items that exist.
// Their order fixes the indexes used by showEntry and fieldsOf.
void initList(HWND dialog) {
  CENTERDLG(dialog);
  for (uint16_t r : kRates) {
    char text[12];
    std::snprintf(text, sizeof text, "%d", int(r));
    addText(dialog, IDC_DIAL_RATE, text);
  }
  // The item index is the parity value stored in the file, so the three string IDs must be
  // consecutive: none, odd, even.
  for (UINT i = 0; i < 3; ++i) {
    char text[20];
    addText(dialog, IDC_DIAL_PARITY, moduleString(IDS_PARITY_FIRST + i, text, sizeof text));
  }
  addText(dialog, IDC_DIAL_WORD_LENGTH, "7");
  addText(dialog, IDC_DIAL_WORD_LENGTH, "8");
  addText(dialog, IDC_DIAL_STOP_BITS, "1");
  addText(dialog, IDC_DIAL_STOP_BITS, "2");
  if (loadList()) {
    fillNames(dialog);
    showEntry(dialog);
  }
  enableRemove(dialog);
}

}  // namespace

void hangUp() {
  TermState& t = termState();
  if (!t.connected) return;
  abortTransfer();
  writePort("+++", 3);
  // The modem takes its escape after a second of silence; the wait also ends when the
  // line is dropped meanwhile.
  const DWORD start = t.ticks;
  // The unsigned difference stays right when the tick counter wraps. timerTick counts before its
  // tick_running check, so the count advances even when this wait was entered from within a tick,
  // as long as messages are dispatched here.
  while (t.connected && t.ticks - start < DWORD(kHangUpTicks)) {
    WaitMessage();
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  // If the port was closed during the wait, writePort sends nothing.
  writePort("ATH\r", 4);
}

// The port stays open; only the online state and its clock are reset, at once rather than when
// followCarrier sees the carrier drop.
void hangUpCommand() {
  TermState& t = termState();
  if (!t.connected) return;
  hangUp();
  t.online = false;
  t.online_ms = 0;
  repaintStatus();
}

void dialCommand() {
  // Nonzero includes the negative state of a transfer that is just ending.
  if (termState().transfer_state != 0) return;
  const ModuleState& m = moduleState();
  if (DialogBox(m.module_instance, MAKEINTRESOURCE(IDD_DIAL), m.terminal, DLGPROC(DIALDLGPROC)) != 1) return;
  char command[40];
  // Number 555-1212 with tone gives "ATDT555-1212" and a carriage return. The longest command is 3
  // + 1 + 24 + 1 characters and a NUL, 30 bytes.
  std::snprintf(command, sizeof command, "ATD%c%s\r", g_dial.tone ? 'T' : 'P', g_dial.number);
  writePort(command, int(std::strlen(command)));
}

}  // namespace kvterm

using namespace kvterm;

// Edits the number and mode in g_dial. It returns 1 only for an accepted number, which is
// dialCommand's sign to dial.
BOOL DIALDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_INITDIALOG:
      CENTERDLG(dialog);
      SendDlgItemMessage(dialog, IDC_DIAL_NUMBER, EM_LIMITTEXT, sizeof g_dial.number - 1, 0);
      SetDlgItemText(dialog, IDC_DIAL_NUMBER, g_dial.number);
      CheckRadioButton(dialog, IDC_DIAL_TONE, IDC_DIAL_PULSE, g_dial.tone ? IDC_DIAL_TONE : IDC_DIAL_PULSE);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDC_DIAL_TONE:
        case IDC_DIAL_PULSE:
          CheckRadioButton(dialog, IDC_DIAL_TONE, IDC_DIAL_PULSE, int(wParam));
          return TRUE;
        case IDOK: {
          // Read into a local buffer, so an empty field leaves the previous number untouched and
          // the dialog open.
          char number[sizeof g_dial.number] = {};
          GetDlgItemText(dialog, IDC_DIAL_NUMBER, number, sizeof number);
          if (!number[0]) {
            MessageBeep(0);
            return TRUE;
          }
          std::memcpy(g_dial.number, number, sizeof number);
          g_dial.tone = IsDlgButtonChecked(dialog, IDC_DIAL_TONE) != 0;
          EndDialog(dialog, 1);
          returnFocus();
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, 0);
          returnFocus();
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

BOOL DIALLISTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      initList(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDC_DIAL_NAMES:
          if (HIWORD(lParam) == LBN_SELCHANGE && !g_list.entries.empty()) {
            // The box has already moved to the new entry while current and the controls still
            // belong to the old one. The index is therefore read first, the old entry saved next,
            // and only then does current change.
            const int index = int(int16_t(SendDlgItemMessage(dialog, IDC_DIAL_NAMES, LB_GETCURSEL, 0, 0)));
            askToSave(dialog);
            if (index >= 0 && index < int(g_list.entries.size())) g_list.current = index;
            // Saving may have renamed the old entry, so the names are rebuilt too.
            fillNames(dialog);
            showEntry(dialog);
          }
          return TRUE;
        case IDC_DIAL_SELECT_SCRIPT:
          selectScript(dialog);
          return TRUE;
        case IDC_DIAL_SAVE:
          if (g_list.entries.empty()) return TRUE;
          store(dialog);
          saveList();
          fillNames(dialog);
          showEntry(dialog);
          return TRUE;
        case IDC_DIAL_NEW:
          newEntry(dialog);
          return TRUE;
        case IDC_DIAL_REMOVE:
          removeEntry(dialog);
          return TRUE;
        case IDCANCEL:
          askToSave(dialog);
          g_list.entries.clear();
          EndDialog(dialog, 0);
          returnFocus();
          return TRUE;
        // Swallows OK, so pressing Enter in a field does not close the dialog.
        case IDOK:
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

BOOL LOGONDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      CENTERDLG(dialog);
      if (loadList()) fillNames(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDC_DIAL_NAMES: {
          const int index = int(int16_t(SendDlgItemMessage(dialog, IDC_DIAL_NAMES, LB_GETCURSEL, 0, 0)));
          if (index >= 0 && index < int(g_list.entries.size())) g_list.current = index;
          // A single click only selects; a double click goes on as OK does.
          if (HIWORD(lParam) != LBN_DBLCLK) return TRUE;
          [[fallthrough]];
        }
        case IDOK: {
          if (!g_list.entries.empty()) {
            // A copy, because the list is cleared before startScript uses the fields.
            const DialEntry e = g_list.entries[size_t(g_list.current)];
            const std::string script = e.script.empty() ? "dial.scr" : e.script;
            OFSTRUCT of{};
            const HFILE file = OpenFile(script.c_str(), &of, OF_READ);
            g_list.entries.clear();
            EndDialog(dialog, 1);
            returnFocus();
            // A script that cannot be opened starts nothing, without a word.
            if (file != HFILE_ERROR)
              startScript(file, script.c_str(), e.rate, e.parity, e.data_bits, e.stop_bits, e.phone.c_str(),
                          e.user_id.c_str());
            return TRUE;
          }
          // With no entries, OK just closes the dialog and starts nothing.
          g_list.entries.clear();
          EndDialog(dialog, 1);
          returnFocus();
          return TRUE;
        }
        case IDCANCEL:
          g_list.entries.clear();
          EndDialog(dialog, 0);
          returnFocus();
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}
