// Activation, focus and capture, with the messages Windows sends around them:
//   the window losing activation:  WM_NCACTIVATE(FALSE), WM_ACTIVATE(WA_INACTIVE)
//   the application (first or last): WM_ACTIVATEAPP to every top-level window
//   the window gaining it: brought to the top, WM_NCACTIVATE(TRUE), WM_ACTIVATE(how);
//   DefWindowProc's WM_ACTIVATE then gives it the focus (WM_KILLFOCUS, WM_SETFOCUS).
#include <w16/winuser.h>

#include "user/activation.h"
#include "user/nonclient.h"
#include "user/window.h"

namespace w16::user {

namespace {

struct State {
  HWND active = 0;
  HWND focus = 0;
  HWND capture = 0;
};

State& state() {
  static State s;
  return s;
}

// Child windows with a caption show it active while the focus is inside them.
void repaint_child_captions(HWND old_focus, HWND new_focus) {
  for (HWND start : {old_focus, new_focus}) {
    for (Window* w = find_window(start); w && (w->style & WS_CHILD); w = find_window(w->parent)) {
      if ((w->style & WS_CAPTION) != WS_CAPTION) continue;
      bool was = is_descendant(w->hwnd, old_focus), now = is_descendant(w->hwnd, new_focus);
      if (was != now) nc_paint_caption(w->hwnd, now);
    }
  }
}

void send_activate_app(bool on) {
  std::vector<HWND> tops = desktop_window()->children;
  for (HWND h : tops)
    if (find_window(h)) send(h, WM_ACTIVATEAPP, on ? 1 : 0, 0);
}

}  // namespace

HWND active() { return state().active; }
HWND focus() { return state().focus; }
HWND capture() { return state().capture; }

HWND next_to_activate(HWND leaving) {
  Window* w = find_window(leaving);
  // The owner first, as Windows does, then the topmost other visible, enabled window.
  if (w && w->owner) {
    Window* o = find_window(w->owner);
    if (o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED) && !o->destroying) return o->hwnd;
  }
  for (HWND h : desktop_window()->children) {
    if (h == leaving) continue;
    Window* t = find_window(h);
    if (t && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED) && !t->destroying &&
        !is_minimized(t))
      return h;
  }
  return 0;
}

void activate(HWND hwnd, int how) {
  State& s = state();
  if (hwnd) {
    Window* w = find_window(hwnd);
    if (!w || !is_top_level(w)) return;
  }
  HWND old = s.active;
  if (old == hwnd) return;
  if (Window* o = find_window(old)) {
    bool minimized = is_minimized(o);
    if (!send(old, WM_NCACTIVATE, FALSE, 0) && find_window(old) && hwnd) {
      // The window refused to let go.
      return;
    }
    if (s.active != old) return;  // something else changed activation meanwhile
    send(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd, minimized ? 1 : 0));
    if (s.active != old) return;
  }
  s.active = hwnd;
  if (!old && hwnd) send_activate_app(true);
  if (old && !hwnd) send_activate_app(false);
  if (!hwnd) {
    if (s.focus) SetFocus(0);
    return;
  }
  Window* w = find_window(hwnd);
  if (!w) return;
  Window* desk = desktop_window();
  if (!desk->children.empty() && desk->children.front() != hwnd)
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (s.active != hwnd || !find_window(hwnd)) return;
  send(hwnd, WM_NCACTIVATE, TRUE, 0);
  if (s.active != hwnd || !(w = find_window(hwnd))) return;
  send(hwnd, WM_ACTIVATE, WPARAM(how), MAKELPARAM(old, is_minimized(w) ? 1 : 0));
}

void forget_window(HWND hwnd) {
  State& s = state();
  if (is_descendant(hwnd, s.capture)) s.capture = 0;
  if (is_descendant(hwnd, s.focus)) {
    Window* w = find_window(hwnd);
    if (w && !is_top_level(w) && find_window(w->parent) && !find_window(w->parent)->destroying) {
      SetFocus(w->parent);
    } else {
      HWND f = s.focus;
      s.focus = 0;
      send(f, WM_KILLFOCUS, 0, 0);
    }
  }
  if (s.active == hwnd) {
    HWND next = next_to_activate(hwnd);
    activate(next, WA_ACTIVE);
    if (s.active == hwnd) s.active = 0;
  }
}

}  // namespace w16::user

using namespace w16::user;

HWND SetActiveWindow(HWND hwnd) {
  HWND old = active();
  Window* w = find_window(hwnd);
  if (!w || !is_top_level(w) || !(w->style & WS_VISIBLE)) return old;
  activate(hwnd, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow(void) { return active(); }

HWND SetFocus(HWND hwnd) {
  State& s = state();
  HWND old = s.focus;
  if (hwnd == old) return old;
  if (hwnd) {
    Window* w = find_window(hwnd);
    if (!w || !w->parent) return 0;
    // Focus into an inactive window activates its top-level window first.
    Window* top = top_level_of(w);
    if (top && top->hwnd != s.active) {
      activate(top->hwnd, WA_ACTIVE);
      if (!find_window(hwnd)) return 0;
      old = s.focus;
      if (old == hwnd) return old;
    }
  }
  if (old && find_window(old)) {
    send(old, WM_KILLFOCUS, hwnd, 0);
    if (s.focus != old) return find_window(old) ? old : 0;  // a nested SetFocus won
  }
  s.focus = hwnd && find_window(hwnd) ? hwnd : 0;
  repaint_child_captions(old, s.focus);
  if (s.focus) send(s.focus, WM_SETFOCUS, old, 0);
  return find_window(old) ? old : 0;
}

HWND GetFocus(void) { return focus(); }

HWND SetCapture(HWND hwnd) {
  State& s = state();
  HWND old = s.capture;
  if (find_window(hwnd)) s.capture = hwnd;
  return old;
}

void ReleaseCapture(void) { state().capture = 0; }

HWND GetCapture(void) { return capture(); }
