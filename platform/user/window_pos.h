// Moving, sizing, showing, minimising and maximising windows.
#pragma once

#include "user/window.h"

namespace w16::user {

// Gets the track and maximised sizes through WM_GETMINMAXINFO.
MINMAXINFO min_max_info(HWND hwnd);
// Whether the window should get WM_GETMINMAXINFO (top-level or sizable).
bool wants_min_max(const Window* w);
// The SIZE_ code for the window's state.
int size_code(const Window* w);
// Sends WM_MOVE and WM_SIZE with the window's client position and size.
void send_move_size(HWND hwnd, bool move, bool size);
// Recomputes the client rectangle (WM_NCCALCSIZE) after a style or menu change.
void recalc_client(HWND hwnd);

}  // namespace w16::user
