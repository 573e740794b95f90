// A program that does nothing for a while: a window, one timer of a second and a half,
// then it prints how often the host slept in between and ends. Started by the SDL host's
// test, which reads the count.
#include <w16/host.h>
#include <w16/windows.h>

#include <cstdio>

namespace {

DWORD g_at_start = 0;

LRESULT idle_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER) {
    KillTimer(hwnd, 1);
    printf("wakes %lu\n", static_cast<unsigned long>(w16_host_wake_count() - g_at_start));
    fflush(stdout);
    DestroyWindow(hwnd);
    return 0;
  }
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

extern "C" int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASS wc{};
  wc.lpfnWndProc = idle_proc;
  wc.hInstance = instance;
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszClassName = "W16Idle";
  if (!RegisterClass(&wc)) return 1;
  HWND w = CreateWindow("W16Idle", "Idle", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, 0,
                        0, instance, nullptr);
  if (!w) return 1;
  // Everything the start drew is shown first; from here on nothing is due but the timer.
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  g_at_start = w16_host_wake_count();
  SetTimer(w, 1, 1500, nullptr);
  while (GetMessage(&m, 0, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return 0;
}
