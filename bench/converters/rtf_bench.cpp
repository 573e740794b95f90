// A generated RTF document of about 10 MB (a style sheet, paragraphs with tabs, nested
// character groups) read by KVRTF into the stand-in host, and by unrtf to text, in the
// same run; then the imported document written back as RTF by KVRTF.
#include "converter_library.h"
#include "host_session.h"
#include "rtf_export.h"

#include <benchmark/benchmark.h>
#include <w16/windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Measures how fast one generated RTF file is read by the converter, read by unrtf, and written
// back by the converter. The first call of document_path() writes the file under folder() and
// later calls return the same path, so both importers read identical bytes. folder() also sets the
// environment the converter is loaded under, which is why kvrtf() calls it first. The export
// benchmark imports once ahead of its loop, so its time holds the writing alone.
constexpr size_t kDocumentBytes = 10u << 20;

std::string folder() {
  static const std::string path = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kvbench.XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    // The last argument 0 keeps a W16_HOME or W16_HOST that the environment already has.
    setenv("W16_HOME", tmpl.c_str(), 0);
    setenv("W16_HOST", "headless", 0);
    return tmpl;
  }();
  return path;
}

std::string document_path() {
  static const std::string path = [] {
    std::string p = folder() + "/large.rtf";
    std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Tms Rmn;}{\\f1\\fswiss Helv;}{\\f2\\fmodern "
        "Courier;}}{\\colortbl;\\red0\\green0\\blue0;}{\\stylesheet{\\fs24 \\snext0 Normal;}"
        "{\\s1\\b\\fs32\\sb240\\sa120 \\snext0 Heading;}{\\s2\\li720\\fi-360\\tx720\\tqr\\tx5760 "
        "\\snext2 List;}}\n";
    // The size is tested before each item, so the text ends a little past 10,485,760 bytes. A
    // heading precedes items 0, 20, 40 and so on.
    for (int n = 0; rtf.size() < kDocumentBytes; ++n) {
      const std::string number = std::to_string(n);
      if (n % 20 == 0) rtf += "\\pard\\plain \\s1 Section " + number + "\\par\n";
      rtf += "\\pard\\plain \\s2\\tx720\\tqr\\tx5760 Item " + number +
             "\\tab Some text of the paragraph with {\\b bold {\\i and italic} words} and "
             "{\\f1\\fs20 a smaller face}, then a tab\\tab and the rest of the line, "
             "long enough to wrap in any window.\\par\n";
    }
    rtf += "}\n";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a reader gets its path.
    std::ofstream(p, std::ios::binary) << rtf;
    return p;
  }();
  return path;
}

kvhost::Converter& kvrtf() {
  static kvhost::Converter converter = [] {
    folder();
    kvhost::Converter c;
    std::string error;
    if (!kvhost::load_converter("KVRTF", c, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    return c;
  }();
  return converter;
}

void BM_ImportRtf10MB(benchmark::State& state) {
  const std::string path = document_path();
  for (auto _ : state) {
    kvhost::HostSession session(false);
    std::string error;
    benchmark::DoNotOptimize(kvhost::import_file(kvrtf(), path, session, &error));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}

void BM_UnrtfText10MB(benchmark::State& state) {
  const std::string path = document_path();
  if (std::system("command -v unrtf >/dev/null 2>&1") != 0) {
    state.SkipWithError("unrtf is not installed");
    // SkipWithError does not leave the function, so the return is needed to keep the loop from
    // running.
    return;
  }
  const std::string command = "unrtf --text --nopict " + path + " >/dev/null 2>&1";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}

void BM_ExportRtf10MB(benchmark::State& state) {
  kvhost::HostSession session(false);
  std::string error;
  kvhost::import_file(kvrtf(), document_path(), session, &error);
  const std::string out = folder() + "/again.rtf";
  for (auto _ : state)
    benchmark::DoNotOptimize(kvhost::export_rtf_file(kvrtf(), session.document(), out, &error));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(out)));
}

BENCHMARK(BM_ImportRtf10MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
// unrtf runs in a child process whose CPU time is not charged to this one, so the figure has to be
// wall-clock time.
BENCHMARK(BM_UnrtfText10MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ExportRtf10MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
