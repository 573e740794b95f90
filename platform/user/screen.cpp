// The composed screen.
#include <w16/wingdi.h>
#include <w16/winuser.h>

#include "gdi/gdi_internal.h"
#include "kernel/codepage.h"
#include "user/painting.h"
#include "user/screen.h"
#include "user/window.h"

namespace w16::user {

namespace {

// Composes the screen into one cached picture: the desktop first, then the visible top-level
// windows from the bottom up, then the drag outline. Changes elsewhere just set the dirty flag,
// and the work is done when composed_screen is next called. The same code sizes the desktop
// surface and finds places for minimised windows.
struct Screen {
  SurfacePtr picture;
  bool dirty = true;
  Rect outline;
  int outline_thickness = 1;
};

Screen& screen() {
  static Screen s;
  return s;
}

void draw_icon_title(cairo_t* cr, const Window* w) {
  if (w->text.empty()) return;
  std::string utf8 = cp::ansi_to_utf8(w->text);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 11);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, utf8.c_str(), &ext);
  double cx = w->rect.left + w->rect.width() / 2.0;
  // The bearing is the gap between the pen position and the first ink, so subtracting it centres
  // the visible text.
  double x = cx - ext.width / 2 - ext.x_bearing;
  // Whole on the screen, even for an icon at its edge.
  double screen_right = desktop_window()->rect.width();
  if (x + ext.width + 2 > screen_right) x = screen_right - ext.width - 2;
  // The left edge is checked last, so a title wider than the screen shows its beginning.
  if (x < 2) x = 2;
  double y = w->rect.bottom + 4;
  COLORREF bg = GetSysColor(COLOR_BACKGROUND);
  cairo_set_source_rgb(cr, GetRValue(bg) / 255.0, GetGValue(bg) / 255.0, GetBValue(bg) / 255.0);
  cairo_rectangle(cr, x - 2, y, ext.width + 4, 14);
  cairo_fill(cr);
  COLORREF fg = GetSysColor(COLOR_WINDOWTEXT);
  cairo_set_source_rgb(cr, GetRValue(fg) / 255.0, GetGValue(fg) / 255.0, GetBValue(fg) / 255.0);
  cairo_move_to(cr, x, y + 11);
  cairo_show_text(cr, utf8.c_str());
}

}  // namespace

void set_screen_size(int width, int height) {
  Window* d = desktop_window();
  // The desktop's size must be set first, because ensure_surface reads it. GDI is then given the
  // new surface, and the old picture is dropped so that the next composition makes one of the new
  // size.
  d->rect = d->client = {0, 0, width, height};
  ensure_surface(d);
  // CreateDC("DISPLAY") draws on the desktop, behind the windows.
  gdi::set_screen_surface(d->surface.get());
  screen().picture.reset();
  screen().dirty = true;
}

void screen_changed() { screen().dirty = true; }

// Wipes whatever was drawn on the desktop. Windows keep their contents, which live in their own
// surfaces.
void repaint_desktop() {
  Window* d = desktop_window();
  if (!d->surface) return;
  cairo_t* cr = cairo_create(d->surface.get());
  COLORREF bg = GetSysColor(COLOR_BACKGROUND);
  cairo_set_source_rgb(cr, GetRValue(bg) / 255.0, GetGValue(bg) / 255.0, GetBValue(bg) / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  screen().dirty = true;
}
bool screen_dirty() { return screen().dirty; }

// The picture stays owned by the screen state, so callers must not destroy it; a change of screen
// size replaces it.
cairo_surface_t* composed_screen() {
  Screen& s = screen();
  Window* desk = desktop_window();
  int width = desk->rect.width(), height = desk->rect.height();
  if (!s.picture || cairo_image_surface_get_width(s.picture.get()) != width ||
      cairo_image_surface_get_height(s.picture.get()) != height) {
    s.picture.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    s.dirty = true;
  }
  if (!s.dirty) return s.picture.get();
  if (!desk->surface) ensure_surface(desk);
  cairo_t* cr = cairo_create(s.picture.get());
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, desk->surface.get(), 0, 0);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  const auto& tops = desk->children;
  // The list has the topmost window first, so walking it backwards lets higher windows cover lower
  // ones.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    Window* w = find_window(*it);
    if (!w || !(w->style & WS_VISIBLE) || !w->surface) continue;
    cairo_surface_flush(w->surface.get());
    cairo_set_source_surface(cr, w->surface.get(), w->rect.left, w->rect.top);
    cairo_rectangle(cr, w->rect.left, w->rect.top, w->rect.width(), w->rect.height());
    cairo_fill(cr);
    // Drawn straight after its icon, so windows higher up cover the title too.
    if (is_minimized(w)) draw_icon_title(cr, w);
  }
  if (!s.outline.empty()) {
    // The outline inverts what is under it, as a drag rectangle does.
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    // The difference with white is one minus the colour, so 0.2 turns into 0.8.
    cairo_set_source_rgb(cr, 1, 1, 1);
    const Rect& o = s.outline;
    int t = s.outline_thickness;
    cairo_rectangle(cr, o.left, o.top, o.width(), t);
    cairo_rectangle(cr, o.left, o.bottom - t, o.width(), t);
    // The side strips leave out the rows of the top and bottom ones: an outline 50 high and 2
    // thick has sides 46 high.
    cairo_rectangle(cr, o.left, o.top + t, t, o.height() - 2 * t);
    cairo_rectangle(cr, o.right - t, o.top + t, t, o.height() - 2 * t);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(s.picture.get());
  s.dirty = false;
  return s.picture.get();
}

// An empty rectangle takes the outline away.
void set_drag_outline(const Rect& rect, int thickness) {
  screen().outline = rect;
  screen().outline_thickness = std::max(1, thickness);
  screen().dirty = true;
}

POINT icon_slot(Window* w) {
  // A place once given is kept, so an icon returns to it.
  if (w->icon_x >= 0) return {int16_t(w->icon_x), int16_t(w->icon_y)};
  Window* p = find_window(w->parent);
  int area_w = p ? p->client.width() : screen_width();
  int area_h = p ? p->client.height() : screen_height();
  int sx = GetSystemMetrics(SM_CXICONSPACING), sy = GetSystemMetrics(SM_CYICONSPACING);
  int icon = GetSystemMetrics(SM_CXICON);
  int per_row = std::max(1, area_w / sx);
  // Slots fill from left to right and from the bottom row up. In a 640 by 480 area with 75 by 75
  // spacing and 32 pixel icons, a row holds 8: slot 0 is at (21,415) and slot 8 at (21,340).
  for (int slot = 0;; ++slot) {
    int x = (slot % per_row) * sx + (sx - icon) / 2;
    int y = area_h - (slot / per_row + 1) * sy + (sy - icon) / 4;
    bool taken = false;
    if (p) {
      for (HWND h : p->children) {
        Window* o = find_window(h);
        if (o && o != w && is_minimized(o) && o->rect.left == x && o->rect.top == y) taken = true;
      }
    }
    // The limit ends the search in a crowded area, where the icon then shares a taken place.
    if (!taken || slot > 1000) {
      w->icon_x = x;
      w->icon_y = y;
      return {int16_t(x), int16_t(y)};
    }
  }
}

}  // namespace w16::user
