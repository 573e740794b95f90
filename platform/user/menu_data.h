// Menus: their items, the handle table, layout and drawing, shared by the menu calls, the
// menu loop, accelerators and MDI.
#pragma once

#include <w16/windows.h>

#include <string>
#include <vector>

// Visible outside the library, so tests can read menu layout.
#pragma GCC visibility push(default)

namespace w16::user {

// MF_BITMAP items whose "bitmap" is one of the layer's own pictures: the system-menu box
// and the restore box a maximised MDI child puts in its frame's menu bar.
constexpr uintptr_t kSysMenuBoxPicture = 1;
constexpr uintptr_t kRestoreBoxPicture = 2;

struct MenuItem {
  UINT flags = 0;        // MF_ state and type flags (MF_POPUP for a popup)
  UINT id = 0;           // the command; a popup's own handle for MF_POPUP
  HMENU popup = 0;
  std::string text;
  uintptr_t data = 0;    // MF_BITMAP: the bitmap; MF_OWNERDRAW: the item data
  RECT rc{};             // where layout put it (bar: window coordinates; popup: client)
};

struct Menu {
  bool popup = false;
  bool system = false;   // a window's system menu
  HWND window = 0;       // the window whose system menu this is
  std::vector<MenuItem> items;
  int width = 0, height = 0;  // popup size after layout
};

Menu* find_menu(HMENU menu);
HMENU add_menu(bool popup);

// An item by command (searching popups, answering the menu that holds it) or position.
MenuItem* item_by(HMENU menu, UINT position, UINT flags, HMENU* holder = nullptr,
                  int* index = nullptr);

// The text before and after the first "\t" or "\b".
void split_text(const std::string& text, std::string& left, std::string& right);

// Bar layout for a window `width` wide: rows of items; answers the bar height.
int layout_bar(HWND hwnd, HMENU menu, int width);
void draw_bar(HWND hwnd, HMENU menu, HDC dc, const RECT& bar);
// Redraws a window's menu bar at once.
void redraw_bar(HWND hwnd);
// Popup layout (sizes each item, fills Menu::width/height).
void layout_popup(HWND owner, HMENU menu);
void draw_popup(HWND owner, HMENU menu, HDC dc, int selected);

// The item a window's bar shows highlighted while the menu loop runs (-1 none).
struct BarHighlight {
  HWND hwnd = 0;
  int index = -1;
};
BarHighlight& bar_highlight();

// The system menu of a window (made on first use), and whether a menu is one.
HMENU system_menu_of(HWND hwnd, bool create);
// Updates the system menu items' states from the window's state.
void update_system_menu(HWND hwnd, HMENU menu);

// The menu loop: a bar (`bar` with the item `start` selected, its popup open when
// `open`) or a popup menu alone (TrackPopupMenu, `bar` 0).
struct TrackRequest {
  HWND owner = 0;
  HMENU bar = 0;          // the window's menu bar
  HMENU sysmenu = 0;      // the window's system menu (bar index -1 stands for it)
  int start = -1;         // -1 the system menu
  bool open = false;      // open the popup at once
  bool keyboard = false;  // started by a key
  HMENU popup = 0;        // TrackPopupMenu
  POINT at{};
  UINT tpm = 0;
  bool select_first = false;
};
void track_menu(const TrackRequest& request);

}  // namespace w16::user

#pragma GCC visibility pop
