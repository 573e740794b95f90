// The one caret: drawn by inverting the window's pixels, blinking with the layer's clock.
#pragma once

#include <w16/winuser.h>

namespace w16::user {

// Takes the caret off the surface while a window paints, and puts it back after.
void caret_hide_for_paint(HWND hwnd);
void caret_show_after_paint(HWND hwnd);
// Blinks when due; answers the time of the next blink (0: no blinking caret).
DWORD caret_tick(DWORD now);
void caret_window_destroyed(HWND hwnd);

}  // namespace w16::user
