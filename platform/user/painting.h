// Update regions, device contexts of windows and the visible regions they clip to.
#pragma once

#include "user/window.h"

namespace w16::user {

// Adds to a window's update region (client coordinates; null means the whole client
// area). Children are included unless the window clips them or RDW_NOCHILDREN says so;
// RDW_ALLCHILDREN includes them always.
void invalidate(Window* w, const Region* area, bool erase, UINT flags = 0);
// Invalidates what a vanished or moved child uncovered: `area` in the parent's client
// coordinates, on the parent and on every sibling underneath.
void expose(Window* parent, const Rect& area);
// Removes from the update region (client coordinates; null means all of it).
void validate(Window* w, const Region* area, UINT flags = 0);
bool needs_paint(const Window* w);
// The first window, parents before children and top of the z-order first, that waits for
// WM_PAINT; `only` limits the search to one window. 0 when none.
HWND next_window_to_paint(HWND only);
// A WM_PAINT dispatch during which the window never called BeginPaint validates it, so a
// procedure that ignores WM_PAINT does not make the pump spin. `mark` is paint_mark()
// taken before the dispatch.
unsigned paint_mark();
void after_paint_dispatch(HWND hwnd, unsigned mark);
// The own DCs (CS_OWNDC) of a top-level window's tree follow its surface and positions.
void refresh_own_dcs(Window* top);

// The part of the window (client or whole) that drawing may reach, in surface coordinates.
Region visible_region(const Window* w, bool client);
// A device context on the window's surface; `clip` (surface coordinates) narrows it.
HDC window_dc(Window* w, bool client, const Region* clip = nullptr);
void release_window_dc(HDC dc);

// Makes sure a top-level window has a surface of its size (keeping what it showed).
void ensure_surface(Window* w);

}  // namespace w16::user
