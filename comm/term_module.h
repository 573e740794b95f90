// What the communications module keeps for the life of the library (one copy for the
// suite), and the pieces its files share.
#pragma once

#include <w16/wincomm.h>
#include <w16/windows.h>

#include <cstdint>
#include <string>

#include "terminal_screen.h"
#include "terminal_settings.h"

namespace kvterm {

constexpr int kStripHeight = 14;
constexpr UINT kTimerId = 1;
constexpr UINT kTickMilliseconds = 100;
constexpr int kQueueSize = 2048;
constexpr int kRepaintTicks = 15;
constexpr int kTransferBufferSize = 138;
constexpr int kScriptPaneHeight = 50;

// Transfer results (negative codes of the transfer record).
constexpr int kErrorOpen = -602, kErrorFileWrite = -607, kErrorPortWrite = -615;

enum class TransferKind { kNone, kAsciiSend, kAsciiReceive, kBinary };

struct ModuleState {
  HINSTANCE module_instance = 0;  // strings, menu, accelerators and dialogs
  HINSTANCE frame_instance = 0;   // classes and windows are made with it
  HWND frame_window = 0;
  WORD module_index = 0;
  char title[80] = {};       // MDI title and the settings-file section
  char class_name[80] = {};  // the terminal window's class, caption of messages
  char program_directory[80] = {};
  char data_directory[80] = {};
  HWND terminal = 0;
  HWND screen = 0;
  HWND status = 0;
  int status_height = 0;
  HWND strip = 0;
  bool strip_is_cancel = false;
  HWND palette = 0;
  HWND pane = 0;  // the transfer pane while one runs
  HMENU menu = 0;
  WORD started = 0;
  bool closing = false;
};

// The connection and the options (the terminal window's state).
struct TermState {
  TerminalSettings settings;
  int16_t emulation = kAnsi;
  DCB block{};
  int16_t port_id = -1;
  int port_number = 0;  // 0 to 3, COM1 to COM4
  bool received_since_tick = false;
  bool connected = false;
  bool carrier = false;
  bool online = false;
  DWORD online_ms = 0;
  DWORD last_clock = 0;  // GetTickCount of the last clock update
  RECT clock_area{};
  DWORD ticks = 0;
  int32_t break_countdown = 0;
  int16_t repaint_countdown = 0;
  bool tick_running = false;
  int16_t transfer_state = 0;  // 0 none; above 0 running; -1 ending
  TransferKind transfer_kind = TransferKind::kNone;
  bool transfer_abort = false;
  uint8_t transfer_buffer[kTransferBufferSize] = {};
  int transfer_read = 0, transfer_write = 0, transfer_unread = 0;
  int16_t ascii_countdown = 0;
  int16_t byte_countdown = 0;  // a transfer's wait for one byte, in ticks
  WORD last_error = 0;
  UINT last_events = 0;
  // Capture: 0 off, 1 on, -1 paused.
  int capture = 0;
};

// A rectangle from pixel positions (RECT holds 16-bit values).
inline RECT rectOf(int left, int top, int right, int bottom) {
  return RECT{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
}

ModuleState& moduleState();
TermState& termState();
TerminalScreen& screenMemory();

// The module's string as text (empty when missing).
const char* moduleString(UINT id, char* buffer, int size);
// A message box of a module string, owned by the window, no caption.
void showModuleMessage(HWND owner, UINT id, UINT flags = MB_OK);

// The frame's items (terminal_window.cpp).
void setFrameItems(HWND window, bool iconic);
void updateStripStates();
void showCancelStrip();
void restoreMainStrip();
void repaintStatus();
bool registerClasses();
int statusHeight();

// The connection (port_connection.cpp).
void startConnection();   // start values, settings and the device control block
void connectCommand();    // command 7124
void applyPortSettings(DCB& block);
void sendBreak();
void timerTick();
void takeInput();         // intake of everything queued
UINT writePort(const char* bytes, int count);
// CN_TRANSMIT once the output queue holds fewer than `threshold` bytes (kQueueSize: room
// again; 1: empty), so a writer waiting on it sleeps in WaitMessage.
void watchOutput(int threshold);
UINT inputEmpty();
UINT outputEmpty();
void drawOnlineClock(HDC dc);

// The screen (screen_window.cpp).
bool putText(HWND window, const char* text);
void putBytes(const uint8_t* bytes, size_t count);
void clearDisplay();
void placeCaret();
bool selectionEmpty();
void copySelection();

// Dialing (dial_dialogs.cpp).
void hangUp();
void hangUpCommand();
void dialCommand();

// The capture file (capture_file.cpp). saveCapture asks for the name; when the capture
// is being ended (a disconnect, a transfer's start, the module's close) a cancel ends it
// too, the text kept in its closed file. False when the user cancelled and it goes on.
void captureCommand();
void pauseCaptureCommand();
bool saveCapture(bool ending);
void appendCapture(const std::string& text);

// Plain text transfers and the transfer pane (text_transfer.cpp).
void transferCommand(bool receiving);  // commands 7225 and 7226
int receiveAscii();
int sendAscii();
int pasteToModem();
void abortTransfer();
void finishTransfer();  // state 0, the pane gone, the main strip back
void beginTransfer(TransferKind kind);
void endTransfer();        // state -1; at once to 0 while disconnected
bool createTransferPane();  // the pane at the top, the screen below it
bool chooseSendFile(char* file, int size);

// XMODEM and YMODEM (binary_transfer_commands.cpp): the file chosen, the transfer run
// with the port in binary mode, its result; the report of a result afterwards.
int binaryTransfer(bool receiving, int protocol, bool& started);
void reportTransfer(int result);
void paintBinaryPane(HDC dc);

// Log-on scripts (script_commands.cpp).
bool scriptActive();     // started and not yet cleaned up
bool scriptExecuting();  // a line's command is being carried out
void startScript(HFILE file, const char* name, int rate, int parity, int data_bits, int stop_bits,
                 const char* phone, const char* user_id);
void scriptStep();
void matchBytes(const uint8_t* bytes, size_t count);
// The user's cancel (CANCEL strip, Ctrl+N) or closing the window: stopped, cleaned up at
// the next idle tick, at once while disconnected. `tell` shows the abort message.
void stopScript(bool tell);
HWND scriptPane();

// The terminal window's layout: the screen, and the pane above it while one exists.
void layoutTerminal();

// The settings dialogs (settings_dialogs.cpp).
void runDialog(int id, DLGPROC procedure);

}  // namespace kvterm

W16EXPORT LRESULT STDIOWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT LRESULT TTYWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT LRESULT WTERMSTATUSPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT LRESULT XFERMSGWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT LRESULT SCRIPTWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL SETTINGDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL TERMSETTINGDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL ASCIISETTINGDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL PROTOCOLDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL DIALDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL DIALLISTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL GETSTRINGDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL LOGONDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT LPARAM _SENDAPP(HINSTANCE instance, UINT message, WPARAM wParam, LPARAM lParam);
