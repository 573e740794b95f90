// An edit and the keyboard: moving and selecting with the arrows, Home, End and the page
// keys (Shift extends, Ctrl goes by words or to the ends), deleting, typing, the clipboard
// keys of Windows 3.1 (Shift+Del, Ctrl+Ins, Shift+Ins) and the Ctrl letters, undo with
// Alt+Backspace; and which keys a dialog leaves to it.
#include "user/controls/edit_state.h"

#include <algorithm>

namespace w16::controls::edit {

namespace {

// The list keys of a combo box, which its edit hands on.
bool combo_key(const Edit& e, UINT vk) {
  if (vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_F4) return true;
  return (vk == VK_RETURN || vk == VK_ESCAPE) && combo_dropped(e.combo);
}

// Where Up, Down, Page Up and Page Down take the caret: the same x on the target line. The
// page keys scroll by as many lines as they move.
int vertical_target(HWND hwnd, Edit& e, UINT vk) {
  int li = line_of(e, e.caret);
  int step = (vk == VK_UP || vk == VK_DOWN) ? 1 : visible_lines(hwnd, e);
  int target = li + ((vk == VK_UP || vk == VK_PRIOR) ? -step : step);
  target = std::clamp(target, 0, int(e.lines.size()) - 1);
  if (vk == VK_PRIOR || vk == VK_NEXT)
    e.first_line = std::clamp(e.first_line + target - li, 0, int(e.lines.size()) - 1);
  POINT p = position_of(hwnd, e, e.caret);
  RECT fr = format_rect(hwnd, e);
  return index_at(hwnd, e, p.x, fr.top + (target - e.first_line) * e.line_height);
}

void delete_key(HWND hwnd, Edit& e, bool shift) {
  if (read_only(hwnd)) return;
  if (shift) {
    cut_selection(hwnd, e, false);
    return;
  }
  if (e.anchor == e.caret) {
    if (e.caret >= int(e.text.size())) return;
    e.anchor = next_index(e, e.caret);
  }
  replace_selection(hwnd, e, "", false, true);
}

}  // namespace

LRESULT on_get_dlg_code(HWND hwnd, const Edit& e, LPARAM lParam) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  auto* m = reinterpret_cast<MSG*>(lParam);
  if (multiline(hwnd) && m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN &&
      ((style_of(hwnd) & ES_WANTRETURN) || GetKeyState(VK_CONTROL) < 0))
    code |= DLGC_WANTALLKEYS;
  if (e.combo && combo_dropped(e.combo)) code |= DLGC_WANTALLKEYS;
  return code;
}

LRESULT on_key_down(HWND hwnd, Edit& e, UINT vk) {
  if (e.combo && combo_key(e, vk)) {
    SendMessage(e.combo, WM_KEYDOWN, vk, 0);
    return 0;
  }
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  const Line& line = e.lines[size_t(line_of(e, e.caret))];
  int to = e.caret;
  switch (vk) {
    case VK_LEFT: to = ctrl ? word_left(e, e.caret) : prev_index(e, e.caret); break;
    case VK_RIGHT: to = ctrl ? word_right(e, e.caret) : next_index(e, e.caret); break;
    case VK_HOME: to = ctrl ? 0 : line.start; break;
    case VK_END: to = ctrl ? int(e.text.size()) : line.start + line.length; break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
      if (multiline(hwnd)) to = vertical_target(hwnd, e, vk);
      else if (vk == VK_UP) to = prev_index(e, e.caret);
      else if (vk == VK_DOWN) to = next_index(e, e.caret);
      else return 0;
      break;
    case VK_DELETE:
      delete_key(hwnd, e, shift);
      return 0;
    case VK_INSERT:
      if (ctrl) copy_selection(hwnd, e);
      else if (shift && !read_only(hwnd)) paste(hwnd);
      return 0;
    default:
      return 0;
  }
  e.typing = false;
  set_selection(hwnd, e, shift ? e.anchor : to, to);
  return 0;
}

LRESULT on_char(HWND hwnd, Edit& e, UINT ch) {
  constexpr UINT kCtrlC = 3, kCtrlV = 22, kCtrlX = 24, kCtrlZ = 26;
  switch (ch) {
    case kCtrlC:
      copy_selection(hwnd, e);
      return 0;
    case kCtrlV:
      if (!read_only(hwnd)) paste(hwnd);
      return 0;
    case kCtrlX:
      if (!read_only(hwnd)) cut_selection(hwnd, e, true);
      return 0;
    case kCtrlZ:
      undo(hwnd, e);
      return 0;
  }
  if (read_only(hwnd)) {
    MessageBeep(0);
    return 0;
  }
  if (ch == VK_BACK) {
    if (e.anchor == e.caret) {
      if (e.caret == 0) return 0;
      e.anchor = prev_index(e, e.caret);
    }
    replace_selection(hwnd, e, "", false, true);
  } else if (ch == '\r' || ch == '\n') {
    if (multiline(hwnd)) replace_selection(hwnd, e, "\r\n", true, true);
  } else if (ch == '\t') {
    if (multiline(hwnd)) replace_selection(hwnd, e, "\t", true, true);
  } else if (ch >= 32) {
    replace_selection(hwnd, e, std::string(1, char(ch)), true, true);
  }
  return 0;
}

LRESULT on_sys_key_down(HWND hwnd, Edit& e, WPARAM wParam, LPARAM lParam) {
  constexpr LPARAM kAltDown = LPARAM(1) << 29;
  if (wParam == VK_BACK && (lParam & kAltDown)) {
    undo(hwnd, e);
    return 0;
  }
  if (e.combo && (wParam == VK_UP || wParam == VK_DOWN))
    return SendMessage(e.combo, WM_SYSKEYDOWN, wParam, lParam);
  return DefWindowProc(hwnd, WM_SYSKEYDOWN, wParam, lParam);
}

// Alt+Backspace has undone already; its character is not for the menu.
LRESULT on_sys_char(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  if (wParam == VK_BACK) return 0;
  return DefWindowProc(hwnd, WM_SYSCHAR, wParam, lParam);
}

}  // namespace w16::controls::edit
