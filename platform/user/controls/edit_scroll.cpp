// Scrolling an edit and placing its caret: the view follows the caret, the scroll
// messages move it by lines, pages or characters, and a vertical scroll bar shows the
// first line in view.
#include "user/controls/edit_state.h"

#include <algorithm>

namespace w16::controls::edit {

void update_scroll_bar(HWND hwnd, Edit& e) {
  if (!multiline(hwnd) || !(style_of(hwnd) & WS_VSCROLL)) return;
  // The bar stays up when all the text shows: its range never closes to nothing.
  const int last = std::max(1, last_first_line(hwnd, e));
  int low = 0, high = 0;
  GetScrollRange(hwnd, SB_VERT, &low, &high);
  const bool range_moved = low != 0 || high != last;
  if (range_moved) SetScrollRange(hwnd, SB_VERT, 0, last, FALSE);
  const int pos = std::min(e.first_line, last);
  if (range_moved || GetScrollPos(hwnd, SB_VERT) != pos) SetScrollPos(hwnd, SB_VERT, pos, TRUE);
}

int last_first_line(HWND hwnd, Edit& e) {
  return std::max(0, int(e.lines.size()) - visible_lines(hwnd, e));
}

void place_caret(HWND hwnd, Edit& e) {
  if (!e.focus) return;
  POINT p = position_of(hwnd, e, e.caret);
  SetCaretPos(p.x, p.y);
}

bool scroll_to_caret(HWND hwnd, Edit& e) {
  bool moved = false;
  RECT fr = format_rect(hwnd, e);
  int li = line_of(e, e.caret);
  if (multiline(hwnd)) {
    int vis = visible_lines(hwnd, e);
    if (li < e.first_line) e.first_line = li, moved = true;
    else if (li >= e.first_line + vis) e.first_line = li - vis + 1, moved = true;
  }
  if (style_of(hwnd) & ES_AUTOHSCROLL) {
    // The caret past either edge brings a third of the width into view beyond it.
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
  update_scroll_bar(hwnd, e);
  return moved;
}

void scroll_lines(HWND hwnd, Edit& e, int lines, int chars) {
  int old_first = e.first_line, old_x = e.x_offset;
  if (multiline(hwnd))
    e.first_line = std::clamp(e.first_line + lines, 0, std::max(0, int(e.lines.size()) - 1));
  e.x_offset = std::max(0, e.x_offset + chars * std::max(1, e.widths['x']));
  if (e.first_line != old_first || e.x_offset != old_x) {
    update_scroll_bar(hwnd, e);
    redraw(hwnd);
    if (Edit* again = edits().get(hwnd)) place_caret(hwnd, *again);
  }
}

// WM_VSCROLL and EM_SCROLL.
LRESULT on_vscroll(HWND hwnd, Edit& e, UINT msg, WPARAM wParam, LPARAM lParam) {
  int vis = visible_lines(hwnd, e);
  int by = 0;
  switch (wParam) {
    case SB_LINEUP: by = -1; break;
    case SB_LINEDOWN: by = 1; break;
    case SB_PAGEUP: by = -vis; break;
    case SB_PAGEDOWN: by = vis; break;
    case SB_TOP: by = -e.first_line; break;
    case SB_BOTTOM: by = int(e.lines.size()) - vis - e.first_line; break;
    case SB_THUMBPOSITION:
      by = std::clamp<int>(int16_t(LOWORD(lParam)), 0, last_first_line(hwnd, e)) - e.first_line;
      break;
  }
  if (by) {
    scroll_lines(hwnd, e, by, 0);
    notify_parent(hwnd, EN_VSCROLL);
  }
  return msg == EM_SCROLL ? TRUE : 0;
}

LRESULT on_hscroll(HWND hwnd, Edit& e, WPARAM wParam) {
  RECT fr = format_rect(hwnd, e);
  int page = std::max(1, (fr.right - fr.left) / std::max(1, e.widths['x']));
  int by = 0;
  switch (wParam) {
    case SB_LINELEFT: by = -1; break;
    case SB_LINERIGHT: by = 1; break;
    case SB_PAGELEFT: by = -page; break;
    case SB_PAGERIGHT: by = page; break;
  }
  if (by) {
    scroll_lines(hwnd, e, 0, by);
    notify_parent(hwnd, EN_HSCROLL);
  }
  return 0;
}

// EM_LINESCROLL: lines to scroll in the low word, characters sideways in the high one.
LRESULT on_line_scroll(HWND hwnd, Edit& e, LPARAM lParam) {
  scroll_lines(hwnd, e, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
  return TRUE;
}

}  // namespace w16::controls::edit
