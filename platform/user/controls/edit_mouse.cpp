// An edit and the mouse: the I-beam, a click that places the caret (Shift extends the
// selection), a drag that selects, a double click that selects a word and its spaces.
#include "user/controls/edit_state.h"

namespace w16::controls::edit {

namespace {

int index_at_point(HWND hwnd, Edit& e, LPARAM lParam) {
  return index_at(hwnd, e, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
}

}  // namespace

LRESULT on_set_cursor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  if (LOWORD(lParam) == HTCLIENT) {
    SetCursor(LoadCursor(0, IDC_IBEAM));
    return TRUE;
  }
  return DefWindowProc(hwnd, WM_SETCURSOR, wParam, lParam);
}

LRESULT on_button_down(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  if (GetFocus() != hwnd) SetFocus(hwnd);
  Edit* e = edits().get(hwnd);
  if (!e) return 0;
  int i = index_at_point(hwnd, *e, lParam);
  e->selecting = true;
  e->typing = false;
  SetCapture(hwnd);
  if (!(e = edits().get(hwnd))) return 0;
  set_selection(hwnd, *e, (wParam & MK_SHIFT) ? e->anchor : i, i);
  return 0;
}

LRESULT on_mouse_move(HWND hwnd, Edit& e, LPARAM lParam) {
  if (e.selecting && GetCapture() == hwnd) {
    int i = index_at_point(hwnd, e, lParam);
    if (i != e.caret) set_selection(hwnd, e, e.anchor, i);
  }
  return 0;
}

LRESULT on_button_up(HWND hwnd, Edit& e) {
  if (e.selecting) {
    e.selecting = false;
    if (GetCapture() == hwnd) ReleaseCapture();
  }
  return 0;
}

LRESULT on_double_click(HWND hwnd, Edit& e, LPARAM lParam) {
  int i = index_at_point(hwnd, e, lParam);
  int a = i, b = i;
  int n = int(e.text.size());
  while (a > 0 && is_word_char(e.text[size_t(a - 1)])) --a;
  while (b < n && is_word_char(e.text[size_t(b)])) ++b;
  while (b < n && e.text[size_t(b)] == ' ') ++b;
  set_selection(hwnd, e, a, b);
  return 0;
}

}  // namespace w16::controls::edit
