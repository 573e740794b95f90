// The active window, the focus and the capture.
#pragma once

#include "user/window.h"

namespace w16::user {

// Activates a top-level window (0 deactivates all), with WA_ACTIVE or WA_CLICKACTIVE.
void activate(HWND hwnd, int how);
// The window that takes over when `leaving` is hidden, minimised or destroyed.
HWND next_to_activate(HWND leaving);
HWND active();
HWND focus();
HWND capture();
// Called before a window and its children go: focus, capture and activation let go.
void forget_window(HWND hwnd);

}  // namespace w16::user
