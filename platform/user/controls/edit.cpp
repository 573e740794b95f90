// The EDIT class: single-line and multiline edits with the keyboard, the mouse, the
// clipboard and one level of undo, as in Windows 3.1. Multiline text keeps its line
// breaks as CR LF; lines wrap at words unless the edit scrolls sideways.
//
// This file holds the window procedure, which hands each message to one handler, and the
// handlers of the edit's life: creation, size, font, text, focus and the EM_ settings.
#include "user/controls/edit_state.h"
#include "user/dialog_internal.h"

#include <algorithm>
#include <cstring>

namespace w16::controls {

namespace edit {

namespace {

LRESULT on_nc_create(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  Edit* e = edits().make(hwnd);
  auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
  if (cs->style & ES_PASSWORD) e->password = '*';
  char parent_class[16] = "";
  if (cs->hwndParent) GetClassName(cs->hwndParent, parent_class, sizeof parent_class);
  if (lstrcmpi(parent_class, "COMBOBOX") == 0) e->combo = cs->hwndParent;
  // A multiline edit scrolls sideways when it has a horizontal scroll bar.
  if ((cs->style & ES_MULTILINE) && (cs->style & WS_HSCROLL))
    SetWindowLong(hwnd, GWL_STYLE, LONG(cs->style | ES_AUTOHSCROLL));
  LRESULT r = DefWindowProc(hwnd, WM_NCCREATE, wParam, lParam);
  if ((e = edits().get(hwnd)))
    set_text(hwnd, *e, cs->lpszName && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : "");
  return r;
}

LRESULT on_nc_destroy(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  edits().drop(hwnd);
  forget_control_font(hwnd);
  return DefWindowProc(hwnd, WM_NCDESTROY, wParam, lParam);
}

LRESULT on_size(HWND hwnd, Edit& e) {
  layout(hwnd, e);
  scroll_to_caret(hwnd, e);
  InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

LRESULT on_set_font(HWND hwnd, Edit& e, WPARAM wParam, LPARAM lParam) {
  take_font(hwnd, wParam);
  layout(hwnd, e);
  if (e.focus) {
    CreateCaret(hwnd, 0, 1, e.line_height);
    place_caret(hwnd, e);
    ShowCaret(hwnd);
  }
  if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

// The edit keeps its own text; the window's text stays empty.
LRESULT on_set_text(HWND hwnd, Edit& e, WPARAM wParam, LPARAM lParam) {
  set_text(hwnd, e, reinterpret_cast<const char*>(lParam));
  DefWindowProc(hwnd, WM_SETTEXT, wParam, LPARAM(""));
  // A single-line edit reports a new text as a change, as Windows does.
  if (!multiline(hwnd)) notify_parent(hwnd, EN_UPDATE);
  Edit* again = edits().get(hwnd);
  if (!again) return TRUE;
  redraw(hwnd);
  place_caret(hwnd, *again);
  if (!multiline(hwnd)) notify_parent(hwnd, EN_CHANGE);
  return TRUE;
}

LRESULT on_get_text(const Edit& e, WPARAM wParam, LPARAM lParam) {
  if (!wParam || !lParam) return 0;
  std::string t = formatted_text(e);
  size_t n = std::min(t.size(), size_t(wParam) - 1);
  memcpy(reinterpret_cast<char*>(lParam), t.data(), n);
  reinterpret_cast<char*>(lParam)[n] = 0;
  return LRESULT(n);
}

// A hidden selection shows again with the focus, unless ES_NOHIDESEL showed it all along.
void redraw_selection(HWND hwnd, const Edit& e) {
  if (e.anchor != e.caret && !(style_of(hwnd) & ES_NOHIDESEL)) redraw(hwnd);
}

LRESULT on_set_focus(HWND hwnd) {
  user::dialog_focus_moved(hwnd);
  Edit* e = edits().get(hwnd);
  if (!e) return 0;
  e->focus = true;
  CreateCaret(hwnd, 0, 1, e->line_height);
  place_caret(hwnd, *e);
  ShowCaret(hwnd);
  redraw_selection(hwnd, *e);
  notify_parent(hwnd, EN_SETFOCUS);
  return 0;
}

LRESULT on_kill_focus(HWND hwnd, Edit& e) {
  e.focus = false;
  e.selecting = false;
  DestroyCaret();
  redraw_selection(hwnd, e);
  notify_parent(hwnd, EN_KILLFOCUS);
  return 0;
}

LRESULT on_undo(HWND hwnd, Edit& e) {
  if (!e.can_undo) return FALSE;
  undo(hwnd, e);
  return TRUE;
}

// EM_SETSEL: the start in the low word, the end in the high one; a start of -1 (0xFFFF)
// removes the selection, an end of -1 means the end of the text.
LRESULT on_set_sel(HWND hwnd, Edit& e, LPARAM lParam) {
  WORD start = LOWORD(lParam), end = HIWORD(lParam);
  int n = int(e.text.size());
  e.typing = false;
  if (start == 0xFFFF) {
    set_selection(hwnd, e, e.caret, e.caret);
    return TRUE;
  }
  int a = std::min<int>(start, n), c = end == 0xFFFF ? n : std::min<int>(end, n);
  set_selection(hwnd, e, a, c);
  return TRUE;
}

LRESULT on_replace_sel(HWND hwnd, Edit& e, LPARAM lParam) {
  e.typing = false;
  replace_selection(hwnd, e, lParam ? reinterpret_cast<const char*>(lParam) : "", false, true);
  return 0;
}

LRESULT on_set_password_char(HWND hwnd, Edit& e, WPARAM wParam) {
  e.password = char(wParam);
  layout(hwnd, e);
  redraw(hwnd);
  return 0;
}

// EM_SETRECT and EM_SETRECTNP: the latter leaves the repainting to the caller.
LRESULT on_set_rect(HWND hwnd, Edit& e, UINT msg, LPARAM lParam) {
  if (!lParam) return 0;
  e.format = *reinterpret_cast<const RECT*>(lParam);
  e.format_set = true;
  layout(hwnd, e);
  if (msg == EM_SETRECT) redraw(hwnd);
  return 0;
}

LRESULT on_set_read_only(HWND hwnd, WPARAM wParam) {
  DWORD s = style_of(hwnd);
  SetWindowLong(hwnd, GWL_STYLE, LONG(wParam ? (s | ES_READONLY) : (s & ~ES_READONLY)));
  return TRUE;
}

LRESULT on_set_tab_stops(HWND hwnd, Edit& e, WPARAM count, LPARAM lParam) {
  e.tabs.clear();
  const int* stops = reinterpret_cast<const int*>(lParam);
  for (int i = 0; stops && i < int(count); ++i) e.tabs.push_back(stops[i]);
  layout(hwnd, e);
  InvalidateRect(hwnd, nullptr, FALSE);
  return TRUE;
}

}  // namespace

}  // namespace edit

LRESULT edit_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  using namespace edit;
  if (msg == WM_NCCREATE) return on_nc_create(hwnd, wParam, lParam);
  Edit* e = edits().get(hwnd);
  if (!e) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY: return on_nc_destroy(hwnd, wParam, lParam);
    case WM_GETDLGCODE: return on_get_dlg_code(hwnd, *e, lParam);
    case WM_SETCURSOR: return on_set_cursor(hwnd, wParam, lParam);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return on_paint(hwnd);
    case WM_SIZE: return on_size(hwnd, *e);
    case WM_SETFONT: return on_set_font(hwnd, *e, wParam, lParam);
    case WM_GETFONT: return font_given(hwnd);
    case WM_SETTEXT: return on_set_text(hwnd, *e, wParam, lParam);
    case WM_GETTEXT: return on_get_text(*e, wParam, lParam);
    case WM_GETTEXTLENGTH: return LRESULT(formatted_text(*e).size());
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETFOCUS: return on_set_focus(hwnd);
    case WM_KILLFOCUS: return on_kill_focus(hwnd, *e);
    case WM_KEYDOWN: return on_key_down(hwnd, *e, UINT(wParam));
    case WM_CHAR: return on_char(hwnd, *e, UINT(wParam));
    case WM_SYSKEYDOWN: return on_sys_key_down(hwnd, *e, wParam, lParam);
    case WM_SYSCHAR: return on_sys_char(hwnd, wParam, lParam);
    case WM_LBUTTONDOWN: return on_button_down(hwnd, wParam, lParam);
    case WM_MOUSEMOVE: return on_mouse_move(hwnd, *e, lParam);
    case WM_LBUTTONUP: return on_button_up(hwnd, *e);
    case WM_LBUTTONDBLCLK: return on_double_click(hwnd, *e, lParam);
    case WM_CUT: return on_cut(hwnd, *e);
    case WM_COPY:
      copy_selection(hwnd, *e);
      return 0;
    case WM_PASTE: return on_paste(hwnd);
    case WM_CLEAR: return on_clear(hwnd, *e);
    case WM_UNDO:
    case EM_UNDO: return on_undo(hwnd, *e);
    case WM_VSCROLL:
    case EM_SCROLL: return on_vscroll(hwnd, *e, msg, wParam, lParam);
    case WM_HSCROLL: return on_hscroll(hwnd, *e, wParam);
    case EM_GETSEL: return MAKELRESULT(sel_min(*e), sel_max(*e));
    case EM_SETSEL: return on_set_sel(hwnd, *e, lParam);
    case EM_REPLACESEL: return on_replace_sel(hwnd, *e, lParam);
    case EM_LIMITTEXT:
      e->limit = wParam ? int(wParam) : 65535;
      return 0;
    case EM_CANUNDO: return e->can_undo;
    case EM_EMPTYUNDOBUFFER:
      e->can_undo = false;
      e->typing = false;
      return 0;
    case EM_GETMODIFY: return e->modified;
    case EM_SETMODIFY:
      e->modified = wParam != 0;
      return 0;
    case EM_GETLINECOUNT: return LRESULT(e->lines.size());
    case EM_LINEINDEX: return on_line_index(*e, wParam);
    case EM_LINELENGTH: return on_line_length(*e, wParam);
    case EM_LINEFROMCHAR: return on_line_from_char(*e, wParam);
    case EM_GETLINE: return on_get_line(hwnd, *e, wParam, lParam);
    case EM_LINESCROLL: return on_line_scroll(hwnd, *e, lParam);
    case EM_SETPASSWORDCHAR: return on_set_password_char(hwnd, *e, wParam);
    case EM_GETPASSWORDCHAR: return static_cast<unsigned char>(e->password);
    case EM_GETRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = format_rect(hwnd, *e);
      return 0;
    case EM_SETRECT:
    case EM_SETRECTNP: return on_set_rect(hwnd, *e, msg, lParam);
    case EM_SETREADONLY: return on_set_read_only(hwnd, wParam);
    case EM_GETFIRSTVISIBLELINE: return multiline(hwnd) ? e->first_line : 0;
    case EM_SETTABSTOPS: return on_set_tab_stops(hwnd, *e, wParam, lParam);
    case EM_FMTLINES:
      e->fmtlines = wParam != 0;
      return e->fmtlines;
    case EM_GETHANDLE:
    case EM_SETHANDLE: return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace w16::controls
