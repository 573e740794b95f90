// The dialogs that change the terminal's options without touching the line:
// Communications Settings, Terminal Setup, File Transfer Preferences and the protocol
// choice of Receive File and Send File.
#include <kvutil.h>
#include <w16/windows.h>

#include <cstdio>

#include "term_ids.h"
#include "term_module.h"

namespace kvterm {
namespace {

// Moves option values between the shared terminal state and dialog controls: the dialog procedures
// fill their controls on WM_INITDIALOG and store the answers on OK, or on Save where there is one.
// Lists are tied to values by position alone, so the order in which entries are added must match
// the arithmetic that reads the selection. Communications Settings edits a copy of the device
// control block and hands it to applyPortSettings, while the strip and add boxes write to the live
// settings as they are clicked. runDialog returns nothing, so callers find the answers in
// termState().
constexpr UINT kRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200};

// Filled by fillSettings and completed by takeSettings; block fields without a control keep the
// values they had when the dialog opened.
DCB g_copy;
// Holds the radio choice until OK, so Cancel in Terminal Setup leaves the emulation as it was.
int16_t g_emulation_choice = kAnsi;

// A missing string still adds an (empty) entry, which keeps the positions of the later ones. The
// lists must not be sorted, as the readers count on insertion order.
void addString(HWND dialog, int control, UINT id) {
  char text[40];
  SendDlgItemMessage(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(moduleString(id, text, sizeof text)));
}

void addText(HWND dialog, int control, const char* text) {
  SendDlgItemMessage(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

void select(HWND dialog, int control, int index) { SendDlgItemMessage(dialog, control, CB_SETCURSEL, index, 0); }

// With nothing selected the answer is CB_ERR; narrowing to 16 bits first turns a result of 0xFFFF
// into -1, which the callers' range tests expect.
int selected(HWND dialog, int control) { return int(int16_t(SendDlgItemMessage(dialog, control, CB_GETCURSEL, 0, 0))); }

// Entry 0 stands for kProtocolAscii and the next three for the values following it, so the strings
// must stay in the order of those constants.
void fillProtocols(HWND dialog) {
  for (UINT i = 0; i < 4; ++i) addString(dialog, IDC_PROTOCOL, IDS_PROTOCOL_FIRST + i);
  select(dialog, IDC_PROTOCOL, termState().settings.protocol - kProtocolAscii);
}

// With no selection the stored protocol stays as it was and the result is false; the dialogs here
// ignore that and close or save all the same.
bool takeProtocol(HWND dialog) {
  const int index = selected(dialog, IDC_PROTOCOL);
  if (index < 0 || index > 3) return false;
  termState().settings.protocol = int16_t(kProtocolAscii + index);
  return true;
}

void returnFocus() {
  if (HWND screen = moduleState().screen) SetFocus(screen);
}

// One option of a strip-or-add pair: a click toggles it; set, it clears its partner.
void togglePair(HWND dialog, int control, bool& option, int partner, bool& partner_option) {
  // The reference is to the live setting, which is why takeSettings does not read these four
  // boxes. Both options of a pair may be off, but a click never leaves both on.
  option = !option;
  CheckDlgButton(dialog, control, option);
  if (option) {
    partner_option = false;
    CheckDlgButton(dialog, partner, 0);
  }
}

// The same rule for settings kept as 16-bit numbers; any nonzero value counts as set and becomes 0
// on the next click.
void togglePair16(HWND dialog, int control, int16_t& option, int partner, int16_t& partner_option) {
  option = option ? 0 : 1;
  CheckDlgButton(dialog, control, option);
  if (option) {
    partner_option = 0;
    CheckDlgButton(dialog, partner, 0);
  }
}

void fillSettings(HWND dialog) {
  const TermState& t = termState();
  g_copy = t.block;
  // In this dialog Id carries the port's index, 0 to 3 for COM1 to COM4, taken from the state and
  // not from the block.
  g_copy.Id = BYTE(t.port_number);
  // A rate that is not in the table shows as entry 2, 1200.
  int rate_index = 2;
  for (int k = 0; k < 7; ++k) {
    char text[12];
    std::snprintf(text, sizeof text, "%d", int(kRates[k]));
    addText(dialog, IDC_BAUD, text);
    if (kRates[k] == g_copy.BaudRate) rate_index = k;
  }
  select(dialog, IDC_BAUD, rate_index);
  for (UINT i = 0; i < 3; ++i) addString(dialog, IDC_PARITY, IDS_PARITY_FIRST + i);
  // Values above 2 have no entry in the list and show as "None", so a later OK stores 0 for them.
  select(dialog, IDC_PARITY, g_copy.Parity <= 2 ? g_copy.Parity : 0);
  addText(dialog, IDC_WORD_LENGTH, "7");
  addText(dialog, IDC_WORD_LENGTH, "8");
  select(dialog, IDC_WORD_LENGTH, g_copy.ByteSize == 7 ? 0 : 1);
  addText(dialog, IDC_STOP_BITS, "1");
  addText(dialog, IDC_STOP_BITS, "2");
  // The block codes stop bits as 0 for one and 2 for two; 1 means one and a half, which has no
  // entry and shows as "1".
  select(dialog, IDC_STOP_BITS, g_copy.StopBits == 2 ? 1 : 0);
  for (UINT i = 0; i < 4; ++i) addString(dialog, IDC_PORT, IDS_PORT_NAME_FIRST + i);
  select(dialog, IDC_PORT, t.port_number);
  addString(dialog, IDC_DUPLEX, IDS_HALF);
  addString(dialog, IDC_DUPLEX, IDS_FULL);
  select(dialog, IDC_DUPLEX, t.settings.full_duplex ? 1 : 0);
  CheckDlgButton(dialog, IDC_XON_XOFF, g_copy.fInX);
  CheckDlgButton(dialog, IDC_RECEIVE_STRIP, t.settings.receive_strips_lf);
  CheckDlgButton(dialog, IDC_RECEIVE_ADD, t.settings.receive_adds_lf);
  CheckDlgButton(dialog, IDC_TRANSMIT_STRIP, t.settings.transmit_strips_lf);
  CheckDlgButton(dialog, IDC_TRANSMIT_ADD, t.settings.transmit_adds_lf);
}

void takeSettings(HWND dialog) {
  TermState& t = termState();
  const int rate = selected(dialog, IDC_BAUD);
  // Position 5 gives 9600, for example; no selection (-1) gives 1200, the same value as entry 2.
  g_copy.BaudRate = UINT(rate >= 0 && rate <= 6 && rate != 2 ? kRates[rate] : 1200);
  const int parity = selected(dialog, IDC_PARITY);
  g_copy.Parity = BYTE(parity >= 0 && parity <= 2 ? parity : 0);
  g_copy.ByteSize = BYTE(selected(dialog, IDC_WORD_LENGTH) == 0 ? 7 : 8);
  // List position 1 is the text "2" and becomes code 2; position 0 or no selection becomes code 0,
  // one stop bit.
  g_copy.StopBits = BYTE(selected(dialog, IDC_STOP_BITS) == 1 ? 2 : 0);
  const int port = selected(dialog, IDC_PORT);
  g_copy.Id = BYTE(port >= 0 && port <= 3 ? port : 0);
  // "Half" was added first, so position 1 is full duplex and no selection counts as half.
  t.settings.full_duplex = selected(dialog, IDC_DUPLEX) == 1;
  const bool xon = IsDlgButtonChecked(dialog, IDC_XON_XOFF) != 0;
  t.settings.xon_xoff = xon;
  // One box governs both directions, although fillSettings shows the state of fInX alone.
  g_copy.fOutX = g_copy.fInX = xon ? 1 : 0;
  applyPortSettings(g_copy);
  repaintStatus();
}

}  // namespace

// Returns only after the procedure has called EndDialog; the value given there is dropped, so OK
// and Cancel look alike to the caller.
void runDialog(int id, DLGPROC procedure) {
  const ModuleState& m = moduleState();
  DialogBox(m.module_instance, MAKEINTRESOURCE(id), m.terminal, procedure);
}

}  // namespace kvterm

using namespace kvterm;

BOOL SETTINGDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  TerminalSettings& o = termState().settings;
  switch (message) {
    case WM_INITDIALOG:
      CENTERDLG(dialog);
      fillSettings(dialog);
      return TRUE;
    case WM_COMMAND:
      // In 16-bit Windows wParam is the bare control number; the notification code travels in the
      // high word of lParam.
      switch (wParam) {
        case IDC_RECEIVE_STRIP:
          togglePair(dialog, IDC_RECEIVE_STRIP, o.receive_strips_lf, IDC_RECEIVE_ADD, o.receive_adds_lf);
          return TRUE;
        case IDC_RECEIVE_ADD:
          togglePair(dialog, IDC_RECEIVE_ADD, o.receive_adds_lf, IDC_RECEIVE_STRIP, o.receive_strips_lf);
          return TRUE;
        case IDC_TRANSMIT_STRIP:
          togglePair(dialog, IDC_TRANSMIT_STRIP, o.transmit_strips_lf, IDC_TRANSMIT_ADD, o.transmit_adds_lf);
          return TRUE;
        case IDC_TRANSMIT_ADD:
          togglePair(dialog, IDC_TRANSMIT_ADD, o.transmit_adds_lf, IDC_TRANSMIT_STRIP, o.transmit_strips_lf);
          return TRUE;
        case IDC_XON_XOFF:
          // Only the box changes here; the setting and the block follow when takeSettings reads
          // it.
          CheckDlgButton(dialog, IDC_XON_XOFF, !IsDlgButtonChecked(dialog, IDC_XON_XOFF));
          return TRUE;
        case IDOK:
          takeSettings(dialog);
          EndDialog(dialog, 1);
          returnFocus();
          return TRUE;
        case IDC_SAVE: {
          _SETWAITCURSOR(dialog);
          // Save applies the values just as OK does but leaves the dialog open. It has to come
          // before the block is copied below, so that the file receives the state after applying.
          takeSettings(dialog);
          TermState& t = termState();
          DCB saved = t.block;
          // The saved block gets the port index in place of whatever Id the block in use holds.
          saved.Id = BYTE(t.port_number);
          saveConnectionSettings(t.settings, moduleState().title, saved);
          _RESTORECURSOR(dialog);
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

BOOL TERMSETTINGDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_INITDIALOG:
      CENTERDLG(dialog);
      g_emulation_choice = termState().emulation;
      // The three buttons have consecutive numbers in the order of the emulation values: kAnsi + 2
      // checks 100 + 2, IDC_VT102. A new emulation must extend both sequences together.
      CheckRadioButton(dialog, IDC_ANSI, IDC_VT102, IDC_ANSI + (g_emulation_choice - kAnsi));
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDC_ANSI:
        case IDC_TTY:
        case IDC_VT102:
          CheckRadioButton(dialog, IDC_ANSI, IDC_VT102, int(wParam));
          g_emulation_choice = int16_t(kAnsi + (int(wParam) - IDC_ANSI));
          return TRUE;
        case IDOK:
          // The new emulation is stored before the display is cleared, and the caret is placed
          // last, once the focus has gone back to the screen.
          termState().emulation = g_emulation_choice;
          clearDisplay();
          EndDialog(dialog, 1);
          returnFocus();
          placeCaret();
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

BOOL ASCIISETTINGDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  TerminalSettings& o = termState().settings;
  switch (message) {
    case WM_INITDIALOG: {
      CENTERDLG(dialog);
      char text[12];
      std::snprintf(text, sizeof text, "%u", unsigned(o.char_delay));
      SetDlgItemText(dialog, IDC_LINE_DELAY, text);
      CheckDlgButton(dialog, IDC_ASCII_STRIP_TRANSMIT, o.ascii_strip_transmit_lf);
      CheckDlgButton(dialog, IDC_ASCII_STRIP_RECEIVE, o.ascii_strip_receive_lf);
      CheckDlgButton(dialog, IDC_ASCII_ADD_RECEIVE, o.ascii_add_receive_lf);
      fillProtocols(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case IDC_ASCII_ADD_RECEIVE:
          togglePair16(dialog, IDC_ASCII_ADD_RECEIVE, o.ascii_add_receive_lf, IDC_ASCII_STRIP_RECEIVE,
                       o.ascii_strip_receive_lf);
          return TRUE;
        case IDC_ASCII_STRIP_RECEIVE:
          togglePair16(dialog, IDC_ASCII_STRIP_RECEIVE, o.ascii_strip_receive_lf, IDC_ASCII_ADD_RECEIVE,
                       o.ascii_add_receive_lf);
          return TRUE;
        case IDC_ASCII_STRIP_TRANSMIT:
          o.ascii_strip_transmit_lf = o.ascii_strip_transmit_lf ? 0 : 1;
          CheckDlgButton(dialog, IDC_ASCII_STRIP_TRANSMIT, o.ascii_strip_transmit_lf);
          return TRUE;
        case IDC_PROTOCOL:
          // A double-click on an entry acts as OK; other notifications of the list, such as a
          // changed selection, are left unhandled.
          if (HIWORD(lParam) != CBN_DBLCLK) return FALSE;
          [[fallthrough]];
        case IDOK: {
          char text[12] = {};
          // The buffer starts zeroed, so an empty field reaches lineDelayOf as an empty string.
          GetDlgItemText(dialog, IDC_LINE_DELAY, text, sizeof text);
          o.char_delay = lineDelayOf(text);
          takeProtocol(dialog);
          EndDialog(dialog, 1);
          returnFocus();
          return TRUE;
        }
        case IDC_SAVE: {
          // The delay is read as OK reads it, so that what is saved is what is shown.
          char text[12] = {};
          GetDlgItemText(dialog, IDC_LINE_DELAY, text, sizeof text);
          o.char_delay = lineDelayOf(text);
          takeProtocol(dialog);
          saveTransferSettings(o, moduleState().title);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

BOOL PROTOCOLDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      CENTERDLG(dialog);
      fillProtocols(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDC_PROTOCOL:
          // The same shortcut as in the preferences: a double-click falls through to OK, which
          // reads the entry just chosen.
          if (HIWORD(lParam) != CBN_DBLCLK) return FALSE;
          [[fallthrough]];
        case IDOK:
          takeProtocol(dialog);
          EndDialog(dialog, 1);
          returnFocus();
          return TRUE;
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
