// The move and size loops: an outline is dragged over the screen, and the window moves
// once, at the end.
#include <w16/winuser.h>

#include "user/input.h"
#include "user/message_queue.h"
#include "user/move_size.h"
#include "user/screen.h"
#include "user/window.h"
#include "user/window_pos.h"

#include <algorithm>

namespace w16::user {

namespace {

constexpr int kKeyStep = 8;

// The edges that follow the pointer. None is set during a move, nor at the start of sizing by
// keyboard until the first arrow key.
struct Sides {
  bool left = false, right = false, top = false, bottom = false;
  bool any() const { return left || right || top || bottom; }
};

// SC_SIZE's low bits: 1 left, 2 right, 3 top, 4 top left, 5 top right, 6 bottom,
// 7 bottom left, 8 bottom right.
Sides sides_of(int edge) {
  // Edge 4 sets left and top; a value outside 1 to 8, such as 0, sets none.
  Sides s;
  s.left = edge == 1 || edge == 4 || edge == 7;
  s.right = edge == 2 || edge == 5 || edge == 8;
  s.top = edge == 3 || edge == 4 || edge == 5;
  s.bottom = edge == 6 || edge == 7 || edge == 8;
  return s;
}

}  // namespace

void move_size_loop(HWND hwnd, WPARAM command, LPARAM lParam) {
  Window* w = find_window(hwnd);
  if (!w || !w->parent) return;
  // The low four bits carry the edge and are masked off before the comparison: 0xF008 is SC_SIZE
  // with edge 8.
  bool sizing = (command & 0xFFF0) == SC_SIZE;
  if (sizing && (is_minimized(w) || (w->style & WS_MAXIMIZE) || !(w->style & WS_THICKFRAME))) return;
  if (!sizing && (w->style & WS_MAXIMIZE)) return;
  bool by_mouse = key_down_now(VK_LBUTTON);
  Sides sides = sizing ? sides_of(int(command & 0x000F)) : Sides{};

  POINT o = window_origin(w);
  // The whole window in screen coordinates. It stays unchanged through the loop as the base for
  // every new outline and for the final test whether anything moved.
  Rect orig{o.x, o.y, o.x + w->rect.width(), o.y + w->rect.height()};
  Rect rect = orig;
  Rect bounds{0, 0, screen_width(), screen_height()};
  if (!is_top_level(w))
    if (Window* p = find_window(w->parent)) {
      POINT po = client_origin(p);
      bounds = {po.x, po.y, po.x + p->client.width(), po.y + p->client.height()};
    }
  MINMAXINFO mmi = min_max_info(hwnd);
  // Looked up again after min_max_info, and the loop is not entered if the window has gone.
  if (!(w = find_window(hwnd))) return;
  int thickness = (w->style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : 1;

  POINT start = by_mouse ? POINT{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))} : cursor_pos();
  if (!by_mouse) {
    // The keyboard starts from the window's centre: left 100 and width 200 put the cursor at x =
    // 200.
    start = {int16_t(rect.left + rect.width() / 2), int16_t(rect.top + rect.height() / 2)};
    set_cursor_pos(start.x, start.y);
  }
  POINT at = start;
  bool finished = false, accepted = false;

  auto update = [&](POINT p) {
    // The right and bottom bounds are exclusive, hence the - 1.
    p.x = int16_t(std::clamp<int>(p.x, bounds.left, bounds.right - 1));
    p.y = int16_t(std::clamp<int>(p.y, bounds.top, bounds.bottom - 1));
    at = p;
    // Distances run from the start point, not from the last one, so clamping on the way leaves no
    // error behind.
    int dx = p.x - start.x, dy = p.y - start.y;
    Rect r = orig;
    if (!sizing) {
      r = orig.offset(dx, dy);
    } else {
      int min_w = mmi.ptMinTrackSize.x, min_h = mmi.ptMinTrackSize.y;
      int max_w = mmi.ptMaxTrackSize.x, max_h = mmi.ptMaxTrackSize.y;
      // The opposite edge stays put and the track sizes limit the dragged one. With the right edge
      // at 300, a minimum of 100 and a maximum of 250, the left edge can go from 50 to 200.
      if (sides.left) r.left = std::clamp(orig.left + dx, orig.right - max_w, orig.right - min_w);
      if (sides.right) r.right = std::clamp(orig.right + dx, orig.left + min_w, orig.left + max_w);
      if (sides.top) r.top = std::clamp(orig.top + dy, orig.bottom - max_h, orig.bottom - min_h);
      if (sides.bottom) r.bottom = std::clamp(orig.bottom + dy, orig.top + min_h, orig.top + max_h);
    }
    rect = r;
    set_drag_outline(rect, thickness);
  };

  SetCapture(hwnd);
  set_drag_outline(rect, thickness);
  ModalLoop loop;
  loop.filter_code = sizing ? MSGF_SIZE : MSGF_MOVE;
  // If the capture is lost or the window destroyed, the loop ends with `accepted` still false, and
  // the window is not moved.
  loop.done = [&] { return finished || GetCapture() != hwnd || !IsWindow(hwnd); };
  loop.on_message = [&](MSG& m) {
    switch (m.message) {
      case WM_MOUSEMOVE:
        // In keyboard sizing the mouse changes nothing until an arrow has picked an edge.
        if (!sizing || sides.any()) update(m.pt);
        return true;
      case WM_LBUTTONUP:
      case WM_NCLBUTTONUP:
        finished = accepted = true;
        return true;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        int dx = 0, dy = 0;
        switch (m.wParam) {
          case VK_RETURN: finished = accepted = true; return true;
          case VK_ESCAPE: finished = true; return true;
          case VK_LEFT: dx = -kKeyStep; break;
          case VK_RIGHT: dx = kKeyStep; break;
          case VK_UP: dy = -kKeyStep; break;
          case VK_DOWN: dy = kKeyStep; break;
          default: return true;
        }
        if (sizing && !sides.any()) {
          // The first arrow picks the edge to move.
          sides.left = dx < 0;
          sides.right = dx > 0;
          sides.top = dy < 0;
          sides.bottom = dy > 0;
          // Sizing is measured from here, so this first arrow chooses the edge without changing
          // the size.
          start = at;
          return true;
        }
        // `at` is already clamped, so pressing on against a bound stores up no distance, and the
        // opposite arrow works at once.
        POINT p{int16_t(at.x + dx), int16_t(at.y + dy)};
        set_cursor_pos(p.x, p.y);
        update(p);
        return true;
      }
    }
    // Other mouse and key messages are swallowed, so no window acts on them during the drag. The
    // rest, WM_PAINT and timers among them, are dispatched as usual.
    return (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
           (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ||
           (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK);
  };
  run_modal_loop(loop);
  set_drag_outline({}, 1);
  if (GetCapture() == hwnd) ReleaseCapture();
  // The messages dispatched in the loop may have destroyed the window, so the old pointer is not
  // used.
  if (!accepted || rect == orig || !(w = find_window(hwnd))) return;
  Rect in_parent = rect;
  if (Window* p = find_window(w->parent); p && !is_top_level(w)) {
    POINT po = client_origin(p);
    // A child is placed relative to its parent's client area, while the outline was kept in screen
    // coordinates.
    in_parent = rect.offset(-po.x, -po.y);
  }
  SetWindowPos(hwnd, 0, in_parent.left, in_parent.top, in_parent.width(), in_parent.height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace w16::user
