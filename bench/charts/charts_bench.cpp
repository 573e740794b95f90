// A chart of 150 categories × 4 series on a 1024 × 768 screen: layout plus painting of
// each type against one 60 Hz frame (16.7 ms); opening and saving it against reading and
// writing the same bytes with _lread and _lwrite; checking a block of nearly 64 KB
// against copying it; printing it against the printer driver's bare page.
#include "chart_block.h"
#include "chart_check.h"
#include "chart_drawing.h"
#include "chart_file.h"
#include "chart_layout.h"
#include "chart_module.h"
#include "chart_paint.h"

#include <kvutil.h>
#include <w16/host.h>
#include <w16/windows.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace kvchrt;

// Set by main before any benchmark runs; the benchmarks use it to reach through host paths the
// files that the layer writes.
std::string g_home;

// Builds the table in row order (corner, category labels, then each series' label and numbers),
// then sets type, size and legend on the finished block. The caller frees it.
HGLOBAL make_chart(int series, int categories, int type, int width, int height) {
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
    t.series_labels.push_back("Series " + std::to_string(k + 1));
    append_text_cell(cells, t.series_labels.back());
    for (int j = 0; j < categories; ++j) append_number_cell(cells, 50 + 40 * std::sin(j * 0.1 + k));
  }
  t.cells = cells;
  HGLOBAL block = buildChartBlock(0, t);
  set_chart_type(block, type);
  set_chart_width(block, width);
  set_chart_height(block, height);
  // Taken after the setters, which work on the handle, and released by its destructor on return.
  LockedBlock lock(block);
  put_u16(lock.bytes(), kOptionsOffset + kOptLegend, 1);
  return block;
}

// The argument is the chart type. One pass is a full redraw into a 24-bit memory bitmap: clear,
// lay out, paint.
void BM_LayoutAndPaint(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  HDC dc = CreateCompatibleDC(0);
  HBITMAP bitmap = CreateBitmap(1024, 768, 1, 24, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  chartMapping(dc);
  SetTextAlign(dc, TA_BASELINE);
  // At 15 units to a pixel the chart measures 15360 × 11520, exactly the area PatBlt clears.
  HGLOBAL block = make_chart(4, 150, type, 1024 * 15, 768 * 15);
  for (auto _ : state) {
    PatBlt(dc, 0, 0, 1024 * 15, 768 * 15, WHITENESS);
    if (!layoutChart(block)) state.SkipWithError("layout failed");
    // The lock lasts until the end of the pass, so the next layoutChart, which takes the handle,
    // finds the block unlocked.
    LockedBlock lock(block);
    benchmark::DoNotOptimize(paint_chart(dc, lock.bytes()));
  }
  GlobalFree(block);
  // A bitmap can't be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

void BM_OpenChart(benchmark::State& state) {
  HGLOBAL block = make_chart(4, 150, CHART_BAR, 7200, 4320);
  // BM_ReadSameBytes reads this file and BM_WriteSameBytes takes its size, so this benchmark has
  // to run before both.
  write_chart_file("C:\\BENCH.CHT", block, ChartReference{});
  GlobalFree(block);
  for (auto _ : state) {
    HGLOBAL read = 0;
    ChartReference link{};
    if (read_chart_file("C:\\BENCH.CHT", &read, &link) != kReadOk) state.SkipWithError("read failed");
    {
      LockedBlock lock(read);
      // The handle of the face table is stored in the block itself, so it must be destroyed before
      // GlobalFree takes the block away.
      _DESTROYFACES(static_cast<HLOCAL>(get_u16(lock.bytes(), CB_FACE_TABLE)));
    }
    GlobalFree(read);
  }
}

void BM_ReadSameBytes(benchmark::State& state) {
  std::vector<uint8_t> buffer(70000);
  for (auto _ : state) {
    OFSTRUCT of{};
    HFILE f = OpenFile("C:\\BENCH.CHT", &of, OF_READ);
    const UINT n = _lread(f, buffer.data(), static_cast<UINT>(buffer.size()));
    benchmark::DoNotOptimize(n);
    _lclose(f);
  }
}

void BM_SaveChart(benchmark::State& state) {
  HGLOBAL block = make_chart(4, 150, CHART_BAR, 7200, 4320);
  for (auto _ : state)
    if (!write_chart_file("C:\\SAVED.CHT", block, ChartReference{})) state.SkipWithError("save failed");
  GlobalFree(block);
}

void BM_WriteSameBytes(benchmark::State& state) {
  // Only the size matters; the bytes written are zeros. The host path shows how C:\BENCH.CHT is
  // stored: under drive_c, in lower case.
  std::vector<uint8_t> bytes(std::filesystem::file_size(g_home + "/drive_c/bench.cht"));
  for (auto _ : state) {
    HFILE f = _lcreat("C:\\PLAIN.CHT", 0);
    _lwrite(f, bytes.data(), static_cast<UINT>(bytes.size()));
    _lclose(f);
  }
}

// 8 series by 300 categories make 9 × 301 = 2,709 cells. The bytes are copied out so that the
// check and the copy work on plain memory, with no locking in their times.
std::vector<uint8_t> near_64k() {
  HGLOBAL block = make_chart(8, 300, CHART_BAR, 7200, 4320);
  std::vector<uint8_t> b;
  {
    LockedBlock lock(block);
    b.assign(lock.bytes().begin(), lock.bytes().end());
  }
  GlobalFree(block);
  return b;
}

void BM_CheckBlock(benchmark::State& state) {
  const std::vector<uint8_t> b = near_64k();
  state.counters["bytes"] = static_cast<double>(b.size());
  for (auto _ : state) benchmark::DoNotOptimize(check_chart_block(b, ChartForm::kStoredPart));
}

void BM_CopyBlock(benchmark::State& state) {
  const std::vector<uint8_t> b = near_64k();
  std::vector<uint8_t> copy(b.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), b.data(), b.size());
    benchmark::DoNotOptimize(copy.data());
  }
}

// Printing: the chart painted on each page the suite's PDF printer makes, against pages
// with nothing on them.
HGLOBAL g_print_block = 0;

// The page callback gets no chart, so it reads g_print_block, which BM_PrintChart must fill first.
int print_chart_page(int, HDC dc, BANDINFOSTRUCT*, int, int) {
  SetTextAlign(dc, TA_BASELINE);
  LockedBlock lock(g_print_block);
  ChartModule& m = chart_module();
  // The module is shared with the other benchmarks, so both flags are cleared again right after
  // painting; left set, they would carry over into BM_LayoutAndPaint, which runs later.
  m.device_flag = m.no_marks = true;
  paint_chart(dc, lock.bytes());
  m.device_flag = m.no_marks = false;
  return 1;
}

int blank_page(int, HDC, BANDINFOSTRUCT*, int, int) { return 1; }

// Answers a modal dialog as a user pressing OK would, so printing to a file goes on unattended.
int accept_output_file(HWND dialog, void*) {
  SendMessage(dialog, WM_COMMAND, IDOK, 0);
  return 1;
}

void BM_PrintChart(benchmark::State& state) {
  g_print_block = make_chart(4, 150, CHART_BAR, 10080, 7200);
  // Laid out once, outside the loop: the time covers painting and the driver's work, but no
  // layout.
  layoutChart(g_print_block);
  for (auto _ : state) {
    BANDINFOSTRUCT band{};
    band.fText = 1;
    if (_PRINT(0, "bench", "Chart Maker", print_chart_page, &band, 0, 0, 0, 0, 1) != 0) state.SkipWithError("print failed");
    state.PauseTiming();
    // The PDF is removed with the clock stopped, so each pass creates its file afresh and the
    // deletion isn't counted.
    std::filesystem::remove(g_home + "/Chart Maker.pdf");
    state.ResumeTiming();
  }
  GlobalFree(g_print_block);
}

// Runs the same _PRINT call with an empty page, so the difference from BM_PrintChart is the cost
// of painting the chart.
void BM_PrintBlankPage(benchmark::State& state) {
  for (auto _ : state) {
    BANDINFOSTRUCT band{};
    band.fText = 1;
    if (_PRINT(0, "bench", "Chart Maker", blank_page, &band, 0, 0, 0, 0, 1) != 0) state.SkipWithError("print failed");
    state.PauseTiming();
    std::filesystem::remove(g_home + "/Chart Maker.pdf");
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_PrintChart)->Name("print/150x4 bar chart, one page")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintBlankPage)->Name("print/the driver's bare page")->Unit(benchmark::kMillisecond);
// DenseRange gives types 0 to 7 and Arg adds 9, nine runs in all; type 8 is not measured.
BENCHMARK(BM_LayoutAndPaint)->Name("layout+paint 150x4 1024x768/type")->DenseRange(0, 7)->Arg(9)->Unit(benchmark::kMillisecond);
// Benchmarks run in the order they are registered, which puts the one that writes BENCH.CHT ahead
// of the two that need it.
BENCHMARK(BM_OpenChart)->Name("file/open 150x4 chart")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadSameBytes)->Name("file/_lread same bytes")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveChart)->Name("file/save 150x4 chart (whole-file save)")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteSameBytes)->Name("file/_lwrite same bytes")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckBlock)->Name("check/near-64 KB block")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyBlock)->Name("check/copy the same block")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  g_home = (std::filesystem::temp_directory_path() / "w16bench.XXXXXX").string();
  if (!mkdtemp(g_home.data())) return 2;
  setenv("W16_HOME", g_home.c_str(), 1);
  setenv("W16_HOST", "headless", 1);
  setenv("HOME", g_home.c_str(), 1);
  HINSTANCE kvutil = LoadLibrary("KVUTIL");
  // The printer is entered in the profile before CreateIC and the print benchmarks ask for it.
  WriteProfileString("devices", "Kaveldor PDF Printer", "KVPDF,FILE:");
  WriteProfileString("windows", "device", "Kaveldor PDF Printer,KVPDF,FILE:");
  w16_host_on_modal(accept_output_file, nullptr);
  HDC printer = CreateIC("KVPDF", "Kaveldor PDF Printer", "FILE:", nullptr);
  if (!printer) printer = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  // The extents below take effect only in a mode such as this one. They map 1,440 units to one
  // inch of the device: at 300 dots per inch, a chart 7200 units wide covers 5 inches, or 1,500
  // dots.
  SetMapMode(printer, MM_ANISOTROPIC);
  SetWindowExt(printer, 1440, 1440);
  SetViewportExt(printer, GetDeviceCaps(printer, LOGPIXELSX), GetDeviceCaps(printer, LOGPIXELSY));
  // The module keeps using this DC during the benchmarks, so it is deleted only after they have
  // finished.
  chart_module().printer = printer;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DeleteDC(printer);
  if (kvutil >= 32) FreeLibrary(kvutil);
  std::filesystem::remove_all(g_home);
  return 0;
}
