// XMODEM and YMODEM transfers started from Receive File and Send File: the file chosen,
// the port switched to binary and back, the engines run over the terminal's own port
// routines (the tick-filled transfer buffer, writePort, the message pump), their figures
// shown in the transfer pane, and the result reported.
#include <kvutil.h>
#include <w16/commdlg.h>
#include <w16/windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "binary_transfer.h"
#include "term_ids.h"
#include "term_module.h"

namespace kvterm {
namespace {

// The buffer in binaryTransfer has this size, and chooseReceiveFile passes the same constant to
// the dialog as the limit, because it gets only a pointer and cannot measure the array.
constexpr int kPathSize = 128;
constexpr DWORD kNoProgressTicks = 300;  // 30 s of an output queue that does not move
constexpr DWORD kCancelDrainMs = 2000;
constexpr DWORD kSettleMs = 3000;

// Everything paintBinaryPane draws. The port's message and progress callbacks fill it, and
// runBinary resets it for each transfer. Its own file_name is the bare name and extension, while
// progress.file_name keeps the full path.
struct PaneFigures {
  TransferProgress progress;
  bool ymodem = false;
  char file_name[120] = {};
  char last_message[60] = {};
};
PaneFigures g_figures;

// Messages dispatched by pumpOnce can change these fields, so waiting loops test this again after
// each pump.
bool running() {
  const TermState& t = termState();
  return t.transfer_state > 0 && !t.transfer_abort && t.connected;
}

// Blocks until some message arrives, then empties the queue. Callers test their own condition
// first, and their time limits are noticed only once a message has woken this wait.
void pumpOnce() {
  WaitMessage();
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

void refreshPane() {
  if (HWND pane = moduleState().pane) InvalidateRect(pane, nullptr, TRUE);
}

// The next byte of the transfer buffer within `ticks` timer ticks, or -1. The queue is
// read at once when the buffer runs dry: a notification comes only for new input.
int readTransferByte(int ticks) {
  TermState& t = termState();
  if (t.transfer_unread == 0) takeInput();
  // The loop only tests this counter; it is lowered by code reached through the calls inside the
  // loop. With 0 ticks the loop body never runs, so only a byte that is already available is
  // returned.
  t.byte_countdown = int16_t(ticks);
  // running() is consulted only while the buffer is empty, so bytes already buffered are still
  // handed out after a cancel.
  while (t.transfer_unread == 0 && t.byte_countdown > 0 && running()) {
    pumpOnce();
    if (t.transfer_unread == 0) takeInput();
  }
  if (t.transfer_unread == 0) {
    t.transfer_read = t.transfer_write = 0;
    return -1;
  }
  const uint8_t byte = t.transfer_buffer[t.transfer_read];
  // The buffer is a ring: after the byte at kTransferBufferSize - 1 the index goes back to 0.
  t.transfer_read = (t.transfer_read + 1) % kTransferBufferSize;
  if (--t.transfer_unread == 0) t.transfer_read = t.transfer_write = 0;
  return byte;
}

bool drainOutput() {
  TermState& t = termState();
  // Woken when the queue has emptied, not only by the next tick.
  watchOutput(1);
  // Puts the notification threshold back on every way out, including a cancel and a stalled queue.
  struct Restore {
    ~Restore() { watchOutput(kQueueSize); }
  } restore;
  COMSTAT status{};
  GetCommError(t.port_id, &status);
  UINT left = status.cbOutQue;
  DWORD since = t.ticks;
  // An empty queue succeeds at once, even after a cancel.
  while (left > 0) {
    if (!running()) return false;
    pumpOnce();
    GetCommError(t.port_id, &status);
    // Only a shrinking queue restarts the clock: going from 500 to 400 bytes resets it, then 300
    // ticks at 400 give false. A slow but moving line can therefore take as long as it needs.
    if (status.cbOutQue < left) since = t.ticks;
    else if (t.ticks - since >= kNoProgressTicks) return false;
    left = status.cbOutQue;
  }
  return true;
}

// The callbacks capture nothing and reach the shared terminal state and g_figures at each call, so
// the returned port can be copied freely, but only one transfer can use it at a time.
TransferPort modulePort() {
  TransferPort port;
  port.write = [](const uint8_t* bytes, size_t count) {
    return writePort(reinterpret_cast<const char*>(bytes), int(count)) == 0 && termState().connected;
  };
  port.read_byte = readTransferByte;
  port.ticks = [] { return uint32_t(termState().ticks); };
  port.running = running;
  port.drain_output = drainOutput;
  // FlushComm takes 0 for the output queue and 1 for the input queue.
  port.flush_queues = [] {
    const TermState& t = termState();
    if (!t.connected) return;
    FlushComm(t.port_id, 0);
    FlushComm(t.port_id, 1);
  };
  port.message = [](int id, const std::string& text) {
    // The module's own text where it has one without figures to fill in.
    char own[60] = {};
    moduleString(UINT(id), own, sizeof own);
    // "Timeout" from the string table is shown as it stands, but "Duplicate block %ld" holds a
    // placeholder, so the engine's finished text is shown instead. An absent string also falls
    // back to that text.
    const char* shown = own[0] && !std::strchr(own, '%') ? own : text.c_str();
    lstrcpyn(g_figures.last_message, shown, sizeof g_figures.last_message);
    refreshPane();
  };
  port.settle = [] {
    TermState& t = termState();
    const DWORD start = GetTickCount();
    // Tests the connection and not running(), which is already false after a cancel. The first
    // unread byte ends the wait and stays in the buffer.
    while (t.connected && t.transfer_unread == 0 && GetTickCount() - start < kSettleMs) {
      takeInput();
      if (t.transfer_unread == 0) pumpOnce();
    }
  };
  port.progress = [](const TransferProgress& p) {
    // Must be compared before the assignment below overwrites the old name. The path is split
    // again only when it changes, not at every block.
    const bool renamed = p.file_name != g_figures.progress.file_name;
    g_figures.progress = p;
    if (renamed) {
      char name[KV_PATH_PART_SIZE] = {}, extension[KV_PATH_PART_SIZE] = {};
      _SPLITNAME(p.file_name.c_str(), name, extension, nullptr);
      const std::string shown = std::string(name) + extension;
      lstrcpyn(g_figures.file_name, shown.c_str(), sizeof g_figures.file_name);
    }
    refreshPane();
  };
  return port;
}

// The line carries the protocol's bytes untouched: no Xon/Xoff, no NULs dropped.
struct BinaryLine {
  BYTE out_x, in_x, binary, null;
  BinaryLine() {
    TermState& t = termState();
    out_x = t.block.fOutX;
    in_x = t.block.fInX;
    binary = t.block.fBinary;
    null = t.block.fNull;
    t.block.fOutX = t.block.fInX = t.block.fNull = 0;
    t.block.fBinary = 1;
    // Also discards whatever both queues held under the old settings.
    apply();
  }
  ~BinaryLine() {
    TermState& t = termState();
    // The CANs of a failed transfer go out before the queues are emptied.
    watchOutput(1);
    // Bounded, so a line that accepts nothing cannot hold the terminal here. running() would be no
    // use as a condition, since it is false after a cancel.
    const DWORD start = GetTickCount();
    while (t.connected && !outputEmpty() && GetTickCount() - start < kCancelDrainMs) pumpOnce();
    watchOutput(kQueueSize);
    t.block.fOutX = out_x;
    t.block.fInX = in_x;
    t.block.fBinary = binary;
    t.block.fNull = null;
    apply();
  }
  static void apply() {
    TermState& t = termState();
    if (!t.connected) return;
    FlushComm(t.port_id, 0);
    FlushComm(t.port_id, 1);
    // The port id is set in a copy, leaving the terminal's own block untouched.
    DCB block = t.block;
    block.Id = BYTE(t.port_id);
    SetCommState(&block);
  }
};

// `file` must hold kPathSize characters and be a valid string on entry, since the dialog shows it
// as the initial name. The user confirms replacing an existing file here, before anything is
// received.
bool chooseReceiveFile(char* file) {
  const ModuleState& m = moduleState();
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = m.screen;
  ofn.lpstrFile = file;
  ofn.nMaxFile = kPathSize;
  ofn.lpstrInitialDir = termState().settings.download_directory;
  ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  return GetSaveFileName(&ofn) != 0;
}

// The path as directory plus name, the way the transfer names its file.
std::string joinedPath(const char* path) {
  char name[KV_PATH_PART_SIZE] = {}, extension[KV_PATH_PART_SIZE] = {}, folder[2 * KV_PATH_PART_SIZE] = {};
  _SPLITNAME(path, name, extension, folder);
  return std::string(folder) + name + extension;
}

int runBinary(bool receiving, int protocol, const char* path) {
  TermState& t = termState();
  // Cleared before the pane is created, so its first paint cannot show the previous transfer's
  // figures.
  g_figures = PaneFigures{};
  g_figures.ymodem = protocol == kProtocolYmodem;
  beginTransfer(TransferKind::kBinary);
  if (!createTransferPane()) {
    finishTransfer();
    return protocol == kProtocolYmodem && receiving ? 0 : kTransferOpenFailed;
  }
  int result;
  {
    // Destroyed at the end of this block, before endTransfer, so the last output drains and the
    // old line settings return while the transfer's state is still in place.
    BinaryLine line;
    TransferPort port = modulePort();
    const bool crc = protocol == kProtocolXmodemCrc;
    if (protocol == kProtocolYmodem)
      result = receiving ? receiveYmodem(port, t.settings.download_directory) : sendYmodem(port, path);
    else
      result = receiving ? receiveXmodem(port, path, crc) : sendXmodem(port, path, crc);
  }
  endTransfer();
  if (protocol == kProtocolYmodem && !receiving) repaintStatus();
  return result;
}

}  // namespace

bool chooseSendFile(char* file, int size) {
  const ModuleState& m = moduleState();
  // The filter pairs of resource 400, as the file dialog takes them.
  const char* filter = "All Files   (*.*)\0*.*\0";
  // If any step of the lookup fails, the built-in filter stays. Its literal ends in two NULs, the
  // written one and the implicit one, which closes the list.
  if (HRSRC found = FindResource(m.module_instance, MAKEINTRESOURCE(IDR_FILE_FILTER), RT_RCDATA)) {
    if (HGLOBAL loaded = LoadResource(m.module_instance, found)) {
      if (const char* text = static_cast<const char*>(LockResource(loaded))) filter = text;
    }
  }
  WORD index = 1;
  char title[40];
  return _FILEOPENDLG(m.screen, filter, file, size, &index, nullptr, nullptr,
                      moduleString(IDS_MODULE_TITLE, title, sizeof title)) != 0;
}

// `started` separates a cancelled dialog from a transfer that ran, since both can answer
// kTransferOpenFailed.
int binaryTransfer(bool receiving, int protocol, bool& started) {
  started = false;
  char file[kPathSize] = {};
  // A YMODEM receive asks for no file: the sender supplies the names, and runBinary passes the
  // download directory instead of the empty path.
  if (!(receiving && protocol == kProtocolYmodem)) {
    const bool chosen = receiving ? chooseReceiveFile(file) : chooseSendFile(file, kPathSize);
    if (!chosen) return kTransferOpenFailed;
  }
  const std::string path = receiving ? std::string(file) : joinedPath(file);
  started = true;
  return runBinary(receiving, protocol, path.c_str());
}

// Every result beeps once; only a file write failure or a remote cancel adds a second beep and a
// message box.
void reportTransfer(int result) {
  const ModuleState& m = moduleState();
  MessageBeep(0);
  if (result != kTransferFileWrite && result != kTransferRemoteCancel) return;
  MessageBeep(0);
  _PRINTERROR(m.terminal, m.module_instance, m.title,
              result == kTransferFileWrite ? IDS_FILE_WRITE_ABORTED : IDS_REMOTE_ABORTED, MB_ICONHAND);
}

// The pane of a binary transfer: four rows of labels and their figures in two columns.
void paintBinaryPane(HDC dc) {
  static char labels[9][60];
  static bool loaded = false;
  if (!loaded) {
    // Labels 2 to 5 form the left column and 6 to 8 the right one.
    for (int i = 0; i < 9; ++i) moduleString(UINT(IDS_PANE_LABEL_FIRST + i), labels[i], 60);
    loaded = true;
  }
  const PaneFigures& f = g_figures;
  const TransferProgress& p = f.progress;
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  const int char_width = tm.tmAveCharWidth, line = tm.tmHeight + tm.tmExternalLeading;
  auto width = [&](const char* text) {
    SIZE size{};
    GetTextExtentPoint(dc, text, int(std::strlen(text)), &size);
    return int(size.cx);
  };
  char values[4][120] = {};
  lstrcpyn(values[0], f.file_name, sizeof values[0]);
  std::snprintf(values[1], sizeof values[1], "%d", p.block_size < 0 ? 0 : int(p.block_size));
  // For YMODEM the number shown is one lower: 5 appears as 4, while 0 and 1 leave the field blank.
  const int block = f.ymodem ? p.block_number - 1 : p.block_number;
  if (block <= 0) std::snprintf(values[2], sizeof values[2], "  ");
  else std::snprintf(values[2], sizeof values[2], "%d", int(uint16_t(block)));
  std::snprintf(values[3], sizeof values[3], "%lu", p.byte_count < 0 ? 0ul : (unsigned long)p.byte_count);
  int first = 0, second = 0, value_width = 0;
  for (int i = 2; i < 6; ++i) first = std::max(first, width(labels[i]));
  for (int i = 6; i < 9; ++i) second = std::max(second, width(labels[i]));
  for (const char* v : values) value_width = std::max(value_width, width(v));
  const int label_right = first + char_width / 2;
  // Right edge of the second label column. With char_width 8, first 100, second 90 and value_width
  // 60, label_right is 104 and this is 330: values span 112 to 172 at most, and the second labels
  // start no further left than 240.
  const int second_right = 10 * char_width + first + second + value_width;
  SetTextAlign(dc, TA_RIGHT | TA_TOP);
  for (int row = 0; row < 4; ++row) TextOut(dc, label_right, (row + 1) * line, labels[2 + row], int(std::strlen(labels[2 + row])));
  for (int row = 0; row < 3; ++row)
    TextOut(dc, second_right, (row + 2) * line, labels[6 + row], int(std::strlen(labels[6 + row])));
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  for (int row = 0; row < 4; ++row)
    if (values[row][0]) TextOut(dc, label_right + char_width, (row + 1) * line, values[row], int(std::strlen(values[row])));
  char figure[20];
  std::snprintf(figure, sizeof figure, "%d", int(p.total_errors));
  TextOut(dc, second_right + char_width, 2 * line, figure, int(std::strlen(figure)));
  std::snprintf(figure, sizeof figure, "%d", int(p.consecutive_errors));
  TextOut(dc, second_right + char_width, 3 * line, figure, int(std::strlen(figure)));
  // The last message has no label width reserved for it; it simply runs on to the right, below the
  // two error counts.
  if (f.last_message[0])
    TextOut(dc, second_right + char_width, 4 * line, f.last_message, int(std::strlen(f.last_message)));
}

}  // namespace kvterm
