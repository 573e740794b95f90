// The move and size loops of WM_SYSCOMMAND SC_MOVE and SC_SIZE.
#pragma once

#include <w16/winuser.h>

namespace w16::user {

// Drags an outline of the window, by the mouse when a button is down (`command`'s low
// bits say which edge or the caption, as Windows encodes them) or by the keyboard
// (arrows move or size, Enter keeps, Esc gives up), and moves the window once at the end.
// A child window's outline stays within its parent's client area.
void move_size_loop(HWND hwnd, WPARAM command, LPARAM lParam);

}  // namespace w16::user
