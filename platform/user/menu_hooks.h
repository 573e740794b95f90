// Where menus plug into the window manager. The menu code fills these in when it starts;
// until then windows have no menu bar and SC_KEYMENU / SC_MOUSEMENU do nothing.
#pragma once

#include <w16/winuser.h>

// Visible outside the library, so tests can stand in for the menus.
#pragma GCC visibility push(default)

namespace w16::user {

struct MenuHooks {
  // Height of the window's menu bar for a frame `width` wide, its bottom line included
  // (the bar may wrap); 0 for no bar.
  int (*bar_height)(HWND hwnd, HMENU menu, int width) = nullptr;
  // Draws the bar into `bar` (window coordinates) on a window DC.
  void (*draw_bar)(HWND hwnd, HMENU menu, HDC window_dc, const RECT& bar) = nullptr;
  // WM_SYSCOMMAND SC_KEYMENU (lParam: the key, 0 for Alt alone or F10) and SC_MOUSEMENU
  // (lParam: the screen point); also mouse presses on the bar (HTMENU) and on the
  // system-menu box (HTSYSMENU) reach here as SC_MOUSEMENU.
  void (*track)(HWND hwnd, UINT command, LPARAM lParam, int hit) = nullptr;
  // The window is going: DestroyWindow destroys the menu it carries.
  void (*destroy_menu)(HMENU menu) = nullptr;
  // Loads the class menu named in WNDCLASS for a new top-level window without a menu.
  HMENU (*load_menu)(HINSTANCE instance, LPCSTR name) = nullptr;
};

MenuHooks& menu_hooks();

}  // namespace w16::user

#pragma GCC visibility pop
