/*
 * Turns received bytes into changes in a ring of text lines and a list of effects for the caller
 * to carry out. outputBytes handles the control characters, prints ordinary bytes through put and
 * passes bytes to escape_byte while a sequence is open. That open sequence lives in the screen, so
 * it may be split between calls. The cursor is held twice, as a line index and as a distance from
 * the bottom row, and the two must move together because screenBottomLine adds them.
 */
#include "terminal_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kvterm {

namespace {

constexpr uint8_t kBel = 7, kBs = 8, kTab = 9, kLf = 10, kFf = 12, kCr = 13, kEsc = 27, kDel = 127;

int slot_of(const TerminalScreen& s, int line) {
  // The newest line (last_line) sits in slot lines_added mod 300; older ones before it.
  int64_t n = int64_t(s.lines_added) - (s.last_line - line);
  return int(((n % kKeptLines) + kKeptLines) % kKeptLines);
}

void mark(OutputEffects& e, int line) {
  if (std::find(e.changed_lines.begin(), e.changed_lines.end(), int16_t(line)) == e.changed_lines.end())
    e.changed_lines.push_back(int16_t(line));
}

// A blank line at the end of the scrollback; at 300 lines the oldest gives up its slot.
void add_line(TerminalScreen& s, OutputEffects& e) {
  // Counting first gives the new line the slot that the oldest line held once the ring is full, so
  // the memset below blanks the right cells. The cursor is left to the callers.
  ++s.lines_added;
  if (s.last_line < kKeptLines - 1) {
    ++s.last_line;
  } else {
    // Every line moves down one index; so do the lines this call already changed.
    for (int16_t& l : e.changed_lines) --l;
    e.changed_lines.erase(std::remove(e.changed_lines.begin(), e.changed_lines.end(), int16_t(-1)),
                          e.changed_lines.end());
  }
  std::memset(lineCells(s, s.last_line), ' ', kColumns);
  ++e.added_lines;
}

void line_feed(TerminalScreen& s, OutputEffects& e) {
  if (s.cursor_line == s.last_line) {
    add_line(s, e);
    s.cursor_line = s.last_line;
  } else {
    ++s.cursor_line;
  }
  // Above the bottom row only the cursor moves, so its distance shrinks; on the bottom row it
  // stays 0 and the screen scrolls.
  if (s.row_from_bottom > 0) --s.row_from_bottom;
  e.countdown = true;
}

void put(TerminalScreen& s, OutputEffects& e, char c) {
  lineCells(s, s.cursor_line)[s.column] = c;
  mark(e, s.cursor_line);
  // There is no wrap: in column 79 the cursor stays and further characters overwrite that cell.
  if (s.column < kColumns - 1) ++s.column;
}

void clear_screen(TerminalScreen& s, OutputEffects& e) {
  s.cursor_line = s.last_line;
  for (int i = 0; i < kScreenRows; ++i) add_line(s, e);
  s.row_from_bottom = kScreenRows - 1;
  s.cursor_line = int16_t(s.last_line - (kScreenRows - 1));
  s.column = 0;
  e.cleared = true;
}

void erase(TerminalScreen& s, OutputEffects& e, int line, int from, int to) {
  if (from >= to) return;
  std::memset(lineCells(s, line) + from, ' ', size_t(to - from));
  mark(e, line);
}

void start_escape(TerminalScreen& s) {
  s.escape = EscapeState{};
  s.escape.open = true;
  s.escape.last = kEsc;
}

// The pending digits become the current parameter.
void convert_digits(EscapeState& x) {
  if (x.digit_count == 0) return;
  x.digits[x.digit_count] = 0;
  // With at most three digits the value cannot exceed 999 and fits 16 bits; at index 12 the number
  // is dropped.
  if (x.index < kMaxParameters) x.parameters[x.index] = int16_t(std::atoi(x.digits));
  x.digit_count = 0;
}

// Moves the cursor to a row of the screen (1 the top) and a column (from 1).
void move_to(TerminalScreen& s, int row, int column) {
  if (row < 1) row = 1;
  if (column < 1) column = 1;
  // A position beyond row 25 or column 80 leaves the cursor where it was, while a missing
  // parameter, read as 0, has become 1 above.
  if (row > kScreenRows || column > kColumns) return;
  // Read before row_from_bottom changes, because the bottom line is computed from it.
  int bottom = screenBottomLine(s);
  s.row_from_bottom = int16_t(kScreenRows - row);
  s.cursor_line = int16_t(bottom - s.row_from_bottom);
  s.column = int16_t(column - 1);
}

void escape_byte(TerminalScreen& s, OutputEffects& e, uint8_t b, const OutputOptions& o) {
  EscapeState& x = s.escape;
  x.last = b;
  e.countdown = true;
  if (b >= '0' && b <= '9') {
    if (x.digit_count < kMaxParameterDigits) x.digits[x.digit_count++] = char(b);
    return;
  }
  if (b == ';') {
    convert_digits(x);
    // Parameters after the twelfth are dropped; the sequence goes on.
    if (x.index < kMaxParameters) ++x.index;
    return;
  }
  if (b == '[') {
    x.bracket = true;
    return;
  }
  bool digits_before = x.digit_count > 0;
  convert_digits(x);
  // Counts empty parameters before a separator too: "5;10H" gives 2, a bare "H" gives 0.
  int given = x.index + (digits_before || x.index > 0 ? 1 : 0);
  int p1 = x.parameters[0], p2 = x.parameters[1];
  int n = digits_before && p1 > 0 ? p1 : 1;
  int bottom = screenBottomLine(s);
  switch (b) {
    case 'A': {
      // Stops at the top row: 20 rows above the bottom, a count of 9 moves only 24 - 20 = 4 rows.
      int up = std::min(n, kScreenRows - 1 - s.row_from_bottom);
      s.row_from_bottom = int16_t(s.row_from_bottom + up);
      s.cursor_line = int16_t(s.cursor_line - up);
      break;
    }
    case 'B': {
      int down = std::min(n, int(s.row_from_bottom));
      s.row_from_bottom = int16_t(s.row_from_bottom - down);
      s.cursor_line = int16_t(s.cursor_line + down);
      break;
    }
    case 'C': s.column = int16_t(std::min(kColumns - 1, s.column + n)); break;
    case 'D': s.column = int16_t(std::max(0, s.column - n)); break;
    case 'f':
      if (o.emulation == kVt102) break;
      [[fallthrough]];
    case 'H':
    case 'F':
      if (o.emulation == kVt102 && given >= 3) break;
      move_to(s, p1, p2);
      break;
    case 'J':
    case 'O':
      if (p1 == 2) {
        clear_screen(s, e);
      } else if (p1 == 1) {
        for (int line = bottom - (kScreenRows - 1); line < s.cursor_line; ++line) erase(s, e, line, 0, kColumns);
        erase(s, e, s.cursor_line, 0, s.column);
      } else if (p1 == 0) {
        erase(s, e, s.cursor_line, s.column, kColumns);
        for (int line = s.cursor_line + 1; line <= bottom; ++line) erase(s, e, line, 0, kColumns);
      }
      break;
    case 'K':
      if (p1 == 0) erase(s, e, s.cursor_line, s.column, kColumns);
      else if (p1 == 1) erase(s, e, s.cursor_line, 0, s.column);
      else if (p1 == 2) {
        erase(s, e, s.cursor_line, 0, kColumns);
        s.column = 0;
      }
      break;
    case 'n':
      if (p1 == 6 && o.connected) {
        char reply[24];
        // The host counts from 1: the top-left cell, 24 rows above the bottom and in column 0, is
        // reported as 1;1.
        std::snprintf(reply, sizeof reply, "\033[%d;%dR", kScreenRows - s.row_from_bottom, s.column + 1);
        e.reply += reply;
      }
      break;
    case 's':
      s.saved_column = s.column;
      // Kept relative to the bottom and not as a line index, so a restore finds the same screen
      // row after the text has scrolled.
      s.saved_row = s.row_from_bottom;
      break;
    case 'u':
      s.row_from_bottom = s.saved_row;
      s.cursor_line = int16_t(bottom - s.saved_row);
      s.column = s.saved_column;
      break;
    default: break;  // "m" and anything unknown end the sequence and are swallowed
  }
  x = EscapeState{};
}

}  // namespace

void resetScreen(TerminalScreen& s) {
  s.cells.fill(' ');
  s.lines_added = kScreenRows - 1;
  s.last_line = kScreenRows - 1;
  s.cursor_line = kScreenRows - 1;
  s.column = 0;
  s.row_from_bottom = 0;
  s.saved_column = s.saved_row = 0;
  s.escape = EscapeState{};
}

char* lineCells(TerminalScreen& s, int line) { return s.cells.data() + slot_of(s, line) * kColumns; }
const char* lineCells(const TerminalScreen& s, int line) {
  return s.cells.data() + slot_of(s, line) * kColumns;
}

int screenBottomLine(const TerminalScreen& s) { return s.cursor_line + s.row_from_bottom; }

std::string screenRow(const TerminalScreen& s, int row) {
  int line = screenBottomLine(s) - (kScreenRows - 1) + row;
  if (line < 0 || line > s.last_line) return std::string(kColumns, ' ');
  return std::string(lineCells(s, line), kColumns);
}

OutputEffects outputBytes(TerminalScreen& s, const uint8_t* bytes, size_t count, const OutputOptions& o) {
  OutputEffects e;
  const bool tty = o.emulation == kTty;
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = bytes[i];
    char captured = char(b);
    // Bell, backspace, carriage return and line feed act even inside an escape sequence; of these
    // only the carriage return abandons it.
    switch (b) {
      case kBel: ++e.beeps; break;
      case kBs:
        if (s.column > 0) --s.column;
        break;
      case kCr:
        s.escape = EscapeState{};
        s.column = 0;
        if (o.cr_adds_lf) line_feed(s, e);
        break;
      case kLf:
        if (!o.strip_lf) line_feed(s, e);
        break;
      default: {
        if (b == kFf && o.emulation == kAnsi) {
          s.escape = EscapeState{};
          clear_screen(s, e);
          break;
        }
        if (!tty && (b == kEsc || (b == kFf && o.emulation == kVt102))) {
          start_escape(s);
          e.countdown = true;
          break;
        }
        if (s.escape.open && !tty) {
          escape_byte(s, e, b, o);
          break;
        }
        if (b == kTab) {
          // A tab writes blanks over the cells it crosses: from column 5 the stop is 8 and three
          // are written. In the last column one is still written.
          int stop = std::min(kColumns - 1, (s.column / 8 + 1) * 8);
          do put(s, e, ' ');
          while (s.column < stop && s.column < kColumns - 1);
          captured = ' ';
        } else if (b == kDel && o.emulation == kVt102 && s.column > 0) {
          --s.column;
          lineCells(s, s.cursor_line)[s.column] = ' ';
          mark(e, s.cursor_line);
          captured = ' ';
        } else {
          put(s, e, char(b));
        }
      }
    }
    // Reached for each byte, so dropped line feeds and escape bytes are captured too; a printed
    // tab is captured as a single space.
    e.capture += captured;
  }
  return e;
}

}  // namespace kvterm
