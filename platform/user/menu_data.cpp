// Menu records and the menu calls: creating, loading, changing and querying menus,
// window menus and system menus.
#include "user/menu_data.h"

#include <w16/byte_io.h>

#include "kernel/handle_table.h"
#include "kernel/resource_access.h"
#include "user/menu_hooks.h"
#include "user/window.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <unordered_map>

namespace w16::user {

namespace {

// Keeps menus as records in a handle table and carries out the menu calls on them. Calls turn a
// handle into a record through find_menu, and those that name an item go through item_by, which
// can answer with an item deep in a nested popup. Loading a template builds its menus through the
// same CreatePopupMenu and AppendMenu calls that programs use. System menus are ordinary popups
// that a second table ties to their windows. A static object registers the hooks, and a system
// command or TrackPopupMenu becomes a TrackRequest for track_menu.
HandleTable<Menu>& menus() {
  static HandleTable<Menu> table;
  return table;
}

// An entry can outlast both its window and its menu: DestroyMenu does not touch this map, so
// system_menu_of tests both sides before it relies on an entry.
std::unordered_map<HWND, HMENU>& system_menus() {
  static std::unordered_map<HWND, HMENU> map;
  return map;
}

void destroy_tree(HMENU menu) {
  Menu* m = find_menu(menu);
  if (!m) return;
  // The popup handles are copied first because m must not be used once its record is removed.
  // Removing a menu before descending also ends the recursion if a popup leads back to it, since
  // its handle no longer resolves.
  std::vector<HMENU> subs;
  for (const MenuItem& it : m->items)
    if (it.flags & MF_POPUP) subs.push_back(it.popup);
  menus().remove(menu);
  for (HMENU s : subs) destroy_tree(s);
}

// Fails only for MF_POPUP with a handle that names no menu. By then the item is already partly
// overwritten, so callers fill a local item and store it after success.
bool set_item(MenuItem& it, UINT flags, UINT id, LPCSTR item) {
  it.flags = flags & ~(MF_BYPOSITION | MF_APPEND | MF_DELETE | MF_REMOVE | MF_CHANGE | MF_HILITE);
  it.text.clear();
  it.data = 0;
  if (flags & MF_POPUP) {
    if (!find_menu(HMENU(id))) return false;
    it.popup = HMENU(id);
    it.id = id;
  } else {
    it.popup = 0;
    it.id = id;
  }
  // For bitmap and owner-drawn items the pointer argument is a plain value, so it is kept and not
  // read as text. The IS_INTRESOURCE test likewise keeps a small integer from being followed as a
  // string pointer.
  if (flags & (MF_BITMAP | MF_OWNERDRAW)) it.data = uintptr_t(item);
  else if (!(flags & MF_SEPARATOR) && item && !IS_INTRESOURCE(item)) it.text = item;
  if (flags & MF_SEPARATOR) it.id = 0;
  return true;
}

// RT_MENU: a 4-byte header (version and header size), then the items, each
//   u16 flags, u16 id (not for MF_POPUP), NUL-terminated text,
// a popup's items following it; MF_END marks the last item of each level.
bool parse_items(ByteReader& r, HMENU into, int depth) {
  // Bounds the recursion on malformed data. The top level is depth 0, so popups parse down to
  // depth 16, and one level more fails the whole load.
  if (depth > 16) return false;
  while (true) {
    WORD flags = r.u16();
    // A popup entry has no id in the template; reading one here would swallow the first two bytes
    // of its text.
    WORD id = flags & MF_POPUP ? 0 : r.u16();
    std::string text(r.c_string());
    if (!r.ok) return false;
    UINT item_flags = flags & ~MF_END;
    if (flags & MF_POPUP) {
      HMENU sub = CreatePopupMenu();
      // The new popup is not attached to its parent until its items have parsed, so on failure it
      // has to be destroyed here; destroying the top menu would not reach it.
      if (!parse_items(r, sub, depth + 1)) {
        DestroyMenu(sub);
        return false;
      }
      AppendMenu(into, item_flags, sub, text.c_str());
    } else if (flags == 0 && id == 0 && text.empty()) {
      AppendMenu(into, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenu(into, item_flags, id, text.c_str());
    }
    if (flags & MF_END) return true;
  }
}

HMENU load_menu_bytes(std::span<const uint8_t> b) {
  constexpr size_t kHeaderSize = 4;
  if (b.size() < kHeaderSize) return 0;
  HMENU m = CreateMenu();
  // A bare header is a valid empty menu. Without this return, parse_items would find no first item
  // and the load would fail. So 3 bytes give 0, and 4 bytes give a menu with no items.
  if (b.size() == kHeaderSize) return m;
  ByteReader r(b, kHeaderSize);
  if (!parse_items(r, m, 0)) {
    DestroyMenu(m);
    return 0;
  }
  return m;
}

HMENU hook_load_menu(HINSTANCE instance, LPCSTR name) { return LoadMenu(instance, name); }
void hook_destroy_menu(HMENU menu) { DestroyMenu(menu); }
int hook_bar_height(HWND hwnd, HMENU menu, int width) { return layout_bar(hwnd, menu, width); }
void hook_draw_bar(HWND hwnd, HMENU menu, HDC dc, const RECT& bar) { draw_bar(hwnd, menu, dc, bar); }
void hook_track(HWND hwnd, UINT command, LPARAM lParam, int hit);

struct Installer {
  Installer() {
    MenuHooks& h = menu_hooks();
    h.load_menu = hook_load_menu;
    h.destroy_menu = hook_destroy_menu;
    h.bar_height = hook_bar_height;
    h.draw_bar = hook_draw_bar;
    h.track = hook_track;
  }
};
// Constructing this object fills the hook table during static initialization, so menu_hooks() has
// to be usable that early.
Installer installer;

// The bar item at a window point (window coordinates), -1 for none.
int bar_item_at(HWND hwnd, HMENU menu, POINT screen) {
  Menu* m = find_menu(menu);
  Window* w = find_window(hwnd);
  if (!m || !w) return -1;
  // The point arrives in screen coordinates, while the rectangles from layout_bar are relative to
  // the window. With the window at (100, 50), the point (130, 75) is tested as (30, 25). Right and
  // bottom edges are exclusive, so a point on a shared edge belongs to the next item, and an item
  // not yet laid out has an empty rectangle that matches nothing.
  POINT origin = window_origin(w);
  int x = screen.x - origin.x, y = screen.y - origin.y;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const RECT& r = m->items[i].rc;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return int(i);
  }
  return -1;
}

void hook_track(HWND hwnd, UINT command, LPARAM lParam, int hit) {
  Window* w = find_window(hwnd);
  if (!w) return;
  // A child window (an MDI child) has no bar of its own: only its system menu.
  TrackRequest r;
  r.owner = hwnd;
  r.bar = (w->style & WS_CHILD) ? 0 : HMENU(w->id_or_menu);
  // The window may still name a menu that has since been destroyed; it then counts as having no
  // bar.
  if (r.bar && !find_menu(r.bar)) r.bar = 0;
  r.sysmenu = (w->style & WS_SYSMENU) ? system_menu_of(hwnd, true) : 0;
  if (command == SC_KEYMENU) {
    r.keyboard = true;
    char ch = char(lParam & 0xFF);
    if (lParam == 0) {
      // Alt alone: the first bar item is selected, no popup open.
      r.start = r.bar && find_menu(r.bar) && !find_menu(r.bar)->items.empty() ? 0 : -1;
      // With neither a bar item nor a system menu there is nothing to select, so the loop is not
      // started.
      if (r.start < 0 && !r.sysmenu) return;
      r.open = false;
    } else if (ch == ' ' || (ch == '-' && (w->style & WS_CHILD))) {
      // Alt+Space opens the system menu; Alt+- an MDI child's, which its frame passes on.
      if (!r.sysmenu) return;
      r.start = -1;
      r.open = true;
      r.select_first = true;
    } else {
      r.start = -2;  // resolved by the loop from the mnemonic
      // The character travels in the x coordinate. The unsigned cast keeps codes above 127
      // positive: 0xE9 arrives as 233, not -23.
      r.at.x = int16_t(static_cast<unsigned char>(ch));
      r.open = true;
      r.select_first = true;
    }
  } else {
    // The halves of lParam are signed, so points left of or above the screen origin stay negative:
    // 0xFFF6 becomes -10.
    POINT p{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
    // On a minimized window a click anywhere leads to the system menu, whatever the hit code says.
    if (hit == HTSYSMENU || (w->style & WS_MINIMIZE)) {
      if (!r.sysmenu) return;
      r.start = -1;
    } else {
      int i = r.bar ? bar_item_at(hwnd, r.bar, p) : -1;
      if (i < 0) return;
      r.start = i;
    }
    r.open = true;
  }
  track_menu(r);
}

}  // namespace

Menu* find_menu(HMENU menu) { return menus().get(menu); }

HMENU add_menu(bool popup) {
  auto m = std::make_unique<Menu>();
  m->popup = popup;
  return menus().add(std::move(m));
}

// With MF_BYPOSITION only this menu is indexed. Otherwise its own commands are tried first, then
// each popup depth first, and last the popup handles, so a command here wins over the same id
// deeper down. holder and index are written only on success. The pointer leads into the items
// vector, and inserting or erasing items there invalidates it.
MenuItem* item_by(HMENU menu, UINT position, UINT flags, HMENU* holder, int* index) {
  Menu* m = find_menu(menu);
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (position >= m->items.size()) return nullptr;
    if (holder) *holder = menu;
    if (index) *index = int(position);
    return &m->items[position];
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == position) {
      if (holder) *holder = menu;
      if (index) *index = int(i);
      return &it;
    }
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    if (!(it.flags & MF_POPUP)) continue;
    if (MenuItem* found = item_by(it.popup, position, flags, holder, index)) return found;
  }
  // A popup's own handle names its item.
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    if ((it.flags & MF_POPUP) && it.popup == HMENU(position)) {
      if (holder) *holder = menu;
      if (index) *index = int(i);
      return &it;
    }
  }
  return nullptr;
}

void split_text(const std::string& text, std::string& left, std::string& right) {
  // The separator itself is dropped: "&Close\tAlt+F4" gives "&Close" and "Alt+F4". Only the first
  // one cuts, so a later tab stays in the right part; without one the right part is empty.
  size_t cut = text.find_first_of("\t\b");
  if (cut == std::string::npos) {
    left = text;
    right.clear();
  } else {
    left = text.substr(0, cut);
    right = text.substr(cut + 1);
  }
}

HMENU system_menu_of(HWND hwnd, bool create) {
  auto it = system_menus().find(hwnd);
  if (it != system_menus().end()) {
    // A program can destroy this menu through DestroyMenu, which leaves the entry behind. Such an
    // entry is dropped, and a new menu is built if create is set.
    if (find_menu(it->second)) return it->second;
    system_menus().erase(it);
  }
  if (!create || !IsWindow(hwnd)) return 0;
  // The menus of windows that are gone go now.
  for (auto dead = system_menus().begin(); dead != system_menus().end();) {
    if (!IsWindow(dead->first)) {
      destroy_tree(dead->second);
      dead = system_menus().erase(dead);
    } else {
      ++dead;
    }
  }
  DWORD style = DWORD(GetWindowLong(hwnd, GWL_STYLE));
  HMENU m = CreatePopupMenu();
  Menu* rec = find_menu(m);
  rec->system = true;
  rec->window = hwnd;
  bool child = style & WS_CHILD;
  bool sizable = style & WS_THICKFRAME;
  // The items depend on the style at the time the menu is made; later changes of window state
  // alter only whether items are grayed, through update_system_menu.
  if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
  if (sizable) AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
  if (style & WS_MINIMIZEBOX) AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  if (style & WS_MAXIMIZEBOX) AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING, SC_CLOSE, child ? "&Close\tCtrl+F4" : "&Close\tAlt+F4");
  if (child) {
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, SC_NEXTWINDOW, "Nex&t\tCtrl+F6");
  } else {
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, SC_TASKLIST, "S&witch To...\tCtrl+Esc");
  }
  system_menus()[hwnd] = m;
  return m;
}

void update_system_menu(HWND hwnd, HMENU menu) {
  bool iconic = IsIconic(hwnd), zoomed = IsZoomed(hwnd);
  DWORD style = DWORD(GetWindowLong(hwnd, GWL_STYLE));
  // An item that the window's style left out is simply not found: EnableMenuItem then changes
  // nothing, and its answer is ignored here.
  auto state = [&](UINT id, bool enabled) {
    EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
  };
  // For a maximized window with both boxes and a sizing frame, Restore and Minimize are enabled
  // while Move, Size and Maximize are grayed.
  state(SC_RESTORE, iconic || zoomed);
  state(SC_MOVE, !zoomed);
  state(SC_SIZE, !iconic && !zoomed && (style & WS_THICKFRAME));
  state(SC_MINIMIZE, !iconic && (style & WS_MINIMIZEBOX));
  state(SC_MAXIMIZE, !zoomed && (style & WS_MAXIMIZEBOX));
}

// One record serves all windows, so highlighting an item in one bar replaces the highlight of
// another. draw_bar compares both the window and the index with it.
BarHighlight& bar_highlight() {
  static BarHighlight h;
  return h;
}

// The window is gone: its system menu goes with it.
void forget_system_menu(HWND hwnd) {
  auto it = system_menus().find(hwnd);
  if (it == system_menus().end()) return;
  destroy_tree(it->second);
  system_menus().erase(it);
}

}  // namespace w16::user

using namespace w16::user;

HMENU CreateMenu(void) { return add_menu(false); }
HMENU CreatePopupMenu(void) { return add_menu(true); }

HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
  return load_menu_bytes(w16::find_resource_bytes(instance, RT_MENU, name));
}

HMENU LoadMenuIndirect(const void* templ) {
  if (!templ) return 0;
  // A template in a global block is read within it; any other until its last item.
  const auto* bytes = static_cast<const uint8_t*>(templ);
  if (HGLOBAL block = HGLOBAL(LOWORD(GlobalHandle(templ))))
    return load_menu_bytes({bytes, std::min<size_t>(GlobalSize(block), 65535)});
  return load_menu_bytes({bytes, 65535});
}

// size bounds the parsing, so items that run past it make the load fail and return 0.
HMENU w16_load_menu_indirect(const void* templ, UINT size) {
  if (!templ) return 0;
  return load_menu_bytes({static_cast<const uint8_t*>(templ), size});
}

// Nested popups are destroyed too. Parent items and windows that name the menu are not updated, so
// code that reads such a handle must expect find_menu to return null.
BOOL DestroyMenu(HMENU menu) {
  if (!find_menu(menu)) return FALSE;
  destroy_tree(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return find_menu(menu) != nullptr; }

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT id, LPCSTR item) {
  Menu* m = find_menu(menu);
  if (!m) return FALSE;
  MenuItem it;
  // The item is built before the target is sought, so a bad popup handle leaves the menu
  // unchanged.
  if (!set_item(it, flags, id, item)) return FALSE;
  // The end is the default, kept for 0xFFFF, for a position past the last item and for a command
  // that is not found. With three items, position 1 inserts before the second and position 3
  // appends.
  size_t at = m->items.size();
  if (flags & MF_BYPOSITION) {
    if (position != 0xFFFF && position < m->items.size()) at = position;
  } else if (position != 0xFFFF) {
    HMENU holder = 0;
    int index = 0;
    if (item_by(menu, position, MF_BYCOMMAND, &holder, &index)) {
      // The command may sit in a nested popup; the new item then goes into that popup, not into
      // the menu passed in.
      m = find_menu(holder);
      at = size_t(index);
    }
  }
  m->items.insert(m->items.begin() + long(at), it);
  return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR item) {
  return InsertMenu(menu, 0xFFFF, flags | MF_BYPOSITION, id, item);
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT id, LPCSTR item) {
  MenuItem* it = item_by(menu, position, flags);
  if (!it) return FALSE;
  // Working on a copy leaves the old item intact if set_item fails, and carries over the rectangle
  // from the last layout.
  MenuItem copy = *it;
  if (!set_item(copy, flags, id, item)) return FALSE;
  // A popup replaced by a command is destroyed, as Windows does.
  if ((it->flags & MF_POPUP) && it->popup != copy.popup) DestroyMenu(it->popup);
  // Destroying a popup removes menu records, so the item is looked up again before it is written.
  it = item_by(menu, position, flags);
  if (it) *it = copy;
  return it != nullptr;
}

namespace {
BOOL take_item(HMENU menu, UINT position, UINT flags, bool destroy) {
  HMENU holder = 0;
  int index = 0;
  MenuItem* it = item_by(menu, position, flags, &holder, &index);
  if (!it) return FALSE;
  // The popup handle is read before the erase, which invalidates it. DeleteMenu and RemoveMenu
  // differ only in whether that popup is then destroyed.
  HMENU popup = (it->flags & MF_POPUP) ? it->popup : 0;
  Menu* m = find_menu(holder);
  m->items.erase(m->items.begin() + index);
  if (destroy && popup) DestroyMenu(popup);
  return TRUE;
}
}  // namespace

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return take_item(menu, position, flags, true); }
// Takes an item out without destroying its popup, which may stay in other menus.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return take_item(menu, position, flags, false); }

// The first operation bit found decides, in the order append, delete, remove, change; with none
// set the item is inserted. command names the existing item, id belongs to the new one, and
// appending ignores command.
BOOL ChangeMenu(HMENU menu, UINT command, LPCSTR item, UINT id, UINT flags) {
  if (flags & MF_APPEND) return AppendMenu(menu, flags & ~MF_APPEND, id, item);
  if (flags & MF_DELETE) return DeleteMenu(menu, command, flags & ~MF_DELETE);
  if (flags & MF_REMOVE) return RemoveMenu(menu, command, flags & ~MF_REMOVE);
  if (flags & MF_CHANGE) return ModifyMenu(menu, command, flags & ~MF_CHANGE, id, item);
  return InsertMenu(menu, command, flags, id, item);
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags) {
  MenuItem* it = item_by(menu, id, flags);
  // The failure value is -1 because 0 is a real answer: the item was enabled before.
  if (!it) return BOOL(-1);
  UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
  // Both state bits are replaced together, so MF_ENABLED, which is zero, clears them. The bar is
  // not redrawn here.
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return BOOL(old);
}

BOOL CheckMenuItem(HMENU menu, UINT id, UINT flags) {
  MenuItem* it = item_by(menu, id, flags);
  if (!it) return BOOL(-1);
  UINT old = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return BOOL(old);
}

BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT id, UINT flags) {
  MenuItem* it = item_by(menu, id, flags);
  if (!it) return FALSE;
  int index = -1;
  HMENU holder = 0;
  item_by(menu, id, flags, &holder, &index);
  BarHighlight& h = bar_highlight();
  if (flags & MF_HILITE) {
    h.hwnd = hwnd;
    h.index = index;
  } else if (h.hwnd == hwnd) {
    h.index = -1;
  }
  redraw_bar(hwnd);
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  Window* w = find_window(hwnd);
  // In a child window this field holds the child's id, which must not be taken for a menu handle.
  if (!w || (w->style & WS_CHILD)) return 0;
  return HMENU(w->id_or_menu);
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  Window* w = find_window(hwnd);
  if (!w || (w->style & WS_CHILD)) return FALSE;
  if (menu && !find_menu(menu)) return FALSE;
  w->id_or_menu = menu;
  // The bar takes space from the client area, so the frame has to be worked out again, not just
  // repainted. The previous menu is not destroyed and stays with the caller.
  SetWindowPos(hwnd, 0, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

void DrawMenuBar(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (!w || (w->style & WS_CHILD)) return;
  SetWindowPos(hwnd, 0, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

HMENU GetSubMenu(HMENU menu, int position) {
  Menu* m = find_menu(menu);
  if (!m || position < 0 || position >= int(m->items.size())) return 0;
  const MenuItem& it = m->items[size_t(position)];
  return (it.flags & MF_POPUP) ? it.popup : 0;
}

int GetMenuItemCount(HMENU menu) {
  Menu* m = find_menu(menu);
  return m ? int(m->items.size()) : -1;
}

// 0xFFFF stands for both a bad position and a popup item. A separator answers 0, since set_item
// clears its id.
UINT GetMenuItemID(HMENU menu, int position) {
  Menu* m = find_menu(menu);
  if (!m || position < 0 || position >= int(m->items.size())) return 0xFFFF;
  const MenuItem& it = m->items[size_t(position)];
  if (it.flags & MF_POPUP) return 0xFFFF;
  return it.id;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
  MenuItem* it = item_by(menu, id, flags);
  if (!it) return 0xFFFF;
  UINT state = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_MENUBARBREAK |
                       MF_MENUBREAK | MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_HELP);
  if (it->flags & MF_POPUP) {
    Menu* sub = find_menu(it->popup);
    int count = sub ? int(sub->items.size()) : 0;
    // For a popup the high byte carries the item count and the low byte the state: five items with
    // only MF_POPUP (0x10) set give 0x0510. State flags above the low byte are dropped, and a
    // popup already destroyed counts as 0 items.
    return UINT((count << 8) | (state & 0xFF));
  }
  return state;
}

int GetMenuString(HMENU menu, UINT id, LPSTR buffer, int size, UINT flags) {
  MenuItem* it = item_by(menu, id, flags);
  if (!it) return 0;
  // Without a buffer the answer is the full text length. With one, at most size - 1 characters are
  // copied: "&Open" with size 4 stores "&Op" and returns 3.
  if (!buffer || size <= 0) return int(it->text.size());
  int n = std::min<int>(int(it->text.size()), size - 1);
  memcpy(buffer, it->text.data(), size_t(n));
  buffer[n] = 0;
  return n;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (revert) {
    // Reverting only discards the menu; the next call that asks for it builds the standard one
    // again.
    forget_system_menu(hwnd);
    return 0;
  }
  return system_menu_of(hwnd, true);
}

DWORD GetMenuCheckMarkDimensions(void) { return DWORD(MAKELONG(13, 13)); }

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, LPCRECT) {
  if (!find_menu(menu) || !IsWindow(owner)) return FALSE;
  TrackRequest r;
  r.owner = owner;
  // bar stays 0, which tells the loop to run this popup alone. TRUE says that the request was
  // valid, not that a command was chosen.
  r.popup = menu;
  r.at = POINT{int16_t(x), int16_t(y)};
  r.tpm = flags;
  r.open = true;
  track_menu(r);
  return TRUE;
}
