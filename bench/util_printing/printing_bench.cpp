// A 100-page job alternating twelve font specs through _PRINT to the layer's PDF printer,
// and 100,000 text measurements in the current printer font.
#include <kvutil.h>
#include <w16/host.h>
#include <w16/windows.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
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

int print_page(int page, HDC dc, BANDINFOSTRUCT*, int, int) {
  static const char kLine[] = "The quick brown fox jumps over the lazy dog 0123456789";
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

void BM_PrintJob(benchmark::State& state) {
  const std::string pdf = g_home + "/Benchmark.pdf";
  for (auto _ : state) {
    BANDINFOSTRUCT band{};
    const int result = _PRINT(0, "", "Benchmark", print_page, &band, 0, 30000, 0, 0, 1);
    if (result != 0) state.SkipWithError("the job failed");
    state.PauseTiming();
    std::filesystem::remove(pdf);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPages);
  state.SetLabel("pages");
}

void BM_TextExtent(benchmark::State& state) {
  const HDC ic = _GETPRINTERIC();
  std::vector<std::string> texts;
  for (int i = 0; i < 1000; ++i) {
    texts.push_back("Measured text number " + std::to_string(i) + " in a printer font, twips");
  }
  for (auto _ : state) {
    DWORD total = 0;
    for (int i = 0; i < 100000; ++i) {
      if (i % 1000 == 0) {
        PrinterFontMetrics metrics{};
        _MAKEPRINTERFONT(g_faces, g_face_count, ic, &g_specs[(i / 1000) % kSpecs], &metrics);
      }
      const std::string& text = texts[static_cast<size_t>(i) % texts.size()];
      total += LOWORD(_XGETTEXTEXTENT(text.data(), static_cast<int>(text.size())));
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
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
