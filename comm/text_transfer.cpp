// Plain text transfers: a text file or the clipboard's text sent line by line with a
// delay after each line, and what the host sends written into a file while it shows on
// the screen; and the transfer pane that names the transfer above the screen.
#include <kvutil.h>
#include <w16/commdlg.h>
#include <w16/windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "term_ids.h"
#include "term_module.h"

namespace kvterm {
namespace {

constexpr int kLineBytes = 82;
constexpr int kSilenceTicks = 60;

char g_pane_text[600];

bool running() {
  const TermState& t = termState();
  return t.transfer_state > 0 && !t.transfer_abort && t.connected;
}

// One message taken and dispatched, when there is one.
void dispatchOne() {
  MSG msg;
  if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// Messages until the condition holds; the host wakes the wait for input and timers.
template <typename Done>
void waitUntil(Done done) {
  while (!done()) {
    WaitMessage();
    MSG msg;
    while (!done() && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
}

bool createPane(const char* verb, const char* path) {
  char name[KV_PATH_PART_SIZE] = {}, extension[KV_PATH_PART_SIZE] = {};
  _SPLITNAME(path, name, extension, nullptr);
  std::snprintf(g_pane_text, sizeof g_pane_text, "%s%s%s", verb, name, extension);
  return createTransferPane();
}

// The text of a send, line by line: the clipboard's copy or the file's bytes.
struct TextSource {
  std::string text;
  size_t at = 0;
  int next() {
    if (at >= text.size()) return -1;
    const uint8_t c = uint8_t(text[at++]);
    return c == 0xFF ? -1 : c;
  }
};

int sendText(TextSource& source) {
  TermState& t = termState();
  const bool drop_lf = t.settings.ascii_strip_transmit_lf != 0;
  for (;;) {
    std::string line;
    bool ended = false;
    while (int(line.size()) < kLineBytes) {
      const int c = source.next();
      if (c < 0) {
        ended = true;
        break;
      }
      if (c == '\n' && drop_lf) continue;
      line += char(c);
      if (c == '\r') break;
    }
    if (line.empty() && ended) return 0;
    // A line at a time, messages going on before each: a cancel is seen at the next line.
    dispatchOne();
    dispatchOne();
    if (!running()) return 0;
    if (writePort(line.data(), int(line.size())) != 0) return kErrorPortWrite;
    if (t.settings.char_delay > 0) {
      t.ascii_countdown = t.settings.char_delay;
      waitUntil([&] { return t.ascii_countdown <= 0 || !running(); });
    }
    if (ended) return 0;
  }
}

bool readWholeFile(const char* path, std::string& text) {
  const HFILE file = _lopen(path, OF_READ);
  if (file == HFILE_ERROR) return false;
  std::vector<char> buffer(32768);
  bool ok = true;
  for (;;) {
    const UINT n = _lread(file, buffer.data(), UINT(buffer.size()));
    if (n == UINT(-1)) {
      ok = false;
      break;
    }
    if (n == 0) break;
    text.append(buffer.data(), n);
  }
  _lclose(file);
  return ok;
}

}  // namespace

void beginTransfer(TransferKind kind) {
  TermState& t = termState();
  t.transfer_state = 1;
  t.transfer_kind = kind;
  t.transfer_abort = false;
  t.transfer_unread = t.transfer_read = t.transfer_write = 0;
  t.ascii_countdown = 0;
  t.byte_countdown = 0;
}

// The end of a transfer: at once while disconnected (no tick will come), else at the next
// tick without input, as the pane's last text shows until then.
void endTransfer() {
  TermState& t = termState();
  t.transfer_state = -1;
  if (!t.connected) finishTransfer();
}

bool createTransferPane() {
  ModuleState& m = moduleState();
  m.pane = CreateWindow("xferMsgWnd", "", WS_CHILD | WS_VISIBLE | WS_DLGFRAME, 0, 0, 0, 0, m.terminal,
                        HMENU(IDC_TRANSFER_PANE), m.frame_instance, nullptr);
  if (!m.pane) return false;
  layoutTerminal();
  return true;
}

void finishTransfer() {
  ModuleState& m = moduleState();
  TermState& t = termState();
  t.transfer_state = 0;
  t.transfer_abort = false;
  t.transfer_unread = t.transfer_read = t.transfer_write = 0;
  if (m.pane) {
    DestroyWindow(m.pane);
    m.pane = 0;
    // A script's pane, while shown, keeps the CANCEL strip.
    if ((m.strip_is_cancel || !m.strip) && !scriptPane()) restoreMainStrip();
    layoutTerminal();
  }
  repaintStatus();
}

void abortTransfer() {
  // Only the mark: the transfer cleans up once its own wait returns.
  if (termState().transfer_state > 0) termState().transfer_abort = true;
}

int receiveAscii() {
  TermState& t = termState();
  const ModuleState& m = moduleState();
  char file[256] = {};
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = m.terminal;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = t.settings.download_directory;
  ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  if (!GetSaveFileName(&ofn)) return kErrorOpen;
  beginTransfer(TransferKind::kAsciiReceive);
  if (!createPane("Receiving ASCII File: ", file)) {
    finishTransfer();
    return kErrorOpen;
  }
  OFSTRUCT of{};
  const HFILE out = OpenFile(file, &of, OF_CREATE | OF_WRITE);
  if (out == HFILE_ERROR) {
    std::snprintf(g_pane_text, sizeof g_pane_text, "Failed to open file");
    InvalidateRect(m.pane, nullptr, TRUE);
    endTransfer();
    return kErrorOpen;
  }
  const bool drop_lf = t.settings.ascii_strip_receive_lf != 0;
  const bool add_lf = t.settings.ascii_add_receive_lf != 0;
  int result = 0;
  DWORD count = 0;
  std::string pending;
  while (result == 0) {
    while (t.transfer_unread > 0) {
      const char c = char(t.transfer_buffer[t.transfer_read]);
      t.transfer_read = (t.transfer_read + 1) % kTransferBufferSize;
      --t.transfer_unread;
      ++count;
      if (!(c == '\n' && drop_lf)) pending += c;
      if (c == '\r' && add_lf) pending += '\n';
      if (count % 256 == 0) dispatchOne();
    }
    if (t.transfer_unread == 0) t.transfer_read = t.transfer_write = 0;
    if (!pending.empty()) {
      if (_lwrite(out, pending.data(), UINT(pending.size())) != UINT(pending.size())) result = kErrorFileWrite;
      pending.clear();
    }
    if (result != 0 || !running()) break;
    // Six seconds of silence, or a cancel, is the normal end of a receive.
    t.ascii_countdown = kSilenceTicks;
    waitUntil([&] { return t.transfer_unread > 0 || t.ascii_countdown <= 0 || !running(); });
    if (t.transfer_unread == 0) break;
  }
  _lclose(out);
  endTransfer();
  return result;
}

int sendAscii() {
  const ModuleState& m = moduleState();
  char file[128] = {};
  if (!chooseSendFile(file, sizeof file)) return kErrorOpen;
  beginTransfer(TransferKind::kAsciiSend);
  if (!createPane("Sending ASCII File: ", file)) {
    finishTransfer();
    return kErrorOpen;
  }
  TextSource source;
  if (!readWholeFile(file, source.text)) {
    std::snprintf(g_pane_text, sizeof g_pane_text, "Failed to open file");
    InvalidateRect(m.pane, nullptr, TRUE);
    endTransfer();
    return kErrorOpen;
  }
  const int result = sendText(source);
  endTransfer();
  return result;
}

int pasteToModem() {
  TermState& t = termState();
  if (!t.connected || t.transfer_state != 0) return 0;
  // The text is copied and the clipboard closed at once: other programs keep it.
  TextSource source;
  if (!OpenClipboard(moduleState().terminal)) return 0;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    if (const char* text = static_cast<const char*>(GlobalLock(h))) source.text = text;
    GlobalUnlock(h);
  }
  CloseClipboard();
  if (source.text.empty()) return 0;
  beginTransfer(TransferKind::kAsciiSend);
  const int result = sendText(source);
  finishTransfer();
  return result;
}

void transferCommand(bool receiving) {
  const ModuleState& m = moduleState();
  TermState& t = termState();
  if (t.transfer_state != 0 || !t.connected) return;
  if (t.capture != 0) saveCapture(true);
  if (DialogBox(m.module_instance, MAKEINTRESOURCE(receiving ? IDD_RECEIVE : IDD_SEND), m.terminal,
                DLGPROC(PROTOCOLDLGPROC)) != 1)
    return;
  const int protocol = t.settings.protocol;
  if (protocol == kProtocolAscii) {
    receiving ? receiveAscii() : sendAscii();
  } else if (protocol >= kProtocolXmodem && protocol <= kProtocolYmodem) {
    bool started = false;
    const int result = binaryTransfer(receiving, protocol, started);
    // A file dialog cancelled starts nothing, and so reports nothing.
    if (started) reportTransfer(result);
  }
  repaintStatus();
}

}  // namespace kvterm

using namespace kvterm;

LRESULT XFERMSGWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT client;
      GetClientRect(window, &client);
      HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
      SetBkMode(dc, TRANSPARENT);
      if (termState().transfer_kind == TransferKind::kBinary) paintBinaryPane(dc);
      else DrawText(dc, g_pane_text, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      SelectObject(dc, old);
      EndPaint(window, &ps);
      if (!termState().transfer_abort && termState().transfer_state > 0) showCancelStrip();
      return 0;
    }
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}
