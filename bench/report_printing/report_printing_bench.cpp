// A page of 60 records of a report with a header, two columns and a footer sum, laid out
// and drawn as the preview draws it (against a 60 Hz frame, 16.7 ms); and a 100-page
// report printed to the layer's PDF printer, beside a page callback that draws the same
// texts prepared beforehand.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <kvutil.h>
#include <w16/host.h>
#include <w16/kernel.h>
#include <w16/windows.h>

#include "../common/paired_timing.h"
#include "db_lifecycle.h"
#include "kdf_file.h"
#include "module_state.h"
#include "record_access.h"
#include "report_file.h"
#include "report_pages.h"
#include "report_print.h"

using namespace kvdbmn;

namespace {

// Times one report page on screen and a 100-page print against a made-up database of 6000 records.
// main sets up a temporary home, the host, the libraries and the default printer; makeDatabase
// then creates and opens the database and leaves a report definition in the shared context. Both
// benchmarks start a page job on that context, hand it the record numbers and let layoutReportPage
// produce the job's items, so the setup in main must be complete before they run. The print
// benchmark also keeps a copy of each page's items, which drawPrepared draws as the peer.
constexpr uint32_t kRecords = 6000;  // 100 pages of 60
std::string g_home;

RECT rectOf(int16_t l, int16_t t, int16_t r, int16_t b) { return RECT{l, t, r, b}; }

void makeDatabase() {
  DosMkDir("C:\\RPT");
  const std::string path = "C:\\RPT\\SALES.KDF";
  initContext();
  addField(kCharacter, "NAME", "", 10, rectOf(100, 100, 1500, 300), 0);
  addField(kNumeric, "AMOUNT", "", 8, rectOf(100, 400, 1500, 600), 2);
  recomputeRecordOffsets();
  createDatabase(&dbContext(), path);
  initContext();
  openDatabase(&dbContext(), path);
  DBCONTEXT& c = dbContext();
  // The fields are looked up after the file is opened again, so the offsets used below belong to
  // the open database.
  const FIELDOBJ* name = findFieldByName("NAME");
  const FIELDOBJ* amount = findFieldByName("AMOUNT");
  for (uint32_t n = 1; n <= kRecords; ++n) {
    char* b = recordBuffer(&c);
    // Blanks come first because the copies below write no terminator, and "N00001" fills only 6 of
    // the 10 characters of NAME.
    std::memset(b, ' ', c.recordLength);
    char text[16];
    std::snprintf(text, sizeof text, "N%05u", n);
    std::memcpy(b + name->recordOffset, text, std::strlen(text));
    // Amounts run from 10.00 to 509.00, so the text is exactly the field's 8 characters: record 1
    // gives 41.00 after three blanks, record 17 gives 37.00 (527 % 500 = 27).
    std::snprintf(text, sizeof text, "%8.2f", 10.0 + (n * 31u) % 500);
    std::memcpy(b + amount->recordOffset, text, 8);
    writeRecord(&c, 1);
  }
  // Sixty rows of 216 twips between the half-inch bands of a Letter page.
  REPORTDEF& r = c.report;
  initReportDef(&r);
  r.pageHeight = 15840;
  r.pageWidth = 12240;
  r.leftMargin = r.topMargin = r.rightMargin = r.bottomMargin = 720;
  r.pageNumbers = 1;
  // f repeats the horizontal span of a, so the footer sum lines up with the AMOUNT column.
  RECT n = rectOf(0, 0, 1440, 216), a = rectOf(2000, 0, 3440, 216), f = rectOf(2000, 0, 3440, 240);
  addReportColumn(&r, "NAME", 0, 0, 10, &n, 0);
  addReportColumn(&r, "AMOUNT", 2, 1, 10, &a, 0);
  addReportColumn(&r, "AMOUNT", 2, 1, 12, &f, 1);
  // The counts are set by hand: this one matches the single column added with 1 as its last
  // argument, and headerCount below matches the single text object.
  r.footerFieldCount = 1;
  RECT h = rectOf(0, 0, 1440, 240);
  addTextObject(reportTextHead(&r), &r.textCount, "Names", h, 1, 0);
  r.headerCount = 1;
}

std::vector<uint32_t> allRecords() {
  std::vector<uint32_t> list;
  for (uint32_t n = 1; n <= kRecords; ++n) list.push_back(n);
  return list;
}

void BM_PreviewPage(benchmark::State& state) {
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  // A Letter page at 96 pixels an inch: 8.5 x 96 = 816 by 11 x 96 = 1056.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 816, 1056);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  SetMapMode(dc, MM_ANISOTROPIC);
  // An inch is 1440 logical units, so coordinates are twips: at 96 pixels an inch the page width
  // of 12240 becomes 12240 x 96 / 1440 = 816 pixels. The mapping mode is set first because the
  // fixed modes ignore extents.
  SetWindowExt(dc, 1440, 1440);
  SetViewportExt(dc, GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY));
  SelectObject(dc, reportScreenFont(dbContext().report));
  startPageJob(kPrintReport, true);
  pageJob().records = allRecords();
  int32_t page = 0;
  for (auto _ : state) {
    // drawPageItems is given neither a page number nor a list, so it relies on the layout just
    // made; the two calls must stay in this order.
    layoutReportPage(page, dc);
    RECT clip{0, 0, 12240, 15840};
    drawPageItems(dc, &clip, 0, 0);
    page = (page + 1) % 99;  // never the last page: its total reads every record
  }
  // The items of the page laid out last, not a sum over the pages.
  state.counters["items"] = double(pageJob().items.size());
  state.counters["frame_ms"] = 16.7;
  // The bitmap has to leave the DC before it can be deleted.
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(0, screen);
}
BENCHMARK(BM_PreviewPage)->Name("preview/one page of 60 records")->Unit(benchmark::kMillisecond);

// The texts of every page, laid out once; the peer draws them without evaluating.
std::vector<std::vector<PageItem>> g_prepared;

// The peer's font: the report's, made as the page callback makes it.
HLOCAL g_peer_faces = 0;
int16_t g_peer_face_count = 0;
FontSpec g_peer_spec{0, 10, 0};

int drawPrepared(int page, HDC dc, BANDINFOSTRUCT*, int, int) {
  const std::vector<PageItem>& items = g_prepared[size_t(page)];
  _MAKEPRINTERFONT(g_peer_faces, g_peer_face_count, dc, &g_peer_spec, nullptr);
  for (const PageItem& item : items) {
    SetTextAlign(dc, item.align);
    // The anchor follows the alignment: a rectangle from 2000 to 3440 gives x = 2720 when centred,
    // 3440 when right-aligned and 2000 otherwise.
    const int x = item.align == TA_CENTER ? (item.rect.left + item.rect.right) / 2
                  : item.align == TA_RIGHT ? item.rect.right
                                           : item.rect.left;
    ExtTextOut(dc, x, item.rect.top, ETO_CLIPPED, &item.rect, item.text.c_str(), UINT(item.text.size()), nullptr);
  }
  // A nonzero result ends the job: with 100 prepared pages, page 99 returns 1.
  return page + 1 >= int(g_prepared.size()) ? 1 : 0;
}

void BM_PrintHundredPages(benchmark::State& state) {
  const std::string pdf = g_home + "/Database.pdf";
  // The peer's texts: each page laid out once on a printer context.
  HDC ic = _GETPRINTERIC();
  {
    HFONT font = CreateFont(-200, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0x22, "Arial");
    HGDIOBJ old = SelectObject(ic, font);
    startPageJob(kPrintReport, true);
    pageJob().records = allRecords();
    g_prepared.clear();
    for (int32_t page = 0; page < 100; ++page) {
      layoutReportPage(page, ic);
      // A copy is kept because the job's items are read afresh after each layout.
      g_prepared.push_back(pageJob().items);
    }
    SelectObject(ic, old);
    DeleteObject(font);
  }
  DeleteDC(ic);
  g_peer_faces = _CREATEFACES(0, &g_peer_face_count);
  g_peer_spec.face = BYTE(_ADDFACE(&g_peer_faces, &g_peer_face_count, "Arial", VARIABLE_PITCH | FF_SWISS, 0));
  kvbench::PairedTiming timing;
  printMode() = kPrintReport;
  int pages = 0;
  for (auto _ : state) {
    timing.round(
        [&] {
          // Removing an absent file is no error, so the first round needs no special case. Each
          // side clears the path within its own timed part.
          std::filesystem::remove(pdf);
          printReport(0);
        },
        [&] {
          std::filesystem::remove(pdf);
          BANDINFOSTRUCT band{};
          band.fText = 1;
          _PRINT(0, "", "Database", drawPrepared, &band, 0, 30000, 0, 0, 1);
        });
    pages = int(g_prepared.size());
  }
  state.counters["pages"] = pages;
  timing.report(state, "prepared_texts");
  // The report's own document, counted by pdfinfo.
  std::filesystem::remove(pdf);
  // Both sides use the same path, so the report is printed once more, untimed, to be sure that the
  // file counted is its own.
  printReport(0);
  if (FILE* p = popen(("pdfinfo '" + pdf + "' | grep Pages").c_str(), "r")) {
    char line[128] = {};
    // Skips the six characters of "Pages:"; atof then passes over the blanks. If pdfinfo gives no
    // line, the counter is left out.
    if (std::fgets(line, sizeof line, p)) state.counters["pdf_pages"] = std::atof(line + 6);
    pclose(p);
  }
  _DESTROYFACES(g_peer_faces);
}
BENCHMARK(BM_PrintHundredPages)->Name("print/100-page report")->Unit(benchmark::kMillisecond)->Iterations(3);

// Answers the printer's file dialog with OK, which takes the proposed name, so that a print job
// needs nobody at the screen.
int acceptOutputFile(HWND dialog, void*) {
  SendMessage(dialog, WM_COMMAND, IDOK, 0);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  g_home = (std::filesystem::temp_directory_path() / "kvrpt-bench.XXXXXX").string();
  if (!mkdtemp(g_home.data())) return 2;
  // The environment is set before the host starts, and HOME points to the directory where the
  // print benchmark looks for its PDF.
  setenv("W16_HOME", g_home.c_str(), 1);
  setenv("HOME", g_home.c_str(), 1);
  w16_host_start(W16_HOST_HEADLESS, nullptr);
  benchmark::Initialize(&argc, argv);
  HINSTANCE util = LoadLibrary("KVUTIL");
  HINSTANCE module = LoadLibrary("KVDBMN");
  ModuleState& m = moduleState();
  m.module_instance = module;
  std::snprintf(m.title, sizeof m.title, "Database");
  std::snprintf(m.caption, sizeof m.caption, "Database");
  WriteProfileString("devices", "Kaveldor PDF Printer", "KVPDF,FILE:");
  // The default device names the printer entered under "devices" just above; both must be written
  // before a benchmark asks for a printer.
  WriteProfileString("windows", "device", "Kaveldor PDF Printer,KVPDF,FILE:");
  w16_host_on_modal(acceptOutputFile, nullptr);
  _NFLOADINTERNALFORMATS();
  makeDatabase();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  closeDatabase(&dbContext());
  FreeLibrary(module);
  FreeLibrary(util);
  std::error_code ec;
  std::filesystem::remove_all(g_home, ec);
  return 0;
}

