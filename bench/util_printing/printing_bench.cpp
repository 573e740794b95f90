// A 100-page job alternating twelve font specs through _PRINT to the layer's PDF printer,
// beside cairo's own PDF surface writing the same 100 pages of the same 4,000 lines in the
// same twelve faces and sizes, at whole printer pixels and with each glyph's character
// (its fonts and glyphs made once, as the font cache keeps them); and
// 100,000 text measurements in the current printer font, beside a plain loop summing the
// same characters' widths from a table taken once per font (the same totals, checked).
// The two sides alternate in each iteration.
#include "../common/paired_timing.h"

#include <kvutil.h>
#include <w16/host.h>
#include <w16/windows.h>

#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kPages = 100;
constexpr int kLinesPerPage = 40;
constexpr int kSpecs = 12;

HLOCAL g_faces = 0;
int16_t g_face_count = 0;
FontSpec g_specs[kSpecs];
std::string g_home;

void make_specs() {
  g_faces = _CREATEFACES(0, &g_face_count);
  const BYTE arial = static_cast<BYTE>(_ADDFACE(&g_faces, &g_face_count, "Arial", VARIABLE_PITCH | FF_SWISS, 0));
  const BYTE times = static_cast<BYTE>(_ADDFACE(&g_faces, &g_face_count, "Times New Roman", VARIABLE_PITCH | FF_ROMAN, 0));
  const BYTE courier = static_cast<BYTE>(_ADDFACE(&g_faces, &g_face_count, "Courier New", FIXED_PITCH | FF_MODERN, 0));
  const BYTE faces[3] = {arial, times, courier};
  const BYTE sizes[2] = {10, 14};
  const BYTE styles[2] = {0, KV_STYLE_BOLD | KV_STYLE_ITALIC};
  int n = 0;
  for (BYTE face : faces)
    for (BYTE size : sizes)
      for (BYTE style : styles) g_specs[n++] = FontSpec{face, size, style};
}

const char kLine[] = "The quick brown fox jumps over the lazy dog 0123456789";

int print_page(int page, HDC dc, BANDINFOSTRUCT*, int, int) {
  int y = 720;
  for (int line = 0; line < kLinesPerPage; ++line) {
    const FontSpec& spec = g_specs[(page * kLinesPerPage + line) % kSpecs];
    PrinterFontMetrics metrics{};
    const DWORD made = _MAKEPRINTERFONT(g_faces, g_face_count, dc, &spec, &metrics);
    TextOut(dc, 720, y, kLine, sizeof kLine - 1);
    y += LOWORD(made) ? LOWORD(made) : 240;
  }
  return page == kPages - 1 ? 1 : 0;
}

// The twelve specs as cairo fonts: the same host faces, point sizes and styles, each with
// the line's glyphs looked up once and placed at whole printer pixels, as the printer
// places characters at their whole-pixel widths.
struct CairoFonts {
  std::vector<cairo_scaled_font_t*> fonts;
  std::vector<std::vector<cairo_glyph_t>> lines;
  std::vector<cairo_text_cluster_t> clusters;
  explicit CairoFonts(int dpi) {
    const char* families[3] = {"Liberation Sans", "Liberation Serif", "Liberation Mono"};
    for (int n = 0; n < kSpecs; ++n) {
      const FontSpec& spec = g_specs[n];
      const bool styled = spec.style != 0;
      cairo_font_face_t* face = cairo_toy_font_face_create(
          families[n / 4], styled ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
          styled ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
      cairo_matrix_t size, ctm;
      cairo_matrix_init_scale(&size, spec.size, spec.size);
      cairo_matrix_init_identity(&ctm);
      cairo_font_options_t* options = cairo_font_options_create();
      cairo_scaled_font_t* font = cairo_scaled_font_create(face, &size, &ctm, options);
      fonts.push_back(font);
      cairo_font_options_destroy(options);
      cairo_font_face_destroy(face);
      std::vector<cairo_glyph_t> line;
      double pen = 0;
      for (const char* c = kLine; *c; ++c) {
        cairo_glyph_t* one = nullptr;
        int count = 0;
        cairo_scaled_font_text_to_glyphs(font, 0, 0, c, 1, &one, &count, nullptr, nullptr, nullptr);
        cairo_text_extents_t e;
        cairo_scaled_font_glyph_extents(font, one, 1, &e);
        line.push_back({one[0].index, pen, 0});
        pen += std::lround(e.x_advance * dpi / 72.0) * 72.0 / dpi;
        cairo_glyph_free(one);
      }
      lines.push_back(line);
    }
    clusters.assign(sizeof kLine - 1, cairo_text_cluster_t{1, 1});
  }
  ~CairoFonts() {
    for (cairo_scaled_font_t* f : fonts) cairo_scaled_font_destroy(f);
  }
};

// The same pages on a US Letter PDF surface, in points: lines from half an inch down, each
// glyph carrying its character as the printer's do.
void cairo_job(const CairoFonts& fonts, const std::string& path) {
  cairo_surface_t* pdf = cairo_pdf_surface_create(path.c_str(), 612, 792);
  cairo_t* cr = cairo_create(pdf);
  std::vector<cairo_glyph_t> placed(sizeof kLine - 1);
  for (int page = 0; page < kPages; ++page) {
    double y = 36;
    for (int line = 0; line < kLinesPerPage; ++line) {
      const size_t n = size_t((page * kLinesPerPage + line) % kSpecs);
      cairo_scaled_font_t* font = fonts.fonts[n];
      cairo_set_scaled_font(cr, font);
      cairo_font_extents_t e;
      cairo_scaled_font_extents(font, &e);
      for (size_t g = 0; g < placed.size(); ++g)
        placed[g] = {fonts.lines[n][g].index, 36 + fonts.lines[n][g].x, y + e.ascent};
      cairo_show_text_glyphs(cr, kLine, int(sizeof kLine - 1), placed.data(), int(placed.size()),
                             fonts.clusters.data(), int(fonts.clusters.size()), cairo_text_cluster_flags_t(0));
      y += e.height;
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(pdf);
  cairo_surface_destroy(pdf);
}

void BM_PrintJob(benchmark::State& state) {
  const std::string pdf = g_home + "/Benchmark.pdf", peer_pdf = g_home + "/cairo.pdf";
  const HDC ic = _GETPRINTERIC();
  const int dpi = GetDeviceCaps(ic, LOGPIXELSX);
  DeleteDC(ic);
  const CairoFonts fonts(dpi);
  kvbench::PairedTiming timing;
  for (auto _ : state) {
    timing.round(
        [&] {
          BANDINFOSTRUCT band{};
          const int result = _PRINT(0, "", "Benchmark", print_page, &band, 0, 30000, 0, 0, 1);
          if (result != 0) state.SkipWithError("the job failed");
        },
        [&] { cairo_job(fonts, peer_pdf); });
    state.PauseTiming();
    std::filesystem::remove(pdf);
    std::filesystem::remove(peer_pdf);
    state.ResumeTiming();
  }
  timing.report(state, "cairo");
  state.counters["printer_dpi"] = dpi;
  state.SetLabel("100 pages a side");
}

constexpr int kMeasures = 100000;

void BM_TextExtent(benchmark::State& state) {
  const HDC ic = _GETPRINTERIC();
  std::vector<std::string> texts;
  for (int i = 0; i < 1000; ++i) {
    texts.push_back("Measured text number " + std::to_string(i) + " in a printer font, twips");
  }
  // Each spec's widths as the printer reports them, less the overhang the extent adds once.
  struct Widths {
    int table[256] = {};
    int overhang = 0;
  };
  std::vector<Widths> tables(kSpecs);
  for (int n = 0; n < kSpecs; ++n) {
    PrinterFontMetrics metrics{};
    _MAKEPRINTERFONT(g_faces, g_face_count, ic, &g_specs[n], &metrics);
    GetCharWidth(ic, 32, 255, tables[size_t(n)].table + 32);
    tables[size_t(n)].overhang = metrics.overhang;
    for (int c = 32; c < 256; ++c) tables[size_t(n)].table[c] -= metrics.overhang;
  }
  auto ours = [&] {
    DWORD total = 0;
    for (int i = 0; i < kMeasures; ++i) {
      if (i % 1000 == 0) {
        PrinterFontMetrics metrics{};
        _MAKEPRINTERFONT(g_faces, g_face_count, ic, &g_specs[(i / 1000) % kSpecs], &metrics);
      }
      const std::string& text = texts[static_cast<size_t>(i) % texts.size()];
      total += LOWORD(_XGETTEXTEXTENT(text.data(), static_cast<int>(text.size())));
    }
    return total;
  };
  auto peer = [&] {
    DWORD total = 0;
    const Widths* w = nullptr;
    for (int i = 0; i < kMeasures; ++i) {
      if (i % 1000 == 0) w = &tables[size_t((i / 1000) % kSpecs)];
      const std::string& text = texts[static_cast<size_t>(i) % texts.size()];
      DWORD width = DWORD(w->overhang);
      for (unsigned char c : text) width += DWORD(w->table[c]);
      total += std::min<DWORD>(width, 0xFFFF);
    }
    return total;
  };
  if (ours() != peer()) state.SkipWithError("the two sides measure different widths");
  kvbench::PairedTiming timing;
  for (auto _ : state) timing.round([&] { benchmark::DoNotOptimize(ours()); }, [&] { benchmark::DoNotOptimize(peer()); });
  timing.report(state, "table");
  _CLEARPRINTERFONTCACHE(ic);
  DeleteDC(ic);
}

// The printer asks for the output file of a FILE: job: its proposed name is taken.
int accept_output_file(HWND dialog, void*) {
  SendMessage(dialog, WM_COMMAND, IDOK, 0);
  return 1;
}

}  // namespace

BENCHMARK(BM_PrintJob)->Name("print/100 pages, 12 font specs")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextExtent)->Name("measure/100000 _XGETTEXTEXTENT")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  g_home = (std::filesystem::temp_directory_path() / "w16bench.XXXXXX").string();
  if (!mkdtemp(g_home.data())) return 2;
  setenv("W16_HOME", g_home.c_str(), 1);
  setenv("HOME", g_home.c_str(), 1);
  setenv("W16_HOST", "headless", 1);
  HINSTANCE kvutil = LoadLibrary("KVUTIL");
  WriteProfileString("devices", "Kaveldor PDF Printer", "KVPDF,FILE:");
  WriteProfileString("windows", "device", "Kaveldor PDF Printer,KVPDF,FILE:");
  make_specs();
  w16_host_on_modal(accept_output_file, nullptr);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  _DESTROYFACES(g_faces);
  if (kvutil >= 32) FreeLibrary(kvutil);
  std::filesystem::remove_all(g_home);
  return 0;
}
