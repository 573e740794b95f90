// 10,000 lines, rectangles and TextOut calls on a 1024x768 screen surface, through the
// layer and with cairo directly; the ratios of the two are printed at the end of the run.
#include <w16/windows.h>

#include "gdi/gdi_internal.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kCalls = 10000;
constexpr int kWidth = 1024, kHeight = 768;

struct Screen {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  ~Screen() { cairo_surface_destroy(surface); }
};

// A pseudo-random but repeatable sequence of coordinates.
struct Points {
  uint32_t state = 12345;
  int next(int limit) {
    state = state * 1103515245u + 12345u;
    return int((state >> 8) % uint32_t(limit));
  }
};

cairo_t* cairo_screen(Screen& s) {
  cairo_t* cr = cairo_create(s.surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1);
  return cr;
}

void BM_Lines_Layer(benchmark::State& state) {
  Screen s;
  HDC dc = w16::gdi::create_surface_dc(s.surface, POINT{0, 0}, 0);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 128));
  SelectObject(dc, pen);
  for (auto _ : state) {
    Points p;
    for (int i = 0; i < kCalls; ++i) {
      MoveTo(dc, p.next(kWidth), p.next(kHeight));
      LineTo(dc, p.next(kWidth), p.next(kHeight));
    }
  }
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
  DeleteDC(dc);
}

void BM_Lines_Cairo(benchmark::State& state) {
  Screen s;
  cairo_t* cr = cairo_screen(s);
  cairo_set_source_rgb(cr, 0, 0, 0.5);
  for (auto _ : state) {
    Points p;
    for (int i = 0; i < kCalls; ++i) {
      cairo_move_to(cr, p.next(kWidth) + 0.5, p.next(kHeight) + 0.5);
      cairo_line_to(cr, p.next(kWidth) + 0.5, p.next(kHeight) + 0.5);
      cairo_stroke(cr);
    }
  }
  cairo_destroy(cr);
}

void BM_Rectangles_Layer(benchmark::State& state) {
  Screen s;
  HDC dc = w16::gdi::create_surface_dc(s.surface, POINT{0, 0}, 0);
  HBRUSH brush = CreateSolidBrush(RGB(200, 220, 240));
  SelectObject(dc, brush);
  for (auto _ : state) {
    Points p;
    for (int i = 0; i < kCalls; ++i) {
      int x = p.next(kWidth - 100), y = p.next(kHeight - 60);
      Rectangle(dc, x, y, x + 10 + p.next(90), y + 10 + p.next(50));
    }
  }
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
  DeleteDC(dc);
}

void BM_Rectangles_Cairo(benchmark::State& state) {
  Screen s;
  cairo_t* cr = cairo_screen(s);
  for (auto _ : state) {
    Points p;
    for (int i = 0; i < kCalls; ++i) {
      int x = p.next(kWidth - 100), y = p.next(kHeight - 60);
      int w = 10 + p.next(90), h = 10 + p.next(50);
      cairo_rectangle(cr, x, y, w - 1, h - 1);
      cairo_set_source_rgb(cr, 200 / 255.0, 220 / 255.0, 240 / 255.0);
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_stroke(cr);
    }
  }
  cairo_destroy(cr);
}

const char kText[] = "Quarterly sales 1994";

void BM_TextOut_Layer(benchmark::State& state) {
  Screen s;
  HDC dc = w16::gdi::create_surface_dc(s.surface, POINT{0, 0}, 0);
  HFONT font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  for (auto _ : state) {
    Points p;
    for (int i = 0; i < kCalls; ++i) TextOut(dc, p.next(kWidth - 150), p.next(kHeight - 20), kText, sizeof kText - 1);
  }
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
  DeleteDC(dc);
}

void BM_TextOut_Cairo(benchmark::State& state) {
  Screen s;
  cairo_t* cr = cairo_screen(s);
  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 13);
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_NONE);
  cairo_set_font_options(cr, o);
  cairo_font_options_destroy(o);
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (auto _ : state) {
    Points p;
    for (int i = 0; i < kCalls; ++i) {
      cairo_move_to(cr, p.next(kWidth - 150), p.next(kHeight - 20) + 12);
      cairo_show_text(cr, kText);
    }
  }
  cairo_destroy(cr);
}

BENCHMARK(BM_Lines_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lines_Cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rectangles_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rectangles_Cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextOut_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextOut_Cairo)->Unit(benchmark::kMillisecond);

// Prints the usual table and, at the end, each layer time over its cairo time.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* what : {"Lines", "Rectangles", "TextOut"}) {
      std::string layer = std::string("BM_") + what + "_Layer", cairo = std::string("BM_") + what + "_Cairo";
      if (times_.count(layer) && times_.count(cairo) && times_[cairo] > 0)
        std::printf("%-10s layer / cairo = %.2f\n", what, times_[layer] / times_[cairo]);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
