// The SDL host: one window shows the whole screen, its mouse, keys and text go to the
// queue, its clipboard text is the host's, and closing it ends the session.
#include <w16/host.h>
#include <w16/host_drop.h>
#include <w16/winuser.h>

#include "host/session_pump.h"

#include "host/host_settings.h"
#include "kernel/codepage.h"
#include "kernel/io_watch.h"
#include "user/cursor.h"
#include "user/input.h"
#include "user/screen.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <cstdio>
#include <string>
#include <vector>

namespace w16::host {

namespace {

UINT vk_from_sdl(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return UINT('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return UINT('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return UINT(VK_F1 + (k - SDLK_F1));
  switch (k) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_QUOTE: return VK_OEM_7;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_HOME: return VK_HOME;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_END: return VK_END;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_UP: return VK_UP;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_1: return VK_NUMPAD1;
    case SDLK_KP_2: return VK_NUMPAD2;
    case SDLK_KP_3: return VK_NUMPAD3;
    case SDLK_KP_4: return VK_NUMPAD4;
    case SDLK_KP_5: return VK_NUMPAD5;
    case SDLK_KP_6: return VK_NUMPAD6;
    case SDLK_KP_7: return VK_NUMPAD7;
    case SDLK_KP_8: return VK_NUMPAD8;
    case SDLK_KP_9: return VK_NUMPAD9;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: return VK_MENU;
    case SDLK_RALT: return VK_MENU;
  }
  return 0;
}

// Keys whose character comes as SDL text input (a layout may put any character there).
bool makes_text(UINT vk) {
  return (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == VK_SPACE ||
         (vk >= VK_OEM_1 && vk <= VK_OEM_3) || (vk >= VK_OEM_4 && vk <= VK_OEM_7) ||
         (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE && vk != VK_SEPARATOR);
}

class SdlBackend : public Backend {
 public:
  bool open(const Settings& s) {
    // The layer composes the whole screen with cairo: SDL only copies it to the window, so
    // it shows it through the window's own surface and never loads a GL driver (under a
    // software GL that alone costs some 60 MB).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      fprintf(stderr, "w16: SDL cannot start: %s\n", SDL_GetError());
      return false;
    }
    scale_ = s.scale;
    width_ = s.width;
    height_ = s.height;
    window_ = SDL_CreateWindow("w16", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               s.width * s.scale, s.height * s.scale, SDL_WINDOW_HIDDEN);
    if (!window_) {
      fprintf(stderr, "w16: SDL cannot open a window: %s\n", SDL_GetError());
      return false;
    }
    if (!SDL_GetWindowSurface(window_)) {
      fprintf(stderr, "w16: SDL cannot draw: %s\n", SDL_GetError());
      return false;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11)
      display_fd_ = XConnectionNumber(info.info.x11.display);
    SDL_StartTextInput();
    return true;
  }

  ~SdlBackend() override {
    if (cursor_) SDL_FreeCursor(cursor_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool poll() override {
    bool any = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      any = true;
      handle(e);
    }
    io_watch::service();
    return serve_session(0) || any;
  }

  // Sleeps until the display, the session socket or an open serial port has something,
  // or until the deadline (the next timer or caret blink) and no longer: an idle program
  // does not wake at all.
  bool wait(int ms) override {
    SDL_Event e;
    if (SDL_PollEvent(&e)) {  // SDL has read everything the display sent so far
      handle(e);
      return true;
    }
    ++wakes_;
    std::vector<pollfd> fds;
    if (display_fd_ >= 0) fds.push_back({display_fd_, POLLIN, 0});
    if (session_fd() >= 0) fds.push_back({session_fd(), POLLIN, 0});
    io_watch::collect(fds);
    if (display_fd_ < 0 && fds.empty()) {
      int got = ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, ms);
      if (got) handle(e);
      return true;
    }
    if (display_fd_ >= 0) {
      ::poll(fds.data(), nfds_t(fds.size()), ms);
      serve_session(0);
      io_watch::service();
      if (SDL_PollEvent(&e)) handle(e);
      return true;
    }
    // A display whose connection cannot be watched: short slices, serving the socket and
    // the ports in between.
    constexpr int kSlice = 20;
    for (;;) {
      int slice = ms < 0 ? kSlice : (ms < kSlice ? ms : kSlice);
      if (SDL_WaitEventTimeout(&e, slice)) {
        handle(e);
        return true;
      }
      io_watch::service();
      if (serve_session(0)) return true;
      if (ms >= 0 && (ms -= slice) <= 0) return true;
      ++wakes_;
    }
  }

  DWORD now() override { return SDL_GetTicks(); }

  void present() override {
    if (!shown_) return;  // drawn in full when shown
    show_title();
    if (!user::screen_dirty() && !exposed_) return;
    exposed_ = false;
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) return;
    cairo_surface_t* s = user::composed_screen();
    cairo_surface_flush(s);
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormatFrom(
        cairo_image_surface_get_data(s), cairo_image_surface_get_width(s),
        cairo_image_surface_get_height(s), 32, cairo_image_surface_get_stride(s),
        SDL_PIXELFORMAT_XRGB8888);
    if (!screen) return;
    if (scale_ == 1) {
      SDL_BlitSurface(screen, nullptr, target, nullptr);
    } else {
      SDL_Rect all{0, 0, width_ * scale_, height_ * scale_};
      SDL_BlitScaled(screen, nullptr, target, &all);  // nearest pixel: whole pixels, however large
    }
    SDL_FreeSurface(screen);
    SDL_UpdateWindowSurface(window_);
  }

  void show_screen(bool shown) override {
    shown_ = shown;
    if (shown) {
      exposed_ = true;
      SDL_ShowWindow(window_);
    } else {
      SDL_HideWindow(window_);
    }
  }

  void raise() override {
    if (!shown_) return;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    // Without a window manager raising gives no keyboard; with one, this asks it politely.
    SDL_SetWindowInputFocus(window_);
  }

  DWORD wakes() override { return wakes_; }

  void cursor_changed() override {
    SDL_ShowCursor(user::cursor_show_count() < 0 ? SDL_DISABLE : SDL_ENABLE);
    const user::CursorImage* img = user::cursor_image(user::current_cursor());
    if (!img) return;
    // Windows: AND 1 XOR 0 shows the screen, 0 0 black, 0 1 white, 1 1 inverts.
    // SDL: mask 0 data 0 shows the screen, 1 1 black, 1 0 white, 0 1 inverts.
    Uint8 data[128], mask[128];
    for (int i = 0; i < 128; ++i) {
      mask[i] = Uint8(~img->and_mask[i]);
      data[i] = Uint8(~(img->and_mask[i] ^ img->xor_mask[i]));
    }
    SDL_Cursor* c = SDL_CreateCursor(data, mask, 32, 32, img->hot_x, img->hot_y);
    if (!c) return;
    SDL_SetCursor(c);
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = c;
  }

  bool set_clipboard_text(const std::string& utf8) override {
    return SDL_SetClipboardText(utf8.c_str()) == 0;
  }

  bool clipboard_text(std::string& utf8) override {
    if (!SDL_HasClipboardText()) return false;
    char* t = SDL_GetClipboardText();
    if (!t) return false;
    utf8 = t;
    SDL_free(t);
    return true;
  }

 private:
  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        // Closing the one window comes as its close event and then as SDL_QUIT: the session
        // is asked to end once.
        w16_host_end_session();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          exposed_ = true;
        break;
      case SDL_DROPBEGIN:
        dropped_.clear();
        dropping_ = true;
        break;
      case SDL_DROPFILE:
        if (e.drop.file) {
          dropped_.emplace_back(e.drop.file);
          SDL_free(e.drop.file);
        }
        if (!dropping_) drop();
        break;
      case SDL_DROPCOMPLETE:
        dropping_ = false;
        drop();
        break;
      case SDL_MOUSEMOTION:
        mouse(e.motion.x, e.motion.y, 0, false);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int b = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2
                : e.button.button == SDL_BUTTON_MIDDLE ? 3 : 0;
        if (!b) break;
        // A drag that leaves the SDL window still reaches the layer.
        buttons_ += e.type == SDL_MOUSEBUTTONDOWN ? 1 : -1;
        if (buttons_ < 0) buttons_ = 0;
        SDL_CaptureMouse(buttons_ > 0 ? SDL_TRUE : SDL_FALSE);
        mouse(e.button.x, e.button.y, b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        UINT vk = vk_from_sdl(e.key.keysym.sym);
        if (!vk) break;
        user::RawInput in;
        in.kind = user::RawInput::Key;
        in.vk = vk;
        in.down = e.type == SDL_KEYDOWN;
        in.scan = user::scan_code_for(vk, &in.extended);
        if (e.key.keysym.sym == SDLK_RCTRL || e.key.keysym.sym == SDLK_RALT ||
            e.key.keysym.sym == SDLK_KP_ENTER)
          in.extended = true;
        in.text_follows = makes_text(vk);
        in.time = e.key.timestamp;
        user::push_input(in);
        break;
      }
      case SDL_TEXTINPUT: {
        SDL_Keymod mods = SDL_GetModState();
        bool alt_gr = (mods & KMOD_MODE) || ((mods & KMOD_RALT) && !(mods & KMOD_LALT));
        if ((mods & (KMOD_CTRL | KMOD_LALT)) && !alt_gr) break;  // TranslateMessage makes these
        for (char c : cp::utf8_to_ansi(e.text.text)) {
          user::RawInput in;
          in.kind = user::RawInput::Char;
          in.ch = uint8_t(c);
          user::push_input(in);
        }
        break;
      }
    }
  }

  // Files dropped on the SDL window go to the window under the mouse, all in one message.
  void drop() {
    if (dropped_.empty()) return;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    std::vector<const char*> paths;
    for (const std::string& p : dropped_) paths.push_back(p.c_str());
    w16_host_drop_files(x / scale_, y / scale_, paths.data(), int(paths.size()));
    dropped_.clear();
  }

  // The SDL window's title follows the active window's.
  void show_title() {
    HWND a = GetActiveWindow();
    char text[128] = "";
    if (a) GetWindowText(a, text, sizeof text);
    std::string title = cp::ansi_to_utf8(text);
    if (title.empty()) title = "w16";
    if (title == title_) return;
    title_ = title;
    SDL_SetWindowTitle(window_, title.c_str());
  }

  void mouse(int x, int y, int button, bool down) {
    user::RawInput in;
    in.kind = user::RawInput::Mouse;
    in.x = x / scale_;
    in.y = y / scale_;
    in.button = button;
    in.down = down;
    user::push_input(in);
  }

  SDL_Window* window_ = nullptr;
  SDL_Cursor* cursor_ = nullptr;
  int scale_ = 1;
  int width_ = 0;
  int height_ = 0;
  int display_fd_ = -1;  // the X connection, watched together with the session socket
  DWORD wakes_ = 0;
  int buttons_ = 0;
  bool exposed_ = true;
  bool shown_ = false;  // the window starts hidden until a top-level window is visible
  std::string title_;
  std::vector<std::string> dropped_;
  bool dropping_ = false;
};

}  // namespace

std::unique_ptr<Backend> make_sdl_backend(const Settings& settings) {
  auto b = std::make_unique<SdlBackend>();
  if (!b->open(settings)) return nullptr;
  return b;
}

}  // namespace w16::host
