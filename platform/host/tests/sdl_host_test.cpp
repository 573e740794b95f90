// The SDL host on a real (virtual) display: a click through SDL reaches a window, and the
// picture in the SDL window is the screen the layer composed.
#include <gtest/gtest.h>

#include <w16/host.h>
#include <w16/windows.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

SDL_Renderer* sdl_renderer() {
  for (Uint32 id = 1; id < 16; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id))
      if (SDL_Renderer* r = SDL_GetRenderer(w)) return r;
  return nullptr;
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

TEST(SdlHost, AClickReachesTheWindowAndTheScreenIsShown) {
  const char* host = getenv("W16_HOST");
  if (!host || strcmp(host, "sdl") != 0) GTEST_SKIP() << "runs as the w16_sdl_host test";
  const char* display = getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display and no xvfb-run";
  W16ScreenSettings s{640, 480, 96, 96, 0, 1};
  ASSERT_TRUE(w16_host_start(W16_HOST_SDL, &s));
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

  // What SDL shows is the layer's screen.
  SDL_Renderer* r = sdl_renderer();
  ASSERT_TRUE(r);
  Uint32 px[1] = {0};
  SDL_Rect one{150, 150, 1, 1};
  ASSERT_EQ(SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_XRGB8888, px, 4), 0);
  EXPECT_EQ(px[0] & 0xFFFFFF, 0x0000FFu);
  SDL_Rect desk{10, 10, 1, 1};
  ASSERT_EQ(SDL_RenderReadPixels(r, &desk, SDL_PIXELFORMAT_XRGB8888, px, 4), 0);
  COLORREF bg = GetSysColor(COLOR_BACKGROUND);
  EXPECT_EQ(px[0] & 0xFFFFFF,
            Uint32(GetRValue(bg)) << 16 | Uint32(GetGValue(bg)) << 8 | GetBValue(bg));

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
