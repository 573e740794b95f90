// TranslateAccelerator: a key of the table becomes the command of its entry. When a menu
// of the window holds the command, the popup that holds it gets WM_INITMENUPOPUP first and
// a greyed or disabled item sends nothing; a command no menu holds is sent as it is, and a
// system-menu command arrives as WM_SYSCOMMAND.
#include "user/menu_data.h"

#include "kernel/accelerator_table.h"

namespace w16::user {

namespace {

bool entry_matches(const AcceleratorEntry& e, const MSG& m) {
  bool alt_msg = m.message == WM_SYSKEYDOWN || m.message == WM_SYSCHAR;
  bool alt = GetKeyState(VK_MENU) < 0 || (alt_msg && (m.lParam & (LPARAM(1) << 29)));
  if (e.flags & kAccelVirtKey) {
    if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return false;
    if (e.key != m.wParam) return false;
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    return shift == bool(e.flags & kAccelShift) && ctrl == bool(e.flags & kAccelControl) &&
           alt == bool(e.flags & kAccelAlt);
  }
  if (m.message != WM_CHAR && m.message != WM_SYSCHAR) return false;
  if (e.key != m.wParam) return false;
  return alt == bool(e.flags & kAccelAlt);
}

// The popup of `menu` (searched in depth) whose own items hold the command, and its place
// in its parent.
bool find_holder(HMENU menu, UINT command, HMENU& holder, int& index_in_parent) {
  Menu* m = find_menu(menu);
  if (!m) return false;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if (!(it.flags & MF_POPUP)) continue;
    Menu* sub = find_menu(it.popup);
    if (!sub) continue;
    for (const MenuItem& s : sub->items) {
      if (!(s.flags & (MF_POPUP | MF_SEPARATOR)) && s.id == command) {
        holder = it.popup;
        index_in_parent = int(i);
        return true;
      }
    }
    if (find_holder(it.popup, command, holder, index_in_parent)) return true;
  }
  return false;
}

bool item_enabled(HMENU menu, UINT command) {
  MenuItem* it = item_by(menu, command, MF_BYCOMMAND);
  return it && !(it->flags & (MF_GRAYED | MF_DISABLED));
}

}  // namespace

}  // namespace w16::user

using namespace w16::user;

int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg) {
  if (!msg || !IsWindow(hwnd)) return 0;
  UINT t = msg->message;
  if (t != WM_KEYDOWN && t != WM_SYSKEYDOWN && t != WM_CHAR && t != WM_SYSCHAR) return 0;
  std::vector<w16::AcceleratorEntry> entries = w16::accelerator_entries(table);
  for (const w16::AcceleratorEntry& e : entries) {
    if (!entry_matches(e, *msg)) continue;
    UINT command = e.command;
    HMENU bar = GetMenu(hwnd);
    HMENU sys = system_menu_of(hwnd, false);
    HMENU holder = 0;
    int index = 0;
    if (bar && item_by(bar, command, MF_BYCOMMAND)) {
      // Only a top-level item of the bar is held by no popup.
      SendMessage(hwnd, WM_INITMENU, WPARAM(bar), 0);
      if (find_holder(bar, command, holder, index))
        SendMessage(hwnd, WM_INITMENUPOPUP, WPARAM(holder), MAKELPARAM(index, 0));
      if (!IsWindow(hwnd)) return 1;
      if (!item_enabled(bar, command)) return 1;
      SendMessage(hwnd, WM_COMMAND, command, MAKELPARAM(0, 1));
      return 1;
    }
    if (sys && item_by(sys, command, MF_BYCOMMAND)) {
      update_system_menu(hwnd, sys);
      SendMessage(hwnd, WM_INITMENU, WPARAM(sys), 0);
      SendMessage(hwnd, WM_INITMENUPOPUP, WPARAM(sys), MAKELPARAM(0, 1));
      if (!IsWindow(hwnd) || !item_enabled(sys, command)) return 1;
      SendMessage(hwnd, WM_SYSCOMMAND, command, 0);
      return 1;
    }
    SendMessage(hwnd, WM_COMMAND, command, MAKELPARAM(0, 1));
    return 1;
  }
  return 0;
}
