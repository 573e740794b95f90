// Formatting and parsing of numbers through KVUTIL's engine. The formats that have a
// standard peer (General: snprintf "%.10g" and std::to_chars general 10; two decimals:
// "%.2f" and std::to_chars fixed 2) are timed against it in alternation, on the values for
// which both write exactly the same characters; the other formats are timed alone. The
// parser is timed against strtod on texts both read to the same value.
#include <kvutil.h>
#include <w16/windows.h>

#include "../common/paired_timing.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// Times KVUTIL's number formatter and parser over a million generated numbers. values and
// serial_days build their lists once and share them by reference. run_format times one format tag
// alone, whereas the peer benchmarks first pick the inputs on which both sides agree, outside the
// timed loop, and then run the whole selection in each round. main loads the library and its
// formats before any of this, because even the selection calls the formatter.
constexpr size_t kValues = 1000000;
// The most inputs a peer benchmark takes; the selection stops there or when the values run out.
constexpr size_t kCompared = 100000;

// The exponent, not the number, is uniform, so small and large magnitudes are equally common: an
// exponent of 3 gives 1000, or -1000 for about one value in four. The fixed seed repeats the
// random sequence from run to run.
const std::vector<double>& values() {
  static const std::vector<double> v = [] {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> magnitude(-6, 12);
    std::vector<double> out(kValues);
    for (double& x : out) x = std::pow(10.0, magnitude(random)) * (random() % 4 == 0 ? -1 : 1);
    return out;
  }();
  return v;
}

// Day numbers with fractions, spread over 73000 days, which is 200 years of 365 days.
const std::vector<double>& serial_days() {
  static const std::vector<double> v = [] {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> day(1, 73000);
    std::vector<double> out(kValues);
    for (double& x : out) x = day(random);
    return out;
  }();
  return v;
}

void run_format(benchmark::State& state, const std::vector<double>& v) {
  const long tag = state.range(0);
  size_t i = 0;
  for (auto _ : state) {
    // A copy is passed, so the shared list stays as it is whatever the call does through the
    // pointer.
    double x = v[i];
    benchmark::DoNotOptimize(_NFPARSENUMBERTYPE(tag, 0, &x, 0, 0, 0));
    // One number is formatted per iteration and the list starts over at its end, so any iteration
    // count works.
    if (++i == v.size()) i = 0;
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_Format(benchmark::State& state) { run_format(state, values()); }
void BM_FormatDate(benchmark::State& state) { run_format(state, serial_days()); }

// One format described three times: as KVUTIL's tag, for snprintf and for std::to_chars. The three
// must mean the same text, or agreeing finds too few values.
struct Peer {
  long tag;
  const char* printf_format;
  std::chars_format form;
  int precision;
};

constexpr Peer kGeneral{1, "%.10g", std::chars_format::general, 10};
constexpr Peer kTwoDecimals{7, "%.2f", std::chars_format::fixed, 2};

std::string to_chars_text(double x, const Peer& p) {
  char buffer[512];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, x, p.form, p.precision);
  // to_chars writes no terminator, so the string ends at the returned pointer. The buffer is
  // ample: even -1000000000000.00 takes only 17 characters.
  return std::string(buffer, r.ptr);
}

// The values whose text in the format is exactly what both peers write.
std::vector<double> agreeing(const Peer& p) {
  std::vector<double> out;
  char buffer[512];
  for (double x : values()) {
    std::snprintf(buffer, sizeof buffer, p.printf_format, x);
    const char* ours = _NFPARSENUMBERTYPE(p.tag, 0, &x, 0, 0, 0);
    // All three texts must match. For -0.004 with two decimals, snprintf writes "-0.00"; if the
    // formatter wrote "0.00", the value would be left out.
    if (std::strcmp(ours, buffer) == 0 && to_chars_text(x, p) == buffer) out.push_back(x);
    if (out.size() == kCompared) break;
  }
  return out;
}

void BM_FormatAgainstPeers(benchmark::State& state, Peer p) {
  const std::vector<double> v = agreeing(p);
  // With under 1000 values the comparison says too little, so the benchmark reports an error
  // instead of a time.
  if (v.size() < 1000) {
    state.SkipWithError("too few values on which the format and its peers agree");
    return;
  }
  char buffer[512];
  auto ours = [&] {
    for (double x : v) benchmark::DoNotOptimize(_NFPARSENUMBERTYPE(p.tag, 0, &x, 0, 0, 0));
  };
  // The formatter is timed anew against each peer, so each comparison has its own figures from the
  // same rounds.
  kvbench::PairedTiming with_snprintf, with_to_chars;
  for (auto _ : state) {
    with_snprintf.round(ours, [&] {
      for (double x : v) benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, p.printf_format, x));
    });
    with_to_chars.round(ours, [&] {
      for (double x : v) benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof buffer, x, p.form, p.precision).ptr);
    });
  }
  with_snprintf.report(state, "snprintf");
  with_to_chars.report(state, "to_chars");
  state.counters["values"] = double(v.size());
}

// Texts that _PARSENUMERIC and strtod both read, to the same value.
std::vector<std::string> parse_texts() {
  std::vector<std::string> out;
  char buffer[64];
  for (double x : values()) {
    // Six decimals cut the number, which doesn't matter: both parsers read this text, and the
    // original value isn't compared.
    std::snprintf(buffer, sizeof buffer, "%.6f", x);
    double ours = 0;
    // A text counts only if _PARSENUMERIC returns nonzero and the two results are exactly equal,
    // with no tolerance.
    if (_PARSENUMERIC(buffer, &ours) && ours == std::strtod(buffer, nullptr)) out.emplace_back(buffer);
    if (out.size() == kCompared) break;
  }
  return out;
}

void BM_ParseAgainstStrtod(benchmark::State& state) {
  const std::vector<std::string> t = parse_texts();
  if (t.size() < 1000) {
    state.SkipWithError("too few texts that both parsers read alike");
    return;
  }
  kvbench::PairedTiming timing;
  for (auto _ : state) {
    timing.round(
        [&] {
          double x = 0;
          for (const std::string& s : t) benchmark::DoNotOptimize(_PARSENUMERIC(s.c_str(), &x));
        },
        [&] {
          for (const std::string& s : t) benchmark::DoNotOptimize(std::strtod(s.c_str(), nullptr));
        });
  }
  timing.report(state, "strtod");
  state.counters["texts"] = double(t.size());
}

}  // namespace

BENCHMARK_CAPTURE(BM_FormatAgainstPeers, general, kGeneral)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_FormatAgainstPeers, two_decimals, kTwoDecimals)->Unit(benchmark::kMillisecond)->Iterations(10);
// Tags 1 and 7 aren't here because the peer benchmarks time them. DenseRange includes both ends,
// so 8 to 13 makes six runs.
BENCHMARK(BM_Format)->Name("format/other")->Arg(2)->Arg(3)->Arg(4)->Arg(5)->Arg(6)->DenseRange(8, 13)->Arg(35)->Arg(30)->Arg(31);
// These tags get day numbers instead of the general values: 14 to 29, then 33 and 34, 18 runs in
// all.
BENCHMARK(BM_FormatDate)->Name("format/date")->DenseRange(14, 29)->Arg(33)->Arg(34);
BENCHMARK(BM_ParseAgainstStrtod)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) {
  std::string home = (std::filesystem::temp_directory_path() / "w16bench.XXXXXX").string();
  if (!mkdtemp(home.data())) return 2;
  setenv("W16_HOME", home.c_str(), 1);
  setenv("W16_HOST", "headless", 1);
  HINSTANCE kvutil = LoadLibrary("KVUTIL");
  _NFLOADINTERNALFORMATS();
  // Both lists are built here, so no benchmark has to do it on first use.
  values();
  serial_days();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // LoadLibrary returns a value below 32 for an error, and that is no module to free.
  if (kvutil >= 32) FreeLibrary(kvutil);
  std::filesystem::remove_all(home);
  return 0;
}
