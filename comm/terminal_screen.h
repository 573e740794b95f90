// The terminal's screen memory and the output routine that interprets received text under
// one of three emulations. Screen memory is a scrollback of up to 300 lines of 80
// characters in a ring of line slots; the last 25 lines that end at the cursor's screen
// form the screen the remote host addresses. The routine changes cells and reports what
// the window must do (paint lines, scroll, beep, reply to the host); the window does it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvterm {

constexpr int kColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kKeptLines = 300;
constexpr int kMaxParameters = 12;
constexpr int kMaxParameterDigits = 3;

enum Emulation : int16_t { kAnsi = 100, kTty = 101, kVt102 = 102 };

// What the output routine is told about the module's state for one call.
struct OutputOptions {
  int16_t emulation = kAnsi;
  bool cr_adds_lf = false;  // a received CR also feeds a line
  bool strip_lf = false;    // received line feeds are dropped
  bool connected = false;   // a status request is answered only while connected
};

// What one call asks of the window.
struct OutputEffects {
  std::vector<int16_t> changed_lines;  // line indices whose cells changed, oldest first
  int added_lines = 0;     // lines added at the end of the scrollback (the window scrolls)
  bool cleared = false;    // the screen was cleared: blank and repaint the window
  bool countdown = false;  // a line feed or escape byte: the repaint countdown restarts
  int beeps = 0;
  std::string reply;       // bytes the host asked for, to be written to the port
  std::string capture;     // the call's bytes as the capture file takes them
};

struct EscapeState {
  bool open = false;
  bool bracket = false;
  int16_t index = 0;  // the parameter being read
  std::array<int16_t, kMaxParameters> parameters{};
  char digits[kMaxParameterDigits + 1] = {};
  int digit_count = 0;
  uint8_t last = 0;
};

struct TerminalScreen {
  std::array<char, kKeptLines * kColumns> cells;  // the ring of line slots
  uint32_t lines_added = 0;  // lines ever added; the newest line's slot is this modulo 300
  int16_t last_line = 0;     // index of the newest line; lines 0 to last_line exist
  int16_t cursor_line = 0;
  int16_t column = 0;         // 0 to 79
  int16_t row_from_bottom = 0;  // 0 the bottom row of the screen, 24 the top
  int16_t saved_column = 0, saved_row = 0;
  EscapeState escape;
};

// Empty screen: 25 blank lines in slots 0 to 24, the cursor at the bottom-left.
void resetScreen(TerminalScreen& screen);

// The 80 cells of a line (0 to last_line).
char* lineCells(TerminalScreen& screen, int line);
const char* lineCells(const TerminalScreen& screen, int line);
// The index of the screen's bottom line and of its top line.
int screenBottomLine(const TerminalScreen& screen);
// A row of the screen, 0 the top row, as text.
std::string screenRow(const TerminalScreen& screen, int row);

// Interprets the bytes (the text of one call, up to its NUL).
OutputEffects outputBytes(TerminalScreen& screen, const uint8_t* bytes, size_t count,
                          const OutputOptions& options);

}  // namespace kvterm
