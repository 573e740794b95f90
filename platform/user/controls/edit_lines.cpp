// The lines of an edit and where its characters stand: widths in the edit's font, tab
// stops, the format rectangle, lines broken at CR LF and, unless the edit scrolls sideways,
// wrapped at words; and the line queries a multiline edit answers.
#include "user/controls/edit_state.h"

#include <algorithm>
#include <cstring>

namespace w16::controls::edit {

namespace {

bool wraps(HWND hwnd) {
  DWORD s = style_of(hwnd);
  return (s & ES_MULTILINE) && !(s & ES_AUTOHSCROLL);
}

void load_metrics(HWND hwnd, Edit& e) {
  HFONT font = control_font(hwnd);
  if (font == e.widths_font) return;
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, font);
  int w[256];
  if (GetCharWidth(dc, 0, 255, w))
    for (int i = 0; i < 256; ++i) e.widths[size_t(i)] = w[i];
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  e.line_height = font_height(hwnd, font);
  e.widths_font = font;
}

int tab_stop_after(const Edit& e, int x) {
  int unit = LOWORD(GetDialogBaseUnits());
  if (e.tabs.empty()) {
    int step = 32 * unit / 4;
    return (x / step + 1) * step;
  }
  for (int t : e.tabs) {
    int px = t * unit / 4;
    if (px > x) return px;
  }
  int step = e.tabs.size() == 1 ? e.tabs[0] * unit / 4 : 0;
  if (step <= 0) return x + e.widths[' '];
  return (x / step + 1) * step;
}

char shown_char(const Edit& e, char c) { return e.password ? e.password : c; }

// Appends the lines of the hard line text[pos, end), wrapped at the last space that fits.
void wrap_line(Edit& e, int pos, int end, int brk, int width) {
  int start = pos;
  while (start < end && text_width(e, start, end) > width) {
    int fit = start;
    int x = 0;
    while (fit < end) {
      char c = e.text[size_t(fit)];
      int nx = c == '\t' ? tab_stop_after(e, x) : x + e.widths[static_cast<unsigned char>(c)];
      if (nx > width) break;
      x = nx;
      ++fit;
    }
    if (fit == start) fit = start + 1;
    int cut = fit;
    while (cut > start && e.text[size_t(cut)] != ' ' && e.text[size_t(cut - 1)] != ' ') --cut;
    if (cut == start) cut = fit;
    // Spaces at the wrap stay at the end of the upper line.
    while (cut < end && e.text[size_t(cut)] == ' ') ++cut;
    e.lines.push_back({start, cut - start, 0});
    start = cut;
  }
  e.lines.push_back({start, end - start, brk});
}

}  // namespace

int text_width(const Edit& e, int from, int to) {
  int x = 0;
  for (int i = from; i < to; ++i) {
    char c = shown_char(e, e.text[size_t(i)]);
    if (c == '\t' && !e.password) x = tab_stop_after(e, x);
    else x += e.widths[static_cast<unsigned char>(c)];
  }
  return x;
}

RECT format_rect(HWND hwnd, Edit& e) {
  if (e.format_set) return e.format;
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (style_of(hwnd) & WS_BORDER) {
    rc.left = int16_t(rc.left + 1);
    rc.right = int16_t(rc.right - 1);
  }
  if (!multiline(hwnd)) {
    int h = rc.bottom - rc.top;
    int top = std::max(0, (h - e.line_height) / 2);
    rc.top = int16_t(rc.top + top);
    rc.bottom = int16_t(std::min<int>(rc.bottom, rc.top + e.line_height));
  }
  return rc;
}

void layout(HWND hwnd, Edit& e) {
  load_metrics(hwnd, e);
  e.lines.clear();
  int n = int(e.text.size());
  if (!multiline(hwnd)) {
    e.lines.push_back({0, n, 0});
    return;
  }
  RECT fr = format_rect(hwnd, e);
  int width = std::max(1, fr.right - fr.left);
  bool wrap = wraps(hwnd);
  int pos = 0;
  while (true) {
    int end = pos;
    while (end < n && !(e.text[size_t(end)] == '\r' && end + 1 < n && e.text[size_t(end) + 1] == '\n'))
      ++end;
    int brk = end < n ? 2 : 0;
    if (wrap) wrap_line(e, pos, end, brk, width);
    else e.lines.push_back({pos, end - pos, brk});
    if (end >= n) break;
    pos = end + 2;
  }
  update_scroll_bar(hwnd, e);
}

int line_of(const Edit& e, int index) {
  for (size_t i = 0; i < e.lines.size(); ++i) {
    const Line& l = e.lines[i];
    if (index < l.start + l.length + l.brk || i + 1 == e.lines.size()) {
      // At a wrap, the position belongs to the next line.
      if (l.brk == 0 && index == l.start + l.length && i + 1 < e.lines.size()) continue;
      return int(i);
    }
  }
  return 0;
}

int visible_lines(HWND hwnd, Edit& e) {
  RECT fr = format_rect(hwnd, e);
  return std::max(1, (fr.bottom - fr.top) / std::max(1, e.line_height));
}

int line_x(HWND hwnd, Edit& e, const Line& l) {
  RECT fr = format_rect(hwnd, e);
  int width = fr.right - fr.left;
  int w = text_width(e, l.start, l.start + l.length);
  DWORD align = style_of(hwnd) & 3;
  if (multiline(hwnd) && align == ES_CENTER) return fr.left + (width - w) / 2;
  if (multiline(hwnd) && align == ES_RIGHT) return fr.right - w;
  return fr.left - e.x_offset;
}

POINT position_of(HWND hwnd, Edit& e, int index) {
  int li = line_of(e, index);
  const Line& l = e.lines[size_t(li)];
  RECT fr = format_rect(hwnd, e);
  POINT p;
  p.x = int16_t(line_x(hwnd, e, l) + text_width(e, l.start, std::min(index, l.start + l.length)));
  p.y = int16_t(fr.top + (li - e.first_line) * e.line_height);
  return p;
}

int index_at(HWND hwnd, Edit& e, int x, int y) {
  RECT fr = format_rect(hwnd, e);
  int li = e.first_line + (y - fr.top) / std::max(1, e.line_height);
  if (y < fr.top) li = e.first_line - 1;
  li = std::clamp(li, 0, int(e.lines.size()) - 1);
  const Line& l = e.lines[size_t(li)];
  int cx = line_x(hwnd, e, l);
  for (int i = l.start; i < l.start + l.length; ++i) {
    int w = text_width(e, i, i + 1);
    if (x < cx + w / 2) return i;
    cx += w;
  }
  return l.start + l.length;
}

// The line queries. 0xFFFF (-1 in 16 bits) stands for the caret's line or the selection.

LRESULT on_line_index(const Edit& e, WPARAM wParam) {
  int li = wParam == 0xFFFF ? line_of(e, e.caret) : int(wParam);
  if (li >= int(e.lines.size())) return -1;
  return e.lines[size_t(li)].start;
}

LRESULT on_line_length(const Edit& e, WPARAM wParam) {
  if (wParam == 0xFFFF) {
    // The characters on the selection's lines that the selection leaves.
    const Line& a = e.lines[size_t(line_of(e, sel_min(e)))];
    const Line& b = e.lines[size_t(line_of(e, sel_max(e)))];
    return (sel_min(e) - a.start) + (b.start + b.length - sel_max(e));
  }
  int i = std::min<int>(wParam, int(e.text.size()));
  return e.lines[size_t(line_of(e, i))].length;
}

LRESULT on_line_from_char(const Edit& e, WPARAM wParam) {
  int i = wParam == 0xFFFF ? sel_min(e) : std::min<int>(wParam, int(e.text.size()));
  return line_of(e, i);
}

// EM_GETLINE: the buffer's first word holds its size; the line is copied without a
// terminating zero and its length answered.
LRESULT on_get_line(HWND hwnd, const Edit& e, WPARAM wParam, LPARAM lParam) {
  if (!lParam) return 0;
  int li = multiline(hwnd) ? int(wParam) : 0;
  if (li >= int(e.lines.size())) return 0;
  auto* buf = reinterpret_cast<char*>(lParam);
  WORD size;
  memcpy(&size, buf, sizeof size);
  const Line& l = e.lines[size_t(li)];
  int n = std::min<int>(size, l.length);
  memcpy(buf, e.text.data() + l.start, size_t(n));
  return n;
}

}  // namespace w16::controls::edit
