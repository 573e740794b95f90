// The terminal's output routine with its window: the same 8 MB stream as the screen
// memory benchmark, handed over 2 KB at a time as the intake does and each time painted
// (the changed rows, or the whole window after a scroll) in the headless host; beside it
// libvterm, an independent terminal library, on the same bytes into its own screen.
#include <benchmark/benchmark.h>

#include <w16/host.h>
#include <w16/windows.h>

#include <cstdint>
#include <string>

#include "term_module.h"
#include "terminal_screen.h"

#ifdef KV_HAVE_VTERM
#include <vterm.h>
#endif

namespace {

std::string hostStream(size_t size) {
  std::string s;
  s.reserve(size + 256);
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  while (s.size() < size) {
    switch (next() % 10) {
      case 0:
        s += "\033[" + std::to_string(1 + next() % 25) + ";" + std::to_string(1 + next() % 80) + "H";
        break;
      case 1:
        s += next() % 2 ? "\033[K" : "\033[J";
        break;
      case 2:
        s += "name\tvalue\tmore\r\n";
        break;
      default: {
        const int length = int(next() % 70);
        for (int i = 0; i < length; ++i) s += char('a' + next() % 26);
        s += "\r\n";
      }
    }
  }
  return s;
}

const std::string& stream() {
  static const std::string s = hostStream(8u << 20);
  return s;
}

void BM_PaintedOutput(benchmark::State& state) {
  w16_host_start(W16_HOST_HEADLESS, nullptr);
  static HWND window = 0;
  if (!window) {
    WNDCLASS wc{};
    wc.lpfnWndProc = TTYWNDPROC;
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "ttyWnd";
    RegisterClass(&wc);
    window = CreateWindow("ttyWnd", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, 660, 420, 0, 0, 0,
                          nullptr);
    kvterm::moduleState().screen = window;
    w16_host_pump();
  }
  const std::string& s = stream();
  for (auto _ : state) {
    for (size_t at = 0; at < s.size(); at += 2048) {
      const size_t n = std::min<size_t>(2048, s.size() - at);
      kvterm::putBytes(reinterpret_cast<const uint8_t*>(s.data()) + at, n);
      UpdateWindow(window);
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}
BENCHMARK(BM_PaintedOutput)->Unit(benchmark::kMillisecond);

#ifdef KV_HAVE_VTERM
void BM_Libvterm(benchmark::State& state) {
  const std::string& s = stream();
  for (auto _ : state) {
    VTerm* vt = vterm_new(25, 80);
    vterm_set_utf8(vt, 0);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    for (size_t at = 0; at < s.size(); at += 2048) {
      const size_t n = std::min<size_t>(2048, s.size() - at);
      vterm_input_write(vt, s.data() + at, n);
    }
    vterm_free(vt);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}
BENCHMARK(BM_Libvterm)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
