// Window geometry: rectangles and coordinates, SetWindowPos, ShowWindow, minimise and
// maximise.
#include <w16/winuser.h>

#include "user/activation.h"
#include "user/remote_windows.h"
#include "user/menu_hooks.h"
#include "user/nonclient.h"
#include "user/painting.h"
#include "user/screen.h"
#include "user/window.h"
#include "user/host_backend.h"
#include "user/window_pos.h"

#include <algorithm>

namespace w16::user {

// A null window gives false, so callers can pass a lookup result directly.
bool wants_min_max(const Window* w) {
  return w && (is_top_level(w) || (w->style & WS_THICKFRAME));
}

MINMAXINFO min_max_info(HWND hwnd) {
  MINMAXINFO mmi{};
  Window* w = find_window(hwnd);
  if (!w) return mmi;
  FrameMeasures f = frame_without_menu(w);
  int area_w = screen_width(), area_h = screen_height();
  // A child is maximised within its parent's client area; if the parent cannot be found, the
  // screen size stands.
  if (!is_top_level(w)) {
    if (Window* p = find_window(w->parent)) {
      area_w = p->client.width();
      area_h = p->client.height();
    }
  }
  // A maximised window's frame hangs outside the screen (or the parent's client area).
  mmi.ptMaxSize = {int16_t(area_w + 2 * f.border_x), int16_t(area_h + 2 * f.border_y)};
  // Together with the size above, this pushes the frame just out of view. A 640 by 480 area with a
  // border of 4 gives 648 by 488 at (-4, -4).
  mmi.ptMaxPosition = {int16_t(-f.border_x), int16_t(-f.border_y)};
  mmi.ptMinTrackSize = {int16_t(GetSystemMetrics(SM_CXMINTRACK)),
                        int16_t(GetSystemMetrics(SM_CYMINTRACK))};
  mmi.ptMaxTrackSize = {int16_t(screen_width() + 2 * f.border_x),
                        int16_t(screen_height() + 2 * f.border_y)};
  // The defaults must be complete before this call, because the window procedure edits them in
  // place and what it leaves is the result.
  send(hwnd, WM_GETMINMAXINFO, 0, LPARAM(&mmi));
  return mmi;
}

int size_code(const Window* w) {
  // Minimised is tested first, so it wins if both bits are set.
  if (w->style & WS_MINIMIZE) return SIZE_MINIMIZED;
  if (w->style & WS_MAXIMIZE) return SIZE_MAXIMIZED;
  return SIZE_RESTORED;
}

void send_move_size(HWND hwnd, bool move, bool size) {
  Window* w = find_window(hwnd);
  if (!w) return;
  if (size) {
    // WM_SIZE goes before WM_MOVE. Its handler may destroy the window, hence the second lookup; if
    // it moved the window instead, WM_MOVE reports the newer position.
    send(hwnd, WM_SIZE, WPARAM(size_code(w)), MAKELPARAM(w->client.width(), w->client.height()));
    if (!(w = find_window(hwnd))) return;
  }
  if (move) send(hwnd, WM_MOVE, 0, MAKELPARAM(w->client.left, w->client.top));
}

void recalc_client(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (!w) return;
  // With wParam FALSE the message carries a single rectangle: the window rectangle goes in and the
  // client rectangle comes back, both in the parent's client coordinates.
  RECT rc = w->rect.to_rect();
  send(hwnd, WM_NCCALCSIZE, FALSE, LPARAM(&rc));
  if ((w = find_window(hwnd))) w->client = Rect::from(rc);
}

}  // namespace w16::user

using namespace w16::user;
using w16::user::Window;

void GetWindowRect(HWND hwnd, LPRECT rc) {
  Window* w = find_window(hwnd);
  if (!w || !rc) return;
  // w->rect is relative to the parent, so only its width and height are used here; the corner
  // comes from window_origin in screen coordinates. An unknown window leaves rc untouched.
  POINT o = window_origin(w);
  *rc = {o.x, o.y, int16_t(o.x + w->rect.width()), int16_t(o.y + w->rect.height())};
}

void GetClientRect(HWND hwnd, LPRECT rc) {
  Window* w = find_window(hwnd);
  if (!w || !rc) return;
  *rc = {0, 0, int16_t(w->client.width()), int16_t(w->client.height())};
}

void ClientToScreen(HWND hwnd, LPPOINT pt) {
  Window* w = find_window(hwnd);
  if (!w || !pt) return;
  POINT o = client_origin(w);
  pt->x = int16_t(pt->x + o.x);
  pt->y = int16_t(pt->y + o.y);
}

void ScreenToClient(HWND hwnd, LPPOINT pt) {
  Window* w = find_window(hwnd);
  if (!w || !pt) return;
  POINT o = client_origin(w);
  pt->x = int16_t(pt->x - o.x);
  pt->y = int16_t(pt->y - o.y);
}

void MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count) {
  if (!pts) return;
  POINT a = from ? client_origin(find_window(from)) : POINT{0, 0};
  POINT b = to ? client_origin(find_window(to)) : POINT{0, 0};
  if ((from && !find_window(from)) || (to && !find_window(to))) return;
  // A zero handle stands for the screen, with origin (0, 0). Point (10, 10) of a client area at
  // (100, 50), mapped to one at (30, 20), becomes (80, 40).
  for (UINT i = 0; i < count; ++i) {
    pts[i].x = int16_t(pts[i].x + a.x - b.x);
    pts[i].y = int16_t(pts[i].y + a.y - b.y);
  }
}

namespace {

// The deepest visible, enabled window under a point (parent client coordinates).
HWND child_at(Window* parent, int x, int y) {
  // Children are listed front to back, so the first hit is the one on top.
  for (HWND h : parent->children) {
    Window* c = find_window(h);
    if (!c || !(c->style & WS_VISIBLE) || !c->rect.contains(x, y)) continue;
    // A disabled child does not let the point through to a sibling behind it; the parent takes it.
    if (c->style & WS_DISABLED) return parent->hwnd;
    // Only a hit in the client area descends, with the point shifted to the child's own client
    // coordinates. A hit on the frame or on an icon stops at the child itself.
    if (c->client.contains(x, y) && !is_minimized(c)) {
      return child_at(c, x - c->client.left, y - c->client.top);
    }
    return h;
  }
  return parent->hwnd;
}

}  // namespace

HWND WindowFromPoint(POINT pt) {
  Window* desk = desktop_window();
  for (HWND h : desk->children) {
    Window* t = find_window(h);
    if (!t || !(t->style & WS_VISIBLE) || !t->rect.contains(pt.x, pt.y)) continue;
    // A disabled top-level window also hides those behind it, so the answer is none rather than
    // the next window down.
    if (t->style & WS_DISABLED) return 0;
    if (!is_minimized(t) && t->client.contains(pt.x, pt.y))
      return child_at(t, pt.x - t->client.left, pt.y - t->client.top);
    return h;
  }
  return 0;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  Window* p = find_window(parent);
  if (!p) return 0;
  // A window without a parent skips this bounds test. For the others a point outside the client
  // area belongs to nobody.
  if (p->parent && !Rect{0, 0, p->client.width(), p->client.height()}.contains(pt.x, pt.y))
    return 0;
  // Looks one level deep and, unlike WindowFromPoint, counts hidden and disabled children too. A
  // point over no child gives the parent itself.
  for (HWND h : p->children) {
    Window* c = find_window(h);
    if (c && c->rect.contains(pt.x, pt.y)) return h;
  }
  return parent;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  Window* w = find_window(hwnd);
  if (!w || !w->parent) return FALSE;
  bool top = is_top_level(w);
  WINDOWPOS wp{hwnd, after, int16_t(x), int16_t(y), int16_t(cx), int16_t(cy), flags};
  // Unused fields are filled with the current place and size, so a WM_WINDOWPOSCHANGING handler
  // sees real numbers.
  if (flags & SWP_NOMOVE) wp.x = int16_t(w->rect.left), wp.y = int16_t(w->rect.top);
  if (flags & SWP_NOSIZE) wp.cx = int16_t(w->rect.width()), wp.cy = int16_t(w->rect.height());
  send(hwnd, WM_WINDOWPOSCHANGING, 0, LPARAM(&wp));
  if (!(w = find_window(hwnd))) return FALSE;
  // The handler may have rewritten any field of wp, so from here on wp and its flags count, not
  // the arguments.
  flags = wp.flags;

  // The old state is recorded before anything changes; the repaint, activation and notification
  // decisions below compare against it.
  bool was_visible = w->style & WS_VISIBLE;
  bool was_really_visible = is_really_visible(w);
  Rect old_rect = w->rect;
  Rect old_client = w->client;
  Rect new_rect = old_rect;
  if (!(flags & SWP_NOMOVE)) new_rect = new_rect.offset(wp.x - old_rect.left, wp.y - old_rect.top);
  if (!(flags & SWP_NOSIZE)) {
    // Measured from the edge already moved above. A negative width or height becomes 0.
    new_rect.right = new_rect.left + std::max<int>(wp.cx, 0);
    new_rect.bottom = new_rect.top + std::max<int>(wp.cy, 0);
  }
  bool moved = new_rect.left != old_rect.left || new_rect.top != old_rect.top;
  bool sized = new_rect.width() != old_rect.width() || new_rect.height() != old_rect.height();

  if (!(flags & SWP_NOZORDER)) {
    Window* p = find_window(w->parent);
    HWND where = wp.hwndInsertAfter;
    // These two handles name a layer, not a neighbour: they set or clear the topmost bit and then
    // mean the front of that layer.
    if (where == HWND_TOPMOST) {
      w->exstyle |= WS_EX_TOPMOST;
      where = HWND_TOP;
    } else if (where == HWND_NOTOPMOST) {
      w->exstyle &= ~WS_EX_TOPMOST;
      where = HWND_TOP;
    }
    // A window cannot be placed behind itself, so that request leaves the order alone.
    if (where != hwnd) {
      unlink_child(p, hwnd);
      if (top && where == HWND_TOP && !(w->exstyle & WS_EX_TOPMOST)) {
        // Below the topmost windows.
        auto& c = p->children;
        // Finds the first window that is not topmost. With T1, T2, A, B in front-to-back order, a
        // new C lands between T2 and A.
        auto it = std::find_if(c.begin(), c.end(), [](HWND h) {
          Window* t = find_window(h);
          return !t || !(t->exstyle & WS_EX_TOPMOST);
        });
        c.insert(it, hwnd);
      } else {
        link_child(p, hwnd, where);
      }
      // Owned windows stay above their owner.
      if (top && !(flags & SWP_NOOWNERZORDER)) {
        // The owned windows are collected first because unlinking and inserting changes the list
        // being walked.
        std::vector<HWND> owned;
        for (HWND h : p->children)
          if (Window* t = find_window(h); t && t->owner == hwnd) owned.push_back(h);
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
          unlink_child(p, *it);
          auto& c = p->children;
          auto pos = std::find(c.begin(), c.end(), hwnd);
          c.insert(pos, *it);
        }
      }
      if (top) screen_changed();
      else if (was_really_visible) invalidate(w, nullptr, true, RDW_ALLCHILDREN | RDW_FRAME);
    }
  }

  // Stored before WM_NCCALCSIZE goes out, so a handler that asks for the window's rectangle gets
  // the new one.
  w->rect = new_rect;
  if (sized || (flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS params{};
    // With wParam TRUE the three rectangles are the new window, the old window and the old client
    // area. The reply in the first one becomes the new client rectangle.
    params.rgrc[0] = new_rect.to_rect();
    params.rgrc[1] = old_rect.to_rect();
    params.rgrc[2] = old_client.to_rect();
    params.lppos = &wp;
    send(hwnd, WM_NCCALCSIZE, TRUE, LPARAM(&params));
    if (!(w = find_window(hwnd))) return FALSE;
    w->client = Rect::from(params.rgrc[0]);
  } else {
    // A pure move keeps the frame, so the client area shifts by the same distance and no message
    // is needed.
    w->client = old_client.offset(new_rect.left - old_rect.left, new_rect.top - old_rect.top);
  }
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  // Applied after the show flag, so hiding wins when both are given.
  if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  bool now_visible = w->style & WS_VISIBLE;
  bool shown = now_visible && !was_visible;
  bool hidden = was_visible && !now_visible;
  // May be true while sized is false: a new menu bar shrinks the client area inside an unchanged
  // window rectangle.
  bool client_sized = w->client.width() != old_client.width() ||
                      w->client.height() != old_client.height();

  // What has to be painted again.
  if (top) {
    // The surface is brought up to date before the screen is told of the change.
    if (sized || shown) ensure_surface(w);
    if (moved || sized || shown || hidden) screen_changed();
  } else if (!(flags & SWP_NOREDRAW) && was_really_visible && (moved || sized || hidden)) {
    // A child that moved, resized or vanished uncovers part of its parent, so the old rectangle is
    // exposed there.
    if (Window* p = find_window(w->parent)) expose(p, old_rect);
  }
  if (!(flags & SWP_NOREDRAW) && is_really_visible(w)) {
    if (shown || (moved && !top)) {
      invalidate(w, nullptr, true, RDW_ALLCHILDREN | RDW_FRAME);
    } else if (sized) {
      // An empty region together with RDW_FRAME asks for the frame alone; a null region means the
      // whole window.
      Region none;
      invalidate(w, &none, false, RDW_FRAME);
      // CS_HREDRAW and CS_VREDRAW ask for a full repaint when the client width or height changes.
      // A resized child is repainted in full with or without them.
      bool whole = (w->cls->style & CS_HREDRAW && w->client.width() != old_client.width()) ||
                   (w->cls->style & CS_VREDRAW && w->client.height() != old_client.height());
      if (whole || !top) {
        invalidate(w, nullptr, true, RDW_ALLCHILDREN);
      } else if (client_sized) {
        Region grown(Rect{0, 0, w->client.width(), w->client.height()});
        // Only the newly gained area is left. Growing from 100 by 80 to 120 by 80 leaves the strip
        // from x 100 to 120; a client area that only shrank leaves nothing.
        grown.subtract(Rect{0, 0, old_client.width(), old_client.height()});
        invalidate(w, &grown, true);
      }
    } else if (flags & SWP_FRAMECHANGED) {
      Region none;
      invalidate(w, &none, false, RDW_FRAME);
    }
  }

  // Hiding the active window hands activation on; hiding the focus hands it to the parent.
  if (hidden) {
    if (top && active() == hwnd) activate(next_to_activate(hwnd), WA_ACTIVE);
    else if (!top && is_descendant(hwnd, focus())) SetFocus(w->parent);
    // Mouse capture must not stay with a window, or a child of one, that can no longer be seen.
    if (is_descendant(hwnd, capture())) ReleaseCapture();
  } else if (top && now_visible && !(flags & SWP_NOACTIVATE) && active() != hwnd) {
    activate(hwnd, WA_ACTIVE);
  } else if (!top && now_visible && !(flags & (SWP_NOACTIVATE | SWP_NOZORDER)) && wp.hwndInsertAfter == HWND_TOP) {
    // A child brought to the front is activated among its siblings: an MDI child so
    // becomes the active document (BringWindowToTop on a document window).
    send(hwnd, WM_CHILDACTIVATE, 0, 0);
  }
  // The activation messages may have destroyed the window. The request itself was carried out, so
  // the answer is still TRUE.
  if (!(w = find_window(hwnd))) return TRUE;

  // The final geometry is read back, because handlers may have moved the window again since
  // new_rect was worked out.
  wp.x = int16_t(w->rect.left);
  wp.y = int16_t(w->rect.top);
  wp.cx = int16_t(w->rect.width());
  wp.cy = int16_t(w->rect.height());
  // What changed decides, not what the caller asked: a frame change (a new menu bar) that
  // resizes the client area still reports a size.
  if (!moved) wp.flags |= SWP_NOMOVE;
  if (!sized && !client_sized) wp.flags |= SWP_NOSIZE;
  else wp.flags &= ~SWP_NOSIZE;
  send(hwnd, WM_WINDOWPOSCHANGED, 0, LPARAM(&wp));
  return TRUE;
}

void MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
  SetWindowPos(hwnd, 0, x, y, cx, cy,
               SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

void BringWindowToTop(HWND hwnd) {
  // A remote window is passed to remote_windows() and takes no part in the local order.
  if (w16::user::is_remote(hwnd)) {
    w16::user::remote_windows().bring_to_top(hwnd);
    return;
  }
  // SWP_NOACTIVATE is left out on purpose: a visible top-level window becomes active, and a
  // visible child gets WM_CHILDACTIVATE.
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // A top-level window asked to the front (a program started again hands over this way)
  // brings the host's window up with the keyboard, so the user can type at once.
  Window* w = find_window(hwnd);
  if (w && is_top_level(w) && (w->style & WS_VISIBLE) && w16::host::started()) {
    w16::host::show_screen_as_windows_are();
    w16::host::backend().raise();
  }
}

namespace {

// Puts the window in its minimised, maximised or normal place; true when it changed.
bool set_state(HWND hwnd, DWORD state) {
  Window* w = find_window(hwnd);
  if (!w) return false;
  DWORD current = w->style & (WS_MINIMIZE | WS_MAXIMIZE);
  if (current == state) return false;
  if (current & WS_MINIMIZE) {
    // An icon may refuse to open by answering 0. Nothing has been changed at that point.
    if (!send(hwnd, WM_QUERYOPEN)) return false;
    if (!(w = find_window(hwnd))) return false;
  }
  // The normal place is saved only when leaving the normal state. Going from maximised to icon
  // keeps the earlier rectangle, not the maximised one.
  if (!current) {
    w->normal_rect = w->rect;
    w->has_normal = true;
  }
  Rect target = w->has_normal ? w->normal_rect : w->rect;
  if (state & WS_MINIMIZE) {
    // Remembered for SW_RESTORE, which opens the icon to maximised again when this is set.
    w->restore_maximized = current & WS_MAXIMIZE;
    POINT p = icon_slot(w);
    int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
    target = {p.x, p.y, p.x + cx, p.y + cy};
  } else if (state & WS_MAXIMIZE) {
    w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;  // measures of the maximised frame
    MINMAXINFO mmi = min_max_info(hwnd);
    if (!(w = find_window(hwnd))) return false;
    target = {mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
              mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
  }
  // The state bits must be in place before SetWindowPos, whose WM_NCCALCSIZE and later messages
  // read them. SWP_FRAMECHANGED forces that calculation even when the size happens to be the same.
  w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | state;
  SetWindowPos(hwnd, 0, target.left, target.top, target.width(), target.height(),
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // An icon, a maximised and a restored window each show a different picture.
  if ((w = find_window(hwnd))) invalidate(w, nullptr, true, RDW_ALLCHILDREN | RDW_FRAME);
  if (w && is_top_level(w)) screen_changed();
  return true;
}

}  // namespace

BOOL ShowWindow(HWND hwnd, int cmd) {
  Window* w = find_window(hwnd);
  if (!w || !w->parent) return FALSE;
  BOOL was_visible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  bool top = is_top_level(w);
  UINT flags = SWP_NOMOVE | SWP_NOSIZE;
  bool show = true, activate_it = true;
  // Starts from the present state, so SW_SHOW and SW_SHOWNA, which do not assign it, leave an icon
  // or a maximised window as it is.
  DWORD state = w->style & (WS_MINIMIZE | WS_MAXIMIZE);
  switch (cmd) {
    case SW_HIDE: show = false; activate_it = false; break;
    case SW_SHOWNORMAL: state = 0; break;
    // An icon opens to the state it had: maximised when it was.
    case SW_RESTORE: state = (state & WS_MINIMIZE) && w->restore_maximized ? WS_MAXIMIZE : 0; break;
    case SW_SHOWMINIMIZED: state = WS_MINIMIZE; break;
    case SW_MINIMIZE: state = WS_MINIMIZE; activate_it = false; break;
    case SW_SHOWMINNOACTIVE: state = WS_MINIMIZE; activate_it = false; break;
    case SW_SHOWMAXIMIZED: state = WS_MAXIMIZE; break;
    // A maximised window stays so, while an icon opens to its normal place.
    case SW_SHOWNOACTIVATE: state = state & WS_MAXIMIZE ? WS_MAXIMIZE : 0; activate_it = false; break;
    case SW_SHOW: break;
    case SW_SHOWNA: activate_it = false; break;
    default: return was_visible;
  }
  // WM_SHOWWINDOW announces a change of visibility, so showing a window that is already visible
  // sends none.
  if (show != bool(was_visible)) {
    send(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
    if (!(w = find_window(hwnd))) return was_visible;
  }
  if (show) {
    // Both facts describe the window before set_state changes its style, so they have to be worked
    // out first.
    bool leaving_active = (state & WS_MINIMIZE) && !activate_it && active() == hwnd;
    bool opening_icon = top && (w->style & WS_MINIMIZE) && !(state & WS_MINIMIZE);
    set_state(hwnd, state);
    if (!(w = find_window(hwnd))) return was_visible;
    // Without activation the window also keeps its place in the order. Children are treated this
    // way for every command.
    if (!top || !activate_it) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, flags | SWP_SHOWWINDOW);
    // SW_MINIMIZE and SW_SHOWMINNOACTIVE turn the active window into an icon without keeping it
    // active, so another window has to take over.
    if (leaving_active) activate(next_to_activate(hwnd), WA_ACTIVE);
    // A minimised active window keeps the activation but not the focus; opened again,
    // it takes the focus back (a frame hands it on to its active child).
    if ((w = find_window(hwnd)) && is_minimized(w) && is_descendant(hwnd, focus()) && top)
      SetFocus(0);
    else if (w && opening_icon && !is_minimized(w) && active() == hwnd && !focus())
      SetFocus(hwnd);
  } else if (was_visible) {
    SetWindowPos(hwnd, 0, 0, 0, 0, 0, flags | SWP_NOZORDER | SWP_HIDEWINDOW | SWP_NOACTIVATE);
  }
  // Reports whether the window was visible before, not whether the call succeeded.
  return was_visible;
}

BOOL OpenIcon(HWND hwnd) {
  if (!IsIconic(hwnd)) return FALSE;
  ShowWindow(hwnd, SW_SHOWNORMAL);
  return TRUE;
}

void CloseWindow(HWND hwnd) {
  // Despite its name this minimises the window and does not destroy it; an icon is left alone.
  if (!IsIconic(hwnd)) ShowWindow(hwnd, SW_MINIMIZE);
}
