// The SDL host on a real (virtual) display: a click through SDL reaches a window, and the
// picture in the SDL window is the screen the layer composed.
#include <gtest/gtest.h>

#include <w16/host.h>
#include <w16/windows.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

int g_clicks = 0;
int g_drops = 0;
HBRUSH g_brush = 0;

LRESULT click_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DROPFILES) {
    ++g_drops;
    return 0;
  }
  if (m == WM_LBUTTONDOWN) {
    ++g_clicks;
    g_brush = CreateSolidBrush(RGB(0, 0, 255));
    SetClassWord(h, GCW_HBRBACKGROUND, g_brush);
    InvalidateRect(h, nullptr, TRUE);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

SDL_Window* sdl_window() {
  for (Uint32 id = 1; id < 16; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  return nullptr;
}

// A pixel of what the SDL window shows, as 0xRRGGBB.
Uint32 shown_pixel(int x, int y) {
  SDL_Surface* s = SDL_GetWindowSurface(sdl_window());
  if (!s) return 0xFFFFFFFFu;
  Uint32 raw = 0;
  SDL_LockSurface(s);
  memcpy(&raw, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
         s->format->BytesPerPixel);
  SDL_UnlockSurface(s);
  Uint8 r, g, b;
  SDL_GetRGB(raw, s->format, &r, &g, &b);
  return Uint32(r) << 16 | Uint32(g) << 8 | b;
}

void push_button(int x, int y, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

// Pumps for real: the SDL host's clock is real time.
void settle() {
  for (int i = 0; i < 20; ++i) {
    w16_host_pump();
    SDL_Delay(5);
  }
}

// The SDL host starts once per process: the tests share its window.
bool start_sdl() {
  static W16ScreenSettings s{640, 480, 96, 96, 0, 1};
  static int started = w16_host_start(W16_HOST_SDL, &s);
  return started != 0;
}

bool on_sdl_display() {
  const char* host = getenv("W16_HOST");
  const char* display = getenv("DISPLAY");
  return host && strcmp(host, "sdl") == 0 && display && *display;
}

TEST(SdlHostChild, AnIdleProgramSleepsUntilItsTimer) {
  if (!on_sdl_display()) GTEST_SKIP() << "runs as the w16_sdl_host test";
  // A program of its own: it takes part in the session, whose socket the host watches too.
  std::string program = std::string(getenv("KV_PROGRAM_DIR")) + "/w16idle --w16-host=sdl";
  FILE* out = popen(program.c_str(), "r");
  ASSERT_TRUE(out);
  char line[64] = "";
  ASSERT_TRUE(fgets(line, sizeof line, out));
  EXPECT_EQ(pclose(out), 0);
  unsigned long wakes = 0;
  ASSERT_EQ(sscanf(line, "wakes %lu", &wakes), 1) << line;
  // A second and a half with one timer: one sleep until it falls due, and perhaps one for
  // a late event of the display, not one every few milliseconds.
  EXPECT_LE(wakes, 3u);
}

TEST(SdlHostChild, BringingAWindowToTheFrontGivesTheHostWindowTheKeyboard) {
  if (!on_sdl_display()) GTEST_SKIP() << "runs as the w16_sdl_host test";
  ASSERT_TRUE(start_sdl());
  SDL_Window* host_window = sdl_window();
  ASSERT_TRUE(host_window);
  HWND w = CreateWindow("EDIT", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, 0, 0, 0,
                        nullptr);
  ASSERT_TRUE(w);
  settle();
  // Another program's window takes the keyboard, as the second start's terminal would.
  SDL_Window* other = SDL_CreateWindow("other", 0, 0, 100, 100, 0);
  ASSERT_TRUE(other);
  SDL_RaiseWindow(other);
  SDL_SetWindowInputFocus(other);
  for (int i = 0; i < 50 && SDL_GetKeyboardFocus() != other; ++i) settle();
  ASSERT_EQ(SDL_GetKeyboardFocus(), other);
  // The way a second start hands over: the running program's window is brought up.
  BringWindowToTop(w);
  for (int i = 0; i < 50 && SDL_GetKeyboardFocus() != host_window; ++i) settle();
  EXPECT_EQ(SDL_GetKeyboardFocus(), host_window);
  SDL_DestroyWindow(other);
  DestroyWindow(w);
  settle();
}

// Last: it ends the session.
TEST(SdlHostChild, AClickReachesTheWindowAndTheScreenIsShown) {
  const char* host = getenv("W16_HOST");
  if (!host || strcmp(host, "sdl") != 0) GTEST_SKIP() << "runs as the w16_sdl_host test";
  const char* display = getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display and no xvfb-run";
  ASSERT_TRUE(start_sdl());
  ASSERT_EQ(w16_host_kind(), W16_HOST_SDL);
  WNDCLASS wc{};
  wc.lpfnWndProc = click_proc;
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszClassName = "SdlClick";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND w = CreateWindow("SdlClick", "SDL", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, 0, 0, 0,
                        nullptr);
  ASSERT_TRUE(w);
  settle();
  EXPECT_EQ(w16_host_pixel(150, 150), GetSysColor(COLOR_WINDOW));

  push_button(150, 150, true);
  push_button(150, 150, false);
  settle();
  EXPECT_EQ(g_clicks, 1);
  EXPECT_EQ(w16_host_pixel(150, 150), RGB(0, 0, 255));

  // What SDL shows is the layer's screen, drawn without any GL driver loaded.
  ASSERT_TRUE(sdl_window());
  EXPECT_EQ(shown_pixel(150, 150), 0x0000FFu);
  COLORREF bg = GetSysColor(COLOR_BACKGROUND);
  EXPECT_EQ(shown_pixel(10, 10),
            Uint32(GetRValue(bg)) << 16 | Uint32(GetGValue(bg)) << 8 | GetBValue(bg));
  EXPECT_EQ(SDL_GetRenderer(sdl_window()), nullptr);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) EXPECT_EQ(line.find("libGL"), std::string::npos) << line;

  // Files dropped on the SDL window reach the window under the mouse.
  SetWindowLong(w, GWL_EXSTYLE, GetWindowLong(w, GWL_EXSTYLE) | WS_EX_ACCEPTFILES);
  for (Uint32 id = 1; id < 16; ++id)
    if (SDL_Window* win = SDL_GetWindowFromID(id)) SDL_WarpMouseInWindow(win, 150, 150);
  settle();
  std::string file = std::string(getenv("W16_HOME")) + "/dropped.txt";
  FILE* made = fopen(file.c_str(), "w");
  ASSERT_TRUE(made);
  fclose(made);
  SDL_Event drop{};
  drop.type = SDL_DROPBEGIN;
  SDL_PushEvent(&drop);
  drop.type = SDL_DROPFILE;
  drop.drop.file = SDL_strdup(file.c_str());
  SDL_PushEvent(&drop);
  drop.type = SDL_DROPCOMPLETE;
  drop.drop.file = nullptr;
  SDL_PushEvent(&drop);
  settle();
  EXPECT_EQ(g_drops, 1);

  // Closing the SDL window ends the session: the window goes and WM_QUIT comes.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(w16_host_pump(), 0);
  EXPECT_FALSE(IsWindow(w));
  MSG m;
  EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
}

}  // namespace
