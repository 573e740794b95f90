// The terminal window (the module's MDI child), its classes, the status line, the strips
// and the hand-over of menu, accelerators, palette and strips to the frame.
#include <allocate_error_reports.h>
#include <kvutil.h>
#include <module_protocol.h>
#include <w16/windows.h>

#include <cstdio>
#include <cstring>
#include <iterator>

#include "term_ids.h"
#include "term_module.h"

namespace kvterm {
namespace {

// The strip items below point into these buffers, so they must outlive the strips and be filled
// before a strip is created.
char g_strip_text[5][20];
char g_cancel_text[20];
bool g_strip_texts_ready = false;
bool g_cancel_text_ready = false;

// The text buffers are numbered in the order of the string resources that createMainStrip loads
// from IDS_STRIP_SETUP on. A further text button needs its own buffer, string and loop step.
StripItem g_strip_items[] = {
    {0, STRIP_LATCH_PICTURE, CMD_CONNECT, {6010, 0, 0}, 1, 12, 12, nullptr},
    {0, STRIP_GAP, WORD(-1), {0, 0, 0}, 1, 2, 12, nullptr},
    {0, STRIP_PUSH, CMD_MODEM_SETTINGS, {0, 0, 0}, 1, 24, 12, g_strip_text[0]},
    {0, STRIP_PUSH, CMD_TERMINAL_SETTINGS, {0, 0, 0}, 1, 24, 12, g_strip_text[1]},
    {0, STRIP_GAP, WORD(-1), {0, 0, 0}, 1, 2, 12, nullptr},
    {0, STRIP_PUSH, CMD_ECHO, {0, 0, 0}, 1, 24, 12, g_strip_text[2]},
    {0, STRIP_GAP, WORD(-1), {0, 0, 0}, 1, 2, 12, nullptr},
    {0, STRIP_PUSH, CMD_LOG_ON, {0, 0, 0}, 1, 24, 12, g_strip_text[3]},
    {0, STRIP_PUSH, CMD_DIAL, {0, 0, 0}, 1, 24, 12, g_strip_text[4]},
    {0, STRIP_PICTURE, CMD_HANGUP, {6001, 6002, 6003}, 1, 24, 12, nullptr},
    {0, STRIP_GAP, WORD(-1), {0, 0, 0}, 1, 2, 12, nullptr},
    {0, STRIP_PICTURE, CMD_RECEIVE, {6007, 6008, 6009}, 1, 24, 12, nullptr},
    {0, STRIP_PICTURE, CMD_SEND, {6004, 6005, 6006}, 1, 24, 12, nullptr},
};
StripCreateRecord g_strip_record = {WORD(std::size(g_strip_items)), g_strip_items, 0};

StripItem g_cancel_items[] = {
    {0, STRIP_GAP, WORD(-1), {0, 0, 0}, 1, 4, 16, nullptr},
    {0, STRIP_PUSH, CMD_ABORT, {0, 0, 0}, 1, 24, 12, g_cancel_text},
};
StripCreateRecord g_cancel_record = {WORD(std::size(g_cancel_items)), g_cancel_items, 0};

// The items that only make sense on a connected line.
constexpr UINT kLineItems[] = {CMD_ECHO, CMD_LOG_ON, CMD_DIAL, CMD_HANGUP, CMD_RECEIVE, CMD_SEND};

// Creates the strip as a child of the frame with no size of its own; the record travels as the
// creation parameter.
HWND makeStrip(StripCreateRecord& record) {
  const ModuleState& m = moduleState();
  return CreateWindow("buttonStrip", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m.frame_window, 0,
                      m.frame_instance, &record);
}

// Replaces m.strip without looking at its old value. Callers either have no strip yet or have
// already told the frame to take the current one off.
void createMainStrip() {
  ModuleState& m = moduleState();
  if (!g_strip_texts_ready) {
    for (int i = 0; i < 5; ++i) moduleString(UINT(IDS_STRIP_SETUP + i), g_strip_text[i], 20);
    g_strip_texts_ready = true;
  }
  m.strip = makeStrip(g_strip_record);
  m.strip_is_cancel = false;
}

// Packs the value into the low word and the strip command into the high word, with the item's
// command id as wParam. Without a strip nothing is sent.
void stripCommand(UINT item, UINT command, int value) {
  const ModuleState& m = moduleState();
  if (m.strip) SendMessage(m.strip, WM_COMMAND, item, MAKELONG(value, command));
}

LRESULT frameSend(UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessage(moduleState().frame_window, message, wParam, lParam);
}

// The low word is the strip height and the high word the module index, as the frame messages for
// the control strip are sent here.
LPARAM stripLong() { return MAKELONG(kStripHeight, moduleState().module_index); }

void paintStatus(HWND window) {
  const ModuleState& m = moduleState();
  TermState& t = termState();
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  // With the frame minimized nothing is drawn, but BeginPaint and EndPaint still run, or Windows
  // would keep sending WM_PAINT.
  if (!IsIconic(m.frame_window)) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
    SetBkMode(dc, TRANSPARENT);
    RECT client;
    GetClientRect(window, &client);
    int x = 0;
    // Draws one field and the separator after it, then leaves x at the separator. From x = 0 a
    // text 40 pixels wide starts at 5 and its line stands at 5 + 40 + 6 = 51.
    auto field = [&](const char* text) {
      const int length = int(std::strlen(text));
      TextOut(dc, x + 5, 2, text, length);
      SIZE size{};
      GetTextExtentPoint(dc, text, length, &size);
      x += 5 + size.cx + 6;
      MoveTo(dc, x, 0);
      LineTo(dc, x, client.bottom);
    };
    char text[80], a[40];
    if (!t.connected) {
      field(moduleString(IDS_NO_PORT, text, sizeof text));
    } else {
      std::snprintf(text, sizeof text, "%s%d", moduleString(IDS_COM, a, sizeof a), t.block.Id + 1);
      field(text);
      constexpr UINT kRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200};
      // The table runs parallel to the strings from IDS_RATE_FIRST on: 1200 is entry 2 and takes
      // the third string. A rate outside the table gets no field.
      for (int i = 0; i < 7; ++i)
        if (t.block.BaudRate == kRates[i]) field(moduleString(UINT(IDS_RATE_FIRST + i), text, sizeof text));
      std::snprintf(text, sizeof text, "%s, %d, %d",
                    moduleString(UINT(IDS_PARITY_FIRST + (t.block.Parity <= 2 ? t.block.Parity : 0)), a, sizeof a),
                    int(t.block.ByteSize), t.block.StopBits == 2 ? 2 : 1);
      field(text);
      field(moduleString(t.settings.full_duplex ? IDS_FULL : IDS_HALF, text, sizeof text));
      if (t.capture != 0) field(moduleString(IDS_CAPTURE_ON, text, sizeof text));
      // A second line two pixels on closes the fields with a double rule.
      x += 2;
      MoveTo(dc, x, 0);
      LineTo(dc, x, client.bottom);
      // The clock begins where the fields end, and their widths change with the settings, so its
      // area is worked out again on each connected paint before the clock is drawn.
      t.clock_area = rectOf(x + 5, client.top + 2, client.right, client.bottom);
      if (t.online) drawOnlineClock(dc);
    }
    SelectObject(dc, old);
  }
  EndPaint(window, &ps);
}

void sizeTerminal(HWND window, LPARAM lParam) {
  const ModuleState& m = moduleState();
  // A zero size, or a call before the screen pane exists, leaves the layout as it is.
  if (!lParam || !m.screen) return;
  InvalidateRect(window, nullptr, TRUE);
  // The script pane is the top 50 pixels; the transfer pane the strip below it, 4 line
  // heights for plain text and 7 for the binary protocols; the screen under both.
  int pane_height = 0;
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  const int char_width = tm.tmMaxCharWidth, line_height = tm.tmHeight + tm.tmExternalLeading;
  const int frame = GetSystemMetrics(SM_CXFRAME), scroll = GetSystemMetrics(SM_CXVSCROLL);
  // The screen pane gets the smallest of the window's width, the display's width plus two frames,
  // and 80 columns plus scroll bar and frames.
  const int width = std::min<int>(LOWORD(lParam), std::min(GetSystemMetrics(SM_CXSCREEN) + 2 * frame,
                                                           kColumns * char_width + scroll + 2 * frame));
  // Each pane present pushes the next one down through pane_height. With a 50-pixel script pane,
  // 16-pixel lines and a binary transfer, the screen starts at 50 + 7 * 16 = 162.
  if (HWND script = scriptPane()) {
    MoveWindow(script, 0, 0, LOWORD(lParam), kScriptPaneHeight, TRUE);
    pane_height = kScriptPaneHeight;
  }
  if (m.pane) {
    const int lines = termState().transfer_kind == TransferKind::kBinary ? 7 : 4;
    MoveWindow(m.pane, 0, pane_height, LOWORD(lParam), lines * line_height, TRUE);
    pane_height += lines * line_height;
  }
  // At most 25 lines plus the scroll bar. When the panes take more than the window has, the result
  // is negative and is raised to 0 in the call below.
  const int height = std::min<int>(HIWORD(lParam) - pane_height, kScreenRows * line_height + scroll);
  MoveWindow(m.screen, 0, pane_height, width, std::max(height, 0), TRUE);
}

// Sets the items of a popup just before it opens, from the current state, so code that changes the
// connection or a transfer need not touch the menu. The position is the popup's place in the menu
// bar, so moving a popup means changing these cases.
void initMenuPopup(HMENU popup, int position) {
  const ModuleState& m = moduleState();
  const TermState& t = termState();
  const bool running = t.transfer_state != 0;
  auto enable = [&](UINT command, bool on) {
    EnableMenuItem(m.menu, command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
  };
  switch (position) {
    case 0:
      enable(CMD_RECEIVE, t.connected && !running);
      enable(CMD_SEND, t.connected && !running);
      enable(CMD_CAPTURE, t.connected && !running);
      // Unlike its neighbours this one stays available during a transfer, as long as the line is
      // connected and a capture exists.
      enable(CMD_PAUSE_CAPTURE, t.connected && t.capture != 0);
      break;
    case 1: {
      enable(CMD_COPY, !selectionEmpty() && !running);
      enable(CMD_PASTE, t.connected && IsClipboardFormatAvailable(CF_TEXT) && !running);
      break;
    }
    case 2:
      for (UINT command : {CMD_LOG_ON, CMD_DIAL, CMD_HANGUP, CMD_BREAK}) enable(command, t.connected && !running);
      break;
    case 4: {
      const bool visible = m.palette && _ISQBPALETTEVISIBLE(m.palette);
      CheckMenuItem(popup, CMD_FRAME_PALETTE, MF_BYCOMMAND | (visible ? MF_CHECKED : MF_UNCHECKED));
      break;
    }
    default:
      break;
  }
}

// Answers WM_CLOSE by shutting down the line, the transfer and the script and then minimizing; the
// window itself is not destroyed here.
void closeTerminal(HWND window) {
  TermState& t = termState();
  if (t.connected) {
    _SETWAITCURSOR(window);
    t.online = false;
    t.online_ms = 0;
    // The hang-up comes before the connect command, while the line is still marked as connected. A
    // minimized window skips it.
    if (!IsIconic(window)) hangUp();
    // Sent and not posted, so connectCommand has returned before the connection is tested again
    // below.
    SendMessage(window, WM_COMMAND, CMD_CONNECT, 0);
    _RESTORECURSOR(window);
  }
  abortTransfer();
  // Read again after the abort: a transfer still marked as running on a line that is no longer
  // connected is finished here.
  if (t.transfer_state != 0 && !t.connected) finishTransfer();
  stopScript(false);
  if (!IsIconic(window)) ShowWindow(window, SW_MINIMIZE);
  // Goes through command, which calls abortTransfer once more and then stopScript with true.
  SendMessage(window, WM_COMMAND, CMD_ABORT, 0);
}

void toggleEcho() {
  TermState& t = termState();
  // The echo mode stays fixed while a transfer runs.
  if (t.transfer_state != 0) return;
  t.settings.full_duplex = !t.settings.full_duplex;
  // The status line shows full or half duplex, so it must be drawn again.
  repaintStatus();
}

// Carries out menu, accelerator and strip commands alike. The running flag is taken once at the
// start and keeps the dialogs and the copy from starting during a transfer; several other commands
// pass straight to functions without that test.
void command(HWND window, UINT id) {
  TermState& t = termState();
  const bool running = t.transfer_state != 0;
  switch (id) {
    case CMD_CONNECT:
      connectCommand();
      break;
    case CMD_BREAK:
      sendBreak();
      break;
    case CMD_MODEM_SETTINGS:
      if (!running) runDialog(IDD_SETTINGS, DLGPROC(SETTINGDLGPROC));
      // The window is invalidated even when a running transfer kept the dialog from opening.
      InvalidateRect(window, nullptr, TRUE);
      break;
    case CMD_TERMINAL_SETTINGS:
      if (!running) runDialog(IDD_TERMINAL_SETUP, DLGPROC(TERMSETTINGDLGPROC));
      InvalidateRect(window, nullptr, TRUE);
      break;
    case CMD_TRANSFER_PREFERENCES:
      if (!running) runDialog(IDD_PREFERENCES, DLGPROC(ASCIISETTINGDLGPROC));
      InvalidateRect(window, nullptr, TRUE);
      break;
    case CMD_DOWNLOAD_DIRECTORY:
      if (!running) {
        char pattern[20];
        OFSTRUCT of{};
        _SELECTDIRDLG(window, moduleString(IDS_ALL_FILES, pattern, sizeof pattern),
                      t.settings.download_directory, &of);
      }
      InvalidateRect(window, nullptr, TRUE);
      break;
    case CMD_ECHO:
      toggleEcho();
      break;
    case CMD_CLEAR_DISPLAY:
      clearDisplay();
      break;
    case CMD_COPY:
      if (!running) copySelection();
      break;
    case CMD_DIAL:
      dialCommand();
      break;
    case CMD_HANGUP:
      hangUpCommand();
      break;
    case CMD_DIAL_LIST:
      if (!running) runDialog(IDD_DIAL_LIST, DLGPROC(DIALLISTDLGPROC));
      InvalidateRect(window, nullptr, TRUE);
      break;
    case CMD_LOG_ON:
      // Logging on needs a connected line as well as no running transfer.
      if (!running && t.connected) runDialog(IDD_LOG_ON, DLGPROC(LOGONDLGPROC));
      InvalidateRect(window, nullptr, TRUE);
      break;
    case CMD_RECEIVE:
    case CMD_SEND:
      transferCommand(id == CMD_RECEIVE);
      break;
    case CMD_PASTE:
      pasteToModem();
      break;
    case CMD_ABORT:
      abortTransfer();
      stopScript(true);
      break;
    case CMD_CAPTURE:
      captureCommand();
      break;
    case CMD_PAUSE_CAPTURE:
      pauseCaptureCommand();
      break;
    // The command id doubles as the id of the string resource with the characters to send, so each
    // keypad command needs a string of at most 7 characters under its own number.
    case CMD_KEYPAD_FIRST ... CMD_KEYPAD_LAST:
      if (t.connected && t.emulation == kVt102) {
        char text[8];
        moduleString(id, text, sizeof text);
        writePort(text, int(std::strlen(text)));
      }
      break;
    default:
      break;
  }
}

}  // namespace

// Rebuilds the size argument of a WM_SIZE from the client area and runs the same layout, for use
// when a pane appears or goes without the window changing size.
void layoutTerminal() {
  const ModuleState& m = moduleState();
  if (!m.terminal || IsIconic(m.terminal)) return;
  RECT client;
  GetClientRect(m.terminal, &client);
  sizeTerminal(m.terminal, MAKELONG(client.right, client.bottom));
}

// Ten vertical dialog units, each an eighth of the base height: a base height of 16 gives 20
// pixels.
int statusHeight() { return HIWORD(GetDialogBaseUnits()) * 10 / 8; }

void repaintStatus() {
  const ModuleState& m = moduleState();
  if (m.status) InvalidateRect(m.status, nullptr, TRUE);
}

void updateStripStates() {
  const TermState& t = termState();
  // The cancel strip has none of these items, so there is nothing to set until the main strip is
  // back.
  if (!moduleState().strip || moduleState().strip_is_cancel) return;
  stripCommand(CMD_CONNECT, STRIP_LATCH, t.connected ? 1 : 0);
  for (UINT item : kLineItems) stripCommand(item, STRIP_ENABLE, t.connected ? 1 : 0);
}

// Gives the frame this window's menu, accelerators and strips, or zeros in their place when the
// window is minimized. Before the module has started it does nothing.
void setFrameItems(HWND /*window*/, bool iconic) {
  ModuleState& m = moduleState();
  if (!m.started) return;
  // The menu and the accelerators are posted and arrive after the current message; the palette and
  // strips are sent and take effect before this function returns.
  PostMessage(m.frame_window, FM_SETMENU, 0, LPARAM(uintptr_t(iconic ? 0 : m.menu)));
  HACCEL table = iconic ? 0 : LoadAccelerators(m.module_instance, IDA_TERMINAL);
  PostMessage(m.frame_window, FM_SETACCEL, WPARAM(uintptr_t(table)), 0);
  frameSend(FM_SETPALETTE, WPARAM(uintptr_t(m.palette)), 0);
  // The strip is first made when the window is open, and it must exist before its handle goes to
  // the frame on the next line.
  if (!iconic && !m.strip) createMainStrip();
  frameSend(FM_SETCONTROLSTRIP, WPARAM(uintptr_t(iconic ? 0 : m.strip)), stripLong());
  if (!iconic && m.strip) updateStripStates();
  frameSend(FM_SETSTATUSSTRIP, WPARAM(uintptr_t(iconic ? 0 : m.status)),
            MAKELONG(m.status_height, m.module_index));
}

void showCancelStrip() {
  ModuleState& m = moduleState();
  // The panes repaint on every block: the strip is made once per pane.
  if (m.strip && m.strip_is_cancel) return;
  // Takes the current strip off the frame before m.strip is overwritten with the new handle.
  frameSend(FM_SETCONTROLSTRIP, 0, stripLong());
  if (!g_cancel_text_ready) {
    moduleString(IDS_CANCEL, g_cancel_text, sizeof g_cancel_text);
    g_cancel_text_ready = true;
  }
  m.strip = makeStrip(g_cancel_record);
  m.strip_is_cancel = true;
  frameSend(FM_SETCONTROLSTRIP, WPARAM(uintptr_t(m.strip)), stripLong());
  stripCommand(CMD_ABORT, STRIP_ENABLE, 1);
}

// Makes a new main strip in place of the cancel strip. The order matters: the frame lets go of the
// old strip, the new one is created and handed over, and only then can it be given the latch and
// enabled states of the connection.
void restoreMainStrip() {
  ModuleState& m = moduleState();
  frameSend(FM_SETCONTROLSTRIP, 0, stripLong());
  createMainStrip();
  frameSend(FM_SETCONTROLSTRIP, WPARAM(uintptr_t(m.strip)), stripLong());
  updateStripStates();
}

// Registers the terminal's own class and the four inner ones. A failure does not stop the rest;
// the result is true only if all of them were registered.
bool registerClasses() {
  ModuleState& m = moduleState();
  bool ok = true;
  // LPTR zeroes the block, so the class fields not set below are 0.
  HLOCAL block = LocalAlloc(LPTR, sizeof(WNDCLASS));
  if (!block) {
    reportLocalAllocateError(ERR_CLASS_BLOCK);
    ok = false;
  } else {
    auto* wc = static_cast<WNDCLASS*>(LocalLock(block));
    wc->style = CS_HREDRAW | CS_VREDRAW;
    wc->lpfnWndProc = STDIOWNDPROC;
    wc->hInstance = m.frame_instance;
    wc->hIcon = _ULOADICON(PIC_TERMINAL_ICON);
    wc->hCursor = LoadCursor(0, IDC_ARROW);
    wc->hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
    wc->lpszClassName = m.class_name;
    // A class without its cursor or icon is not registered, and the error is reported instead.
    if (!wc->hCursor || !wc->hIcon) {
      reportWindowsAllocateError(ERR_CLASS_RESOURCES);
      ok = false;
    } else if (!RegisterClass(wc)) {
      reportWindowsAllocateError(ERR_CLASS_REGISTRATION);
      ok = false;
    }
    LocalUnlock(block);
    LocalFree(block);
  }
  struct Inner {
    const char* name;
    WNDPROC procedure;
    int brush;
  };
  // The names must match those given to CreateWindow; "ttyWnd" is the one WM_CREATE uses for the
  // screen pane.
  const Inner inner[] = {{"WTermStatus", WTERMSTATUSPROC, LTGRAY_BRUSH},
                         {"ttyWnd", TTYWNDPROC, WHITE_BRUSH},
                         {"xferMsgWnd", XFERMSGWNDPROC, WHITE_BRUSH},
                         {"scriptMsgWnd", SCRIPTWNDPROC, WHITE_BRUSH}};
  for (const Inner& i : inner) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = i.procedure;
    wc.hInstance = m.frame_instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = HBRUSH(GetStockObject(i.brush));
    wc.lpszClassName = i.name;
    if (!RegisterClass(&wc)) ok = false;
  }
  return ok;
}

}  // namespace kvterm

using namespace kvterm;

// Cases that return have dealt with the message; WM_SIZE and WM_MDIACTIVATE break out instead,
// because DefMDIChildProc needs them for its own upkeep of MDI children.
LRESULT STDIOWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ModuleState& m = moduleState();
  switch (message) {
    case WM_CREATE:
      m.terminal = window;
      // The screen pane is created before the connection and the timer start, so it is there when
      // input or a tick arrives.
      m.screen = CreateWindow("ttyWnd", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, 0, 0, window,
                              HMENU(IDC_SCREEN), m.frame_instance, nullptr);
      startConnection();
      SetTimer(window, kTimerId, kTickMilliseconds, nullptr);
      return 0;
    case WM_DESTROY:
      KillTimer(window, kTimerId);
      // Cleared handles make layoutTerminal and sizeTerminal return early from now on.
      m.terminal = 0;
      m.screen = 0;
      return 0;
    case WM_SIZE:
      if (wParam == SIZEICONIC) setFrameItems(window, true);
      sizeTerminal(window, lParam);
      break;
    case WM_SETFOCUS:
      // Passes the focus on, so that keystrokes go to the screen pane.
      if (m.screen) SetFocus(m.screen);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Draws nothing itself; the pair only validates the window, after which the screen pane is
      // painted at once.
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      if (m.screen) UpdateWindow(m.screen);
      return 0;
    }
    case WM_QUERYOPEN:
      // Windows asks this before it restores a minimized window: the frame gets its items back
      // first, and the 1 allows the opening.
      setFrameItems(window, false);
      return 1;
    case WM_INITMENUPOPUP:
      // A nonzero high word marks the system menu, which is left alone.
      if (!HIWORD(lParam) && !IsIconic(window)) initMenuPopup(HMENU(wParam), LOWORD(lParam));
      return 0;
    case WM_MDIACTIVATE:
      // Only the activation is handled, not the loss of it; the frame learns which child is active
      // before it receives that child's items.
      if (wParam && m.started) {
        SendMessage(m.frame_window, FM_CHILDACTIVATED, m.module_index, LPARAM(uintptr_t(window)));
        setFrameItems(window, IsIconic(window));
      }
      break;
    case WM_CLOSE:
      closeTerminal(window);
      // Returning here keeps the default handling, which would destroy the window, from running.
      return 0;
    case WM_TIMER:
      timerTick();
      return 0;
    case WM_COMMNOTIFY:
      takeInput();
      return 0;
    case WM_COMMAND:
      command(window, wParam);
      return 0;
    default:
      break;
  }
  return DefMDIChildProc(window, message, wParam, lParam);
}

// The status line keeps no state of its own: each paint reads the current connection and settings,
// so invalidating it is enough to refresh it.
LRESULT WTERMSTATUSPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paintStatus(window);
      return 0;
    case WM_CREATE:
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}
