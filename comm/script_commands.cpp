// The running log-on script as the terminal sees it: started by Log On, a line at a time
// from the idle ticks, fed every byte shown, its messages in the script pane above the
// screen, its questions in "User Input", stopped by the CANCEL strip, Ctrl+N or closing
// the window.
#include <kvutil.h>
#include <w16/wincomm.h>
#include <w16/windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "script_language.h"
#include "term_ids.h"
#include "term_module.h"

namespace kvterm {
namespace {

constexpr int kInputSize = 256;

struct RunningScript {
  std::unique_ptr<Script> script;
  std::string name;
  bool executing = false;
  bool abort_flag = false;
  HWND pane = 0;
  char pane_text[256] = {};
  char input[kInputSize] = {};
  const char* prompt = "";
};
RunningScript g_run;

void flushPort() {
  const TermState& t = termState();
  if (!t.connected) return;
  FlushComm(t.port_id, 0);
  FlushComm(t.port_id, 1);
}

// The rate first, then parity, data bits and stop bits together, each on a copy of the
// block as Communications Settings would apply it.
void applyValues(int rate, int parity, int data_bits, int stop_bits) {
  TermState& t = termState();
  DCB block = t.block;
  block.Id = BYTE(t.port_number);
  block.BaudRate = UINT(rate);
  applyPortSettings(block);
  block.Parity = BYTE(parity);
  block.ByteSize = BYTE(data_bits);
  block.StopBits = stop_bits == 1 ? ONESTOPBIT : TWOSTOPBITS;
  applyPortSettings(block);
}

// Messages go on for `ms`; false when the line dropped meanwhile.
bool pauseFor(uint32_t ms) {
  const TermState& t = termState();
  const DWORD start = GetTickCount();
  while (t.connected && GetTickCount() - start < ms) {
    WaitMessage();
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  return t.connected;
}

std::string askUser(const std::string& prompt) {
  const ModuleState& m = moduleState();
  g_run.input[0] = 0;
  g_run.prompt = prompt.c_str();
  DialogBox(m.module_instance, MAKEINTRESOURCE(IDD_USER_INPUT), m.terminal, DLGPROC(GETSTRINGDLGPROC));
  g_run.prompt = "";
  return g_run.input;
}

void createPane() {
  const ModuleState& m = moduleState();
  if (g_run.pane || !m.terminal) return;
  RECT client;
  GetClientRect(m.terminal, &client);
  char title[40];
  g_run.pane = CreateWindow("scriptMsgWnd", moduleString(IDS_SCRIPT_PANE_TITLE, title, sizeof title),
                            WS_CHILD | WS_VISIBLE | WS_DLGFRAME, 0, 0, client.right, kScriptPaneHeight, m.terminal, 0,
                            m.frame_instance, nullptr);
  layoutTerminal();
}

void showText(const std::string& text) {
  createPane();
  lstrcpyn(g_run.pane_text, text.c_str(), sizeof g_run.pane_text);
  if (g_run.pane) {
    InvalidateRect(g_run.pane, nullptr, TRUE);
    UpdateWindow(g_run.pane);
  }
}

void cleanUp() {
  g_run.script.reset();
  g_run.executing = false;
  g_run.name.clear();
  g_run.pane_text[0] = 0;
  if (g_run.pane) {
    HWND pane = g_run.pane;
    g_run.pane = 0;
    DestroyWindow(pane);
    layoutTerminal();
  }
  g_run.abort_flag = false;
}

}  // namespace

bool scriptActive() { return g_run.script != nullptr; }
bool scriptExecuting() { return g_run.executing; }
HWND scriptPane() { return g_run.pane; }

void startScript(HFILE file, const char* name, int rate, int parity, int data_bits, int stop_bits,
                 const char* phone, const char* user_id) {
  if (g_run.script) cleanUp();
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  for (;;) {
    const UINT n = _lread(file, chunk, sizeof chunk);
    if (n == 0 || n == UINT(-1)) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  _lclose(file);
  ScriptHost host;
  host.write = [](const std::string& text) { writePort(text.data(), int(text.size())); };
  host.apply_port = applyValues;
  host.ask = askUser;
  host.show = showText;
  host.beep = [] { MessageBeep(MB_ICONHAND); };
  host.flush_port = flushPort;
  host.milliseconds = [] { return uint32_t(GetTickCount()); };
  host.pause = pauseFor;
  g_run.name = name ? name : "";
  g_run.executing = true;  // the port values are applied first: no line meanwhile
  g_run.script = std::make_unique<Script>(std::move(bytes), std::move(host), rate, parity, data_bits, stop_bits,
                                          phone ? phone : "", user_id ? user_id : "");
  g_run.executing = false;
  g_run.abort_flag = false;
  createPane();
}

void scriptStep() {
  if (!g_run.script || g_run.executing) return;
  g_run.executing = true;
  const bool going = g_run.script->step();
  g_run.executing = false;
  if (!going) cleanUp();
}

void matchBytes(const uint8_t* bytes, size_t count) {
  if (!g_run.script) return;
  for (size_t i = 0; i < count; ++i) g_run.script->matchByte(bytes[i]);
}

void stopScript(bool tell) {
  if (!g_run.script) return;
  const bool was_running = g_run.script->state() == Script::State::Running;
  g_run.script->abort();
  g_run.abort_flag = true;
  if (tell && was_running) {
    const ModuleState& m = moduleState();
    char format[128], caption[40], text[256];
    moduleString(IDS_SCRIPT_ABORTED, format, sizeof format);
    // The name is cut so that the whole message fits.
    const size_t room = sizeof text - 1 - (std::strlen(format) - 2);
    const std::string name = g_run.name.substr(0, room);
    std::snprintf(text, sizeof text, format, name.c_str());
    MessageBox(m.terminal, text, moduleString(IDS_MODULE_TITLE, caption, sizeof caption), MB_OK);
  }
  // No tick comes while disconnected: the stopped script is cleaned up now, unless one of
  // its commands is still running (the step cleans up when it returns).
  if (g_run.script && !termState().connected && !g_run.executing) cleanUp();
}

}  // namespace kvterm

using namespace kvterm;

LRESULT SCRIPTWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      ShowWindow(window, SW_SHOW);
      UpdateWindow(window);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT client;
      GetClientRect(window, &client);
      HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
      SetBkMode(dc, TRANSPARENT);
      DrawText(dc, g_run.pane_text, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      SelectObject(dc, old);
      EndPaint(window, &ps);
      if (!g_run.abort_flag) showCancelStrip();
      return 0;
    }
    case WM_DESTROY:
      // The transfer pane, while one is shown, keeps the CANCEL strip.
      if (!moduleState().pane) restoreMainStrip();
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

BOOL GETSTRINGDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_INITDIALOG:
      CENTERDLG(dialog);
      SetDlgItemText(dialog, IDC_USER_PROMPT, g_run.prompt);
      SendDlgItemMessage(dialog, IDC_USER_ANSWER, EM_LIMITTEXT, kInputSize - 1, 0);
      SetFocus(GetDlgItem(dialog, IDC_USER_ANSWER));
      return FALSE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          GetDlgItemText(dialog, IDC_USER_ANSWER, g_run.input, kInputSize);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          // Escape answers with nothing; the script goes on.
          g_run.input[0] = 0;
          EndDialog(dialog, 0);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}
