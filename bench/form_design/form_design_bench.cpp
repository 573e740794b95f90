// The form design window on the headless screen with 125 fields and 125 texts. Each
// benchmark reports "of_frame": its time as a share of one 60 Hz frame (16.7 ms).
#include <w16/host.h>
#include <w16/windows.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "db_context.h"
#include "design_window.h"
#include "layout_editing.h"
#include "module_state.h"
#include "rulers.h"
#include "window_procs.h"

using namespace kvdbmn;

namespace {

constexpr double kFrameSeconds = 1.0 / 60;

LRESULT hostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_SIZE) {
    arrangeRulers(w, GetDlgItem(w, kDesignWindowId));
    return 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

// One form for all benchmarks: 125 fields in five columns, a text before each.
struct Form {
  HWND host = 0, designer = 0;
  Form() {
    W16ScreenSettings screen{1024, 768, 96, 96, 0, 0};
    w16_host_start(W16_HOST_HEADLESS, &screen);
    createHandleBitmap();
    initContext();
    for (int i = 0; i < 125; ++i) {
      const int16_t x = int16_t(360 + (i % 5) * 2160), y = int16_t(360 + (i / 5) * 540);
      char name[12];
      std::snprintf(name, sizeof name, "FIELD%03d", i);
      addField(kCharacter, name, "", 8, RECT{int16_t(x + 900), y, int16_t(x + 2000), int16_t(y + 375)}, 0);
      addTextObject(formTextHead(), &dbContext().textObjects, "Label text", RECT{x, y, int16_t(x + 880), int16_t(y + 375)},
                    0, 0);
    }
    WNDCLASS wc{};
    wc.lpfnWndProc = hostProc;
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "BenchHost";
    RegisterClass(&wc);
    WNDCLASS design{};
    design.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    design.lpfnWndProc = DEFALTERWNDPROC;
    design.hCursor = LoadCursor(0, IDC_ARROW);
    design.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    design.lpszClassName = "dbdefwin";
    RegisterClass(&design);
    host = CreateWindow("BenchHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
    gridSettings().horizontalRuler = gridSettings().verticalRuler = true;
    designer = createDefinitionWindow(host);
    w16_host_pump();
  }
};

Form& form() {
  static Form f;
  return f;
}

void report(benchmark::State& state, double seconds) {
  state.counters["of_frame"] = benchmark::Counter(seconds / kFrameSeconds / double(state.iterations()));
}

void BM_RepaintFullForm(benchmark::State& state) {
  Form& f = form();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    InvalidateRect(f.designer, nullptr, TRUE);
    UpdateWindow(f.designer);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  report(state, seconds);
}
BENCHMARK(BM_RepaintFullForm)->Unit(benchmark::kMillisecond);

// A field pressed (it moves at once) and the mouse moved one step back and forth.
void BM_DragStep(benchmark::State& state) {
  Form& f = form();
  const POINT at{1600, 500};
  layoutButtonDown(f.designer, at);
  double seconds = 0;
  int16_t dx = 15;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    layoutMouseMove(f.designer, POINT{int16_t(at.x + dx), at.y});
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    dx = dx ? 0 : 15;
  }
  report(state, seconds);
  layoutButtonUp(f.designer, at);
  w16_host_pump();
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

// One line down or back up, with the exposed strip and the ruler repainted.
void BM_ScrollWithRuler(benchmark::State& state) {
  Form& f = form();
  double seconds = 0;
  bool down = true;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    SendMessage(f.designer, WM_VSCROLL, down ? SB_LINEDOWN : SB_LINEUP, 0);
    UpdateWindow(f.designer);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    down = !down;
  }
  report(state, seconds);
}
BENCHMARK(BM_ScrollWithRuler)->Unit(benchmark::kMillisecond);

// The ruler alone repainted after a scroll.
void BM_RulerRepaint(benchmark::State& state) {
  Form& f = form();
  (void)f;
  double seconds = 0;
  int offset = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    setRulerOffset(true, offset);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    offset = offset ? 0 : 8;
  }
  report(state, seconds);
}
BENCHMARK(BM_RulerRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

