// Scroll bars: layout, drawing, the window scroll bar calls and the mouse loop.
#include <w16/wingdi.h>
#include <w16/winuser.h>

#include "user/message_queue.h"
#include "user/nonclient.h"
#include "user/painting.h"
#include "user/scroll_bar.h"
#include "user/system_colors.h"
#include "user/window.h"
#include "user/window_pos.h"

#include <algorithm>

namespace w16::user {

namespace {

// Lays out, draws and tracks scroll bars. A bar's rectangle and its ScrollBarState go through
// scroll_layout, and painting, hit testing and dragging read the parts it returns, so what is
// drawn is what reacts to the mouse. track_scroll_bar turns a press into scroll messages but
// leaves the stored position alone; an owner that wants the bar to move answers with SetScrollPos.
// The public calls reach the same state through window_scroll_state.
void fill(HDC dc, const Rect& r, int color) {
  RECT rc = r.to_rect();
  FillRect(dc, &rc, sys_color_brush(color));
}

// dir is 0 up, 1 down, 2 left, 3 right. The triangle is built from one-pixel strips 2 * row + 1
// wide, tip first for up and left, base first for down and right. In a 17 by 17 box half is 4, so
// the strips measure 1, 3, 5 and 7.
void arrow(HDC dc, const Rect& r, int dir, bool enabled) {
  int color = enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT;
  int cx = r.left + r.width() / 2, cy = r.top + r.height() / 2;
  int half = std::max(2, std::min(r.width(), r.height()) / 4);
  for (int i = 0; i < half; ++i) {
    int row = (dir == 0 || dir == 2) ? i : half - 1 - i;
    if (dir <= 1) {
      int y = cy - half / 2 + i;
      fill(dc, {cx - row - 1, y, cx + row, y + 1}, color);
    } else {
      int x = cx - half / 2 + i;
      fill(dc, {x, cy - row - 1, x + 1, cy + row}, color);
    }
  }
}

}  // namespace

ScrollLayout scroll_layout(const Rect& bar, bool vertical, const ScrollBarState& s) {
  ScrollLayout l;
  int length = vertical ? bar.height() : bar.width();
  int thick = vertical ? bar.width() : bar.height();
  int arrow_len = std::min(thick, length / 2);
  if (vertical) {
    l.up = {bar.left, bar.top, bar.right, bar.top + arrow_len};
    l.down = {bar.left, bar.bottom - arrow_len, bar.right, bar.bottom};
    l.track = {bar.left, l.up.bottom, bar.right, l.down.top};
  } else {
    l.up = {bar.left, bar.top, bar.left + arrow_len, bar.bottom};
    l.down = {bar.right - arrow_len, bar.top, bar.right, bar.bottom};
    l.track = {l.up.right, bar.top, l.down.left, bar.bottom};
  }
  int track_len = vertical ? l.track.height() : l.track.width();
  bool disabled = (s.disabled & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH;
  // Without a thumb the track does not react, as scroll_part_at then answers kNoPart for it. A
  // reversed range counts as empty here.
  if (s.max <= s.min || track_len < thick || disabled) return l;
  int pos = std::clamp(s.pos, s.min, s.max);
  // The thumb is square, so its start travels track_len - thick pixels. With a track of 100,
  // thickness 17, range 0 to 100 and pos 50 it starts at 50 * 83 / 100 = 41; at pos 100 it starts
  // at 83 and ends flush with the track. The 64-bit product keeps a wide range from overflowing.
  int at = int((long long)(pos - s.min) * (track_len - thick) / (s.max - s.min));
  if (vertical) l.thumb = {bar.left, l.track.top + at, bar.right, l.track.top + at + thick};
  else l.thumb = {l.track.left + at, bar.top, l.track.left + at + thick, bar.bottom};
  return l;
}

ScrollPart scroll_part_at(const ScrollLayout& l, int x, int y) {
  if (l.up.contains(x, y)) return kLineUp;
  if (l.down.contains(x, y)) return kLineDown;
  if (!l.thumb.empty() && l.thumb.contains(x, y)) return kThumb;
  if (!l.track.contains(x, y)) return kNoPart;
  if (l.thumb.empty()) return kNoPart;
  // The longer side tells the direction. This holds because a thumb needs a track at least as long
  // as it is thick, and in a square track the thumb covers everything and was matched above.
  bool before = l.track.width() > l.track.height() ? x < l.thumb.left : y < l.thumb.top;
  return before ? kPageUp : kPageDown;
}

int scroll_pos_for_thumb(const ScrollLayout& l, bool vertical, const ScrollBarState& s, int offset) {
  int thick = vertical ? l.track.width() : l.track.height();
  int room = (vertical ? l.track.height() : l.track.width()) - thick;
  if (room <= 0 || s.max <= s.min) return s.min;
  offset = std::clamp(offset, 0, room);
  // Reverses the layout's formula, with room / 2 added to round to the nearest position. With 83
  // pixels of room and a range of 0 to 100, offset 41 gives 4141 / 83 = 49 and 42 gives 4241 / 83
  // = 51, so dragging can skip positions; offset 83 still gives 100.
  return s.min + int(((long long)offset * (s.max - s.min) + room / 2) / room);
}

void draw_scroll_bar(HDC dc, const Rect& bar, bool vertical, const ScrollBarState& s, int pressed) {
  ScrollLayout l = scroll_layout(bar, vertical, s);
  fill(dc, l.track, COLOR_SCROLLBAR);
  if (pressed == kPageUp || pressed == kPageDown) {
    Rect part = l.track;
    if (pressed == kPageUp) (vertical ? part.bottom : part.right) = vertical ? l.thumb.top : l.thumb.left;
    else (vertical ? part.top : part.left) = vertical ? l.thumb.bottom : l.thumb.right;
    RECT rc = part.to_rect();
    InvertRect(dc, &rc);
  }
  draw_raised_box(dc, l.up, pressed == kLineUp, 1);
  draw_raised_box(dc, l.down, pressed == kLineDown, 1);
  arrow(dc, l.up, vertical ? 0 : 2, !(s.disabled & ESB_DISABLE_LTUP));
  arrow(dc, l.down, vertical ? 1 : 3, !(s.disabled & ESB_DISABLE_RTDN));
  if (!l.thumb.empty()) draw_raised_box(dc, l.thumb, false, 1);
  // Lines between the parts and around the bar.
  RECT whole = bar.to_rect();
  FrameRect(dc, &whole, sys_color_brush(COLOR_WINDOWFRAME));
  if (vertical) {
    fill(dc, {bar.left, l.up.bottom - 1, bar.right, l.up.bottom}, COLOR_WINDOWFRAME);
    fill(dc, {bar.left, l.down.top, bar.right, l.down.top + 1}, COLOR_WINDOWFRAME);
    if (!l.thumb.empty()) {
      fill(dc, {bar.left, l.thumb.top, bar.right, l.thumb.top + 1}, COLOR_WINDOWFRAME);
      fill(dc, {bar.left, l.thumb.bottom - 1, bar.right, l.thumb.bottom}, COLOR_WINDOWFRAME);
    }
  } else {
    fill(dc, {l.up.right - 1, bar.top, l.up.right, bar.bottom}, COLOR_WINDOWFRAME);
    fill(dc, {l.down.left, bar.top, l.down.left + 1, bar.bottom}, COLOR_WINDOWFRAME);
    if (!l.thumb.empty()) {
      fill(dc, {l.thumb.left, bar.top, l.thumb.left + 1, bar.bottom}, COLOR_WINDOWFRAME);
      fill(dc, {l.thumb.right - 1, bar.top, l.thumb.right, bar.bottom}, COLOR_WINDOWFRAME);
    }
  }
}

ScrollControlHooks& scroll_control_hooks() {
  static ScrollControlHooks hooks;
  return hooks;
}

// For SB_HORZ and SB_VERT the pointer leads into the window's own record, so it must not be kept
// across a message that may destroy the window. SB_BOTH and unknown windows give null.
ScrollBarState* window_scroll_state(HWND hwnd, int bar) {
  Window* w = find_window(hwnd);
  if (!w) return nullptr;
  if (bar == SB_CTL) return scroll_control_hooks().state ? scroll_control_hooks().state(hwnd) : nullptr;
  return bar == SB_VERT ? &w->vscroll : bar == SB_HORZ ? &w->hscroll : nullptr;
}

namespace {

constexpr UINT kRepeatTimer = 0xFFF0;

void redraw(HWND drawn_on, const Rect& bar, bool vertical, ScrollBarState* s, int pressed) {
  Window* w = find_window(drawn_on);
  if (!w || !s) return;
  HDC dc = window_dc(w, false);
  draw_scroll_bar(dc, bar, vertical, *s, pressed);
  ReleaseDC(drawn_on, dc);
}

}  // namespace

void track_scroll_bar(HWND drawn_on, HWND owner, HWND control, bool vertical, const Rect& bar,
                      const std::function<ScrollBarState*()>& state, POINT screen) {
  ScrollBarState* s = state();
  Window* w = find_window(drawn_on);
  if (!s || !w) return;
  UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
  POINT o = window_origin(w);
  ScrollLayout l = scroll_layout(bar, vertical, *s);
  ScrollPart part = scroll_part_at(l, screen.x - o.x, screen.y - o.y);
  if (part == kNoPart) return;
  if ((part == kLineUp && (s->disabled & ESB_DISABLE_LTUP)) ||
      (part == kLineDown && (s->disabled & ESB_DISABLE_RTDN)))
    return;
  // Indexed by ScrollPart, so the order must follow the enum. The thumb's entry just fills its
  // place, since a drag names its code directly.
  static constexpr WPARAM kCodes[] = {SB_LINEUP, SB_PAGEUP, SB_THUMBTRACK, SB_PAGEDOWN, SB_LINEDOWN};
  // Distance from the thumb's leading edge to the pointer, kept through the drag so the thumb does
  // not jump. Pressed 5 pixels into the thumb and moved to 46 pixels along the track, the thumb
  // starts at 41.
  int grab = vertical ? screen.y - o.y - l.thumb.top : screen.x - o.x - l.thumb.left;
  int track_pos = s->pos;
  // Taken before the first message, because the loop ends once the capture is elsewhere; an owner
  // that takes it while answering stops the scrolling.
  SetCapture(drawn_on);
  redraw(drawn_on, bar, vertical, s, part == kThumb ? -1 : part);
  bool over = true;
  if (part != kThumb) {
    SendMessage(owner, msg, kCodes[part], MAKELPARAM(0, control));
    // The first step has gone out at once; the repeat starts after 400 ms, and the timer handler
    // then sets the same timer to 50 ms.
    SetTimer(drawn_on, kRepeatTimer, 400, nullptr);
  }
  bool finished = false;
  ModalLoop loop;
  loop.filter_code = MSGF_SCROLLBAR;
  loop.done = [&] { return finished || GetCapture() != drawn_on || !IsWindow(owner); };
  loop.on_message = [&](MSG& m) {
    Window* win = find_window(drawn_on);
    ScrollBarState* st = state();
    if (!win || !st) {
      finished = true;
      return true;
    }
    POINT p = m.pt;
    int x = p.x - o.x, y = p.y - o.y;
    switch (m.message) {
      case WM_MOUSEMOVE:
        if (part == kThumb) {
          int along = (vertical ? y - l.track.top : x - l.track.left) - grab;
          int pos = scroll_pos_for_thumb(l, vertical, *st, along);
          if (pos != track_pos) {
            track_pos = pos;
            SendMessage(owner, msg, SB_THUMBTRACK, MAKELPARAM(pos, control));
          }
        } else {
          ScrollLayout now = scroll_layout(bar, vertical, *st);
          // Sliding off the pressed part releases it visibly and pauses the repeat; sliding back
          // resumes both.
          bool inside = scroll_part_at(now, x, y) == part;
          if (inside != over) {
            over = inside;
            redraw(drawn_on, bar, vertical, st, over ? part : -1);
          }
        }
        return true;
      case WM_TIMER:
        if (m.hwnd == drawn_on && m.wParam == kRepeatTimer) {
          SetTimer(drawn_on, kRepeatTimer, 50, nullptr);
          // The owner may have moved the thumb, so the layout is worked out afresh. Paging stops
          // once the thumb reaches the pointer, because the part found there is then no longer the
          // pressed page area.
          ScrollLayout now = scroll_layout(bar, vertical, *st);
          if (over && scroll_part_at(now, x, y) == part)
            SendMessage(owner, msg, kCodes[part], MAKELPARAM(0, control));
          return true;
        }
        return false;
      case WM_LBUTTONUP:
        finished = true;
        return true;
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_CHAR:
        return true;
    }
    return m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST;
  };
  run_modal_loop(loop);
  KillTimer(drawn_on, kRepeatTimer);
  // The capture may belong to another window by now, and that one must keep it.
  if (GetCapture() == drawn_on) ReleaseCapture();
  if (!IsWindow(owner)) return;
  // Sent after a lost capture as well as after a button release. track_pos still holds the
  // starting position if the thumb did not move.
  if (part == kThumb) SendMessage(owner, msg, SB_THUMBPOSITION, MAKELPARAM(track_pos, control));
  SendMessage(owner, msg, SB_ENDSCROLL, MAKELPARAM(0, control));
  // state() is asked once more, as the last messages may have destroyed the bar; redraw does
  // nothing for a null state.
  redraw(drawn_on, bar, vertical, state(), -1);
}

}  // namespace w16::user

using namespace w16::user;
using w16::user::Window;

namespace {

void redraw_window_bar(HWND hwnd, int bar) {
  if (bar == SB_CTL) {
    if (scroll_control_hooks().redraw && IsWindow(hwnd)) scroll_control_hooks().redraw(hwnd);
    return;
  }
  Window* w = find_window(hwnd);
  if (!w || !is_really_visible(w)) return;
  Rect r = scroll_bar_rect(w, bar);
  if (r.empty()) return;
  HDC dc = window_dc(w, false);
  draw_scroll_bar(dc, r, bar == SB_VERT, bar == SB_VERT ? w->vscroll : w->hscroll, -1);
  ReleaseDC(hwnd, dc);
}

}  // namespace

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  ScrollBarState* s = window_scroll_state(hwnd, bar);
  if (!s) return 0;
  int old = s->pos;
  // The bounds are sorted first because std::clamp needs them in order and a range may be
  // reversed: with min 10 and max 0, pos 20 becomes 10.
  s->pos = std::clamp(pos, std::min(s->min, s->max), std::max(s->min, s->max));
  if (redraw) redraw_window_bar(hwnd, bar);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  ScrollBarState* s = window_scroll_state(hwnd, bar);
  return s ? s->pos : 0;
}

void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  Window* w = find_window(hwnd);
  ScrollBarState* s = window_scroll_state(hwnd, bar);
  if (!s || !w) return;
  // Scroll ranges are 16-bit.
  s->min = int16_t(minPos);
  s->max = int16_t(maxPos);
  s->pos = std::clamp(s->pos, std::min(s->min, s->max), std::max(s->min, s->max));
  if (bar == SB_CTL) {
    if (redraw) redraw_window_bar(hwnd, bar);
    return;
  }
  // An empty range hides a window scroll bar; a range shows it again.
  DWORD flag = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  bool want = s->min != s->max;
  // ShowScrollBar has the frame recomputed whatever redraw says, so a separate redraw of the bar
  // is needed just when its visibility stays the same.
  if (bool(w->style & flag) != want) {
    ShowScrollBar(hwnd, bar, want);
  } else if (redraw) {
    redraw_window_bar(hwnd, bar);
  }
}

void GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
  ScrollBarState* s = window_scroll_state(hwnd, bar);
  if (minPos) *minPos = s ? s->min : 0;
  if (maxPos) *maxPos = s ? s->max : 0;
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  Window* w = find_window(hwnd);
  if (!w) return;
  DWORD flags = bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL
                : bar == SB_BOTH ? (WS_VSCROLL | WS_HSCROLL) : 0;
  if (!flags) return;
  DWORD style = show ? (w->style | flags) : (w->style & ~flags);
  if (style == w->style) return;
  w->style = style;
  SetWindowPos(hwnd, 0, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

BOOL EnableScrollBar(HWND hwnd, int bar, UINT flags) {
  bool any = false;
  for (int b : {SB_HORZ, SB_VERT, SB_CTL}) {
    // SB_BOTH stands for the two window bars and leaves SB_CTL out. The result tells whether a
    // bar's flags changed, so repeating the same flags gives FALSE.
    if (bar != b && !(bar == SB_BOTH && b != SB_CTL)) continue;
    ScrollBarState* s = window_scroll_state(hwnd, b);
    if (!s) return FALSE;
    if (s->disabled != flags) {
      s->disabled = flags;
      any = true;
      redraw_window_bar(hwnd, b);
    }
  }
  return any;
}
