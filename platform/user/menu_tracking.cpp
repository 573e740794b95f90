// The menu loop: a window's menu bar and system menu, and TrackPopupMenu, driven by the
// keyboard and the mouse. Each message of the loop goes through WH_MSGFILTER (MSGF_MENU),
// and so does every WM_MENUSELECT the loop sends.
#include "user/menu_data.h"

#include "user/message_queue.h"
#include "user/nonclient.h"
#include "user/window.h"

#include <algorithm>
#include <unordered_map>

namespace w16::user {

namespace {

// One open popup. The vector order is the nesting: popups[0] is the outermost and back() the one
// that takes the keys. sel is -1 while no item is selected.
struct Level {
  HMENU menu = 0;
  HWND wnd = 0;
  int sel = -1;
};

// State of one run of the loop, living on track_menu's stack. Handlers ask for the end by setting
// done; the loop's own predicate then stops it.
struct Tracker {
  TrackRequest req;
  HWND owner = 0;
  // True only when the request has a bar and no popup, so it is false for a system menu alone and
  // for TrackPopupMenu.
  bool bar_mode = false;
  int bar_sel = -1;          // -1: the system menu
  std::vector<Level> popups;
  bool done = false;
  // Tells a chosen item from a cancelled loop: done without this posts no command.
  bool have_result = false;
  UINT command = 0;
  bool system_command = false;
  bool right_button = false;
  DWORD opened = 0;  // when the loop started: a click on an icon soon after is its second
};

// The running tracker, or null. It is returned by reference so track_menu can set and clear it;
// popup_proc needs it because a window procedure is given only a window handle.
Tracker*& current() {
  static Tracker* t = nullptr;
  return t;
}

// Finds its level by window handle. A paint for a window that is not in the list draws nothing,
// but BeginPaint still validates it, so WM_PAINT does not keep coming back.
LRESULT popup_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // Keeps the owner active while its popups are clicked.
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (Tracker* t = current()) {
        for (const Level& l : t->popups)
          if (l.wnd == hwnd) draw_popup(t->owner, l.menu, dc, l.sel);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Registers the popup class during static initialisation, ahead of the first CreateWindowEx in
// open_popup.
struct Registrar {
  Registrar() { register_system_class("#32768", popup_proc, CS_SAVEBITS); }
};
Registrar registrar;

// The null test matters: without it menu 0 would match a request that has no system menu.
bool is_own_sysmenu(const Tracker& t, HMENU m) { return m && m == t.req.sysmenu; }

Menu* bar_menu(const Tracker& t) { return t.bar_mode ? find_menu(t.req.bar) : nullptr; }

int bar_count(const Tracker& t) {
  Menu* m = bar_menu(t);
  return m ? int(m->items.size()) : 0;
}

// Builds wParam and flags for three cases: an item (popup handle or command id), the system menu
// itself (index -1), and menu 0, whose flags 0xFFFF tell the owner that the menu has closed. An
// index past the end leaves both at zero, apart from MF_SYSMENU. The filter hook sees the message
// first, but the owner gets it whatever the hook does.
void send_menu_select(Tracker& t, HMENU menu, int index) {
  WPARAM wp = 0;
  UINT flags = 0;
  if (menu && index >= 0) {
    Menu* m = find_menu(menu);
    if (m && index < int(m->items.size())) {
      const MenuItem& it = m->items[size_t(index)];
      wp = (it.flags & MF_POPUP) ? WPARAM(it.popup) : WPARAM(it.id);
      flags = it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_BITMAP |
                          MF_OWNERDRAW | MF_SEPARATOR | MF_HELP);
    }
  } else if (menu && index == -1 && is_own_sysmenu(t, menu)) {
    wp = WPARAM(menu);
    flags = MF_POPUP;
  }
  if (is_own_sysmenu(t, menu)) flags |= MF_SYSMENU;
  if (!menu) flags = 0xFFFF;
  MSG m{t.owner, WM_MENUSELECT, wp, MAKELPARAM(flags, menu), now(), {}};
  call_msgfilter(&m, MSGF_MENU);
  SendMessage(t.owner, WM_MENUSELECT, wp, MAKELPARAM(flags, menu));
}

// The shared highlight record must be filled in before redraw_bar, so that the redraw finds the
// new selection.
void show_bar_selection(Tracker& t) {
  if (!t.bar_mode) return;
  BarHighlight& h = bar_highlight();
  h.hwnd = t.owner;
  h.index = t.bar_sel;
  redraw_bar(t.owner);
}

// UpdateWindow paints at once instead of waiting for the queue to run empty, so the highlight
// keeps up with the pointer.
void repaint(const Level& l) {
  InvalidateRect(l.wnd, nullptr, FALSE);
  UpdateWindow(l.wnd);
}

// Closes from the innermost popup outwards until `level` of them remain: 0 closes all, 2 keeps
// popups[0] and popups[1]. Each level leaves the list before its window is destroyed, so messages
// sent during the destruction no longer find it.
void close_from(Tracker& t, size_t level) {
  while (t.popups.size() > level) {
    HWND w = t.popups.back().wnd;
    t.popups.pop_back();
    DestroyWindow(w);
  }
}

// Greyed items can still be selected and highlighted; only choose turns them down.
bool selectable(const MenuItem& it) { return !(it.flags & MF_SEPARATOR); }
bool enabled(const MenuItem& it) { return !(it.flags & (MF_GRAYED | MF_DISABLED)); }

// `level` must be an open popup. The early return keeps repeated mouse moves over one item from
// repainting and from sending WM_MENUSELECT again.
void select_in(Tracker& t, size_t level, int index) {
  Level& l = t.popups[level];
  if (l.sel == index) return;
  l.sel = index;
  repaint(l);
  send_menu_select(t, l.menu, index);
}

// Opens a popup at a screen point, after WM_INITMENUPOPUP.
void open_popup(Tracker& t, HMENU popup, int index, bool system, POINT at, bool first) {
  Menu* rec = find_menu(popup);
  if (!rec) return;
  // A system menu shows its window's state (also a maximised MDI child's, in the frame bar).
  if (rec->system && IsWindow(rec->window)) update_system_menu(rec->window, popup);
  // The owner may change the menu's items here, which is why the layout comes afterwards.
  SendMessage(t.owner, WM_INITMENUPOPUP, WPARAM(popup), MAKELPARAM(index, system ? 1 : 0));
  // Looked up again because the owner may have destroyed the menu or ended the loop while it
  // handled the message.
  Menu* m = find_menu(popup);
  if (!m || t.done) return;
  layout_popup(t.owner, popup);
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // Keeps the popup on the screen: 100 wide at x 600 on a 640 screen opens at 540. A popup wider
  // than the screen starts at 0, since the upper limit never drops below that.
  int x = std::clamp<int>(at.x, 0, std::max(0, sw - m->width));
  int y = at.y;
  // Slides up just far enough: 150 high at y 400 on a 480 screen opens at 330.
  if (y + m->height > sh) y = std::max(0, sh - m->height);
  HWND wnd = CreateWindowEx(WS_EX_TOPMOST, "#32768", "", WS_POPUP, x, y, m->width, m->height,
                            t.owner, 0, 0, nullptr);
  if (!wnd) return;
  // The level must be in the list before the window is shown, or popup_proc would find nothing to
  // draw.
  t.popups.push_back({popup, wnd, -1});
  ShowWindow(wnd, SW_SHOWNOACTIVATE);
  UpdateWindow(wnd);
  // Skips leading separators. With `first` false, as when the mouse opens the popup, nothing is
  // selected yet.
  if (first) {
    for (size_t i = 0; i < m->items.size(); ++i)
      if (selectable(m->items[i])) {
        select_in(t, t.popups.size() - 1, int(i));
        break;
      }
  }
}

// Turns window coordinates, not client ones, into a screen point. For an unknown window the
// offsets are returned as they are.
POINT screen_of(HWND hwnd, int x, int y) {
  Window* w = find_window(hwnd);
  POINT o = w ? window_origin(w) : POINT{0, 0};
  return POINT{int16_t(o.x + x), int16_t(o.y + y)};
}

// Opens the popup of the selected bar item (or the system menu).
void open_bar_popup(Tracker& t, bool first) {
  // Only one chain of popups hangs from the bar, so the old one goes even if the new selection has
  // nothing to open.
  close_from(t, 0);
  if (t.bar_sel == -1) {
    if (!t.req.sysmenu) return;
    Window* w = find_window(t.owner);
    if (!w) return;
    // Without a system-menu box the menu drops from the window's top left corner, as it does at
    // first for an icon.
    Rect box = sysmenu_box(w);
    POINT at = box.empty() ? screen_of(t.owner, 0, 0) : screen_of(t.owner, box.left, box.bottom);
    if (w->style & WS_MINIMIZE) {
      at = screen_of(t.owner, 0, 0);
    }
    open_popup(t, t.req.sysmenu, 0, true, at, first);
    // An icon's menu stands above the icon (below it when there is no room), leaving the
    // icon itself free for the second click of a double click.
    if ((w = find_window(t.owner)) && (w->style & WS_MINIMIZE) && !t.popups.empty()) {
      RECT icon, menu;
      GetWindowRect(t.owner, &icon);
      GetWindowRect(t.popups[0].wnd, &menu);
      int height = menu.bottom - menu.top;
      // With a menu 150 high, an icon at y 400 gets it at 250; an icon at y 100 would need -50, so
      // the menu goes below.
      int y = icon.top - height >= 0 ? icon.top - height : icon.bottom;
      SetWindowPos(t.popups[0].wnd, 0, menu.left, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return;
  }
  Menu* m = bar_menu(t);
  if (!m || t.bar_sel >= int(m->items.size())) return;
  const MenuItem& it = m->items[size_t(t.bar_sel)];
  if (!(it.flags & MF_POPUP)) return;
  HMENU popup = it.popup;
  POINT at = screen_of(t.owner, it.rc.left, it.rc.bottom);
  open_popup(t, popup, t.bar_sel, false, at, first);
}

// Only records the choice. track_menu posts it once the popups are closed and the capture is
// released.
void finish(Tracker& t, UINT command, bool system) {
  t.done = true;
  t.have_result = true;
  t.command = command;
  t.system_command = system;
}

// The user chose an item of a popup level (or of the bar, level -1).
void choose(Tracker& t, int level, int index, bool keyboard) {
  // An item with a popup opens it, with the first entry selected if `keyboard` is set. A separator
  // does nothing. A disabled item ends the loop without a command from the keyboard, but leaves
  // the menu open under the mouse. What remains is a command, passed to finish.
  HMENU menu = level < 0 ? t.req.bar : t.popups[size_t(level)].menu;
  Menu* m = find_menu(menu);
  if (!m || index < 0 || index >= int(m->items.size())) return;
  const MenuItem& it = m->items[size_t(index)];
  if (it.flags & MF_POPUP) {
    if (level < 0) {
      t.bar_sel = index;
      show_bar_selection(t);
      open_bar_popup(t, keyboard);
    } else {
      // Closes any submenu of a sibling item and keeps this level, whose window is measured next.
      close_from(t, size_t(level) + 1);
      const Level& l = t.popups[size_t(level)];
      RECT wr;
      GetWindowRect(l.wnd, &wr);
      // The submenu starts at the item's right edge, level with its top: a window at x 100 with
      // rc.right 80 gives 180.
      POINT at{int16_t(wr.left + it.rc.right), int16_t(wr.top + it.rc.top)};
      open_popup(t, it.popup, index, false, at, keyboard);
    }
    return;
  }
  if (!selectable(it)) return;
  if (!enabled(it)) {
    if (keyboard) t.done = true;
    return;
  }
  finish(t, it.id, is_own_sysmenu(t, menu));
}

// Returns the first item whose marked letter matches, ignoring case, or -1. Only the first single
// & of a text counts, and && is a literal ampersand skipped as a pair: in "A&&B &Copy" the letter
// is c. The cast to unsigned char is needed because tolower is undefined for negative values.
int mnemonic_index(HMENU menu, char ch) {
  Menu* m = find_menu(menu);
  if (!m) return -1;
  char want = char(tolower(static_cast<unsigned char>(ch)));
  for (size_t i = 0; i < m->items.size(); ++i) {
    const std::string& s = m->items[i].text;
    for (size_t k = 0; k + 1 < s.size(); ++k) {
      if (s[k] != '&') continue;
      if (s[k + 1] == '&') {
        ++k;
        continue;
      }
      if (char(tolower(static_cast<unsigned char>(s[k + 1]))) == want) return int(i);
      break;
    }
  }
  return -1;
}

// Walks a ring that includes the system menu as slot -1. With three items and a system menu, lo is
// -1 and span 4: right from 2 gives -1, left from -1 gives 2. An empty ring returns before the
// modulo could divide by zero. If a popup was open, the neighbour's opens in its place.
void move_bar(Tracker& t, int dir) {
  int n = bar_count(t);
  bool sys = t.req.sysmenu != 0;
  int lo = sys ? -1 : 0;
  int span = n - lo;
  if (span <= 0) return;
  bool was_open = !t.popups.empty();
  t.bar_sel = lo + ((t.bar_sel - lo + dir) % span + span) % span;
  show_bar_selection(t);
  send_menu_select(t, t.bar_sel < 0 ? t.req.sysmenu : t.req.bar, t.bar_sel);
  if (was_open) open_bar_popup(t, true);
}

// Needs an open popup. Wraps at both ends and steps over separators: with one at index 1, down
// from 0 lands on 2. With no selection, down starts at the first item and up at the last. The
// count of n tries bounds the search.
void move_in_popup(Tracker& t, int dir) {
  Level& l = t.popups.back();
  Menu* m = find_menu(l.menu);
  if (!m || m->items.empty()) return;
  int n = int(m->items.size());
  int i = l.sel;
  for (int k = 0; k < n; ++k) {
    i = i < 0 ? (dir > 0 ? 0 : n - 1) : ((i + dir) % n + n) % n;
    if (selectable(m->items[size_t(i)])) break;
  }
  select_in(t, t.popups.size() - 1, i);
}

void on_key(Tracker& t, UINT vk) {
  switch (vk) {
    case VK_MENU:
    case VK_F10:
      t.done = true;
      return;
    case VK_ESCAPE:
      // Esc backs out one level. Closing the last popup of a bar returns to the bar and announces
      // its selection again; a lone system menu or TrackPopupMenu popup ends the loop instead.
      if (t.popups.size() > 1 || (!t.popups.empty() && t.bar_mode)) {
        close_from(t, t.popups.size() - 1);
        if (t.popups.empty())
          send_menu_select(t, t.bar_sel < 0 ? t.req.sysmenu : t.req.bar, t.bar_sel);
      } else {
        t.done = true;
      }
      return;
    case VK_LEFT:
      // In a submenu Left goes back to the parent; from the outermost popup it moves along the
      // bar.
      if (t.popups.size() > 1) close_from(t, t.popups.size() - 1);
      else if (t.bar_mode || t.req.sysmenu) move_bar(t, -1);
      return;
    case VK_RIGHT: {
      // Right enters the submenu of the selected item if it has one, and otherwise moves along the
      // bar.
      if (!t.popups.empty()) {
        Level& l = t.popups.back();
        Menu* m = find_menu(l.menu);
        if (m && l.sel >= 0 && (m->items[size_t(l.sel)].flags & MF_POPUP)) {
          choose(t, int(t.popups.size()) - 1, l.sel, true);
          return;
        }
      }
      if (t.bar_mode || (t.req.sysmenu && !t.req.popup)) move_bar(t, 1);
      return;
    }
    case VK_UP:
    case VK_DOWN:
      // With nothing open, both keys drop the popup of the current selection, the system menu for
      // -1. A bar item without a popup is chosen outright.
      if (t.popups.empty()) {
        if (t.bar_sel >= 0 || t.req.sysmenu) {
          if (t.bar_sel >= 0) choose(t, -1, t.bar_sel, true);
          else open_bar_popup(t, true);
        }
        return;
      }
      move_in_popup(t, vk == VK_DOWN ? 1 : -1);
      return;
    case VK_RETURN:
      if (t.popups.empty()) {
        if (t.bar_sel >= 0) choose(t, -1, t.bar_sel, true);
        else open_bar_popup(t, true);
        return;
      }
      if (t.popups.back().sel >= 0) choose(t, int(t.popups.size()) - 1, t.popups.back().sel, true);
      return;
  }
}

void on_char(Tracker& t, char ch) {
  // The character goes to the innermost open popup, or to the bar when none is open.
  HMENU menu = t.popups.empty() ? (t.bar_sel < 0 && !t.bar_mode ? t.req.sysmenu : t.req.bar)
                                : t.popups.back().menu;
  int level = t.popups.empty() ? -1 : int(t.popups.size()) - 1;
  if (t.popups.empty() && t.bar_sel < 0 && t.req.sysmenu && ch == ' ') {
    open_bar_popup(t, true);
    return;
  }
  int i = mnemonic_index(menu, ch);
  // No mnemonic matches, so the owner decides: the high word of its answer is the action and the
  // low word the item index for MNC_EXECUTE. Any other answer beeps and the loop goes on.
  if (i < 0) {
    UINT flags = (level >= 0 ? MF_POPUP : 0) | (is_own_sysmenu(t, menu) ? MF_SYSMENU : 0);
    LRESULT r = SendMessage(t.owner, WM_MENUCHAR, WPARAM(static_cast<unsigned char>(ch)),
                            MAKELPARAM(flags, menu));
    switch (HIWORD(r)) {
      case MNC_EXECUTE: i = LOWORD(r); break;
      case MNC_CLOSE: t.done = true; return;
      default: MessageBeep(0); return;
    }
  }
  // Selecting first gives the owner a WM_MENUSELECT for the item before its command.
  if (level >= 0) select_in(t, size_t(level), i);
  choose(t, level, i, true);
}

// Which menu part a screen point is on: a popup level and item, or the bar.
struct Hit {
  int level = -2;  // -1 the bar, >= 0 a popup, -2 nothing
  // -1 on the bar level means the system-menu box; on a popup it means a spot that belongs to no
  // item.
  int index = -1;
};

Hit hit_at(Tracker& t, POINT p) {
  // Goes from the innermost popup outwards, as a submenu can overlap its parent. The decrement
  // inside the test lets the unsigned index reach 0 without wrapping: two popups are tried as 1,
  // then 0.
  for (size_t k = t.popups.size(); k-- > 0;) {
    RECT wr;
    GetWindowRect(t.popups[k].wnd, &wr);
    if (!PtInRect(&wr, p)) continue;
    Menu* m = find_menu(t.popups[k].menu);
    Hit h{int(k), -1};
    if (!m) return h;
    // Popup item rectangles are relative to the popup window, those of the bar to the owner's
    // origin. Right and bottom edges are exclusive, so adjoining items cannot both match.
    int x = p.x - wr.left, y = p.y - wr.top;
    for (size_t i = 0; i < m->items.size(); ++i) {
      const RECT& r = m->items[i].rc;
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) h.index = int(i);
    }
    return h;
  }
  Window* w = find_window(t.owner);
  if (!w) return {};
  POINT o = window_origin(w);
  int x = p.x - o.x, y = p.y - o.y;
  if (Menu* m = bar_menu(t)) {
    for (size_t i = 0; i < m->items.size(); ++i) {
      const RECT& r = m->items[i].rc;
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return {-1, int(i)};
    }
  }
  if (t.req.sysmenu && !t.req.popup && sysmenu_box(w).contains(x, y)) return {-1, -1};
  return {};
}

void on_mouse(Tracker& t, const MSG& m) {
  // Uses the screen point in m.pt, because lParam is relative to differing windows for client and
  // nonclient messages.
  Hit h = hit_at(t, m.pt);
  bool down = m.message == WM_LBUTTONDOWN || (t.right_button && m.message == WM_RBUTTONDOWN);
  bool up = m.message == WM_LBUTTONUP || (t.right_button && m.message == WM_RBUTTONUP);
  if (m.message == WM_MOUSEMOVE) {
    // The selection follows the pointer along the bar only while a popup is open; index -1
    // switches to the system menu.
    if (h.level == -1 && t.bar_mode && h.index != t.bar_sel && !t.popups.empty()) {
      t.bar_sel = h.index;
      show_bar_selection(t);
      send_menu_select(t, t.bar_sel < 0 ? t.req.sysmenu : t.req.bar, t.bar_sel);
      open_bar_popup(t, false);
    } else if (h.level >= 0 && h.index >= 0) {
      // Popups deeper than the pointer's level go first; an enabled item with a popup then opens
      // it without a click.
      close_from(t, size_t(h.level) + 1);
      select_in(t, size_t(h.level), h.index);
      Menu* mm = find_menu(t.popups[size_t(h.level)].menu);
      if (mm && (mm->items[size_t(h.index)].flags & MF_POPUP) && enabled(mm->items[size_t(h.index)]))
        choose(t, h.level, h.index, false);
    }
    return;
  }
  if (down) {
    // A press outside the menus ends the loop with no command.
    if (h.level == -2) {
      t.done = true;
      return;
    }
    if (h.level == -1) {
      // Pressing the open item again closes its popup but stays in the loop with the item
      // selected.
      if (h.index == t.bar_sel && !t.popups.empty()) {
        close_from(t, 0);
        return;
      }
      t.bar_sel = h.index;
      show_bar_selection(t);
      send_menu_select(t, t.bar_sel < 0 ? t.req.sysmenu : t.req.bar, t.bar_sel);
      Menu* bm = bar_menu(t);
      // A bar item that is itself a command waits for the button's release.
      if (h.index >= 0 && bm && !(bm->items[size_t(h.index)].flags & MF_POPUP)) return;
      open_bar_popup(t, false);
      return;
    }
    if (h.index >= 0) select_in(t, size_t(h.level), h.index);
    return;
  }
  if (up) {
    // Items are chosen on release. A release elsewhere changes nothing, so the click that opened a
    // popup leaves it open.
    if (h.level >= 0 && h.index >= 0) {
      choose(t, h.level, h.index, false);
    } else if (h.level == -1 && h.index >= 0) {
      // A bar item without a popup is a command of its own.
      Menu* bm = bar_menu(t);
      if (bm && !(bm->items[size_t(h.index)].flags & MF_POPUP)) choose(t, -1, h.index, false);
    }
  }
}

// The second click of a double click on an icon whose control menu the first click
// dropped: the menu goes and the icon gets its double click, which opens it.
bool second_click_on_icon(Tracker& t, const MSG& m) {
  // The signed time difference also holds when the tick count wraps: opened at 0xFFFFFFF0, a press
  // at 0x10 is 32 ms later. A press queued before the menu opened gives a negative difference and
  // passes too.
  bool press = m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONDBLCLK ||
               m.message == WM_NCLBUTTONDOWN || m.message == WM_NCLBUTTONDBLCLK;
  // Input already queued when the menu opened carries an earlier time.
  if (!press || !IsIconic(t.owner) || int32_t(m.time - t.opened) > int32_t(GetDoubleClickTime()))
    return false;
  RECT r;
  GetWindowRect(t.owner, &r);
  if (!PtInRect(&r, m.pt)) return false;
  t.done = true;
  // Posted rather than sent, so the owner does not handle the double click inside this call.
  PostMessage(t.owner, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(m.pt.x, m.pt.y));
  return true;
}

// Returns true for messages the menu consumes, false for the others.
bool on_message(Tracker& t, MSG& m) {
  if (second_click_on_icon(t, m)) return true;
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Queues the WM_CHAR or WM_SYSCHAR that later brings the mnemonic to on_char; on_key handles
      // only the navigation keys.
      TranslateMessage(&m);
      on_key(t, m.wParam);
      return true;
    case WM_CHAR:
    case WM_SYSCHAR:
      on_char(t, char(m.wParam));
      return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return true;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP: {
      // Folds nonclient messages and double clicks into plain moves, presses and releases, the
      // only kinds on_mouse tests. A quick second click thus counts as another press, and
      // middle-button messages are swallowed without effect.
      MSG copy = m;
      if (copy.message == WM_LBUTTONDBLCLK || copy.message == WM_NCLBUTTONDBLCLK ||
          copy.message == WM_NCLBUTTONDOWN)
        copy.message = WM_LBUTTONDOWN;
      else if (copy.message == WM_NCLBUTTONUP) copy.message = WM_LBUTTONUP;
      else if (copy.message == WM_NCMOUSEMOVE) copy.message = WM_MOUSEMOVE;
      else if (copy.message == WM_NCRBUTTONDOWN || copy.message == WM_RBUTTONDBLCLK) copy.message = WM_RBUTTONDOWN;
      else if (copy.message == WM_NCRBUTTONUP) copy.message = WM_RBUTTONUP;
      on_mouse(t, copy);
      return true;
    }
  }
  return false;
}

}  // namespace

void track_menu(const TrackRequest& request) {
  if (current()) return;  // one menu loop at a time
  Tracker t;
  t.req = request;
  t.owner = request.owner;
  t.bar_mode = request.bar && !request.popup;
  t.right_button = request.tpm & TPM_RIGHTBUTTON;
  t.opened = GetCurrentTime();
  // Set before the first message goes out, so a handler that tries to start another menu is turned
  // away.
  current() = &t;
  HMENU init = request.popup ? request.popup : request.bar ? request.bar : request.sysmenu;
  SendMessage(t.owner, WM_INITMENU, WPARAM(init), 0);
  // With the capture, mouse input outside the owner also reaches the loop, which lets a press
  // elsewhere close the menu.
  SetCapture(t.owner);
  if (request.popup) {
    open_popup(t, request.popup, 0, false, request.at, false);
    if (Menu* m = find_menu(request.popup); m && !t.popups.empty()) {
      // TPM_CENTERALIGN and TPM_RIGHTALIGN place the popup around the point.
      int dx = (request.tpm & TPM_RIGHTALIGN) ? m->width : (request.tpm & TPM_CENTERALIGN) ? m->width / 2 : 0;
      // The width is known only after open_popup has laid the menu out. For x 300 and width 120,
      // right alignment gives 180 and centring 240.
      if (dx) SetWindowPos(t.popups[0].wnd, 0, std::max(0, request.at.x - dx), request.at.y, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  } else {
    int start = request.start;
    // A start of -2 means that request.at.x holds a typed character, not a coordinate.
    if (start == -2) {
      char ch = char(request.at.x);
      start = t.bar_mode ? mnemonic_index(request.bar, ch) : -1;
      if (start < 0) {
        LRESULT r = t.bar_mode ? SendMessage(t.owner, WM_MENUCHAR, WPARAM(static_cast<unsigned char>(ch)),
                                             MAKELPARAM(0, request.bar))
                               : 0;
        if (HIWORD(r) == MNC_EXECUTE) start = LOWORD(r);
        else {
          // MNC_CLOSE ends quietly; any other refusal beeps. Without a bar the answer is taken as
          // 0, so that case beeps too.
          if (HIWORD(r) != MNC_CLOSE) MessageBeep(0);
          t.done = true;
        }
      }
    }
    if (!t.done) {
      if (!t.bar_mode) start = -1;
      t.bar_sel = start;
      show_bar_selection(t);
      send_menu_select(t, start < 0 ? request.sysmenu : request.bar, start);
      if (request.open) {
        Menu* bm = bar_menu(t);
        // A bar item that is itself a command runs at once from the keyboard; after a mouse press
        // it waits for the release in on_mouse.
        if (start >= 0 && bm && start < int(bm->items.size()) &&
            !(bm->items[size_t(start)].flags & MF_POPUP)) {
          if (request.keyboard) choose(t, -1, start, true);
        } else {
          open_bar_popup(t, request.select_first);
        }
      }
    }
  }
  if (!t.done) {
    ModalLoop loop;
    loop.filter_code = MSGF_MENU;
    loop.idle_owner = t.owner;
    loop.idle_window = t.popups.empty() ? t.owner : t.popups.back().wnd;
    loop.on_message = [&t](MSG& m) { return on_message(t, m); };
    // Also stops when the owner is destroyed or when a TrackPopupMenu popup has closed or failed
    // to open.
    loop.done = [&t] { return t.done || !IsWindow(t.owner) || (t.req.popup && t.popups.empty()); };
    run_modal_loop(loop);
  }
  close_from(t, 0);
  // The capture may have moved to another window meanwhile, and then it is left alone.
  if (GetCapture() == t.owner) ReleaseCapture();
  BarHighlight& h = bar_highlight();
  if (h.hwnd == t.owner) {
    h.index = -1;
    redraw_bar(t.owner);
  }
  // Cleared before the closing messages, so their handlers can start a menu of their own.
  current() = nullptr;
  if (!IsWindow(t.owner)) return;
  send_menu_select(t, 0, -1);
  // Posting lets the command be handled after this function has returned.
  if (t.have_result)
    PostMessage(t.owner, t.system_command ? WM_SYSCOMMAND : WM_COMMAND, t.command, 0);
}

}  // namespace w16::user
