// A 1 MB stream fed to a running script 160 bytes a tick (the most one tick takes in), the
// script stepped after each tick, with sixteen match strings that never match against none.
#include <benchmark/benchmark.h>

#include "script_language.h"

#include <string>
#include <vector>

namespace {

void BM_ScriptIntake(benchmark::State& state) {
  const bool sixteen = state.range(0) != 0;
  std::string text;
  if (sixteen)
    for (int i = 1; i <= 16; ++i) text += "MATCHSTR " + std::to_string(i) + " 1 NEVER SEEN " + std::to_string(i) + "\n";
  std::vector<uint8_t> stream(1 << 20);
  for (size_t i = 0; i < stream.size(); ++i) stream[i] = uint8_t('a' + i % 23);
  for (auto _ : state) {
    kvterm::ScriptHost host;
    uint32_t ms = 0;
    host.milliseconds = [&] { return ms; };
    kvterm::Script script(std::vector<uint8_t>(text.begin(), text.end()), host, 2400, 0, 8, 1, "", "");
    for (int i = 0; i < 20; ++i) script.step();  // the MATCHSTR lines
    for (size_t at = 0; at < stream.size(); at += 160) {
      for (size_t i = at; i < at + 160 && i < stream.size(); ++i) script.matchByte(stream[i]);
      script.step();
      ms += 100;
    }
    benchmark::DoNotOptimize(script.state());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}
BENCHMARK(BM_ScriptIntake)->ArgName("sixteen")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
