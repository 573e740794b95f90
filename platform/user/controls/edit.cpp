// The EDIT class: single-line and multiline edits with the keyboard, the mouse, the
// clipboard and one level of undo, as in Windows 3.1. Multiline text keeps its line
// breaks as CR LF; lines wrap at words unless the edit scrolls sideways.
#include "user/controls/control_common.h"
#include "user/dialog_internal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace w16::controls {

namespace {

struct Line {
  int start = 0;   // first character
  int length = 0;  // characters shown, the break left out
  int brk = 0;     // characters of the line break after it: 2 for CR LF, 0 for a wrap
};

struct Edit {
  std::string text;
  int anchor = 0, caret = 0;
  int limit = 30000;
  bool modified = false;
  // One level of undo: the text and selection before the last change; undoing swaps.
  std::string undo_text;
  int undo_anchor = 0, undo_caret = 0;
  bool can_undo = false;
  bool typing = false;  // the last change was typed characters that undo groups together
  char password = 0;
  bool focus = false;
  bool fmtlines = false;
  bool selecting = false;  // the mouse drags a selection
  int first_line = 0;
  int x_offset = 0;        // pixels scrolled sideways
  RECT format{};
  bool format_set = false;
  std::vector<int> tabs;   // dialog units; empty: every 32
  std::vector<Line> lines;
  std::array<int, 256> widths{};
  HFONT widths_font = 0xFFFF;
  int line_height = 16;
  HWND combo = 0;          // the combo box this edit is part of
};

StateTable<Edit>& edits() {
  static StateTable<Edit> table;
  return table;
}

bool multiline(HWND hwnd) { return style_of(hwnd) & ES_MULTILINE; }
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
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  e.line_height = tm.tmHeight;
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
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

// Width of text[from, to) on one line.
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
    // The hard line [pos, end), wrapped at the last space that fits.
    int start = pos;
    while (wrap && start < end && text_width(e, start, end) > width) {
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
    if (end >= n) break;
    pos = end + 2;
  }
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

void place_caret(HWND hwnd, Edit& e) {
  if (!e.focus) return;
  POINT p = position_of(hwnd, e, e.caret);
  SetCaretPos(p.x, p.y);
}

// Scrolls so that the caret shows; true when the view moved.
bool scroll_to_caret(HWND hwnd, Edit& e) {
  bool moved = false;
  RECT fr = format_rect(hwnd, e);
  int li = line_of(e, e.caret);
  if (multiline(hwnd)) {
    int vis = visible_lines(hwnd, e);
    if (li < e.first_line) e.first_line = li, moved = true;
    else if (li >= e.first_line + vis) e.first_line = li - vis + 1, moved = true;
  }
  DWORD s = style_of(hwnd);
  if (s & ES_AUTOHSCROLL) {
    const Line& l = e.lines[size_t(li)];
    int x = text_width(e, l.start, e.caret);
    int width = fr.right - fr.left;
    if (x - e.x_offset < 0) {
      e.x_offset = std::max(0, x - width / 3);
      moved = true;
    } else if (x - e.x_offset >= width) {
      e.x_offset = x - width + width / 3;
      moved = true;
    }
  }
  return moved;
}

void paint(HWND hwnd, HDC dc, Edit& e) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool enabled = IsWindowEnabled(hwnd);
  HBRUSH back = parent_color(hwnd, dc, CTLCOLOR_EDIT);
  COLORREF text_color = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  COLORREF back_color = GetBkColor(dc);
  FillRect(dc, &rc, back);
  SelectObject(dc, control_font(hwnd));
  RECT fr = format_rect(hwnd, e);
  IntersectClipRect(dc, fr.left, fr.top, fr.right, fr.bottom);
  int sel_min = std::min(e.anchor, e.caret), sel_max = std::max(e.anchor, e.caret);
  bool show_sel = (e.focus || (style_of(hwnd) & ES_NOHIDESEL)) && sel_min != sel_max;
  int vis = visible_lines(hwnd, e) + 1;
  for (int li = e.first_line; li < int(e.lines.size()) && li < e.first_line + vis; ++li) {
    const Line& l = e.lines[size_t(li)];
    int y = fr.top + (li - e.first_line) * e.line_height;
    int x0 = line_x(hwnd, e, l);
    // Runs of one colour, cut at tabs so that positions stay the layout's own.
    int i = l.start, end = l.start + l.length;
    while (i < end) {
      bool sel = show_sel && i >= sel_min && i < sel_max;
      int j = i;
      while (j < end && (show_sel && j >= sel_min && j < sel_max) == sel &&
             (e.password || e.text[size_t(j)] != '\t'))
        ++j;
      if (j == i) j = i + 1;  // one tab
      int x = x0 + text_width(e, l.start, i);
      int w = text_width(e, i, j);
      SetTextColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text_color);
      SetBkColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHT) : back_color);
      RECT cell{int16_t(x), int16_t(y), int16_t(x + w), int16_t(y + e.line_height)};
      if (!e.password && e.text[size_t(i)] == '\t') {
        if (sel) FillRect(dc, &cell, system_brush(COLOR_HIGHLIGHT));
      } else {
        std::string run = e.password ? std::string(size_t(j - i), e.password)
                                     : e.text.substr(size_t(i), size_t(j - i));
        ExtTextOut(dc, x, y, ETO_OPAQUE, &cell, run.c_str(), UINT(run.size()), nullptr);
      }
      i = j;
    }
  }
  SelectClipRgn(dc, 0);
}

void redraw(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, FALSE);
}

void set_selection(HWND hwnd, Edit& e, int anchor, int caret) {
  int n = int(e.text.size());
  e.anchor = std::clamp(anchor, 0, n);
  e.caret = std::clamp(caret, 0, n);
  scroll_to_caret(hwnd, e);
  redraw(hwnd);
  if (Edit* again = edits().get(hwnd)) place_caret(hwnd, *again);
}

void remember_for_undo(Edit& e, bool typing) {
  if (typing && e.typing && e.can_undo) return;
  e.undo_text = e.text;
  e.undo_anchor = e.anchor;
  e.undo_caret = e.caret;
  e.can_undo = true;
  e.typing = typing;
}

// Replaces the selection with `insert` (cut to the limit); the caret follows it.
// Answers false when nothing could change.
bool replace_selection(HWND hwnd, Edit& e, std::string insert, bool typing, bool notify) {
  int sel_min = std::min(e.anchor, e.caret), sel_max = std::max(e.anchor, e.caret);
  DWORD s = style_of(hwnd);
  if (!multiline(hwnd)) {
    size_t cut = insert.find_first_of("\r\n");
    if (cut != std::string::npos) insert.resize(cut);
  }
  for (char& c : insert) {
    if (s & ES_UPPERCASE) AnsiUpperBuff(&c, 1);
    else if (s & ES_LOWERCASE) AnsiLowerBuff(&c, 1);
    if (s & ES_OEMCONVERT) {
      char one[2] = {c, 0}, oem[2];
      AnsiToOem(one, oem);
      OemToAnsi(oem, one);
      c = one[0];
    }
  }
  int room = e.limit - (int(e.text.size()) - (sel_max - sel_min));
  bool too_long = int(insert.size()) > std::max(room, 0);
  if (too_long) {
    insert.resize(size_t(std::max(room, 0)));
    if (!insert.empty() && insert.back() == '\r') insert.pop_back();
  }
  if (insert.empty() && sel_min == sel_max) {
    if (too_long && notify) notify_parent(hwnd, EN_MAXTEXT);
    return false;
  }
  remember_for_undo(e, typing);
  std::string before = e.text;
  e.text.replace(size_t(sel_min), size_t(sel_max - sel_min), insert);
  e.anchor = e.caret = sel_min + int(insert.size());
  // A single-line edit that does not scroll takes no more than it can show.
  if (typing && !multiline(hwnd) && !(s & ES_AUTOHSCROLL)) {
    layout(hwnd, e);
    RECT fr = format_rect(hwnd, e);
    if (text_width(e, 0, int(e.text.size())) > fr.right - fr.left) {
      e.text = before;
      e.anchor = e.undo_anchor;
      e.caret = e.undo_caret;
      layout(hwnd, e);
      if (notify) notify_parent(hwnd, EN_MAXTEXT);
      return false;
    }
  }
  e.modified = true;
  layout(hwnd, e);
  scroll_to_caret(hwnd, e);
  if (notify) notify_parent(hwnd, EN_UPDATE);
  Edit* again = edits().get(hwnd);
  if (!again) return true;
  redraw(hwnd);
  place_caret(hwnd, *again);
  if (notify) notify_parent(hwnd, EN_CHANGE);
  if (too_long && notify) notify_parent(hwnd, EN_MAXTEXT);
  return true;
}

bool is_word_char(char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; }

int word_left(const Edit& e, int i) {
  while (i > 0 && !is_word_char(e.text[size_t(i - 1)])) --i;
  while (i > 0 && is_word_char(e.text[size_t(i - 1)])) --i;
  return i;
}

int word_right(const Edit& e, int i) {
  int n = int(e.text.size());
  while (i < n && is_word_char(e.text[size_t(i)])) ++i;
  while (i < n && !is_word_char(e.text[size_t(i)])) ++i;
  return i;
}

int prev_index(const Edit& e, int i) {
  if (i >= 2 && e.text[size_t(i - 2)] == '\r' && e.text[size_t(i - 1)] == '\n') return i - 2;
  return std::max(0, i - 1);
}

int next_index(const Edit& e, int i) {
  int n = int(e.text.size());
  if (i + 1 < n && e.text[size_t(i)] == '\r' && e.text[size_t(i + 1)] == '\n') return i + 2;
  return std::min(n, i + 1);
}

void copy_selection(HWND hwnd, Edit& e) {
  int sel_min = std::min(e.anchor, e.caret), sel_max = std::max(e.anchor, e.caret);
  if (sel_min == sel_max || e.password) return;
  std::string part = e.text.substr(size_t(sel_min), size_t(sel_max - sel_min));
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(part.size() + 1));
  if (!block) return;
  char* p = static_cast<char*>(GlobalLock(block));
  memcpy(p, part.c_str(), part.size() + 1);
  GlobalUnlock(block);
  if (!OpenClipboard(hwnd)) {
    GlobalFree(block);
    return;
  }
  EmptyClipboard();
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

void paste(HWND hwnd, Edit& e) {
  if (!OpenClipboard(hwnd)) return;
  std::string text;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    const char* p = static_cast<const char*>(GlobalLock(h));
    if (p) text.assign(p, strnlen(p, GlobalSize(h)));
    GlobalUnlock(h);
  }
  CloseClipboard();
  if (!text.empty()) replace_selection(hwnd, e, text, false, true);
}

bool read_only(HWND hwnd) { return style_of(hwnd) & ES_READONLY; }

void undo(HWND hwnd, Edit& e) {
  if (!e.can_undo) return;
  std::swap(e.text, e.undo_text);
  std::swap(e.anchor, e.undo_anchor);
  std::swap(e.caret, e.undo_caret);
  e.typing = false;
  e.modified = true;
  layout(hwnd, e);
  scroll_to_caret(hwnd, e);
  notify_parent(hwnd, EN_UPDATE);
  if (!edits().get(hwnd)) return;
  redraw(hwnd);
  if (Edit* again = edits().get(hwnd)) place_caret(hwnd, *again);
  notify_parent(hwnd, EN_CHANGE);
}

void key_down(HWND hwnd, Edit& e, UINT vk) {
  // The edit of a combo box leaves the list keys to it.
  if (e.combo && (vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_F4 ||
                  ((vk == VK_RETURN || vk == VK_ESCAPE) && combo_dropped(e.combo)))) {
    SendMessage(e.combo, WM_KEYDOWN, vk, 0);
    return;
  }
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  int to = e.caret;
  int li = line_of(e, e.caret);
  switch (vk) {
    case VK_LEFT: to = ctrl ? word_left(e, e.caret) : prev_index(e, e.caret); break;
    case VK_RIGHT: to = ctrl ? word_right(e, e.caret) : next_index(e, e.caret); break;
    case VK_HOME:
      to = ctrl ? 0 : e.lines[size_t(li)].start;
      break;
    case VK_END:
      to = ctrl ? int(e.text.size()) : e.lines[size_t(li)].start + e.lines[size_t(li)].length;
      break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      if (!multiline(hwnd)) {
        if (vk == VK_UP) to = prev_index(e, e.caret);
        else if (vk == VK_DOWN) to = next_index(e, e.caret);
        else return;
        break;
      }
      int step = (vk == VK_UP || vk == VK_DOWN) ? 1 : visible_lines(hwnd, e);
      int target = li + ((vk == VK_UP || vk == VK_PRIOR) ? -step : step);
      target = std::clamp(target, 0, int(e.lines.size()) - 1);
      if (vk == VK_PRIOR || vk == VK_NEXT)
        e.first_line = std::clamp(e.first_line + target - li, 0, int(e.lines.size()) - 1);
      POINT p = position_of(hwnd, e, e.caret);
      RECT fr = format_rect(hwnd, e);
      to = index_at(hwnd, e, p.x, fr.top + (target - e.first_line) * e.line_height);
      break;
    }
    case VK_DELETE: {
      if (read_only(hwnd)) return;
      if (shift) {
        copy_selection(hwnd, e);
        if (e.anchor != e.caret) replace_selection(hwnd, e, "", false, true);
        return;
      }
      if (e.anchor == e.caret) {
        if (e.caret >= int(e.text.size())) return;
        e.anchor = next_index(e, e.caret);
      }
      replace_selection(hwnd, e, "", false, true);
      return;
    }
    case VK_INSERT:
      if (ctrl) copy_selection(hwnd, e);
      else if (shift && !read_only(hwnd)) paste(hwnd, e);
      return;
    default:
      return;
  }
  e.typing = false;
  set_selection(hwnd, e, shift ? e.anchor : to, to);
}

void char_typed(HWND hwnd, Edit& e, UINT ch) {
  switch (ch) {
    case 3:  // Ctrl+C
      copy_selection(hwnd, e);
      return;
    case 22:  // Ctrl+V
      if (!read_only(hwnd)) paste(hwnd, e);
      return;
    case 24:  // Ctrl+X
      if (read_only(hwnd)) return;
      copy_selection(hwnd, e);
      if (e.anchor != e.caret && !e.password) replace_selection(hwnd, e, "", false, true);
      return;
    case 26:  // Ctrl+Z
      undo(hwnd, e);
      return;
  }
  if (read_only(hwnd)) {
    MessageBeep(0);
    return;
  }
  if (ch == VK_BACK) {
    if (e.anchor == e.caret) {
      if (e.caret == 0) return;
      e.anchor = prev_index(e, e.caret);
    }
    replace_selection(hwnd, e, "", false, true);
    return;
  }
  if (ch == '\r' || ch == '\n') {
    if (multiline(hwnd)) replace_selection(hwnd, e, "\r\n", true, true);
    return;
  }
  if (ch == '\t') {
    if (multiline(hwnd)) replace_selection(hwnd, e, "\t", true, true);
    return;
  }
  if (ch < 32) return;
  replace_selection(hwnd, e, std::string(1, char(ch)), true, true);
}

void set_text(HWND hwnd, Edit& e, const char* text) {
  e.text = text ? text : "";
  if (int(e.text.size()) > 65535) e.text.resize(65535);
  e.anchor = e.caret = 0;
  e.first_line = 0;
  e.x_offset = 0;
  e.modified = false;
  e.can_undo = false;
  e.typing = false;
  layout(hwnd, e);
}

std::string formatted_text(const Edit& e) {
  if (!e.fmtlines) return e.text;
  std::string out;
  for (const Line& l : e.lines) {
    out.append(e.text, size_t(l.start), size_t(l.length));
    if (l.brk) out += "\r\n";
    else if (&l != &e.lines.back()) out += "\r\r\n";
  }
  return out;
}

void scroll_lines(HWND hwnd, Edit& e, int lines, int chars) {
  int old_first = e.first_line, old_x = e.x_offset;
  if (multiline(hwnd))
    e.first_line = std::clamp(e.first_line + lines, 0, std::max(0, int(e.lines.size()) - 1));
  e.x_offset = std::max(0, e.x_offset + chars * std::max(1, e.widths['x']));
  if (e.first_line != old_first || e.x_offset != old_x) {
    redraw(hwnd);
    if (Edit* again = edits().get(hwnd)) place_caret(hwnd, *again);
  }
}

}  // namespace

LRESULT edit_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    Edit* e = edits().make(hwnd);
    auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
    if (cs->style & ES_PASSWORD) e->password = '*';
    char parent_class[16] = "";
    if (cs->hwndParent) GetClassName(cs->hwndParent, parent_class, sizeof parent_class);
    if (lstrcmpi(parent_class, "COMBOBOX") == 0) e->combo = cs->hwndParent;
    // A multiline edit scrolls sideways when it has a horizontal scroll bar.
    if ((cs->style & ES_MULTILINE) && (cs->style & WS_HSCROLL))
      SetWindowLong(hwnd, GWL_STYLE, LONG(cs->style | ES_AUTOHSCROLL));
    LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
    if ((e = edits().get(hwnd)))
      set_text(hwnd, *e, cs->lpszName && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : "");
    return r;
  }
  Edit* e = edits().get(hwnd);
  if (!e) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      edits().drop(hwnd);
      forget_control_font(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      auto* m = reinterpret_cast<MSG*>(lParam);
      if (multiline(hwnd) && m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN &&
          ((style_of(hwnd) & ES_WANTRETURN) || GetKeyState(VK_CONTROL) < 0))
        code |= DLGC_WANTALLKEYS;
      if (e->combo && combo_dropped(e->combo)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursor(0, IDC_IBEAM));
        return TRUE;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return paint_control(hwnd, [&](HDC dc) { paint(hwnd, dc, *e); });
    case WM_SIZE:
      layout(hwnd, *e);
      scroll_to_caret(hwnd, *e);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETFONT:
      take_font(hwnd, wParam);
      layout(hwnd, *e);
      if (e->focus) {
        CreateCaret(hwnd, 0, 1, e->line_height);
        place_caret(hwnd, *e);
        ShowCaret(hwnd);
      }
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return font_given(hwnd);
    case WM_SETTEXT: {
      set_text(hwnd, *e, reinterpret_cast<const char*>(lParam));
      DefWindowProc(hwnd, msg, wParam, LPARAM(""));
      // A single-line edit reports a new text as a change, as Windows does.
      if (!multiline(hwnd)) notify_parent(hwnd, EN_UPDATE);
      if (!edits().get(hwnd)) return TRUE;
      redraw(hwnd);
      if ((e = edits().get(hwnd))) place_caret(hwnd, *e);
      if (!multiline(hwnd)) notify_parent(hwnd, EN_CHANGE);
      return TRUE;
    }
    case WM_GETTEXT: {
      if (!wParam || !lParam) return 0;
      std::string t = formatted_text(*e);
      size_t n = std::min(t.size(), size_t(wParam) - 1);
      memcpy(reinterpret_cast<char*>(lParam), t.data(), n);
      reinterpret_cast<char*>(lParam)[n] = 0;
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
      return LRESULT(formatted_text(*e).size());
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETFOCUS:
      user::dialog_focus_moved(hwnd);
      if (!(e = edits().get(hwnd))) return 0;
      e->focus = true;
      CreateCaret(hwnd, 0, 1, e->line_height);
      place_caret(hwnd, *e);
      ShowCaret(hwnd);
      if (e->anchor != e->caret && !(style_of(hwnd) & ES_NOHIDESEL)) redraw(hwnd);
      notify_parent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e->focus = false;
      e->selecting = false;
      DestroyCaret();
      if (e->anchor != e->caret && !(style_of(hwnd) & ES_NOHIDESEL)) redraw(hwnd);
      notify_parent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      key_down(hwnd, *e, wParam);
      return 0;
    case WM_CHAR:
      char_typed(hwnd, *e, wParam);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_BACK && (lParam & (LPARAM(1) << 29))) {
        undo(hwnd, *e);
        return 0;
      }
      if (e->combo && (wParam == VK_UP || wParam == VK_DOWN))
        return SendMessage(e->combo, msg, wParam, lParam);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_SYSCHAR:
      if (wParam == VK_BACK) return 0;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if (!(e = edits().get(hwnd))) return 0;
      int i = index_at(hwnd, *e, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
      e->selecting = true;
      e->typing = false;
      SetCapture(hwnd);
      set_selection(hwnd, *e, (wParam & MK_SHIFT) ? e->anchor : i, i);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (e->selecting && GetCapture() == hwnd) {
        int i = index_at(hwnd, *e, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
        if (i != e->caret) set_selection(hwnd, *e, e->anchor, i);
      }
      return 0;
    case WM_LBUTTONUP:
      if (e->selecting) {
        e->selecting = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_LBUTTONDBLCLK: {
      int i = index_at(hwnd, *e, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
      int a = i, b = i;
      int n = int(e->text.size());
      while (a > 0 && is_word_char(e->text[size_t(a - 1)])) --a;
      while (b < n && is_word_char(e->text[size_t(b)])) ++b;
      while (b < n && e->text[size_t(b)] == ' ') ++b;
      set_selection(hwnd, *e, a, b);
      return 0;
    }
    case WM_CUT:
      if (read_only(hwnd)) return 0;
      copy_selection(hwnd, *e);
      if (e->anchor != e->caret) replace_selection(hwnd, *e, "", false, true);
      return 0;
    case WM_COPY:
      copy_selection(hwnd, *e);
      return 0;
    case WM_PASTE:
      if (!read_only(hwnd)) paste(hwnd, *e);
      return 0;
    case WM_CLEAR:
      if (!read_only(hwnd) && e->anchor != e->caret) replace_selection(hwnd, *e, "", false, true);
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      if (!e->can_undo) return FALSE;
      undo(hwnd, *e);
      return TRUE;
    case WM_VSCROLL:
    case EM_SCROLL: {
      int vis = visible_lines(hwnd, *e);
      int by = 0;
      switch (wParam) {
        case SB_LINEUP: by = -1; break;
        case SB_LINEDOWN: by = 1; break;
        case SB_PAGEUP: by = -vis; break;
        case SB_PAGEDOWN: by = vis; break;
        case SB_TOP: by = -e->first_line; break;
        case SB_BOTTOM: by = int(e->lines.size()) - vis - e->first_line; break;
        case SB_THUMBPOSITION: by = int16_t(LOWORD(lParam)) - e->first_line; break;
      }
      if (by) {
        scroll_lines(hwnd, *e, by, 0);
        notify_parent(hwnd, EN_VSCROLL);
      }
      return msg == EM_SCROLL ? TRUE : 0;
    }
    case WM_HSCROLL: {
      RECT fr = format_rect(hwnd, *e);
      int page = std::max(1, (fr.right - fr.left) / std::max(1, e->widths['x']));
      int by = 0;
      switch (wParam) {
        case SB_LINELEFT: by = -1; break;
        case SB_LINERIGHT: by = 1; break;
        case SB_PAGELEFT: by = -page; break;
        case SB_PAGERIGHT: by = page; break;
      }
      if (by) {
        scroll_lines(hwnd, *e, 0, by);
        notify_parent(hwnd, EN_HSCROLL);
      }
      return 0;
    }
    case EM_GETSEL:
      return MAKELRESULT(std::min(e->anchor, e->caret), std::max(e->anchor, e->caret));
    case EM_SETSEL: {
      WORD start = LOWORD(lParam), end = HIWORD(lParam);
      int n = int(e->text.size());
      e->typing = false;
      if (start == 0xFFFF) {
        set_selection(hwnd, *e, e->caret, e->caret);
        return TRUE;
      }
      int a = std::min<int>(start, n), c = end == 0xFFFF ? n : std::min<int>(end, n);
      set_selection(hwnd, *e, a, c);
      return TRUE;
    }
    case EM_REPLACESEL:
      e->typing = false;
      replace_selection(hwnd, *e, lParam ? reinterpret_cast<const char*>(lParam) : "", false, true);
      return 0;
    case EM_LIMITTEXT:
      e->limit = wParam ? int(wParam) : 65535;
      return 0;
    case EM_CANUNDO:
      return e->can_undo;
    case EM_EMPTYUNDOBUFFER:
      e->can_undo = false;
      e->typing = false;
      return 0;
    case EM_GETMODIFY:
      return e->modified;
    case EM_SETMODIFY:
      e->modified = wParam != 0;
      return 0;
    case EM_GETLINECOUNT:
      return LRESULT(e->lines.size());
    case EM_LINEINDEX: {
      int li = wParam == 0xFFFF ? line_of(*e, e->caret) : int(wParam);
      if (li >= int(e->lines.size())) return -1;
      return e->lines[size_t(li)].start;
    }
    case EM_LINELENGTH: {
      if (wParam == 0xFFFF) {
        int sel_min = std::min(e->anchor, e->caret), sel_max = std::max(e->anchor, e->caret);
        const Line& a = e->lines[size_t(line_of(*e, sel_min))];
        const Line& b = e->lines[size_t(line_of(*e, sel_max))];
        return (sel_min - a.start) + (b.start + b.length - sel_max);
      }
      int i = std::min<int>(wParam, int(e->text.size()));
      return e->lines[size_t(line_of(*e, i))].length;
    }
    case EM_LINEFROMCHAR: {
      int i = wParam == 0xFFFF ? std::min(e->anchor, e->caret) : std::min<int>(wParam, int(e->text.size()));
      return line_of(*e, i);
    }
    case EM_GETLINE: {
      if (!lParam) return 0;
      int li = multiline(hwnd) ? int(wParam) : 0;
      if (li >= int(e->lines.size())) return 0;
      auto* buf = reinterpret_cast<char*>(lParam);
      WORD size;
      memcpy(&size, buf, sizeof size);
      const Line& l = e->lines[size_t(li)];
      int n = std::min<int>(size, l.length);
      memcpy(buf, e->text.data() + l.start, size_t(n));
      return n;
    }
    case EM_LINESCROLL:
      scroll_lines(hwnd, *e, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
      return TRUE;
    case EM_SETPASSWORDCHAR:
      e->password = char(wParam);
      layout(hwnd, *e);
      redraw(hwnd);
      return 0;
    case EM_GETPASSWORDCHAR:
      return static_cast<unsigned char>(e->password);
    case EM_GETRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = format_rect(hwnd, *e);
      return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (!lParam) return 0;
      e->format = *reinterpret_cast<const RECT*>(lParam);
      e->format_set = true;
      layout(hwnd, *e);
      if (msg == EM_SETRECT) redraw(hwnd);
      return 0;
    case EM_SETREADONLY: {
      DWORD s = style_of(hwnd);
      SetWindowLong(hwnd, GWL_STYLE, LONG(wParam ? (s | ES_READONLY) : (s & ~ES_READONLY)));
      return TRUE;
    }
    case EM_GETFIRSTVISIBLELINE:
      return multiline(hwnd) ? e->first_line : 0;
    case EM_SETTABSTOPS: {
      e->tabs.clear();
      const int* stops = reinterpret_cast<const int*>(lParam);
      for (int i = 0; stops && i < int(wParam); ++i) e->tabs.push_back(stops[i]);
      layout(hwnd, *e);
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    case EM_FMTLINES:
      e->fmtlines = wParam != 0;
      return e->fmtlines;
    case EM_GETHANDLE:
    case EM_SETHANDLE:
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace w16::controls
