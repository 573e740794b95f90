// 10,000 lines, rectangles and TextOut calls on a 1024x768 screen surface, through the
// layer and with cairo directly, the two sides alternating in each iteration; each
// benchmark's "ratio" counter is the layer's time over cairo's.
#include <w16/windows.h>

#include "gdi/gdi_internal.h"

#include "../common/paired_timing.h"

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstring>
#include <vector>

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

HDC layer_dc(Screen& s) { return w16::gdi::create_surface_dc(s.surface, POINT{0, 0}, 0); }

// Peer: cairo stroking the same one-pixel, unantialiased segments on the same surface.
void BM_Lines(benchmark::State& state) {
  Screen ours, peer;
  HDC dc = layer_dc(ours);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 128));
  SelectObject(dc, pen);
  cairo_t* cr = cairo_screen(peer);
  cairo_set_source_rgb(cr, 0, 0, 0.5);
  kvbench::PairedTiming timing;
  for (auto _ : state) {
    timing.round(
        [&] {
          Points p;
          for (int i = 0; i < kCalls; ++i) {
            int x0 = p.next(kWidth), y0 = p.next(kHeight), x1 = p.next(kWidth), y1 = p.next(kHeight);
            MoveTo(dc, x0, y0);
            LineTo(dc, x1, y1);
          }
        },
        [&] {
          Points p;
          for (int i = 0; i < kCalls; ++i) {
            int x0 = p.next(kWidth), y0 = p.next(kHeight), x1 = p.next(kWidth), y1 = p.next(kHeight);
            cairo_move_to(cr, x0 + 0.5, y0 + 0.5);
            cairo_line_to(cr, x1 + 0.5, y1 + 0.5);
            cairo_stroke(cr);
          }
        });
  }
  timing.report(state);
  cairo_destroy(cr);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
  DeleteDC(dc);
}

struct Box {
  int x, y, right, bottom;
};

// The same boxes on both sides: the arguments are drawn from the sequence in one order.
Box next_box(Points& p) {
  int x = p.next(kWidth - 100), y = p.next(kHeight - 60);
  int w = 10 + p.next(90), h = 10 + p.next(50);
  return {x, y, x + w, y + h};
}

// What Rectangle puts on the screen with a one-pixel black pen: the outline covers the box
// less its right and bottom edge, the brush fills inside the outline.
void cairo_box(cairo_t* cr, const Box& b) {
  cairo_rectangle(cr, b.x, b.y, b.right - b.x, b.bottom - b.y);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_fill(cr);
  cairo_rectangle(cr, b.x + 1, b.y + 1, b.right - b.x - 2, b.bottom - b.y - 2);
  cairo_set_source_rgb(cr, 200 / 255.0, 220 / 255.0, 240 / 255.0);
  cairo_fill(cr);
}

bool same_pixels(Screen& a, Screen& b) {
  cairo_surface_flush(a.surface);
  cairo_surface_flush(b.surface);
  size_t n = size_t(cairo_image_surface_get_stride(a.surface)) * kHeight;
  return std::memcmp(cairo_image_surface_get_data(a.surface), cairo_image_surface_get_data(b.surface), n) == 0;
}

// Peer: cairo filling the outline and the inside of each box, the pixels Rectangle makes
// (compared before timing).
void BM_Rectangles(benchmark::State& state) {
  Screen ours, peer;
  HDC dc = layer_dc(ours);
  HBRUSH brush = CreateSolidBrush(RGB(200, 220, 240));
  SelectObject(dc, brush);
  cairo_t* cr = cairo_screen(peer);
  auto layer_side = [&] {
    Points p;
    for (int i = 0; i < kCalls; ++i) {
      Box b = next_box(p);
      Rectangle(dc, b.x, b.y, b.right, b.bottom);
    }
  };
  auto cairo_side = [&] {
    Points p;
    for (int i = 0; i < kCalls; ++i) cairo_box(cr, next_box(p));
  };
  layer_side();
  cairo_side();
  if (!same_pixels(ours, peer)) state.SkipWithError("the two sides draw different pixels");
  kvbench::PairedTiming timing;
  for (auto _ : state) timing.round(layer_side, cairo_side);
  timing.report(state);
  cairo_destroy(cr);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
  DeleteDC(dc);
}

const char kText[] = "Quarterly sales 1994";

// The face the layer shows for Arial, opened as the layer opens it: unantialiased, outline
// glyphs only, unhinted advances.
cairo_scaled_font_t* liberation_sans(double em) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Liberation Sans"));
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_ANTIALIAS, FcFalse);
  FcPatternAddBool(pattern, FC_EMBEDDED_BITMAP, FcFalse);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);
  cairo_matrix_t size, ctm;
  cairo_matrix_init_scale(&size, em, em);
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_scaled_font_t* font = cairo_scaled_font_create(face, &size, &ctm, options);
  cairo_font_options_destroy(options);
  cairo_font_face_destroy(face);
  return font;
}

// Peer: cairo_show_glyphs in the same face and size with the text's glyphs and whole-pixel
// advances looked up once, as the layer keeps them in a realised font; only the positions
// change from call to call, and both sides make the same pixels (compared before timing).
void BM_TextOut(benchmark::State& state) {
  Screen ours, peer;
  HDC dc = layer_dc(ours);
  HFONT font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  cairo_t* cr = cairo_screen(peer);
  cairo_scaled_font_t* sans = liberation_sans(13);
  cairo_set_scaled_font(cr, sans);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_glyph_t* looked_up = nullptr;
  int count = 0;
  cairo_scaled_font_text_to_glyphs(sans, 0, 0, kText, sizeof kText - 1, &looked_up, &count, nullptr,
                                   nullptr, nullptr);
  // The glyphs drawn, at whole-pixel pens; a space only moves the pen.
  std::vector<cairo_glyph_t> glyphs;
  double pen = 0;
  for (int g = 0; g < count; ++g) {
    cairo_text_extents_t e;
    cairo_scaled_font_glyph_extents(sans, &looked_up[g], 1, &e);
    if (kText[g] != ' ') glyphs.push_back({looked_up[g].index, pen, 0});
    pen += std::lround(e.x_advance);
  }
  cairo_glyph_free(looked_up);
  cairo_font_extents_t fe;
  cairo_scaled_font_extents(sans, &fe);
  const double ascent = std::lround(fe.ascent);
  std::vector<cairo_glyph_t> placed(glyphs.size());
  auto layer_side = [&] {
    Points p;
    for (int i = 0; i < kCalls; ++i) {
      int x = p.next(kWidth - 150), y = p.next(kHeight - 20);
      TextOut(dc, x, y, kText, sizeof kText - 1);
    }
  };
  auto cairo_side = [&] {
    Points p;
    for (int i = 0; i < kCalls; ++i) {
      int x = p.next(kWidth - 150), y = p.next(kHeight - 20);
      for (size_t g = 0; g < glyphs.size(); ++g) placed[g] = {glyphs[g].index, glyphs[g].x + x, y + ascent};
      cairo_show_glyphs(cr, placed.data(), int(placed.size()));
    }
  };
  layer_side();
  cairo_side();
  if (!same_pixels(ours, peer)) state.SkipWithError("the two sides draw different pixels");
  kvbench::PairedTiming timing;
  for (auto _ : state) timing.round(layer_side, cairo_side);
  timing.report(state);
  cairo_destroy(cr);
  cairo_scaled_font_destroy(sans);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
  DeleteDC(dc);
}

BENCHMARK(BM_Lines)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Rectangles)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TextOut)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
