// The terminal screen window: paints the screen memory in pixels of the fixed system
// font, scrolls back through the kept lines, sends typed keys to the port, and selects
// and copies text.
#include <kvutil.h>
#include <w16/windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "term_ids.h"
#include "term_module.h"

namespace kvterm {
namespace {

// The state of the one terminal window, shared by the window procedure and the helpers below. Rows
// and columns follow the window size; back and offset are kept in range wherever they change,
// because paint and positionAt index the screen memory with them. Start does not lie after end in
// a selection, and the anchor equals one of the two.
struct View {
  int char_width = 8;
  int line_height = 16;
  int rows = 25;
  int columns = 80;
  int back = 0;  // lines scrolled back; 0 shows the newest lines at the bottom
  int offset = 0;  // columns scrolled off to the left
  bool has_focus = false;
  // The selection by absolute line number (lines ever added) and column; empty when the
  // two ends meet.
  long anchor_line = 0, start_line = 0, end_line = 0;
  int anchor_column = 0, start_column = 0, end_column = 0;
  bool selecting = false;
  bool ready = false;
};

View g_view;

long firstAbsolute() {
  const TerminalScreen& s = screenMemory();
  return long(s.lines_added) - s.last_line;
}

void measureFont(HWND window) {
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  // Both sizes are used as divisors when rows, columns and mouse positions are worked out, so
  // neither may be 0.
  g_view.char_width = std::max<int>(1, tm.tmMaxCharWidth);
  g_view.line_height = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
}

// The largest allowed value of back, at which the oldest line stands in the top row. With
// last_line 99 and 25 rows it is 75; when the lines all fit it is 0.
int maxBack() {
  const TerminalScreen& s = screenMemory();
  return std::max(0, s.last_line + 1 - g_view.rows);
}

// The vertical bar counts from the oldest line downward while back counts from the newest upward,
// hence the subtraction: with top 75 and back 10 the thumb stands at 65. A range of at least 1
// keeps the bars on the window, since Windows hides a bar whose two limits are equal.
void updateScrollBars(HWND window) {
  const int top = maxBack();
  SetScrollRange(window, SB_VERT, 0, std::max(1, top), FALSE);
  SetScrollPos(window, SB_VERT, top - g_view.back, TRUE);
  SetScrollRange(window, SB_HORZ, 0, std::max(1, kColumns - g_view.columns), FALSE);
  SetScrollPos(window, SB_HORZ, g_view.offset, TRUE);
}

// The line shown at a window row counted from the bottom (0 the bottom row), -1 none.
int lineAtRowFromBottom(int k) {
  const int line = screenMemory().last_line - g_view.back - k;
  return line >= 0 ? line : -1;
}

void selectionInLine(long absolute, int& from, int& to) {
  from = to = 0;
  const View& v = g_view;
  if (absolute < v.start_line || absolute > v.end_line) return;
  from = absolute == v.start_line ? v.start_column : 0;
  to = absolute == v.end_line ? v.end_column : kColumns;
}

// Rows are laid out upward from the bottom edge, so a partly visible row falls at the top. At
// height 410 and line height 16 the loop covers 27 rows: 25 whole ones, a cut one starting at -6,
// and one above the window that the clip test skips.
void paint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  SetBkMode(dc, OPAQUE);
  const TerminalScreen& s = screenMemory();
  const View& v = g_view;
  const int rows = client.bottom / v.line_height + 2;
  for (int k = 0; k < rows; ++k) {
    const int bottom = client.bottom - k * v.line_height;
    const int top = bottom - v.line_height;
    if (bottom < ps.rcPaint.top || top > ps.rcPaint.bottom) continue;
    RECT row = rectOf(0, top, client.right, bottom);
    // Scrolling invalidates without erasing, so the whole row is whitened here. This also blanks
    // the space right of the text and the rows that have no line.
    FillRect(dc, &row, HBRUSH(GetStockObject(WHITE_BRUSH)));
    const int line = lineAtRowFromBottom(k);
    if (line < 0) continue;
    // The start moves right by the offset and the count shrinks by as much, so that TextOut does
    // not read past the line's kColumns cells.
    const char* cells = lineCells(s, line) + v.offset;
    const int count = kColumns - v.offset;
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    TextOut(dc, 0, top, cells, count);
    int from, to;
    selectionInLine(firstAbsolute() + line, from, to);
    // Columns become window columns: 5 to 20 at offset 8 gives 0 to 12. A part wholly off to the
    // left becomes 0 to 0 and is not drawn.
    from = std::max(from - v.offset, 0);
    to = std::max(to - v.offset, 0);
    if (to > from) {
      RECT part = rectOf(from * v.char_width, top, to * v.char_width, bottom);
      // Inverting relies on the row having just been painted; a second inversion would restore the
      // plain colours.
      InvertRect(dc, &part);
    }
  }
  SelectObject(dc, old);
  EndPaint(window, &ps);
}

void scrollTo(HWND window, int back) {
  // Clamping here lets callers pass any target, such as a page beyond either end. The new value is
  // stored before updateScrollBars and placeCaret run, because both read it.
  back = std::clamp(back, 0, maxBack());
  if (back == g_view.back) return;
  g_view.back = back;
  InvalidateRect(window, nullptr, FALSE);
  updateScrollBars(window);
  if (g_view.has_focus) {
    if (back == 0) {
      placeCaret();
      ShowCaret(window);
    } else {
      HideCaret(window);
    }
  }
}

void verticalScroll(HWND window, int code, int position) {
  const View& v = g_view;
  switch (code) {
    case SB_LINEUP: scrollTo(window, v.back + 1); break;
    case SB_LINEDOWN: scrollTo(window, v.back - 1); break;
    case SB_PAGEUP: scrollTo(window, v.back + v.rows); break;
    case SB_PAGEDOWN: scrollTo(window, v.back - v.rows); break;
    // Turns the thumb position back into a distance from the newest line, the reverse of
    // updateScrollBars: 75 - 65 gives 10.
    case SB_THUMBPOSITION: scrollTo(window, maxBack() - position); break;
    default: break;
  }
}

void horizontalScroll(HWND window, int code, int position) {
  View& v = g_view;
  // The largest offset puts the last column at the right edge; it is 0 when the window is at least
  // kColumns wide.
  const int top = std::max(0, kColumns - v.columns);
  int offset = v.offset;
  switch (code) {
    case SB_LINEUP: --offset; break;
    case SB_LINEDOWN: ++offset; break;
    case SB_PAGEUP: offset -= v.columns; break;
    case SB_PAGEDOWN: offset += v.columns; break;
    case SB_THUMBPOSITION: offset = position; break;
    default: break;
  }
  offset = std::clamp(offset, 0, top);
  if (offset == v.offset) return;
  v.offset = offset;
  InvalidateRect(window, nullptr, FALSE);
  updateScrollBars(window);
  // The caret's x position depends on the offset, so it has to be placed again.
  placeCaret();
}

// The position under a point: absolute line and column.
void positionAt(HWND window, int x, int y, long& line, int& column) {
  RECT client;
  GetClientRect(window, &client);
  // Counts rows from the bottom edge as paint does. At height 400 and line height 16, y 399 to 384
  // is row 0 and y 383 is row 1; a point below the window counts as row 0.
  const int k = std::max(0, (client.bottom - 1 - y) / g_view.line_height);
  // A point above the oldest line gives index 0, so a drag into the blank area selects from the
  // oldest line.
  const int shown = std::max(0, lineAtRowFromBottom(std::min<int>(k, screenMemory().last_line)));
  line = firstAbsolute() + shown;
  // The column may equal kColumns, one past the last cell, because the end of a selection is
  // exclusive and could not take in the last cell otherwise.
  column = std::clamp(x / g_view.char_width + g_view.offset, 0, kColumns);
}

// A drag that leaves the window above or below scrolls it a line at a time, at every move
// and on a timer while the mouse rests there, the selection following.
constexpr UINT kDragScrollTimer = 2;
constexpr UINT kDragScrollMs = 100;

// Returns true while the pointer is above or below the client area, after scrolling one line that
// way. Setting the timer again with the same id restarts it, so there is one timer however many
// moves arrive; back inside, it is stopped.
bool dragScroll(HWND window, int y) {
  RECT client;
  GetClientRect(window, &client);
  if (y >= 0 && y < client.bottom) {
    KillTimer(window, kDragScrollTimer);
    return false;
  }
  scrollTo(window, g_view.back + (y < 0 ? 1 : -1));
  SetTimer(window, kDragScrollTimer, kDragScrollMs, nullptr);
  return true;
}

void extendSelection(HWND window, int x, int y) {
  View& v = g_view;
  long line;
  int column;
  positionAt(window, x, y, line, column);
  const bool before = line < v.anchor_line || (line == v.anchor_line && column < v.anchor_column);
  if (before) {
    v.start_line = line, v.start_column = column;
    v.end_line = v.anchor_line, v.end_column = v.anchor_column;
  } else {
    v.start_line = v.anchor_line, v.start_column = v.anchor_column;
    v.end_line = line, v.end_column = column;
  }
  InvalidateRect(window, nullptr, FALSE);
}

// Makes the two ends meet, which is what counts as empty. It does not repaint; callers invalidate
// the window themselves.
void clearSelection() {
  View& v = g_view;
  v.start_line = v.end_line = v.anchor_line = 0;
  v.start_column = v.end_column = v.anchor_column = 0;
}

void sendTyped(char c) {
  TermState& t = termState();
  const TerminalSettings& o = t.settings;
  if (c == '\n' && o.transmit_strips_lf) return;
  // For this emulation the Backspace key sends 127 in place of 8.
  if (c == '\b' && t.emulation == kVt102) c = 127;
  std::string sent(1, c);
  if (c == '\r' && o.transmit_adds_lf) sent += '\n';
  writePort(sent.data(), int(sent.size()));
  // Without full duplex the text is echoed here, through the same path as other output, so it also
  // reaches the capture.
  if (!o.full_duplex) putBytes(reinterpret_cast<const uint8_t*>(sent.data()), sent.size());
}

void keyDown(HWND window, WPARAM key) {
  TermState& t = termState();
  switch (key) {
    case VK_PRIOR:
      verticalScroll(window, SB_PAGEUP, 0);
      return;
    case VK_NEXT:
      verticalScroll(window, SB_PAGEDOWN, 0);
      return;
    case VK_UP:
    case VK_DOWN:
    case VK_RIGHT:
    case VK_LEFT: {
      // Arrow keys send nothing in the kTty emulation or without a connection, whereas the page
      // keys above scroll in either case.
      if (t.emulation == kTty || !t.connected) return;
      const UINT id = key == VK_UP ? 7742 : key == VK_DOWN ? 7743 : key == VK_RIGHT ? 7744 : 7745;
      char text[8];
      moduleString(id, text, sizeof text);
      writePort(text, int(std::strlen(text)));
      return;
    }
    default:
      return;
  }
}

}  // namespace

void placeCaret() {
  HWND window = moduleState().screen;
  // The caret belongs to the window with the focus, and it has a place only while the newest lines
  // are shown.
  if (!window || !g_view.has_focus || g_view.back != 0) return;
  const TerminalScreen& s = screenMemory();
  RECT client;
  GetClientRect(window, &client);
  // The y value is the top of the caret's row, counted from the bottom as in paint: at height 400
  // and line height 16, row 0 gives 384.
  SetCaretPos((s.column - g_view.offset) * g_view.char_width,
              client.bottom + (g_view.back - s.row_from_bottom - 1) * g_view.line_height);
}

// Applies the bytes to the screen memory through outputBytes, then carries out the effects it
// reports: beeps, capture, a reply to the port and repainting. Without a window the repainting is
// left out, but memory, capture and replies are still served.
void putBytes(const uint8_t* bytes, size_t count) {
  HWND window = moduleState().screen;
  TermState& t = termState();
  TerminalScreen& s = screenMemory();
  OutputOptions options;
  options.emulation = t.emulation;
  options.cr_adds_lf = t.settings.receive_adds_lf;
  options.strip_lf = t.settings.receive_strips_lf;
  // During an ASCII receive the transfer's own line feed settings replace the general ones.
  if (t.transfer_state != 0 && t.transfer_kind == TransferKind::kAsciiReceive) {
    options.cr_adds_lf = t.settings.ascii_add_receive_lf != 0;
    options.strip_lf = t.settings.ascii_strip_receive_lf != 0;
  }
  options.connected = t.connected;
  OutputEffects effects = outputBytes(s, bytes, count, options);
  for (int i = 0; i < effects.beeps && i < 3; ++i) MessageBeep(0);
  if (effects.countdown) t.repaint_countdown = kRepaintTicks;
  appendCapture(effects.capture);
  if (!effects.reply.empty()) writePort(effects.reply.data(), int(effects.reply.size()));
  if (!window) return;
  // Added lines shift the text in all rows, so the whole window is repainted; otherwise just the
  // rows of the changed lines are.
  if (effects.cleared || effects.added_lines > 0) {
    InvalidateRect(window, nullptr, FALSE);
    updateScrollBars(window);
  } else {
    RECT client;
    GetClientRect(window, &client);
    for (int16_t line : effects.changed_lines) {
      const int k = s.last_line - g_view.back - line;
      if (k < 0) continue;
      RECT row = rectOf(0, client.bottom - (k + 1) * g_view.line_height, client.right,
                        client.bottom - k * g_view.line_height);
      InvalidateRect(window, &row, FALSE);
    }
  }
  placeCaret();
}

bool putText(HWND /*window*/, const char* text) {
  putBytes(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
  return true;
}

void clearDisplay() {
  resetScreen(screenMemory());
  clearSelection();
  g_view.back = 0;
  g_view.offset = 0;
  if (HWND window = moduleState().screen) {
    InvalidateRect(window, nullptr, TRUE);
    updateScrollBars(window);
  }
  placeCaret();
}

bool selectionEmpty() {
  const View& v = g_view;
  return v.start_line == v.end_line && v.start_column == v.end_column;
}

void copySelection() {
  if (selectionEmpty()) return;
  const View& v = g_view;
  const TerminalScreen& s = screenMemory();
  std::string text;
  const long first = firstAbsolute();
  // Lines that have dropped out of the screen memory are skipped. If the first selected line is
  // gone, copying begins at column 0 of the oldest kept line.
  for (long line = std::max(v.start_line, first); line <= v.end_line && line - first <= s.last_line; ++line) {
    int from, to;
    selectionInLine(line, from, to);
    text.append(lineCells(s, int(line - first)) + from, size_t(std::max(0, to - from)));
    if (line != v.end_line) text += "\r\n";
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
  if (!block) return;
  // The extra byte is the closing zero that CF_TEXT requires.
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  HWND owner = moduleState().terminal;
  if (!OpenClipboard(owner)) {
    GlobalFree(block);
    return;
  }
  EmptyClipboard();
  // Once SetClipboardData succeeds the system owns the block, so it is freed here only on failure.
  if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
  CloseClipboard();
  clearSelection();
  if (HWND window = moduleState().screen) InvalidateRect(window, nullptr, FALSE);
}

}  // namespace kvterm

using namespace kvterm;

LRESULT TTYWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  View& v = g_view;
  switch (message) {
    case WM_CREATE:
      measureFont(window);
      // The memory is reset for the first window alone; a window created later shows the text
      // already kept.
      if (!v.ready) {
        resetScreen(screenMemory());
        v.ready = true;
      }
      return 0;
    case WM_SIZE:
      // A size of 0 by 0, as when minimized, is ignored and leaves the last layout in place.
      if (lParam) {
        InvalidateRect(window, nullptr, TRUE);
        v.rows = std::max(1, HIWORD(lParam) / v.line_height);
        v.columns = std::max(1, LOWORD(lParam) / v.char_width);
        v.offset = 0;
        // Must follow the new row count, because maxBack depends on it.
        v.back = std::min(v.back, maxBack());
        updateScrollBars(window);
      }
      return 0;
    case WM_SETFOCUS:
      v.has_focus = true;
      // A new caret starts out hidden, so it is placed first and then shown if the newest lines
      // are in view.
      CreateCaret(window, 0, v.char_width, v.line_height);
      placeCaret();
      if (v.back == 0) ShowCaret(window);
      return 0;
    case WM_KILLFOCUS:
      v.has_focus = false;
      DestroyCaret();
      return 0;
    case WM_PAINT:
      paint(window);
      return 0;
    case WM_VSCROLL:
      verticalScroll(window, int(wParam), LOWORD(lParam));
      return 0;
    case WM_HSCROLL:
      horizontalScroll(window, int(wParam), LOWORD(lParam));
      return 0;
    case WM_KEYDOWN:
      keyDown(window, wParam);
      return 0;
    case WM_CHAR:
      if (!termState().connected) return 0;
      // Ctrl+N stops a running script and is not sent.
      if (wParam == 14 && scriptActive()) stopScript(false);
      else sendTyped(char(wParam));
      return 0;
    case WM_LBUTTONDOWN: {
      // With the mouse captured, moves and the button release still arrive when the pointer is
      // outside the window, which drag scrolling needs.
      SetCapture(window);
      SetFocus(window);
      long line;
      int column;
      // The casts keep the sign: a y of -5 arrives as 65531 and becomes -5 again.
      positionAt(window, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)), line, column);
      v.anchor_line = v.start_line = v.end_line = line;
      v.anchor_column = v.start_column = v.end_column = column;
      v.selecting = true;
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (v.selecting && (wParam & MK_LBUTTON)) {
        dragScroll(window, int16_t(HIWORD(lParam)));
        extendSelection(window, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
      }
      return 0;
    case WM_TIMER:
      if (wParam == kDragScrollTimer) {
        POINT at;
        // A timer message carries no mouse position, so the pointer is asked for and converted to
        // client coordinates.
        GetCursorPos(&at);
        ScreenToClient(window, &at);
        if (!v.selecting || !dragScroll(window, at.y)) KillTimer(window, kDragScrollTimer);
        else extendSelection(window, at.x, at.y);
      }
      return 0;
    case WM_LBUTTONUP:
      KillTimer(window, kDragScrollTimer);
      if (v.selecting) {
        ReleaseCapture();
        v.selecting = false;
        if (!selectionEmpty()) InvalidateRect(window, nullptr, FALSE);
      }
      return 0;
    // Not passed on, because DefWindowProc would destroy the window.
    case WM_CLOSE:
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}
