// Scroll bars: their parts, drawing and mouse tracking, for the window scroll bars here
// and for the SCROLLBAR control.
#pragma once

#include "user/window.h"

#include <functional>

namespace w16::user {

enum ScrollPart { kLineUp, kPageUp, kThumb, kPageDown, kLineDown, kNoPart };

struct ScrollLayout {
  Rect up, down, track, thumb;  // thumb empty when the range is empty or there is no room
};

ScrollLayout scroll_layout(const Rect& bar, bool vertical, const ScrollBarState& s);
ScrollPart scroll_part_at(const ScrollLayout& l, int x, int y);
// The position for a thumb dragged so that it starts at `offset` along the track.
int scroll_pos_for_thumb(const ScrollLayout& l, bool vertical, const ScrollBarState& s, int offset);
// Draws a bar; `pressed` is the part held down (or -1).
void draw_scroll_bar(HDC dc, const Rect& bar, bool vertical, const ScrollBarState& s, int pressed);

// Runs the mouse loop for a press on a scroll bar: `owner` gets WM_HSCROLL or WM_VSCROLL
// with `control` in the high word (0 for a window scroll bar), repeated while the button
// is held, SB_THUMBTRACK while the thumb is dragged, then SB_THUMBPOSITION and
// SB_ENDSCROLL. `bar` is in `drawn_on`'s window coordinates.
// `state` is asked again after every message, since a procedure may destroy the bar.
void track_scroll_bar(HWND drawn_on, HWND owner, HWND control, bool vertical, const Rect& bar,
                      const std::function<ScrollBarState*()>& state, POINT screen);

// The state of a window scroll bar (SB_HORZ, SB_VERT) or, through the hooks the SCROLLBAR
// control fills in, of the control itself (SB_CTL).
ScrollBarState* window_scroll_state(HWND hwnd, int bar);

struct ScrollControlHooks {
  ScrollBarState* (*state)(HWND control) = nullptr;
  void (*redraw)(HWND control) = nullptr;
};
ScrollControlHooks& scroll_control_hooks();

}  // namespace w16::user
