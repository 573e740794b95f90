// The screen: the desktop with the top-level windows' surfaces composed over it in
// z-order, minimised windows as icons, and the outline of a move or size in progress.
#pragma once

#include "user/window.h"

#include <cairo.h>

namespace w16::user {

void set_screen_size(int width, int height);
// Something on the screen changed; the next composed picture shows it.
void screen_changed();
bool screen_dirty();
// The composed screen (32-bit image surface owned by the screen).
cairo_surface_t* composed_screen();

// Fills the desktop with COLOR_BACKGROUND again (after SetSysColors).
void repaint_desktop();

// The outline dragged by the move and size loops, in screen coordinates; empty hides it.
void set_drag_outline(const Rect& rect, int thickness);

// Where a minimised top-level window's icon sits, and the next free place.
POINT icon_slot(Window* w);

}  // namespace w16::user
