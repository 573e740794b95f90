// A million values through each built-in format, and a million numeric texts through the
// parser, beside snprintf and strtod on the same values in the same run.
#include <kvutil.h>
#include <w16/windows.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kValues = 1000000;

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

const std::vector<std::string>& texts() {
  static const std::vector<std::string> t = [] {
    std::vector<std::string> out;
    out.reserve(kValues);
    char buffer[64];
    for (double x : values()) {
      std::snprintf(buffer, sizeof buffer, "%.6g", x);
      out.emplace_back(buffer);
    }
    return out;
  }();
  return t;
}

void run_format(benchmark::State& state, const std::vector<double>& v) {
  const long tag = state.range(0);
  size_t i = 0;
  for (auto _ : state) {
    double x = v[i];
    benchmark::DoNotOptimize(_NFPARSENUMBERTYPE(tag, 0, &x, 0, 0, 0));
    if (++i == v.size()) i = 0;
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_Format(benchmark::State& state) { run_format(state, values()); }
void BM_FormatDate(benchmark::State& state) { run_format(state, serial_days()); }

void BM_Snprintf(benchmark::State& state, const char* format) {
  const std::vector<double>& v = values();
  char buffer[512];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, format, v[i]));
    if (++i == v.size()) i = 0;
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_Parse(benchmark::State& state) {
  const std::vector<std::string>& t = texts();
  size_t i = 0;
  double x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(_PARSENUMERIC(t[i].c_str(), &x));
    if (++i == t.size()) i = 0;
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_Strtod(benchmark::State& state) {
  const std::vector<std::string>& t = texts();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::strtod(t[i].c_str(), nullptr));
    if (++i == t.size()) i = 0;
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

}  // namespace

BENCHMARK(BM_Format)->Name("format/General")->Arg(1);
BENCHMARK_CAPTURE(BM_Snprintf, general, "%.10g")->Name("snprintf/%.10g");
BENCHMARK(BM_Format)->Name("format/fixed")->DenseRange(5, 9);
BENCHMARK_CAPTURE(BM_Snprintf, fixed, "%.2f")->Name("snprintf/%.2f");
BENCHMARK(BM_Format)->Name("format/other")->Arg(2)->Arg(3)->Arg(4)->DenseRange(10, 13)->Arg(35)->Arg(30)->Arg(31);
BENCHMARK(BM_FormatDate)->Name("format/date")->DenseRange(14, 29)->Arg(33)->Arg(34);
BENCHMARK(BM_Parse)->Name("parse/_PARSENUMERIC");
BENCHMARK(BM_Strtod)->Name("parse/strtod");

int main(int argc, char** argv) {
  std::string home = (std::filesystem::temp_directory_path() / "w16bench.XXXXXX").string();
  if (!mkdtemp(home.data())) return 2;
  setenv("W16_HOME", home.c_str(), 1);
  setenv("W16_HOST", "headless", 1);
  HINSTANCE kvutil = LoadLibrary("KVUTIL");
  _NFLOADINTERNALFORMATS();
  values();
  serial_days();
  texts();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (kvutil >= 32) FreeLibrary(kvutil);
  std::filesystem::remove_all(home);
  return 0;
}
