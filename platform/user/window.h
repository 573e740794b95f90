// The window manager's records: classes and windows, their tree and z-order.
//
// Every window, the desktop included, is a Window in one handle table. A top-level
// window's parent is the desktop inside the layer (GetParent answers its owner, as Windows
// does). Window and client rectangles are kept relative to the parent's client origin,
// so moving a parent moves its children with it. Children are listed top of the z-order
// first. Code that sends a message must look the window up again afterwards: the
// procedure may have destroyed it.
#pragma once

#include <w16/winuser.h>

#include "user/rect_region.h"

#include <cairo.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace w16::user {

struct WindowClass {
  std::string name;         // as registered
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = 0;
  HICON icon = 0;
  HCURSOR cursor = 0;
  HBRUSH background = 0;    // a brush, or a COLOR_ index + 1
  std::string menu_name;    // empty with menu_id 0 when none
  uint16_t menu_id = 0;
  int wnd_extra = 0;
  std::vector<uint8_t> extra;
  bool global = false;
  bool system = false;      // the layer's own classes: never unregistered
  int windows = 0;          // live windows of the class
};

// A scroll bar's range and position; a window scroll bar shows while the window has
// WS_HSCROLL or WS_VSCROLL.
struct ScrollBarState {
  int min = 0, max = 100, pos = 0;
  UINT disabled = 0;        // ESB_ flags
};

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct Window {
  HWND hwnd = 0;
  WindowClass* cls = nullptr;
  WNDPROC proc = nullptr;
  LONG_PTR dlgproc = 0;     // DWL_DLGPROC of windows with DLGWINDOWEXTRA bytes
  DWORD style = 0;
  DWORD exstyle = 0;
  HINSTANCE instance = 0;
  HWND parent = 0;          // the desktop for top-level windows; 0 only for the desktop
  HWND owner = 0;
  uint16_t id_or_menu = 0;  // a child's id, a top-level window's menu
  Rect rect;                // window rectangle, in the parent's client coordinates
  Rect client;              // client rectangle, in the parent's client coordinates
  std::vector<HWND> children;  // z-order, topmost first
  std::string text;
  std::vector<uint8_t> extra;
  std::vector<std::pair<std::string, HANDLE>> props;

  // Painting: the update region in client coordinates, and what BeginPaint still owes.
  Region update;
  bool erase_pending = false;
  bool nc_pending = false;
  bool internal_paint = false;
  unsigned last_begin = 0;  // paint_mark() of its last BeginPaint

  ScrollBarState hscroll, vscroll;
  Rect normal_rect;         // where the window goes back on restore
  bool has_normal = false;
  bool restore_maximized = false;  // minimised from maximised: SW_RESTORE maximises again
  int icon_x = -1, icon_y = -1;  // a minimised top-level window's icon place

  SurfacePtr surface;       // top-level windows: their own picture of the whole window
  HDC own_dc = 0;           // CS_OWNDC
  bool destroying = false;
};

// The tables. Class names and registered messages share one table of string atoms.
Window* find_window(HWND hwnd);
ATOM string_atom(const char* name);
const char* atom_string(ATOM atom);
WindowClass* register_system_class(const char* name, WNDPROC proc, UINT style);
WindowClass* find_class(LPCSTR name, HINSTANCE instance);
HWND desktop();
Window* desktop_window();

// Tree helpers.
bool is_top_level(const Window* w);
Window* top_level_of(Window* w);      // the window itself when it is top-level
bool is_descendant(HWND ancestor, HWND hwnd);  // true also when equal
bool is_really_visible(const Window* w);       // it and every ancestor have WS_VISIBLE
bool is_minimized(const Window* w);
bool any_top_level_visible();                  // minimised ones count: their icon shows

// Coordinates. Screen position of a window's client origin and of its window origin.
POINT client_origin(const Window* w);
POINT window_origin(const Window* w);
// The window rectangle in the coordinates of its top-level window's surface.
Rect rect_in_surface(const Window* w);
Rect client_in_surface(const Window* w);

// Unlinks from the parent's z-order list and relinks after `after` (HWND_TOP, HWND_BOTTOM).
void unlink_child(Window* parent, HWND child);
void link_child(Window* parent, HWND child, HWND after);

// Procedure cookies: the 32-bit stand-ins GetWindowLong gives for procedures.
LONG proc_cookie(WNDPROC proc);
WNDPROC proc_from_long(LONG value);
WNDPROC proc_from_pointer(LONG_PTR value);  // a pointer or a cookie

// The screen the windows live on.
int screen_width();
int screen_height();

// Sends a message straight to the window procedure: SendMessage without the checks.
LRESULT send(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

}  // namespace w16::user
