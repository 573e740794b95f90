// The form design window on the headless screen with 125 fields and 125 texts. Each
// benchmark reports "of_frame": its time as a share of one 60 Hz frame (16.7 ms), the
// goal. The full repaint also runs beside cairo painting the same picture on a window's
// surface (white, the two rulers, each text and each field's frame and name clipped to
// their boxes, in glyphs looked up once), the two sides alternating. The drag, scroll and
// ruler steps have no program to compare with and are held to the frame alone.
#include "../common/paired_timing.h"

#include <cairo.h>

#include <w16/host.h>
#include <w16/windows.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>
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

// The peer's picture: the form's objects drawn straight with cairo, twips at 96 dpi below
// and right of the two rulers (a strip with a tick every eighth of an inch and a digit
// every inch), each object's text clipped to its box as the window clips it.
struct CairoForm {
  static constexpr int kRuler = 26;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1024, 768);
  cairo_t* cr = cairo_create(surface);
  std::vector<cairo_glyph_t> label, digits[11], names[125];
  std::vector<cairo_glyph_t> glyphs(const char* text) {
    cairo_glyph_t* g = nullptr;
    int n = 0;
    cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), 0, 0, text, int(std::strlen(text)), &g, &n, nullptr,
                                     nullptr, nullptr);
    std::vector<cairo_glyph_t> out(g, g + n);
    cairo_glyph_free(g);
    return out;
  }
  CairoForm() {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1);
    cairo_select_font_face(cr, "Liberation Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 13);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
    label = glyphs("Label text");
    for (int i = 0; i <= 10; ++i) digits[i] = glyphs(std::to_string(i).c_str());
    for (int i = 0; i < 125; ++i) {
      char name[12];
      std::snprintf(name, sizeof name, "<FIELD%03d", i);
      names[i] = glyphs(name);
    }
  }
  ~CairoForm() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  void show(const std::vector<cairo_glyph_t>& g, double x, double y) {
    std::vector<cairo_glyph_t> placed(g);
    for (cairo_glyph_t& one : placed) {
      one.x += x;
      one.y += y;
    }
    cairo_show_glyphs(cr, placed.data(), int(placed.size()));
  }
  void clipped(const std::vector<cairo_glyph_t>& g, int x, int y, int w, int h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    show(g, x + 2, y + 16);
    cairo_restore(cr);
  }
  void paint() {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 192 / 255.0, 192 / 255.0, 192 / 255.0);
    cairo_rectangle(cr, 0, 0, 1024, kRuler);
    cairo_rectangle(cr, 0, 0, kRuler, 768);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (int t = 0; t * 12 < 1024; ++t) {
      const int length = t % 8 ? (t % 4 ? 4 : 8) : kRuler;
      cairo_rectangle(cr, kRuler + t * 12, kRuler - length, 1, length);
      if (t * 12 < 768) cairo_rectangle(cr, kRuler - length, kRuler + t * 12, length, 1);
    }
    cairo_fill(cr);
    for (int inch = 0; inch <= 10; ++inch) {
      show(digits[inch], kRuler + inch * 96 + 2, 12);
      if (inch < 8) show(digits[inch], 2, kRuler + inch * 96 + 12);
    }
    for (int i = 0; i < 125; ++i) {
      const int x = kRuler + (360 + (i % 5) * 2160) / 15, y = kRuler + (360 + (i / 5) * 540) / 15;
      if (y >= 768) break;
      clipped(label, x, y, 58, 25);
      cairo_rectangle(cr, x + 60 + 0.5, y + 0.5, 73, 24);
      cairo_stroke(cr);
      clipped(names[i], x + 61, y + 1, 72, 23);
    }
    cairo_surface_flush(surface);
  }
};

void BM_RepaintFullForm(benchmark::State& state) {
  Form& f = form();
  CairoForm peer;
  kvbench::PairedTiming timing;
  for (auto _ : state) {
    timing.round(
        [&] {
          InvalidateRect(f.designer, nullptr, TRUE);
          UpdateWindow(f.designer);
        },
        [&] { peer.paint(); });
  }
  timing.report(state, "cairo");
  // The window's share of a frame, from its own median.
  state.counters["of_frame"] = state.counters["ours_ms"] / 1e3 / kFrameSeconds;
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

