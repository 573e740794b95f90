// The SCROLLBAR class: horizontal and vertical bars and the sizing box, with the mouse
// loop of the window scroll bars and the keyboard interface.
#include "user/controls/control_common.h"

#include "user/scroll_bar.h"
#include "user/window.h"

namespace w16::controls {

namespace {

// Keeps one scroll state per control window and turns mouse and key input into work for the
// parent. The window procedure makes the state at WM_NCCREATE, looks it up by handle for each
// later message and drops it at WM_NCDESTROY. Keys change no state here: they only notify the
// parent. Code elsewhere reaches the same state through two hooks that a static object fills in
// during start-up.
struct Bar {
  user::ScrollBarState state;
};

StateTable<Bar>& bars() {
  static StateTable<Bar> table;
  return table;
}

bool vertical(HWND hwnd) { return style_of(hwnd) & SBS_VERT; }

user::Rect bar_rect(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return user::Rect::from(rc);
}

// The control's handle travels in the high word of lParam, which tells the parent this bar from
// its own window bars.
void send_scroll(HWND hwnd, int code, int pos = 0) {
  SendMessage(GetParent(hwnd), vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, WPARAM(code),
              MAKELPARAM(pos, hwnd));
}

void redraw(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, FALSE);
}

}  // namespace

// The control's own state, which SetScrollRange and its kin reach through SB_CTL.
user::ScrollBarState* scroll_control_state(HWND hwnd) {
  // Null before WM_NCCREATE and after WM_NCDESTROY. The mouse loop is given this lookup rather
  // than a pointer, so a control destroyed during a drag yields null.
  Bar* b = bars().get(hwnd);
  return b ? &b->state : nullptr;
}

LRESULT scroll_bar_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    Bar* b = bars().make(hwnd);
    b->state.min = 0;
    b->state.max = 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  Bar* b = bars().get(hwnd);
  if (!b) return DefWindowProc(hwnd, msg, wParam, lParam);
  bool sizebox = style_of(hwnd) & SBS_SIZEBOX;
  switch (msg) {
    case WM_NCDESTROY:
      bars().drop(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      if (sizebox) {
        fill_rect(dc, rc, COLOR_BTNFACE);
      } else {
        parent_color(hwnd, dc, CTLCOLOR_SCROLLBAR);
        user::draw_scroll_bar(dc, bar_rect(hwnd), vertical(hwnd), b->state, -1);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (sizebox) {
        HWND top = GetParent(hwnd);
        if (top) SendMessage(top, WM_SYSCOMMAND, SC_SIZE + 8, 0);
        return 0;
      }
      if (style_of(hwnd) & WS_TABSTOP) SetFocus(hwnd);
      // The casts keep the sign: a y of 0xFFFE means -2, not 65534.
      POINT p{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
      ClientToScreen(hwnd, &p);
      // The loop draws on the control's window coordinates: its client has no frame.
      user::track_scroll_bar(hwnd, GetParent(hwnd), hwnd, vertical(hwnd), bar_rect(hwnd),
                             [hwnd] { return scroll_control_state(hwnd); }, p);
      return 0;
    }
    case WM_KEYDOWN: {
      // The "no scroll key" mark has to be negative, because SB_LINEUP is 0.
      int code = -1;
      switch (wParam) {
        case VK_UP: case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN: case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
      }
      if (code >= 0 && !sizebox) {
        send_scroll(hwnd, code);
        // Each key press is a complete scroll, so the end notice follows at once.
        send_scroll(hwnd, SB_ENDSCROLL);
      }
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

namespace {

// A handle without state here is ignored.
void redraw_control(HWND hwnd) {
  if (bars().get(hwnd)) redraw(hwnd);
}

// SetScrollRange and its kin reach the control through SB_CTL.
struct Installer {
  Installer() {
    user::scroll_control_hooks().state = scroll_control_state;
    user::scroll_control_hooks().redraw = redraw_control;
  }
};
Installer installer;

}  // namespace

}  // namespace w16::controls
