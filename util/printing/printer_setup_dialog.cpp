// The Printer Setup dialog: every installed device once per port, as "name on port".
#include <kvutil.h>
#include <w16/windows.h>

#include "core/library_state.h"
#include "core/library_text.h"
#include "printing/print_strings.h"
#include "printing/printer_setting.h"

#include <string>
#include <vector>

namespace kvutil {

// Splits "name on port" at the last " on ", so a device name containing " on " still
// works; leading blanks of the port are skipped. False without a separator.
KVUTIL_INTERNAL bool split_printer_entry(const std::string& text, const std::string& on,
                                         std::string* name, std::string* port) {
  // An empty separator would match at the end of the text and give the whole text as name with an
  // empty port, so it is refused. For "Printer on Desk on  LPT2:" and " on " the last match is at
  // 15, which gives the name "Printer on Desk".
  const size_t at = text.rfind(on);
  if (at == std::string::npos || on.empty()) return false;
  *name = text.substr(0, at);
  // Starts past the separator: in that example at 19, where one more blank is skipped and the port
  // "LPT2:" begins at 20.
  size_t start = at + on.size();
  while (start < text.size() && text[start] == ' ') ++start;
  *port = text.substr(start);
  return true;
}

}  // namespace kvutil

namespace {

constexpr int kPrinterList = 101;
constexpr int kSetupButton = 100;

// LB_ERR means that the setting has no entry in the list; choose() then takes whatever entry is
// selected as a change.
int g_initial = LB_ERR;  // the entry of the setting when the dialog started

// The same loaded separator joins the entries in fill_list() and splits them again later, so both
// sides agree whatever the string resource holds.
std::string on_text() {
  char on[16];
  kvutil::load_library_string(IDS_PRINTER_ON, on, sizeof on);
  return on;
}

std::vector<std::string> device_names() {
  std::vector<char> keys(4096);
  // A null key asks for the names of all keys in the section, each ended by a NUL; the keys of
  // "devices" are the device names.
  const int length = GetProfileString("devices", nullptr, "", keys.data(), static_cast<int>(keys.size()));
  std::vector<std::string> names;
  for (int i = 0; i < length;) {
    const std::string name(keys.data() + i);
    if (name.empty()) break;
    names.push_back(name);
    // Steps over the name and its NUL: after "Laser" at 0 the next name starts at 6.
    i += static_cast<int>(name.size()) + 1;
  }
  return names;
}

// Gives an empty string when nothing is selected; split_printer_entry() then finds no separator,
// so callers need no check of their own.
std::string selected_text(HWND dialog) {
  const HWND list = GetDlgItem(dialog, kPrinterList);
  const LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) return {};
  const LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length <= 0) return {};
  // One byte more than the text, for the NUL that LB_GETTEXT writes; the resize below drops it
  // again.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

void fill_list(HWND dialog) {
  const HWND list = GetDlgItem(dialog, kPrinterList);
  const std::string on = on_text();
  kvutil::PrinterSetting setting;
  const bool has_setting = kvutil::read_printer_setting(&setting);
  // Built exactly like the entries below, so a plain comparison finds the setting's entry.
  const std::string current = setting.device + on + setting.port;
  g_initial = LB_ERR;
  for (const std::string& name : device_names()) {
    const std::string entry = kvutil::device_entry(name);
    for (const std::string& port : kvutil::device_ports(entry.c_str())) {
      const std::string text = name + on + port;
      const LRESULT index = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      if (has_setting && text == current) g_initial = static_cast<int>(index);
    }
  }
  // Sorted lists move entries as they come: find the setting's entry again.
  if (g_initial != LB_ERR) {
    const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      // selected_text() reads the current selection, so each entry is selected in turn. Selecting
      // by message sends the dialog no LBN_SELCHANGE.
      SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      if (selected_text(dialog) == current) {
        g_initial = static_cast<int>(i);
        break;
      }
    }
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(g_initial), 0);
  }
  // Setup works on the selected entry, so the button stays disabled until there is one;
  // LBN_SELCHANGE enables it later.
  EnableWindow(GetDlgItem(dialog, kSetupButton), g_initial != LB_ERR);
}

// Writes the setting when an entry other than the initial one is selected, and closes the dialog
// with IDOK in either case.
void choose(HWND dialog) {
  const HWND list = GetDlgItem(dialog, kPrinterList);
  const LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
  std::string name, port;
  if (index != LB_ERR && index != g_initial &&
      kvutil::split_printer_entry(selected_text(dialog), on_text(), &name, &port)) {
    const HCURSOR old = SetCursor(kvutil::g_library.wait_cursor ? kvutil::g_library.wait_cursor
                                                                : LoadCursor(0, IDC_WAIT));
    // The entry's text does not hold the driver, so it is looked up by device name. "Laser on
    // LPT1:" with the device entry "DRV,LPT1:" is stored as "Laser,DRV,LPT1:", the form
    // parse_printer_setting() reads.
    const std::string driver = kvutil::device_driver(kvutil::device_entry(name).c_str());
    const std::string value = name + "," + driver + "," + port;
    _WRITEPRIVATEPROFILESTRING("printer", "device", value.c_str());
    const HWND owner = GetParent(dialog);
    // Sent after the write, so that an owner which reads the setting while handling the message
    // gets the new printer.
    if (owner) SendMessage(owner, WM_DEVMODECHANGE, 0, 0);
    SetCursor(old);
  }
  EndDialog(dialog, IDOK);
}

}  // namespace

extern "C" {

W16EXPORT BOOL PRINTERSETUPDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      fill_list(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          choose(dialog);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case kPrinterList:
          if (HIWORD(lParam) == LBN_DBLCLK) {
            choose(dialog);
          } else if (HIWORD(lParam) == LBN_SELCHANGE) {
            EnableWindow(GetDlgItem(dialog, kSetupButton),
                         SendMessage(GetDlgItem(dialog, kPrinterList), LB_GETCURSEL, 0, 0) != LB_ERR);
          }
          return TRUE;
        // Runs the driver's setup for the selected entry, chosen or not; the dialog stays open and
        // the setting is not written.
        case kSetupButton: {
          std::string name, port;
          if (kvutil::split_printer_entry(selected_text(dialog), on_text(), &name, &port)) {
            kvutil::run_driver_setup(dialog, name, port);
          }
          return TRUE;
        }
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// Modal: returns once choose() or Cancel has ended the dialog. Its result is dropped; the owner
// hears of a new printer through WM_DEVMODECHANGE.
W16EXPORT void _PRINTERMODE(HWND owner) {
  DialogBox(kvutil::library_instance(), MAKEINTRESOURCE(4), owner, PRINTERSETUPDLGPROC);
}

}  // extern "C"
