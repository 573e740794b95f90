// DefWindowProc: Windows 3.1's default answers.
#include <w16/wingdi.h>
#include <w16/winuser.h>

#include "user/activation.h"
#include "user/input.h"
#include "user/menu_hooks.h"
#include "user/message_queue.h"
#include "user/move_size.h"
#include "user/nonclient.h"
#include "user/painting.h"
#include "user/screen.h"
#include "user/scroll_bar.h"
#include "user/system_colors.h"
#include "user/window.h"
#include "user/window_pos.h"

#include <algorithm>
#include <cstring>

namespace w16::user {

namespace {

// Alt pressed and released with no key between opens the menu bar.
bool& alt_alone() {
  // Press and release arrive in separate calls, so the flag has to live between them. It is shared
  // by all windows.
  static bool flag = false;
  return flag;
}

LPCSTR cursor_for_hit(int hit) {
  switch (hit) {
    case HTLEFT: case HTRIGHT: return IDC_SIZEWE;
    case HTTOP: case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT: case HTBOTTOMRIGHT: case HTGROWBOX: return IDC_SIZENWSE;
    case HTTOPRIGHT: case HTBOTTOMLEFT: return IDC_SIZENESW;
  }
  return IDC_ARROW;
}

// TRUE means the cursor has been dealt with and ends the matter; each child passes the question up
// first, so the outermost parent that answers wins.
LRESULT set_cursor(Window* w, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = w->hwnd;
  if (w->style & WS_CHILD) {
    if (send(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
    // The parent's code may have destroyed this window, so the old pointer is not used again
    // without a new lookup.
    if (!(w = find_window(hwnd))) return TRUE;
  }
  // The low word is the hit code, signed because HTERROR is negative; the high word is the mouse
  // message that led here.
  int hit = int(int16_t(LOWORD(lParam)));
  if (hit == HTERROR) {
    UINT msg = HIWORD(lParam);
    // Only a press beeps; merely moving over such a window stays silent.
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN) MessageBeep(0);
    return FALSE;
  }
  if (hit == HTCLIENT) {
    // A class without a cursor answers FALSE and leaves the present one, so that the window can
    // set its own.
    if (w->cls->cursor) SetCursor(w->cls->cursor);
    return w->cls->cursor ? TRUE : FALSE;
  }
  SetCursor(LoadCursor(0, cursor_for_hit(hit)));
  return TRUE;
}

LRESULT erase_background(Window* w, HDC dc) {
  HBRUSH brush = class_brush(w->cls->background);
  // 0 tells the caller that the background has not been erased.
  if (!brush || !dc) return 0;
  RECT rc{0, 0, int16_t(w->client.width()), int16_t(w->client.height())};
  FillRect(dc, &rc, brush);
  return 1;
}

// Sets the colours in the control's DC and returns the brush for its background. Scroll bars
// differ only in the brush.
LRESULT ctl_color(HDC dc, int type) {
  if (type == CTLCOLOR_SCROLLBAR) {
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    return LRESULT(sys_color_brush(COLOR_SCROLLBAR));
  }
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  return LRESULT(sys_color_brush(COLOR_WINDOW));
}

// A press on a minimise or maximise box: the box shows pressed while the mouse is on it;
// releasing it there gives the command.
void track_caption_box(HWND hwnd, int hit) {
  Window* w = find_window(hwnd);
  if (!w) return;
  // The box is relative to the window, the mouse points are on the screen; o converts between
  // them.
  Rect box = hit == HTMINBUTTON ? min_box(w) : max_box(w);
  POINT o = window_origin(w);
  bool inside = true, finished = false;
  auto draw = [&](bool pressed) {
    // Looked up on each call, because messages handled during the loop may destroy the window.
    Window* win = find_window(hwnd);
    if (!win) return;
    HDC dc = window_dc(win, false);
    RECT rc = box.to_rect();
    // Inverting twice would restore the picture, so the loop calls draw only when the mouse
    // crosses the edge of the box. The released look is a full repaint of the caption.
    if (pressed) InvertRect(dc, &rc);
    else nc_paint_caption(hwnd, is_caption_active(hwnd));
    ReleaseDC(hwnd, dc);
  };
  draw(true);
  // Without the capture, moves and the release outside the window would go elsewhere and the loop
  // would miss them.
  SetCapture(hwnd);
  ModalLoop loop;
  // Losing the capture ends the loop as well, so it cannot wait for a release that will not come.
  loop.done = [&] { return finished || GetCapture() != hwnd; };
  loop.on_message = [&](MSG& m) {
    if (m.message == WM_MOUSEMOVE) {
      bool now = box.contains(m.pt.x - o.x, m.pt.y - o.y);
      if (now != inside) {
        inside = now;
        draw(inside);
      }
      return true;
    }
    if (m.message == WM_LBUTTONUP) {
      inside = box.contains(m.pt.x - o.x, m.pt.y - o.y);
      finished = true;
      return true;
    }
    // Keys and other mouse messages count as handled too, so they do nothing while the button is
    // held.
    return (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
           (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST);
  };
  run_modal_loop(loop);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (!(w = find_window(hwnd))) return;
  draw(false);
  if (!inside) return;
  // On a maximized window the same box restores.
  WPARAM cmd = hit == HTMINBUTTON ? SC_MINIMIZE : (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE;
  send(hwnd, WM_SYSCOMMAND, cmd, MAKELPARAM(o.x + box.left, o.y + box.top));
}

// Turns a press on the frame into the matching WM_SYSCOMMAND. It is sent to the window rather than
// carried out here, so that a window procedure can see or refuse the command. The low four bits
// say which part was hit.
LRESULT nc_button_down(Window* w, WPARAM hit, LPARAM lParam) {
  HWND hwnd = w->hwnd;
  switch (int(hit)) {
    case HTCAPTION: {
      bool icon = is_minimized(w);
      // Kept to tell a click from a drag once the move is over.
      Rect before = w->rect;
      if (!is_top_level(w)) {
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetFocus(hwnd);
      }
      send(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
      // A click on an icon that did not drag it drops its control menu.
      if (icon && (w = find_window(hwnd)) && is_minimized(w) && w->rect == before &&
          !key_down_now(VK_LBUTTON))
        send(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTSYSMENU, lParam);
      break;
    }
    case HTSYSMENU:
      send(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTSYSMENU, lParam);
      break;
    case HTMENU:
      send(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTMENU, lParam);
      break;
    case HTMINBUTTON:
    case HTMAXBUTTON:
      track_caption_box(hwnd, int(hit));
      break;
    case HTVSCROLL:
      send(hwnd, WM_SYSCOMMAND, SC_VSCROLL + HTVSCROLL, lParam);
      break;
    case HTHSCROLL:
      send(hwnd, WM_SYSCOMMAND, SC_HSCROLL + HTHSCROLL, lParam);
      break;
    case HTGROWBOX:
      // 8 is the bottom right corner in the numbering used below: HTBOTTOMRIGHT - HTLEFT + 1 = 17
      // - 10 + 1.
      send(hwnd, WM_SYSCOMMAND, SC_SIZE + 8, lParam);
      break;
    default:
      // The eight edges and corners have consecutive hit codes and become 1 to 8: HTLEFT gives 1,
      // HTRIGHT 2.
      if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)
        send(hwnd, WM_SYSCOMMAND, SC_SIZE + (hit - HTLEFT + 1), lParam);
  }
  return 0;
}

void next_window(HWND hwnd, bool previous) {
  std::vector<HWND> order;
  for (HWND h : desktop_window()->children) {
    Window* t = find_window(h);
    // Hidden, disabled and owned windows are passed over.
    if (t && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED) && !t->owner) order.push_back(h);
  }
  // With a single window there is nothing to switch to, and order[1] below would not exist.
  if (order.size() < 2) return;
  if (previous) {
    SetActiveWindow(order.back());
  } else {
    // With A, B, C from front to back, next sends A to the bottom and activates B, giving B, C, A.
    // Previous activates C, the last. SWP_NOACTIVATE keeps this step from changing the activation
    // itself.
    SetWindowPos(order.front(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetActiveWindow(order[1]);
  }
  (void)hwnd;
}

LRESULT sys_command(Window* w, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = w->hwnd;
  // The layer's own commands are matched with the low four bits masked; others (the
  // suite's system-menu items) are not ours.
  switch (wParam & 0xFFF0) {
    case SC_MOVE:
    case SC_SIZE:
      // Gets the whole wParam, since its low bits name the edge or corner to move.
      move_size_loop(hwnd, wParam, lParam);
      break;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
    case SC_CLOSE:
      if (!(w->cls->style & CS_NOCLOSE)) send(hwnd, WM_CLOSE);
      break;
    case SC_NEXTWINDOW: next_window(hwnd, false); break;
    case SC_PREVWINDOW: next_window(hwnd, true); break;
    case SC_KEYMENU:
    case SC_MOUSEMENU:
      // Menus are reached through a hook that may not be set. Without it, Alt with a letter beeps,
      // while Alt alone (0) and Alt+Space are ignored.
      if (menu_hooks().track) {
        menu_hooks().track(hwnd, wParam & 0xFFF0, lParam, int(wParam & 0x000F));
      } else if ((wParam & 0xFFF0) == SC_KEYMENU && lParam && lParam != ' ') {
        MessageBeep(0);
      }
      break;
    case SC_VSCROLL:
    case SC_HSCROLL: {
      int bar = (wParam & 0xFFF0) == SC_VSCROLL ? SB_VERT : SB_HORZ;
      Rect r = scroll_bar_rect(w, bar);
      // The halves are signed, as a screen position can be negative.
      POINT p{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
      track_scroll_bar(hwnd, hwnd, 0, bar == SB_VERT, r,
                       [hwnd, bar] { return window_scroll_state(hwnd, bar); }, p);
      break;
    }
  }
  return 0;
}

LRESULT sys_key(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Commands go to the top-level window, even when the focus is in a child.
  HWND top = top_level_of(w)->hwnd;
  // Bit 30 is set when the key was already down. Without this test, holding Alt would raise the
  // flag again after another key had cleared it: Alt, F4, then a repeated Alt.
  bool repeat = lParam & (LPARAM(1) << 30);
  if (msg == WM_SYSKEYDOWN || msg == WM_KEYDOWN) {
    if (wParam == VK_MENU) {
      if (!repeat) alt_alone() = true;
      return 0;
    }
    alt_alone() = false;
    // Bit 29 says that Alt is held; WM_SYSKEYDOWN can also come without it.
    if (msg == WM_SYSKEYDOWN && (lParam & (LPARAM(1) << 29))) {
      if (wParam == VK_F4) send(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      else if (wParam == VK_TAB || wParam == VK_ESCAPE)
        send(top, WM_SYSCOMMAND, key_down_now(VK_SHIFT) ? SC_PREVWINDOW : SC_NEXTWINDOW, 0);
    }
    return 0;
  }
  // Key up: Alt alone, or F10, opens the menu bar. Alt is alone only when no other key
  // went down since, whoever took that key (a combo box takes Alt+Down itself).
  if ((wParam == VK_MENU && alt_alone() && last_key_pressed() == VK_MENU) || wParam == VK_F10)
    send(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
  // Any key going up ends the attempt, so the next one needs a new press of Alt.
  alt_alone() = false;
  return 0;
}

}  // namespace

}  // namespace w16::user

using namespace w16::user;
using w16::user::Window;

// Gives the default answer for each message, and 0 for those not listed or for a window that no
// longer exists. Many cases send further messages, which may destroy the window, so w should not
// be used after such a call without another find_window.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = find_window(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE:
      // FALSE would stop the window from being created.
      return TRUE;
    case WM_NCCALCSIZE:
      // Both forms work in place: the window rectangle comes in and the client rectangle goes out.
      // With wParam set it is the first of the structure's rectangles.
      if (wParam) {
        auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
        p->rgrc[0] = client_from_window(w, Rect::from(p->rgrc[0])).to_rect();
      } else if (lParam) {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        *rc = client_from_window(w, Rect::from(*rc)).to_rect();
      }
      return 0;
    case WM_NCHITTEST:
      return nc_hit_test(w, {int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))});
    case WM_NCPAINT:
      nc_paint(hwnd, is_caption_active(hwnd));
      return 0;
    case WM_NCACTIVATE:
      nc_paint_caption(hwnd, wParam != 0);
      // TRUE lets the change of activation go ahead.
      return TRUE;
    case WM_ACTIVATE:
      // The high word of lParam is set for a minimized window, which does not take the focus.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(lParam)) SetFocus(hwnd);
      return 0;
    case WM_MOUSEACTIVATE:
      if (w->style & WS_CHILD) {
        // A parent's nonzero answer is final; otherwise the click activates the window.
        if (LRESULT r = send(w->parent, WM_MOUSEACTIVATE, wParam, lParam)) return r;
      }
      return MA_ACTIVATE;
    case WM_SETCURSOR:
      return set_cursor(w, wParam, lParam);
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND:
      return erase_background(w, HDC(wParam));
    case WM_CTLCOLOR:
      return ctl_color(HDC(wParam), HIWORD(lParam));
    case WM_SETTEXT:
      // A null text clears the title.
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      // WS_CAPTION is two bits, one of them WS_BORDER, so both must be tested or a window with
      // only a border would get a caption painted.
      if ((w->style & WS_CAPTION) == WS_CAPTION) nc_paint_caption(hwnd, is_caption_active(hwnd));
      if (is_minimized(w)) screen_changed();
      return TRUE;
    case WM_GETTEXT: {
      // Also keeps size_t(wParam) - 1 below from wrapping round when the buffer size is 0.
      if (!wParam || !lParam) return 0;
      auto* out = reinterpret_cast<char*>(lParam);
      // Leaves room for the closing zero: "Hello!" into 5 bytes copies "Hell" and returns 4.
      size_t n = std::min(w->text.size(), size_t(wParam) - 1);
      memcpy(out, w->text.data(), n);
      out[n] = 0;
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
      return LRESULT(w->text.size());
    case WM_PAINT:
    case WM_PAINTICON: {
      PAINTSTRUCT ps;
      // The pair validates the update region even though nothing is drawn; without it WM_PAINT
      // would keep coming back.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
      return TRUE;
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      // Only a sizable window in its normal state is held to its tracking limits, and only when
      // the size is really changing. With a minimum width of 100, a cx of 50 becomes 100.
      if (wp && !(wp->flags & SWP_NOSIZE) && (w->style & WS_THICKFRAME) &&
          !(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
        MINMAXINFO mmi = min_max_info(hwnd);
        wp->cx = int16_t(std::clamp<int>(wp->cx, mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
        wp->cy = int16_t(std::clamp<int>(wp->cy, mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
      }
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      // The flags say what did not change, hence the negations. A window procedure that keeps this
      // message to itself does not get this step.
      if (wp) send_move_size(hwnd, !(wp->flags & SWP_NOMOVE), !(wp->flags & SWP_NOSIZE));
      return 0;
    }
    case WM_SYSCOMMAND:
      return sys_command(w, wParam, lParam);
    case WM_NCLBUTTONDOWN:
      return nc_button_down(w, wParam, lParam);
    case WM_NCLBUTTONDBLCLK:
      if (wParam == HTCAPTION) {
        // An icon or a maximized window is restored first; otherwise the window needs a maximize
        // box.
        if (is_minimized(w) || (w->style & WS_MAXIMIZE)) send(hwnd, WM_SYSCOMMAND, SC_RESTORE, lParam);
        else if (w->style & WS_MAXIMIZEBOX) send(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, lParam);
      } else if (wParam == HTSYSMENU) {
        send(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      } else if (wParam == HTVSCROLL || wParam == HTHSCROLL) {
        // The second press of a quick pair arrives as a double click; treating it as a press keeps
        // rapid clicks on a scroll bar from being lost.
        return nc_button_down(w, wParam, lParam);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_F10) alt_alone() = false;
      return 0;
    case WM_KEYUP:
      // Of the plain keys only F10 matters here, and it acts on release.
      if (wParam == VK_F10) return sys_key(w, msg, wParam, lParam);
      return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      return sys_key(w, msg, wParam, lParam);
    case WM_SYSCHAR:
      alt_alone() = false;
      // Alt+Tab and Alt+Esc were already answered when the key went down.
      if (wParam == VK_TAB || wParam == VK_ESCAPE) return 0;
      // The character goes along in lParam so the menu can look for it; Alt alone sends 0 from
      // sys_key.
      send(top_level_of(w)->hwnd, WM_SYSCOMMAND, SC_KEYMENU, LPARAM(wParam));
      return 0;
    case WM_CANCELMODE:
      // Releases the capture only if this window holds it, not another's.
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_SETREDRAW:
      // Windows keeps the window's visible bit off while redrawing is off: nothing it
      // draws shows, and nothing is invalidated.
      if (wParam) w->style |= WS_VISIBLE;
      else w->style &= ~WS_VISIBLE;
      return 0;
    case WM_QUERYDRAGICON:
      return LRESULT(w->cls->icon);
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      // -1 asks the list box to do what the key normally does.
      return -1;
  }
  return 0;
}
