// The window manager's costs: a SendMessage, a PostMessage taken back by GetMessage and
// dispatched, and a full repaint of a screen of 200 child windows, composed.
#include <benchmark/benchmark.h>

#include <w16/host.h>
#include <w16/windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

LRESULT quick_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER) return l + 1;
  return DefWindowProc(h, m, w, l);
}

LRESULT cell_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT rc;
    GetClientRect(h, &rc);
    InflateRect(&rc, -2, -2);
    FrameRect(dc, &rc, HBRUSH(GetStockObject(BLACK_BRUSH)));
    TextOut(dc, 4, 4, "Cell", 4);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

void setup() {
  static bool done = false;
  if (done) return;
  done = true;
  W16ScreenSettings s{1024, 768, 96, 96, 0, 1};
  w16_host_start(W16_HOST_HEADLESS, &s);
  WNDCLASS wc{};
  wc.lpfnWndProc = quick_proc;
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszClassName = "BenchQuick";
  RegisterClass(&wc);
  wc.lpfnWndProc = cell_proc;
  wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  wc.lpszClassName = "BenchCell";
  RegisterClass(&wc);
}

void BM_SendMessage(benchmark::State& state) {
  setup();
  HWND w = CreateWindow("BenchQuick", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  LPARAM n = 0;
  for (auto _ : state) n = SendMessage(w, WM_USER, 0, n);
  benchmark::DoNotOptimize(n);
  state.SetItemsProcessed(state.iterations());
  DestroyWindow(w);
}
BENCHMARK(BM_SendMessage);

void BM_PostAndGetMessage(benchmark::State& state) {
  setup();
  HWND w = CreateWindow("BenchQuick", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  MSG m;
  for (auto _ : state) {
    PostMessage(w, WM_USER, 0, 1);
    GetMessage(&m, 0, 0, 0);
    DispatchMessage(&m);
  }
  state.SetItemsProcessed(state.iterations());
  DestroyWindow(w);
}
BENCHMARK(BM_PostAndGetMessage);

void BM_RepaintScreenOf200Children(benchmark::State& state) {
  setup();
  HWND top = CreateWindow("BenchQuick", "Grid", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                          0, 0, 1024, 768, 0, 0, 0, nullptr);
  RECT rc;
  GetClientRect(top, &rc);
  int cw = rc.right / 20, ch = rc.bottom / 10;
  for (int i = 0; i < 200; ++i)
    CreateWindow("BenchCell", "", WS_CHILD | WS_VISIBLE, (i % 20) * cw, (i / 20) * ch, cw, ch, top,
                 HMENU(i + 1), 0, nullptr);
  w16_host_pump();
  for (auto _ : state) {
    RedrawWindow(top, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    w16_host_pump();
    benchmark::DoNotOptimize(w16_host_pixel(512, 384));
  }
  state.SetItemsProcessed(state.iterations());
  DestroyWindow(top);
}
BENCHMARK(BM_RepaintScreenOf200Children)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string home = (std::filesystem::temp_directory_path() / "w16bench.XXXXXX").string();
  if (mkdtemp(home.data())) setenv("W16_HOME", home.c_str(), 1);
  setenv("W16_HOST", "headless", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return 0;
}
