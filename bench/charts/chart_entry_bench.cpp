// The Chart Data Entry dialog's OK on a full table (150 categories × 4 series): building
// the chart from the entry buffer and loading the buffer back, against the 100 ms within
// which OK feels immediate. The transpose check of the largest square table that fits
// 64 KB, against copying its cells once.
#include "chart_block.h"
#include "entry_buffer.h"
#include "table_transpose.h"

#include <kvutil.h>
#include <w16/windows.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kvchrt;

// Cells go in row by row: an empty corner, the category labels, then each series' label followed
// by its numbers. Their count has to match rows × columns: 4 series by 150 categories make 5 × 151
// = 755 cells. The caller owns the returned block and frees it; largest_square relies on 0 coming
// back for a table that is too big.
HGLOBAL make_chart(int series, int categories) {
  std::vector<uint8_t> cells;
  CellTable t;
  t.rows = series + 1;
  t.columns = categories + 1;
  append_text_cell(cells, "");
  for (int j = 0; j < categories; ++j) {
    t.category_labels.push_back("Q" + std::to_string(j + 1));
    append_text_cell(cells, t.category_labels.back());
  }
  for (int k = 0; k < series; ++k) {
    t.series_labels.push_back("S" + std::to_string(k + 1));
    append_text_cell(cells, t.series_labels.back());
    for (int j = 0; j < categories; ++j) append_number_cell(cells, 50 + 40 * std::sin(j * 0.1 + k) / 3);
  }
  // Set after the last append, because the vector may reallocate while it grows.
  t.cells = cells;
  return buildChartBlock(0, t);
}

void BM_BuildFromFullBuffer(benchmark::State& state) {
  HGLOBAL chart = make_chart(4, 150);
  auto buffer = std::make_unique<EntryBuffer>();
  {
    LockedBlock lock(chart);
    load_entry_buffer(lock.bytes(), *buffer);
  }
  // Half the slots typed anew, half as loaded (their doubles kept).
  for (int r = 0; r < kEntryRows; r += 2)
    for (int s = 0; s < kEntrySeries; ++s) std::snprintf(buffer->rows[r][1 + s], kEntrySlotSize, "%d.25", r + s);
  // Neither the chart nor the buffer is refilled between passes, so each pass turns the same
  // strings into a new block; freeing that block is part of the time. In the retyped rows, row 2
  // and series 3 hold "5.25".
  for (auto _ : state) {
    HGLOBAL built = build_block_from_entries(chart, *buffer);
    if (!built) state.SkipWithError("build failed");
    GlobalFree(built);
  }
  GlobalFree(chart);
}

void BM_LoadFullBuffer(benchmark::State& state) {
  HGLOBAL chart = make_chart(4, 150);
  auto buffer = std::make_unique<EntryBuffer>();
  LockedBlock lock(chart);
  for (auto _ : state) benchmark::DoNotOptimize(load_entry_buffer(lock.bytes(), *buffer));
  GlobalFree(chart);
}

// The largest n × n table whose chart fits 64 KB.
std::vector<uint8_t> largest_square() {
  std::vector<uint8_t> best;
  // No upper bound is needed: the loop ends at the first n whose block can't be built, and best
  // still holds the bytes of the n before it.
  for (int n = 2;; ++n) {
    HGLOBAL block = make_chart(n, n);
    if (!block) break;
    {
      LockedBlock lock(block);
      best.assign(lock.bytes().begin(), lock.bytes().end());
    }
    GlobalFree(block);
  }
  return best;
}

// The search for the table runs before timing starts. Passes share one b without rebuilding it,
// and as the table is square its dimensions stay the same even when turned.
void BM_Transpose(benchmark::State& state) {
  std::vector<uint8_t> b = largest_square();
  state.counters["series"] = table_head(b).series();
  state.counters["bytes"] = static_cast<double>(b.size());
  for (auto _ : state)
    if (!transpose_check(b, false)) state.SkipWithError("not turned");
}

void BM_CopyCells(benchmark::State& state) {
  const std::vector<uint8_t> b = largest_square();
  // Only the cells are copied: they run from kTableOffset up to the category labels, whose offset
  // the block stores.
  const size_t from = kTableOffset, to = get_u16(b, CB_CATEGORY_LABELS);
  std::vector<uint8_t> copy(to - from);
  state.counters["bytes"] = static_cast<double>(copy.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), b.data() + from, copy.size());
    benchmark::DoNotOptimize(copy.data());
  }
}

}  // namespace

BENCHMARK(BM_BuildFromFullBuffer)->Name("entry/build 150x4 from the buffer (OK)")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFullBuffer)->Name("entry/load 150x4 into the buffer")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Transpose)->Name("transpose/largest square table under 64 KB")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyCells)->Name("transpose/copy its cells once")->Unit(benchmark::kMicrosecond);

// The environment is set before LoadLibrary, the first call into the Windows layer here.
int main(int argc, char** argv) {
  std::string home = (std::filesystem::temp_directory_path() / "w16bench.XXXXXX").string();
  if (!mkdtemp(home.data())) return 2;
  setenv("W16_HOME", home.c_str(), 1);
  setenv("W16_HOST", "headless", 1);
  setenv("HOME", home.c_str(), 1);
  HINSTANCE kvutil = LoadLibrary("KVUTIL");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // LoadLibrary reports failure with a value below 32, which is no handle to free.
  if (kvutil >= 32) FreeLibrary(kvutil);
  std::filesystem::remove_all(home);
  return 0;
}
