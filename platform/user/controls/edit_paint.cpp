// Painting an edit: the visible lines in the parent's colours, the selection highlighted
// while the edit has the focus (or always with ES_NOHIDESEL), a password as its character.
#include "user/controls/edit_state.h"

#include <algorithm>

namespace w16::controls::edit {

namespace {

void paint(HWND hwnd, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool enabled = IsWindowEnabled(hwnd);
  HBRUSH back = parent_color(hwnd, dc, CTLCOLOR_EDIT);
  // The parent answered WM_CTLCOLOR; the edit may be gone since.
  Edit* found = edits().get(hwnd);
  COLORREF text_color = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  COLORREF back_color = GetBkColor(dc);
  FillRect(dc, &rc, back);
  if (!found) return;
  Edit& e = *found;
  SelectObject(dc, control_font(hwnd));
  RECT fr = format_rect(hwnd, e);
  IntersectClipRect(dc, fr.left, fr.top, fr.right, fr.bottom);
  const int from = sel_min(e), to = sel_max(e);
  bool show_sel = (e.focus || (style_of(hwnd) & ES_NOHIDESEL)) && from != to;
  auto selected = [&](int i) { return show_sel && i >= from && i < to; };
  int vis = visible_lines(hwnd, e) + 1;
  for (int li = e.first_line; li < int(e.lines.size()) && li < e.first_line + vis; ++li) {
    const Line& l = e.lines[size_t(li)];
    int y = fr.top + (li - e.first_line) * e.line_height;
    int x0 = line_x(hwnd, e, l);
    // Runs of one colour, cut at tabs so that positions stay the layout's own.
    int i = l.start, end = l.start + l.length;
    while (i < end) {
      bool sel = selected(i);
      int j = i;
      while (j < end && selected(j) == sel && (e.password || e.text[size_t(j)] != '\t')) ++j;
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

}  // namespace

LRESULT on_paint(HWND hwnd) {
  return paint_control(hwnd, [&](HDC dc) { paint(hwnd, dc); });
}

}  // namespace w16::controls::edit
