// The window frame in the look of Windows 3.1: its measures, hit testing and drawing.
#pragma once

#include "user/window.h"

namespace w16::user {

struct FrameMeasures {
  int border_x = 0, border_y = 0;  // frame on each side
  int caption = 0;                 // caption height, its bottom line included
  int menu = 0;                    // menu bar height, its bottom line included
  int vscroll = 0, hscroll = 0;    // window scroll bars
};

FrameMeasures frame_measures(DWORD style, DWORD exstyle, int menu_height);
FrameMeasures frame_measures(const Window* w, int width);
// The same without the menu bar (menu stays 0), for what does not depend on it: laying
// the bar out measures every item's text.
FrameMeasures frame_without_menu(const Window* w);
// The client rectangle for a window rectangle (both in the same coordinates).
Rect client_from_window(const Window* w, const Rect& window);

// DefWindowProc's answers.
LRESULT nc_hit_test(Window* w, POINT screen);
void nc_paint(HWND hwnd, bool active);
void nc_paint_caption(HWND hwnd, bool active);
bool is_caption_active(HWND hwnd);

// Caption buttons and window scroll bars, in window coordinates.
Rect sysmenu_box(const Window* w);
Rect min_box(const Window* w);
Rect max_box(const Window* w);
Rect scroll_bar_rect(const Window* w, int bar);
Rect menu_bar_rect(const Window* w);

// A raised box in the button face: highlight on the top and left, a shadow `shadow` pixels
// wide on the right and bottom (two for caption buttons, one for scroll-bar arrows and
// thumbs); pressed, a one-pixel shadow on the top and left only.
void draw_raised_box(HDC dc, const Rect& r, bool pressed, int shadow);

}  // namespace w16::user
