// The terminal's output routine on screen memory: bytes a second on an 8 MB stream of
// what a host sends: lines of text ending in CR LF, TABs, cursor moves and erases. Its
// peer is libvterm, an independent terminal library, reading the same bytes in the same
// 2 KB pieces into its own 25 x 80 screen of cells (the same work: parse the controls,
// move the cursor, store and erase cells), the two sides alternating in each iteration.
#include <benchmark/benchmark.h>

#include "../common/paired_timing.h"

#include <cstdint>
#include <string>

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

void BM_OutputBytes(benchmark::State& state) {
  const std::string stream = hostStream(8u << 20);
  kvterm::TerminalScreen screen;
  kvterm::OutputOptions options;
  options.emulation = int16_t(state.range(0));
  // The tick hands the routine what it read, up to 2 KB at a time.
  auto ours = [&] {
    kvterm::resetScreen(screen);
    for (size_t at = 0; at < stream.size(); at += 2048) {
      const size_t n = std::min<size_t>(2048, stream.size() - at);
      auto effects = kvterm::outputBytes(screen, reinterpret_cast<const uint8_t*>(stream.data()) + at, n, options);
      benchmark::DoNotOptimize(effects);
    }
  };
#ifdef KV_HAVE_VTERM
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 0);
  VTermScreen* cells = vterm_obtain_screen(vt);
  auto peer = [&] {
    vterm_screen_reset(cells, 1);
    for (size_t at = 0; at < stream.size(); at += 2048) {
      const size_t n = std::min<size_t>(2048, stream.size() - at);
      benchmark::DoNotOptimize(vterm_input_write(vt, stream.data() + at, n));
    }
  };
  kvbench::PairedTiming timing;
  for (auto _ : state) timing.round(ours, peer);
  timing.report(state, "libvterm");
  vterm_free(vt);
#else
  for (auto _ : state) ours();
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
#endif
}
BENCHMARK(BM_OutputBytes)->Arg(kvterm::kAnsi)->Arg(kvterm::kVt102)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
