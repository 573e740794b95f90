// Windows: the table, the tree, creation and destruction in Windows' order.
#include <w16/kernel_text.h>
#include <w16/winuser.h>

#include "user/host_backend.h"
#include "user/remote_windows.h"
#include "kernel/handle_table.h"
#include "user/activation.h"
#include "user/caret.h"
#include "user/menu_hooks.h"
#include "user/message_queue.h"
#include "user/nonclient.h"
#include "user/painting.h"
#include "user/screen.h"
#include "user/window.h"
#include "user/window_pos.h"

#include <algorithm>
#include <cstring>

namespace w16::user {

namespace {

// 0xFFFF and its neighbours are HWND_BROADCAST, HWND_TOPMOST and HWND_NOTOPMOST.
HandleTable<Window>& windows() {
  static HandleTable<Window> table(32, 0xFF00);
  return table;
}

// Zero for WM_NCCALCSIZE leaves the whole window as client area, and 1 for WM_ERASEBKGND reports
// the background as done, so DefWindowProc never gets to erase it.
LRESULT desktop_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCALCSIZE: return 0;
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST: return HTCLIENT;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Gives the stored handle without creating the desktop, unlike desktop(). is_top_level and the
// screen size functions use this one, because they can run while desktop() is still building its
// window.
HWND& desktop_handle() {
  static HWND h = 0;
  return h;
}

// Where the next window with CW_USEDEFAULT goes.
int& cascade_step() {
  static int step = 0;
  return step;
}

}  // namespace

// The table owns the Window, so the pointer is good only until the window is freed. The upward
// walks below end because the desktop's parent is 0, which finds no window.
Window* find_window(HWND hwnd) { return windows().get(hwnd); }

// Creates the desktop on first use. It has no parent, which is how the rest of the code tells it
// from other windows.
HWND desktop() {
  HWND& h = desktop_handle();
  if (!h) {
    WindowClass* c = register_system_class("#32769", desktop_proc, 0);
    auto w = std::make_unique<Window>();
    w->cls = c;
    w->proc = desktop_proc;
    w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    // The handle is still 0 here, so both size functions find no desktop and give their fallback,
    // 1024 by 768.
    w->rect = w->client = {0, 0, screen_width(), screen_height()};
    Window* raw = w.get();
    // The handle is stored before the host is called, so a nested desktop() finds this window and
    // does not make a second one.
    h = windows().add(std::move(w));
    raw->hwnd = h;
    c->windows++;
    host::backend();  // the host sizes the desktop to its screen
  }
  return h;
}

Window* desktop_window() { return find_window(desktop()); }

// The last test matters before the desktop exists: its handle is then 0, and a window whose parent
// is 0 would otherwise pass.
bool is_top_level(const Window* w) { return w && w->parent == desktop_handle() && w->parent; }

// Climbs until the parent is the desktop. The desktop itself comes back unchanged, and null comes
// back for null or a parent that is gone.
Window* top_level_of(Window* w) {
  while (w && w->parent && !is_top_level(w)) w = find_window(w->parent);
  return w;
}

// Follows parents, not owners, so an owned popup is no descendant of its owner. Handles that find
// no window give false.
bool is_descendant(HWND ancestor, HWND hwnd) {
  for (Window* w = find_window(hwnd); w; w = find_window(w->parent))
    if (w->hwnd == ancestor) return true;
  return false;
}

// The loop stops at the desktop without testing its style. A parent that cannot be found turns w
// null, and the answer is false.
bool is_really_visible(const Window* w) {
  while (w && w->parent) {
    if (!(w->style & WS_VISIBLE)) return false;
    w = find_window(w->parent);
  }
  return w != nullptr;
}

bool is_minimized(const Window* w) { return w && (w->style & WS_MINIMIZE); }

bool any_top_level_visible() {
  Window* d = desktop_window();
  if (!d) return false;
  for (HWND h : d->children) {
    Window* w = find_window(h);
    // A window marked as being destroyed does not count, even while its WS_VISIBLE bit is still
    // set.
    if (w && !w->destroying && (w->style & WS_VISIBLE)) return true;
  }
  return false;
}

// Each client rectangle is relative to its parent's client origin, so the sum up to the desktop is
// a screen position. A child with client.left 30 in a top-level window with client.left 104 gives
// 134 on a desktop at 0. The sum is kept in int and narrowed to 16 bits at the end.
POINT client_origin(const Window* w) {
  int x = 0, y = 0;
  for (; w; w = find_window(w->parent)) {
    x += w->client.left;
    y += w->client.top;
  }
  return {int16_t(x), int16_t(y)};
}

// The window rectangle lies in the parent's client coordinates, so only the parent's client origin
// is added, not the window's own.
POINT window_origin(const Window* w) {
  if (!w) return {0, 0};
  POINT p = w->parent ? client_origin(find_window(w->parent)) : POINT{0, 0};
  return {int16_t(p.x + w->rect.left), int16_t(p.y + w->rect.top)};
}

Rect rect_in_surface(const Window* w) {
  const Window* top = top_level_of(const_cast<Window*>(w));
  // The desktop and a null window have no top-level window to measure from, so they get a
  // rectangle at 0,0.
  if (!top || !top->parent) return {0, 0, w ? w->rect.width() : 0, w ? w->rect.height() : 0};
  POINT o = window_origin(w);
  POINT t = window_origin(top);
  return Rect{0, 0, w->rect.width(), w->rect.height()}.offset(o.x - t.x, o.y - t.y);
}

// rect and client share one coordinate system, so their difference is the width of the frame. With
// rect.left 100 and client.left 104, the client area starts 4 to the right of the window's place
// in the surface.
Rect client_in_surface(const Window* w) {
  Rect r = rect_in_surface(w);
  return Rect{0, 0, w->client.width(), w->client.height()}.offset(
      r.left + w->client.left - w->rect.left, r.top + w->client.top - w->rect.top);
}

// Keeps the order of the remaining siblings. A child that is not in the list changes nothing.
void unlink_child(Window* parent, HWND child) {
  if (!parent) return;
  auto& c = parent->children;
  c.erase(std::remove(c.begin(), c.end(), child), c.end());
}

// Does not look for an existing entry, so a child being moved must be unlinked first or it would
// be listed twice.
void link_child(Window* parent, HWND child, HWND after) {
  if (!parent) return;
  auto& c = parent->children;
  if (after == HWND_TOP) {
    c.insert(c.begin(), child);
  } else if (after == HWND_BOTTOM) {
    c.push_back(child);
  } else {
    // Goes directly below `after`, or to the bottom when `after` is not a sibling.
    auto it = std::find(c.begin(), c.end(), after);
    c.insert(it == c.end() ? c.end() : it + 1, child);
  }
}

int screen_width() {
  Window* d = find_window(desktop_handle());
  return d ? d->rect.width() : 1024;
}

int screen_height() {
  Window* d = find_window(desktop_handle());
  return d ? d->rect.height() : 768;
}

// ---- Procedure cookies -------------------------------------------------------------------
// GetWindowLong answers 0xFFFFnnnn for a procedure: a value no code address can have on
// this host, whether it is read back zero- or sign-extended. CallWindowProc, SetWindowLong
// and SetWindowLongPtr take it back; they also take a whole pointer.

namespace {
// A cookie is an index into this table, so entries are only ever appended. Removing or reordering
// them would make cookies already handed out name other procedures.
std::vector<WNDPROC>& cookie_table() {
  static std::vector<WNDPROC> table;
  return table;
}
}  // namespace

// Finds the procedure or adds it, so one procedure has one cookie: the fourth one registered has
// index 3 and gets 0xFFFF0003.
LONG proc_cookie(WNDPROC proc) {
  if (!proc) return 0;
  auto& t = cookie_table();
  auto it = std::find(t.begin(), t.end(), proc);
  size_t index = it - t.begin();
  if (it == t.end()) {
    // The highest index is therefore 0xFFFE, so 0xFFFFFFFF, which is -1, is never a valid cookie.
    if (t.size() >= 0xFFFF) return 0;
    t.push_back(proc);
  }
  return LONG(0xFFFF0000u | uint32_t(index));
}

// Returns null for a cookie past the end of the table and for an address that matches no known
// procedure.
WNDPROC proc_from_long(LONG value) {
  uint32_t v = uint32_t(value);
  if ((v >> 16) == 0xFFFF) {
    auto& t = cookie_table();
    return (v & 0xFFFF) < t.size() ? t[v & 0xFFFF] : nullptr;
  }
  // A procedure address cut to 32 bits: accept it when exactly one known procedure has
  // those low bits.
  WNDPROC found = nullptr;
  for (WNDPROC p : cookie_table())
    if (uint32_t(uintptr_t(p)) == v) {
      // Two procedures with the same low 32 bits cannot be told apart, so neither is chosen.
      if (found) return nullptr;
      found = p;
    }
  return found;
}

// The high half of a widened cookie is all zeros or all ones: 0x00000000FFFF0003 and
// 0xFFFFFFFFFFFF0003 both lead to index 3. Anything else is taken as a whole pointer.
WNDPROC proc_from_pointer(LONG_PTR value) {
  uintptr_t v = uintptr_t(value);
  uint64_t high = uint64_t(v) >> 32;
  if ((high == 0 || high == 0xFFFFFFFFu) && (uint32_t(v) >> 16) == 0xFFFF)
    return proc_from_long(LONG(uint32_t(v)));
  WNDPROC p = reinterpret_cast<WNDPROC>(v);
  // Registers the pointer so that proc_from_long can recognise it later if it returns cut to 32
  // bits.
  if (p) proc_cookie(p);
  return p;
}

// Zero also stands for a window that is gone, so callers that need to know the difference look the
// handle up again.
LRESULT send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = find_window(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, msg, wParam, lParam);
}

// ---- Destruction ---------------------------------------------------------------------

namespace {

void send_parent_notify(Window* w, UINT event) {
  if (!w || !(w->style & WS_CHILD) || (w->exstyle & WS_EX_NOPARENTNOTIFY)) return;
  // The handle and id are copied first, because a procedure called in the loop may destroy the
  // window itself.
  HWND hwnd = w->hwnd;
  WORD id = w->id_or_menu;
  // Every ancestor hears of it, up to the top-level window, unless one on the way asked
  // not to tell its own parent.
  HWND up = w->parent;
  while (Window* p = find_window(up)) {
    // Only the desktop has no parent, and it is not notified.
    if (!p->parent) break;
    send(up, WM_PARENTNOTIFY, event, MAKELPARAM(hwnd, id));
    // The ancestor may have been destroyed or restyled by the message, so its style is read afresh
    // before going higher.
    p = find_window(up);
    if (!p || !(p->style & WS_CHILD) || (p->exstyle & WS_EX_NOPARENTNOTIFY)) break;
    up = p->parent;
  }
}

void free_window(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (!w) return;
  if (w->own_dc) release_window_dc(w->own_dc), w->own_dc = 0;
  // id_or_menu is a menu only in a window without WS_CHILD. In a child it is the control id and
  // must not be destroyed as a menu.
  if (!(w->style & WS_CHILD) && w->id_or_menu && menu_hooks().destroy_menu)
    menu_hooks().destroy_menu(w->id_or_menu);
  unlink_child(find_window(w->parent), hwnd);
  // Read while w still exists. The screen is told only after the window has left both the tree and
  // the table.
  bool top = is_top_level(w);
  w->cls->windows--;
  windows().take(hwnd);
  if (top) screen_changed();
}

// WM_DESTROY goes to a window while its children still exist, then to the children; then
// WM_NCDESTROY, the children's first.
void destroy_tree(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (!w) return;
  // A nested DestroyWindow on this window now returns at once and does not start a second
  // destruction.
  w->destroying = true;
  forget_window(hwnd);
  caret_window_destroyed(hwnd);
  kill_window_timers(hwnd);
  send(hwnd, WM_DESTROY);
  w = find_window(hwnd);
  if (!w) return;
  // A copy, because each destroyed child unlinks itself from w->children during the loop.
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) {
    if (Window* kw = find_window(k)) {
      // This child's destruction is already under way further up the call stack, and that call
      // finishes it.
      if (kw->destroying) continue;
      destroy_tree(k);
    }
  }
  send(hwnd, WM_NCDESTROY);
  // Messages are purged after WM_NCDESTROY, so those its procedures posted to this window on the
  // way out go too.
  purge_window_messages(hwnd);
  free_window(hwnd);
}

RemoteWindows g_remote;  // constant-initialised: the session may fill it from its own start

}  // namespace

void set_remote_windows(const RemoteWindows& remote) { g_remote = remote; }
const RemoteWindows& remote_windows() { return g_remote; }

}  // namespace w16::user

using namespace w16::user;
using w16::user::Window;

// ---- Creation ----------------------------------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                    int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // Creation builds and links the record, then runs WM_NCCREATE, the client area calculation,
  // WM_CREATE, the size and move messages, the parent's notification and finally ShowWindow.
  // Application code can destroy the window along the way, which is why the handle is looked up
  // again after these steps and 0 is returned once it is gone.
  WindowClass* cls = find_class(className, instance);
  if (!cls) cls = find_class(className, 0);
  if (!cls) return 0;
  HWND desk = desktop();
  Window* parent_w = parent ? find_window(parent) : nullptr;
  if (parent && !parent_w) return 0;
  if ((style & WS_CHILD) && !parent_w) return 0;

  HWND owner = 0;
  if (!(style & WS_CHILD)) {
    // A window can be owned only by a top-level window, so a child passed as parent is replaced by
    // the top-level window above it. From here parent_w is the desktop for all windows without
    // WS_CHILD.
    if (parent_w && parent != desk) owner = top_level_of(parent_w)->hwnd;
    parent_w = find_window(desk);
  }
  // Overlapped windows always have a caption; top-level windows clip their siblings.
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION;
  if (!(style & WS_CHILD)) style |= WS_CLIPSIBLINGS;

  // The default covers both coordinates: y is overwritten whatever it was. The second test
  // compares x after narrowing it to 16 bits.
  if (x == CW_USEDEFAULT || int16_t(x) == CW_USEDEFAULT) {
    if (style & WS_CHILD) {
      x = y = 0;
    } else {
      // The steps run from 0 to 7, giving 10, 30 and so on up to 150; the ninth window starts at
      // 10 again.
      int step = cascade_step()++ % 8;
      x = y = 20 * step + 10;
    }
  }
  if (cx == CW_USEDEFAULT || int16_t(cx) == CW_USEDEFAULT) {
    if (style & WS_CHILD) {
      cx = cy = 0;
    } else {
      // On a 1024 by 768 screen this gives 768 by 576. As with x, the default in cx replaces cy
      // too.
      cx = screen_width() * 3 / 4;
      cy = screen_height() * 3 / 4;
    }
  }

  auto owned = std::make_unique<Window>();
  Window* w = owned.get();
  w->cls = cls;
  w->proc = cls->proc;
  // Registered now so that the class procedure's address is recognised by proc_from_long even when
  // cut to 32 bits.
  proc_cookie(cls->proc);
  // The three show bits are held back so the creation messages run before the window is shown. The
  // local style keeps them for the CREATESTRUCT and for the ShowWindow calls at the end.
  w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  w->exstyle = exStyle;
  w->instance = instance;
  w->parent = parent_w->hwnd;
  w->owner = owner;
  w->id_or_menu = menu;
  // A title that is an integer resource is no string to copy, so the text starts empty. The
  // CREATESTRUCT still passes on the original title.
  w->text = (title && !IS_INTRESOURCE(title)) ? title : "";
  w->extra.assign(size_t(cls->wnd_extra), 0);
  // Negative sizes count as zero, so right and bottom never lie before left and top.
  w->rect = {x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
  w->client = w->rect;
  // Ownership moves to the table here, and w stays usable only because the table now holds the
  // object. On failure w must not be touched.
  HWND hwnd = windows().add(std::move(owned));
  if (!hwnd) return 0;
  w->hwnd = hwnd;
  cls->windows++;
  // New top-level windows go on top; new children at the bottom, so that the z-order of
  // a dialog's controls is their creation order.
  link_child(parent_w, hwnd, (style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP);

  // The class menu is used only when the caller gave none, and never for a child, whose id_or_menu
  // is its id. A numeric menu id wins over a name.
  if (!(style & WS_CHILD) && !menu && menu_hooks().load_menu &&
      (cls->menu_id || !cls->menu_name.empty())) {
    LPCSTR name = cls->menu_id ? MAKEINTRESOURCE(cls->menu_id) : cls->menu_name.c_str();
    w->id_or_menu = menu_hooks().load_menu(cls->instance, name);
  }

  if (wants_min_max(w)) {
    MINMAXINFO mmi = min_max_info(hwnd);
    if (!(w = find_window(hwnd))) return 0;
    // Only the maximum is applied: a width of 900 with a limit of 800 puts right at left + 800.
    // The client rectangle catches up in recalc_client.
    int wcx = std::min<int>(w->rect.width(), mmi.ptMaxTrackSize.x);
    int wcy = std::min<int>(w->rect.height(), mmi.ptMaxTrackSize.y);
    w->rect.right = w->rect.left + wcx;
    w->rect.bottom = w->rect.top + wcy;
  }
  if (is_top_level(w)) ensure_surface(w);

  // Position and size come from the record, so the procedure sees the values after defaults and
  // limits. The struct lives on this stack frame, so the pointer must not be kept after creation.
  CREATESTRUCT cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = w->id_or_menu;
  cs.hwndParent = (style & WS_CHILD) ? parent : owner;
  cs.x = int16_t(w->rect.left);
  cs.y = int16_t(w->rect.top);
  cs.cx = int16_t(w->rect.width());
  cs.cy = int16_t(w->rect.height());
  cs.style = LONG(style);
  cs.lpszName = title;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;

  // Zero refuses the window. WM_DESTROY is not sent, since WM_CREATE never was.
  if (!send(hwnd, WM_NCCREATE, 0, LPARAM(&cs))) {
    // Refused before it existed: only WM_NCDESTROY follows.
    if (find_window(hwnd)) {
      send(hwnd, WM_NCDESTROY);
      free_window(hwnd);
    }
    return 0;
  }
  if (!(w = find_window(hwnd))) return 0;
  recalc_client(hwnd);
  if (!find_window(hwnd)) return 0;
  // By now the window counts as created, so -1 takes the full DestroyWindow path with WM_DESTROY.
  if (send(hwnd, WM_CREATE, 0, LPARAM(&cs)) == -1) {
    DestroyWindow(hwnd);
    return 0;
  }
  if (!find_window(hwnd)) return 0;
  send_move_size(hwnd, true, true);
  if (!(w = find_window(hwnd))) return 0;
  send_parent_notify(w, WM_CREATE);
  if (!find_window(hwnd)) return 0;

  // With both bits set, minimising wins over maximising.
  if (style & WS_MINIMIZE) {
    ShowWindow(hwnd, (style & WS_VISIBLE) ? SW_SHOWMINIMIZED : SW_MINIMIZE);
  } else if (style & WS_MAXIMIZE) {
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  } else if (style & WS_VISIBLE) {
    ShowWindow(hwnd, SW_SHOW);
  }
  return find_window(hwnd) ? hwnd : 0;
}

HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int cx, int cy,
                  HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowEx(0, className, title, style, x, y, cx, cy, parent, menu, instance, param);
}

// The desktop has no parent and cannot be destroyed here. A window already on its way out reports
// success without further work.
BOOL DestroyWindow(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (!w || !w->parent) return FALSE;
  if (w->destroying) return TRUE;
  // Set before any other window is told, so calls back into DestroyWindow for this handle do
  // nothing.
  w->destroying = true;

  // Windows it owns go first.
  if (is_top_level(w)) {
    // Collected first, because destroying an owned window changes the desktop's child list. Each
    // call then checks its own handle, so one that has vanished meanwhile does no harm.
    std::vector<HWND> owned;
    for (HWND t : desktop_window()->children)
      if (Window* tw = find_window(t); tw && tw->owner == hwnd) owned.push_back(t);
    for (HWND o : owned) DestroyWindow(o);
  }
  if (!(w = find_window(hwnd))) return TRUE;
  send_parent_notify(w, WM_DESTROY);
  if (!(w = find_window(hwnd))) return TRUE;
  // The window is hidden before WM_DESTROY is sent. Hiding runs window procedures, so the flag is
  // set again only if the window survived.
  if (w->style & WS_VISIBLE) {
    w->destroying = false;  // let the hide run its course
    SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                     (active() == hwnd ? 0 : SWP_NOACTIVATE));
    if (!(w = find_window(hwnd))) return TRUE;
    w->destroying = true;
  }
  destroy_tree(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (w16::user::is_remote(hwnd)) return w16::user::remote_windows().is_window(hwnd);
  return find_window(hwnd) != nullptr;
}

BOOL IsWindowVisible(HWND hwnd) {
  if (w16::user::is_remote(hwnd))
    return w16::user::remote_windows().is_visible ? w16::user::remote_windows().is_visible(hwnd) : FALSE;
  Window* w = find_window(hwnd);
  // The desktop is excluded by the parent test, since is_really_visible alone would accept it.
  return w && w->parent && is_really_visible(w);
}

// Looks only at the window's own bit; a disabled parent does not change the answer.
BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd) { return is_minimized(find_window(hwnd)); }

BOOL IsZoomed(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w && (w->style & WS_MAXIMIZE);
}

// Unlike is_descendant, this is false for the window itself and stops at the first window without
// WS_CHILD, so a top-level window is no child of the desktop.
BOOL IsChild(HWND parent, HWND hwnd) {
  Window* w = find_window(hwnd);
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == parent) return TRUE;
    w = find_window(w->parent);
  }
  return FALSE;
}

// Returns whether the window was disabled before the call, not whether the call worked.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = find_window(hwnd);
  if (!w) return FALSE;
  BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  // Nothing changes, so WM_ENABLE is not sent.
  if (bool(enable) == !was_disabled) return was_disabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    // A disabled window must not keep input, so focus and capture are given up when the window or
    // anything inside it holds them. This happens before WM_ENABLE.
    if (is_descendant(hwnd, focus())) SetFocus(0);
    if (is_descendant(hwnd, capture())) ReleaseCapture();
  }
  send(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
  if ((w = find_window(hwnd)) && is_top_level(w)) nc_paint_caption(hwnd, active() == hwnd);
  return was_disabled;
}

HWND GetParent(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (!w || !w->parent) return 0;
  if (w->style & WS_CHILD) return w->parent;
  return w->owner;
}

// Zero means either failure or that the old parent was the desktop.
HWND SetParent(HWND hwnd, HWND parent) {
  Window* w = find_window(hwnd);
  if (!w || !w->parent) return 0;
  HWND desk = desktop();
  HWND target = parent ? parent : desk;
  Window* np = find_window(target);
  // Moving a window under itself or its own descendant would close a loop in the tree, and the
  // upward walks would never end.
  if (!np || is_descendant(hwnd, target)) return 0;
  HWND old = w->parent == desk ? 0 : w->parent;
  bool visible = w->style & WS_VISIBLE;
  // Hidden at the old place and shown again at the new one. Hiding may run code that destroys
  // either window, so both are looked up again.
  if (visible) ShowWindow(hwnd, SW_HIDE);
  if (!(w = find_window(hwnd)) || !(np = find_window(target))) return 0;
  unlink_child(find_window(w->parent), hwnd);
  w->parent = target;
  link_child(np, hwnd, HWND_TOP);
  // Only top-level windows have a surface of their own; a window moved under another drops its
  // surface.
  if (target == desk) {
    ensure_surface(w);
  } else {
    w->surface.reset();
  }
  if (visible) ShowWindow(hwnd, SW_SHOWNA);
  return old;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  Window* w = find_window(hwnd);
  if (!w) return 0;
  if (relation == GW_OWNER) return w->owner;
  if (relation == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
  // The other relations are between siblings and need the parent's list. The desktop has no
  // parent, so it gets 0.
  Window* p = find_window(w->parent);
  if (!p) return 0;
  auto& sib = p->children;
  auto it = std::find(sib.begin(), sib.end(), hwnd);
  if (it == sib.end()) return 0;
  switch (relation) {
    case GW_HWNDFIRST: return sib.front();
    case GW_HWNDLAST: return sib.back();
    // Next means lower in the z-order. Neither direction wraps round at the ends.
    case GW_HWNDNEXT: return it + 1 == sib.end() ? 0 : *(it + 1);
    case GW_HWNDPREV: return it == sib.begin() ? 0 : *(it - 1);
  }
  return 0;
}

HWND GetNextWindow(HWND hwnd, UINT direction) {
  if (direction != GW_HWNDNEXT && direction != GW_HWNDPREV) return 0;
  return GetWindow(hwnd, direction);
}

HWND GetTopWindow(HWND hwnd) {
  Window* w = find_window(hwnd ? hwnd : desktop());
  return w && !w->children.empty() ? w->children.front() : 0;
}

HWND GetDesktopWindow(void) { return desktop(); }

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  // A copy, since the callback may create or destroy windows. Those destroyed meanwhile are
  // skipped, and new ones are not visited.
  std::vector<HWND> list = desktop_window()->children;
  for (HWND h : list)
    if (find_window(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

namespace {
// Visits each child before its own children, and false from the callback ends the whole walk. A
// child's list is read after the callback has seen that child, so changes made there are
// respected.
bool enum_children(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  Window* w = find_window(parent);
  if (!w) return true;
  std::vector<HWND> list = w->children;
  for (HWND h : list) {
    if (!find_window(h)) continue;
    if (!proc(h, lParam)) return false;
    if (!enum_children(h, proc, lParam)) return false;
  }
  return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc || !find_window(parent)) return FALSE;
  return enum_children(parent, proc, lParam) ? TRUE : FALSE;
}

HWND FindWindow(LPCSTR className, LPCSTR title) {
  // Searches from the top of the z-order down. A null class or title matches anything, comparisons
  // ignore case, and the stored text is read without sending WM_GETTEXT.
  for (HWND h : desktop_window()->children) {
    Window* w = find_window(h);
    if (!w) continue;
    if (className) {
      bool match = IS_INTRESOURCE(className) ? w->cls->atom == ATOM(uintptr_t(className))
                                             : lstrcmpi(w->cls->name.c_str(), className) == 0;
      if (!match) continue;
    }
    if (title && lstrcmpi(w->text.c_str(), title) != 0) continue;
    return h;
  }
  // Not in this process: the same user's other processes, through the session.
  const w16::user::RemoteWindows& remote = w16::user::remote_windows();
  return remote.find ? remote.find(className, title) : 0;
}

// ---- Window words and longs -------------------------------------------------------------

namespace {

// The sign is tested before the cast, which would turn a negative index into a huge one. With 4
// extra bytes, a word fits at index 2 but not at 3.
bool fits(const Window* w, int index, int size) {
  return index >= 0 && size_t(index) + size_t(size) <= w->extra.size();
}

// For these windows the slot is kept in w->dlgproc, because a whole pointer does not fit in its 4
// bytes. In classes with fewer extra bytes the same index is ordinary storage.
bool is_dialog_slot(const Window* w, int index) {
  return index == DWL_DLGPROC && w->cls->wnd_extra >= DLGWINDOWEXTRA;
}

}  // namespace

WORD GetWindowWord(HWND hwnd, int index) {
  Window* w = find_window(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWW_HINSTANCE: return w->instance;
    case GWW_HWNDPARENT: return GetParent(hwnd);
    case GWW_ID: return w->id_or_menu;
  }
  if (!fits(w, index, 2)) return 0;
  // Low byte first: the bytes 0x34 and 0x12 read as 0x1234.
  return WORD(w->extra[index] | w->extra[index + 1] << 8);
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  Window* w = find_window(hwnd);
  if (!w) return 0;
  WORD old = GetWindowWord(hwnd, index);
  switch (index) {
    case GWW_HINSTANCE: w->instance = value; return old;
    case GWW_ID: w->id_or_menu = value; return old;
    case GWW_HWNDPARENT:
      // Only the owner can be set this way. A child's parent is a link in the tree, which
      // SetParent changes.
      if (w->style & WS_CHILD) return 0;
      w->owner = value;
      return old;
  }
  if (!fits(w, index, 2)) return 0;
  w->extra[index] = uint8_t(value);
  w->extra[index + 1] = uint8_t(value >> 8);
  return old;
}

LONG GetWindowLong(HWND hwnd, int index) {
  Window* w = find_window(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC: return proc_cookie(w->proc);
    case GWL_STYLE: return LONG(w->style);
    case GWL_EXSTYLE: return LONG(w->exstyle);
    case GWW_HINSTANCE: case GWW_HWNDPARENT: case GWW_ID: return GetWindowWord(hwnd, index);
  }
  if (is_dialog_slot(w, index)) return proc_cookie(reinterpret_cast<WNDPROC>(w->dlgproc));
  if (!fits(w, index, 4)) return 0;
  LONG v;
  // Copied bytewise, because the index need not be aligned for a LONG.
  memcpy(&v, &w->extra[index], 4);
  return v;
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  Window* w = find_window(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC: {
      WNDPROC p = proc_from_long(value);
      // A value that names no known procedure leaves the old one in place.
      if (!p) return 0;
      LONG old = proc_cookie(w->proc);
      w->proc = p;
      return old;
    }
    case GWL_STYLE: {
      LONG old = LONG(w->style);
      // Only the record changes: no message is sent and nothing is repainted here.
      w->style = DWORD(value);
      return old;
    }
    case GWL_EXSTYLE: {
      LONG old = LONG(w->exstyle);
      w->exstyle = DWORD(value);
      return old;
    }
    case GWW_HINSTANCE: case GWW_HWNDPARENT: case GWW_ID:
      return SetWindowWord(hwnd, index, WORD(value));
  }
  if (is_dialog_slot(w, index)) {
    // Zero clears the dialog procedure on purpose, while a value that cannot be resolved changes
    // nothing.
    WNDPROC p = value ? proc_from_long(value) : nullptr;
    if (value && !p) return 0;
    LONG old = proc_cookie(reinterpret_cast<WNDPROC>(w->dlgproc));
    w->dlgproc = LONG_PTR(p);
    return old;
  }
  if (!fits(w, index, 4)) return 0;
  LONG old;
  memcpy(&old, &w->extra[index], 4);
  memcpy(&w->extra[index], &value, 4);
  return old;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  Window* w = find_window(hwnd);
  if (!w) return 0;
  // Here the caller gets the whole pointer, not a cookie as from GetWindowLong.
  if (index == GWL_WNDPROC) return LONG_PTR(w->proc);
  if (is_dialog_slot(w, index)) return w->dlgproc;
  // Where 8 bytes do not fit, the call falls through to the 32-bit version: with 4 extra bytes,
  // index 0 still reads a LONG.
  if (index >= 0 && fits(w, index, 8)) {
    LONG_PTR v;
    memcpy(&v, &w->extra[index], 8);
    return v;
  }
  return GetWindowLong(hwnd, index);
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Window* w = find_window(hwnd);
  if (!w) return 0;
  if (index == GWL_WNDPROC) {
    WNDPROC p = proc_from_pointer(value);
    if (!p) return 0;
    LONG_PTR old = LONG_PTR(w->proc);
    w->proc = p;
    return old;
  }
  if (is_dialog_slot(w, index)) {
    LONG_PTR old = w->dlgproc;
    w->dlgproc = value ? LONG_PTR(proc_from_pointer(value)) : 0;
    return old;
  }
  if (index >= 0 && fits(w, index, 8)) {
    LONG_PTR old;
    memcpy(&old, &w->extra[index], 8);
    memcpy(&w->extra[index], &value, 8);
    return old;
  }
  // The value is cut to 32 bits for the named slots and for storage too short for 8 bytes.
  return SetWindowLong(hwnd, index, LONG(value));
}

// Resolving the value first lets subclassing code pass on the cookie it got from GetWindowLong as
// if it were a procedure.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC p = proc_from_pointer(LONG_PTR(proc));
  return p ? p(hwnd, msg, wParam, lParam) : 0;
}

// ---- Text --------------------------------------------------------------------------------

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
  if (!buffer || size <= 0 || !find_window(hwnd)) return 0;
  // If the procedure ignores WM_GETTEXT, the caller still gets an empty string.
  buffer[0] = 0;
  return int(send(hwnd, WM_GETTEXT, WPARAM(size), LPARAM(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
  if (!find_window(hwnd)) return 0;
  return int(send(hwnd, WM_GETTEXTLENGTH));
}

void SetWindowText(HWND hwnd, LPCSTR text) {
  if (!find_window(hwnd)) return;
  send(hwnd, WM_SETTEXT, 0, LPARAM(text ? text : ""));
}

// ---- Properties --------------------------------------------------------------------------

namespace {

// An atom becomes its string, so a property set by name is also found by atom. An atom without a
// string becomes its number: 49 gives "#49".
std::string prop_key(LPCSTR name) {
  if (IS_INTRESOURCE(name)) {
    ATOM a = ATOM(uintptr_t(name));
    if (const char* s = atom_string(a)) return s;
    return "#" + std::to_string(a);
  }
  return name;
}

}  // namespace

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
  Window* w = find_window(hwnd);
  if (!w || !name) return FALSE;
  std::string key = prop_key(name);
  for (auto& p : w->props)
    if (lstrcmpi(p.first.c_str(), key.c_str()) == 0) {
      // An existing name, compared without case, has its data replaced, so a name is listed once.
      // The old handle is not freed.
      p.second = data;
      return TRUE;
    }
  w->props.emplace_back(key, data);
  return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
  Window* w = find_window(hwnd);
  if (!w || !name) return 0;
  std::string key = prop_key(name);
  for (auto& p : w->props)
    if (lstrcmpi(p.first.c_str(), key.c_str()) == 0) return p.second;
  return 0;
}

// Hands the data back to the caller and does not free it.
HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
  Window* w = find_window(hwnd);
  if (!w || !name) return 0;
  std::string key = prop_key(name);
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (lstrcmpi(it->first.c_str(), key.c_str()) == 0) {
      HANDLE h = it->second;
      w->props.erase(it);
      return h;
    }
  return 0;
}

int EnumProps(HWND hwnd, PROPENUMPROC proc) {
  Window* w = find_window(hwnd);
  if (!w || !proc) return -1;
  auto list = w->props;  // the procedure may remove what it is shown
  // Returns the last result of the procedure, which stops the walk with 0. It stays -1 when the
  // window has no properties.
  int last = -1;
  for (auto& p : list) {
    last = proc(hwnd, p.first.c_str(), p.second);
    if (!last) break;
  }
  return last;
}
