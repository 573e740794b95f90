// Choosing and starting the host, and host.h.
#include <w16/host.h>
#include <w16/winuser.h>

#include "gdi/gdi_internal.h"
#include "user/host_backend.h"
#include "host/host_settings.h"
#include "kernel/codepage.h"
#include "kernel/host_clock.h"
#include "kernel/program_run.h"
#include "user/input.h"
#include "user/message_queue.h"
#include "user/screen.h"
#include "user/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace w16::host {

namespace {

// One instance serves the whole process. Until a backend exists, kind is only a request; start()
// then overwrites it with the kind that really runs.
struct HostState {
  std::unique_ptr<Backend> backend;
  W16HostKind kind = W16_HOST_AUTO;
  Settings settings;
  bool configured = false;
  bool starting = false;
  W16ModalCallback modal = nullptr;
  void* modal_data = nullptr;
  W16IdleCallback idle = nullptr;
  void* idle_data = nullptr;
  W16ClockCallback clock = nullptr;
  void* clock_data = nullptr;
  bool screen_shown = false;  // a host starts with its screen hidden
};

HostState& state() {
  static HostState s;
  return s;
}

// Drawing and windowing each keep their own copy of the size, so both are told here. The scale is
// left out because it only enlarges the SDL window: programs see the unscaled size.
void apply_screen(const Settings& s) {
  gdi::DisplayMetrics m;
  m.width = s.width;
  m.height = s.height;
  m.dpi_x = s.dpi_x;
  m.dpi_y = s.dpi_y;
  m.monochrome = s.monochrome;
  gdi::set_display_metrics(m);
  user::set_screen_size(s.width, s.height);
}

// An explicit kind wins, then W16_HOST, then the presence of a display. Any other W16_HOST value
// falls through to the display test, and an empty DISPLAY counts as unset. AUTO coming back means
// nothing was found.
W16HostKind choose(W16HostKind kind) {
  if (kind != W16_HOST_AUTO) return kind;
  if (const char* env = getenv("W16_HOST")) {
    if (strcmp(env, "headless") == 0) return W16_HOST_HEADLESS;
    if (strcmp(env, "sdl") == 0) return W16_HOST_SDL;
  }
  const char* display = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  if ((display && *display) || (wayland && *wayland)) return W16_HOST_SDL;
  return W16_HOST_AUTO;
}

DWORD host_now() { return backend().now(); }

// False means only that SDL failed to open; the state then still has no backend and backend()
// falls back. Having no display at all ends the process here instead.
bool start(W16HostKind wanted) {
  HostState& s = state();
  if (!s.configured) {
    s.settings = settings_from_environment();
    s.configured = true;
  }
  W16HostKind kind = choose(wanted != W16_HOST_AUTO ? wanted : s.kind);
  if (kind == W16_HOST_AUTO) {
    fprintf(stderr,
            "w16: there is no display to show the screen on (neither DISPLAY nor WAYLAND_DISPLAY "
            "is set).\nRun the program in a graphical session, or set W16_HOST=headless to run it "
            "without a screen.\n");
    exit(2);
  }
  std::unique_ptr<Backend> b;
  if (kind == W16_HOST_SDL) {
    b = make_sdl_backend(s.settings);
    if (!b) return false;
  } else {
    b = make_headless_backend();
  }
  // Stored before the clock and screen calls below, so that a backend() call made from inside them
  // reaches this host and not the early stand-by one.
  s.backend = std::move(b);
  s.kind = kind;
  s.screen_shown = false;
  kernel::set_host_clock(host_now);
  kernel::set_clock_follows_real_time(!s.backend->clock_driven());
  apply_screen(s.settings);
  return true;
}

}  // namespace

// The host starts on first use. The starting flag stops a call made from within start() from
// starting a second host.
Backend& backend() {
  HostState& s = state();
  if (!s.backend && !s.starting) {
    s.starting = true;
    if (!start(W16_HOST_AUTO)) {
      fprintf(stderr, "w16: the screen could not be opened; running without one\n");
      // start() returned before its last steps, so they are repeated here for the headless host.
      // Recording the kind lets w16_host_start() see that SDL was not obtained.
      s.backend = make_headless_backend();
      s.kind = W16_HOST_HEADLESS;
      kernel::set_host_clock(host_now);
      kernel::set_clock_follows_real_time(!s.backend->clock_driven());
      apply_screen(s.settings);
    }
    s.starting = false;
  }
  if (!s.backend) {
    // Asked while starting (the screen size is being set): a clock is all that is needed.
    static std::unique_ptr<Backend> early = make_headless_backend();
    return *early;
  }
  return *s.backend;
}

bool started() { return state().backend != nullptr; }

// The backend hears only of changes, so calling this before every present does not show or hide
// the window again.
void show_screen_as_windows_are() {
  HostState& s = state();
  const bool wanted = user::any_top_level_visible();
  if (wanted == s.screen_shown) return;
  s.screen_shown = wanted;
  backend().show_screen(wanted);
}

// The order matters: the SDL host draws nothing while its window is hidden, so a window that has
// just become visible must bring the screen up before the drawing.
void present_screen() {
  show_screen_as_windows_are();
  backend().present();
}

void modal_opened(HWND dialog) {
  HostState& s = state();
  if (s.modal) s.modal(dialog, s.modal_data);
}

bool run_idle_callback() {
  HostState& s = state();
  return s.idle && s.idle(s.idle_data) != 0;
}

// The headless host calls this before it moves its virtual clock. With the clock at 1000 and a
// wait of 50, the callback gets now 1000 and ms 50, and the clock becomes 1050 afterwards.
void run_clock_callback(DWORD now, DWORD ms) {
  HostState& s = state();
  if (s.clock) s.clock(now, ms, s.clock_data);
}

// This is the live object, not a copy: the headless host rereads real_clock from it on each poll,
// wait and now.
Settings& current_settings() { return state().settings; }

}  // namespace w16::host

using namespace w16;
using namespace w16::host;

int w16_host_start(W16HostKind kind, const W16ScreenSettings* screen) {
  HostState& s = state();
  if (!s.configured) {
    s.settings = settings_from_environment();
    s.configured = true;
  }
  // Sizes, densities and scale of zero or less keep the present setting, but monochrome is always
  // taken from the structure and so replaces what the environment chose.
  if (screen) {
    if (screen->width > 0) s.settings.width = screen->width;
    if (screen->height > 0) s.settings.height = screen->height;
    if (screen->dpi_x > 0) s.settings.dpi_x = screen->dpi_x;
    if (screen->dpi_y > 0) s.settings.dpi_y = screen->dpi_y;
    s.settings.monochrome = screen->monochrome != 0;
    if (screen->scale > 0) s.settings.scale = screen->scale;
  }
  // A running headless host takes a new size in place; a running SDL host keeps its window and the
  // call fails.
  if (s.backend) {
    if (s.kind != W16_HOST_HEADLESS) return 0;
    apply_screen(s.settings);
    return 1;
  }
  // backend() starts with AUTO, so the wish has to be left in the state, where start() looks for
  // it.
  s.kind = kind;
  user::desktop();  // the desktop first; starting the host sizes it
  backend();
  // After a fallback a headless host is running, but a caller who asked for SDL still gets 0.
  return s.backend && (kind == W16_HOST_AUTO || s.kind == kind) ? 1 : 0;
}

void w16_host_configure(int* argc, char** argv) {
  HostState& s = state();
  if (!s.configured) {
    s.settings = settings_from_environment();
    s.configured = true;
  }
  if (!argc || !argv) return;
  W16HostKind kind = s.kind;
  // Kept arguments slide down over the removed ones, with argv[0] untouched: {prog, --w16-scale=2,
  // a.txt} becomes {prog, a.txt} and the count 2. The closing null needs a slot at argv[argc],
  // which main's array has.
  int out = 1;
  for (int i = 1; i < *argc; ++i) {
    if (parse_option(argv[i], s.settings, kind)) continue;
    argv[out++] = argv[i];
  }
  argv[out] = nullptr;
  *argc = out;
  s.kind = kind;
}

W16HostKind w16_host_kind(void) {
  backend();
  return state().kind;
}

int w16_host_screen_width(void) {
  backend();
  return user::screen_width();
}

int w16_host_screen_height(void) {
  backend();
  return user::screen_height();
}

int w16_host_pump(void) {
  backend();
  DWORD start = user::now();
  MSG m;
  while (!user::queue_idle(start)) {
    if (!PeekMessage(&m, 0, 0, 0, PM_REMOVE)) break;
    // PM_REMOVE has already taken the quit message, so it is posted again for the program's own
    // loop to find, and the caller is told to stop.
    if (m.message == WM_QUIT) {
      PostQuitMessage(int(m.wParam));
      return 0;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  present_screen();
  return 1;
}

// Does nothing once an SDL host is running, whose clock cannot be moved.
void w16_host_advance_time(DWORD ms) {
  if (state().kind != W16_HOST_HEADLESS && state().backend) return;
  // A wait may end early when a port or the socket has something, hence the loop. The signed
  // difference survives the wrap of the 32-bit count: until 5 and now 0xFFFFFFF0 give 21, still to
  // wait.
  if (!backend().clock_driven()) {
    // The real clock: sleep until the time has passed, serving the ports meanwhile.
    const DWORD until = backend().now() + ms;
    while (int32_t(until - backend().now()) > 0) backend().wait(int(until - backend().now()));
    return;
  }
  backend().wait(int(ms));
}

// Coordinates are screen pixels; unlike the SDL host's mouse events, they are not divided by the
// scale.
void w16_host_mouse_move(int x, int y) {
  user::RawInput in;
  in.kind = user::RawInput::Mouse;
  in.x = x;
  in.y = y;
  user::push_input(in);
}

void w16_host_mouse_button(int x, int y, int button, int down) {
  user::RawInput in;
  in.kind = user::RawInput::Mouse;
  in.x = x;
  in.y = y;
  in.button = button;
  in.down = down != 0;
  user::push_input(in);
}

void w16_host_click(int x, int y, int button) {
  w16_host_mouse_move(x, y);
  user::RawInput in;
  in.kind = user::RawInput::Mouse;
  in.x = x;
  in.y = y;
  in.button = button;
  in.down = true;
  in.no_double = true;
  user::push_input(in);
  in.down = false;
  user::push_input(in);
}

// The second press goes through w16_host_mouse_button(), which does not set no_double; two calls
// of w16_host_click() would mark both presses with it.
void w16_host_double_click(int x, int y, int button) {
  w16_host_click(x, y, button);
  w16_host_mouse_button(x, y, button, 1);
  w16_host_mouse_button(x, y, button, 0);
}

// Multiplying before dividing puts the last step exactly on the end point: from (0,0) to (100,40)
// the moves are (25,10), (50,20), (75,30) and (100,40).
void w16_host_drag(int x0, int y0, int x1, int y1, int button) {
  w16_host_mouse_move(x0, y0);
  w16_host_mouse_button(x0, y0, button, 1);
  // A few steps on the way, as a hand would move.
  for (int i = 1; i <= 4; ++i)
    w16_host_mouse_move(x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4);
  w16_host_mouse_button(x1, y1, button, 0);
}

void w16_host_key_event(UINT vk, int down) {
  user::RawInput in;
  in.kind = user::RawInput::Key;
  in.vk = vk;
  in.down = down != 0;
  in.scan = user::scan_code_for(vk, &in.extended);
  user::push_input(in);
}

// Modifiers go down before the key and come up after it, in reverse order, so they are held for
// both of its events.
void w16_host_key(UINT vk, UINT modifiers) {
  if (modifiers & W16_MOD_SHIFT) w16_host_key_event(VK_SHIFT, 1);
  if (modifiers & W16_MOD_CTRL) w16_host_key_event(VK_CONTROL, 1);
  if (modifiers & W16_MOD_ALT) w16_host_key_event(VK_MENU, 1);
  w16_host_key_event(vk, 1);
  w16_host_key_event(vk, 0);
  if (modifiers & W16_MOD_ALT) w16_host_key_event(VK_MENU, 0);
  if (modifiers & W16_MOD_CTRL) w16_host_key_event(VK_CONTROL, 0);
  if (modifiers & W16_MOD_SHIFT) w16_host_key_event(VK_SHIFT, 0);
}

// Works byte by byte on the ANSI text. A character that has a key is typed as a full press and
// release, with Shift if needed; the rest are pushed as bare characters with no key events.
void w16_host_type(const char* utf8) {
  if (!utf8) return;
  std::string ansi = cp::utf8_to_ansi(utf8);
  for (char c : ansi) {
    UINT vk;
    bool shift;
    if (user::key_for_char(uint8_t(c), &vk, &shift)) {
      w16_host_key(vk, shift ? W16_MOD_SHIFT : 0);
    } else {
      user::RawInput in;
      in.kind = user::RawInput::Char;
      in.ch = uint8_t(c);
      user::push_input(in);
    }
  }
}

// A single callback is kept, so a new one replaces the last and null switches it off. The data
// pointer is handed back as given and must stay valid for the callback.
void w16_host_on_modal(W16ModalCallback callback, void* data) {
  state().modal = callback;
  state().modal_data = data;
}

void w16_host_on_clock(W16ClockCallback callback, void* data) {
  state().clock = callback;
  state().clock_data = data;
}

void w16_host_on_idle(W16IdleCallback callback, void* data) {
  state().idle = callback;
  state().idle_data = data;
}

DWORD w16_host_pixel(int x, int y) {
  backend();
  cairo_surface_t* s = user::composed_screen();
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  if (x < 0 || y < 0 || x >= w || y >= h) return 0xFFFFFFFFu;
  const uint8_t* row = cairo_image_surface_get_data(s) + size_t(y) * cairo_image_surface_get_stride(s);
  uint32_t px;
  memcpy(&px, row + size_t(x) * 4, 4);
  // Swaps red and blue to make a COLORREF: 0x00112233 becomes 0x00332211. The top byte is always
  // zero here, so the 0xFFFFFFFF returned for points outside the screen cannot be a colour.
  return ((px >> 16) & 0xFF) | (px & 0xFF00) | ((px & 0xFF) << 16);
}

int w16_host_save_png(const char* path) {
  if (!path) return 0;
  backend();
  return cairo_surface_write_to_png(user::composed_screen(), path) == CAIRO_STATUS_SUCCESS;
}

DWORD w16_host_wake_count(void) { return backend().wakes(); }

// Tells what the last show_screen_as_windows_are() decided; a window shown since then counts only
// after the next present.
int w16_host_screen_shown(void) {
  backend();
  return state().screen_shown ? 1 : 0;
}

// Asks every top-level window first and ends nothing until all have agreed. On a refusal, those
// that had agreed are told with FALSE that the session goes on.
int w16_host_end_session(void) {
  // A copy, because the handlers may create or destroy windows during the loop; for the same
  // reason each handle is tested before use.
  std::vector<HWND> tops = user::desktop_window()->children;
  std::vector<HWND> agreed;
  for (HWND h : tops) {
    if (!IsWindow(h)) continue;
    if (!SendMessage(h, WM_QUERYENDSESSION, 0, 0)) {
      for (HWND a : agreed) SendMessage(a, WM_ENDSESSION, FALSE, 0);
      return 0;
    }
    agreed.push_back(h);
  }
  for (HWND h : agreed) SendMessage(h, WM_ENDSESSION, TRUE, 0);
  // Each program leaves the way it leaves when its windows close: their WM_DESTROY
  // handlers run, and WM_QUIT ends the message loops, inner modal loops first.
  for (HWND h : agreed)
    if (IsWindow(h)) DestroyWindow(h);
  // Covers programs whose windows post no quit themselves. The return value 1 means the end was
  // agreed, while the message loops have yet to see WM_QUIT.
  PostQuitMessage(0);
  return 1;
}
