// 10,000 records merged onto a 30-up sheet and printed to the layer's PDF printer (334
// pages), from a dBASE table and from an address book in name order, each against one
// read of the source through the engine plus a bare _PRINT job of the same pages and
// texts, pre-merged, with its fonts made once. A whole-page preview repaint from the book
// against one 60 Hz frame. And the mail merge sources alone: every field of 10,000
// records in order against one engine pass, and the book in name order against one
// index walk; counting the book's cards against one engine pass.
#include <kvdbw.h>
#include <kvutil.h>
#include <w16/host.h>
#include <w16/windows.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "label_merge.h"
#include "label_module.h"
#include "paired_timing.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRecords = 10000;
constexpr int kRows = 10, kColumns = 3;
// Holds the mkdtemp template until main fills it in. After that it is the real folder that
// contains both sources and from which the finished PDFs are deleted.
std::string g_home;
std::string g_table;  // DOS path of the dBASE table
std::string g_book;   // DOS path of Address.DBF

// Slot arrays handed to the engine on each call. makeTable, makeBook, readTable and BM_CountBook
// share them, so each closes what it opened before the next one starts.
alignas(DB_SLOTTABLE_ALIGN) DBTABLESLOT g_tables[DB_SLOTS];
alignas(DB_SLOTTABLE_ALIGN) DBINDEXSLOT g_indexes[DB_SLOTS];

// Turns a host path into a DOS one: /tmp/a/PEOPLE.DBF becomes Z:\tmp\a\PEOPLE.DBF.
std::string dos(const fs::path& p) {
  std::string s = "Z:" + p.string();
  for (char& c : s) c = c == '/' ? '\\' : c;
  return s;
}

// Appends n blanks before cutting to n, so short text is filled out and long text is truncated;
// the result is n characters in both cases.
std::string padded(const std::string& s, size_t n) { return (s + std::string(n, ' ')).substr(0, n); }

void makeTable(const std::string& path) {
  const DBFIELDDEF fields[4] = {{"NAME", 'C', 30, 0}, {"ADDRESS", 'C', 30, 0}, {"CITY", 'C', 20, 0}, {"PHONE", 'C', 15, 0}};
  _DBCREAT(path.c_str(), 4, fields);
  LPVOID t = nullptr;
  _DBOPEN(path.c_str(), &t, g_tables);
  for (int k = 1; k <= kRecords; ++k) {
    // A record image is the fields end to end with no separators, in the order of the definitions:
    // 30 + 30 + 20 + 15 = 95 bytes. Changing a width above means changing its padding here.
    std::string image = padded("Name " + std::to_string(k), 30) + padded(std::to_string(k) + " Main Street", 30) +
                        padded("Springfield", 20) + padded("555-" + std::to_string(1000 + k % 9000), 15);
    _DBPUTR(t, DWORD(k), image.data(), g_tables);
  }
  _DBCLOSE(t, g_tables);
}

// Address.DBF with the book's 15 fields and its name index.
void makeBook(const std::string& path, const std::string& index_path) {
  // Only MERGE is set here; the other fourteen entries start zeroed and the loop below fills in
  // name, type and width.
  DBFIELDDEF fields[15] = {{"MERGE", 'C', 1, 0}};
  const char* names[14] = {"FNAME", "LNAME", "SALUT", "COMPANY", "TITLE", "ADDRESS", "CITY",
                           "STATE", "ZIP", "COUNTRY", "HmPHONE", "FAX", "NOTE", "WkPHONE"};
  for (int k = 0; k < 14; ++k) {
    std::strcpy(fields[k + 1].name, names[k]);
    fields[k + 1].type = 'C';
    // Entry 12 is NOTE, 60 wide; the rest are 45. With the one-byte MERGE field, a record takes 1
    // + 13 * 45 + 60 = 646 bytes.
    fields[k + 1].width = k == 12 ? 60 : 45;
  }
  _DBCREAT(path.c_str(), 15, fields);
  // The key length of 90 is the two 45-byte name fields put together.
  _DBICREAT(index_path.c_str(), "LNAME + FNAME", 90, 'C');
  LPVOID t = nullptr, x = nullptr;
  _DBOPEN(path.c_str(), &t, g_tables);
  _DBIOPEN(index_path.c_str(), &x, g_indexes);
  for (int k = 1; k <= kRecords; ++k) {
    const std::string first = padded("First" + std::to_string(k), 45);
    // 7919 shares no factor with 10000, so each number from 0 to 9999 comes up once, out of step
    // with the record order: card 1 is Last7919, card 2 is Last5838. Walking the index therefore
    // jumps about in the table.
    const std::string last = padded("Last" + std::to_string((k * 7919) % kRecords), 45);
    std::string image = " " + first + last + std::string(45 * 3, ' ') + padded(std::to_string(k) + " Main Street", 45) +
                        padded("Springfield", 45) + std::string(45 * 5, ' ') + std::string(60, ' ') + padded("555", 45);
    _DBPUTR(t, DWORD(k), image.data(), g_tables);
    // Must be built as the index expression says, last name first, both at full padded width.
    const std::string key = last + first;
    _DBAKEY(x, key.c_str(), DWORD(k), g_indexes);
  }
  _DBICLOSE(x, g_indexes);
  _DBCLOSE(t, g_tables);
}

// The job: a 30-up sheet of 2.625 x 1 inch labels, four merged lines.
void setJob(int source_type, const std::string& source, bool book) {
  labels::ModuleState& m = labels::state();
  // Defaults go in first because they would overwrite the sheet set below. m.printer has to be
  // ready by then, which main sees to.
  labels::setJobDefaults(m.job, 0, m.printer);
  labels::LabelJobRecord& j = m.job;
  j.rows = kRows;
  j.columns = kColumns;
  // Measures are in 1440ths of an inch: 2.625 * 1440 = 3780. Three columns with two gaps of 180
  // and a left margin of 270 end at 11970, leaving 270 on a sheet 8.5 inches (12240) wide.
  // barePage repeats these numbers, so change both together.
  j.width = 3780;
  j.height = 1440;
  j.gap_x = 180;
  j.page_left = 270;
  j.page_top = 720;
  j.text_left = 144;
  j.text_top = 72;
  std::strcpy(j.lines[0], book ? "{FNAME} {LNAME}" : "{NAME}");
  std::strcpy(j.lines[1], "{ADDRESS}");
  std::strcpy(j.lines[2], "{CITY}");
  std::strcpy(j.lines[3], book ? "{WkPHONE}" : "{PHONE}");
  std::strcpy(j.source, source.c_str());
  j.source_type = static_cast<int16_t>(source_type);
  j.merge.type = static_cast<int16_t>(source_type);
}

// The print dialog is answered OK: all records, one copy, from label 1; the printer's
// question for the output file takes the proposed name.
int answer(HWND dialog, void*) {
  SendMessage(dialog, WM_COMMAND, IDOK, 0);
  return 1;
}

// The output is deleted within the timed call, as barePrint does with its own, so both sides bear
// that cost and neither finds an old file on the next round.
void printThroughTheModule() {
  labels::commandPrint();
  fs::remove(g_home + "/Label Maker.pdf");
}

// The peer: the source read once through the engine, its texts pre-merged, then printed.
std::vector<std::string> g_texts;  // four lines a label
// One font for each label line, indexed by line number in barePage. main creates them before the
// benchmarks run and deletes them afterwards.
std::vector<HFONT> g_fonts;

// Returns the texts in one flat list, four to a label, so that label n starts at entry 4 * n.
std::vector<std::string> readTable(const std::string& path, bool book) {
  std::vector<std::string> out;
  LPVOID t = nullptr, x = nullptr;
  _DBOPEN(path.c_str(), &t, g_tables);
  DWORD size = 0;
  _DBSIZE(t, &size, g_tables);
  // The fields the job's lines name, found in the table's own field list, so that the
  // peer prints the same texts as the module.
  std::vector<DBFIELDDEF> defs(DB_MAX_FIELDS);
  WORD image_length = 0;
  BYTE month, day, year, count = 0;
  _DBGETF(t, &image_length, &month, &day, &year, &count, defs.data(), g_tables);
  struct Span {
    size_t at = 0, width = 0;
  };
  // Finds a field's offset by adding up the widths before it: in the dBASE table CITY lies at 30 +
  // 30 = 60, 20 wide. A name that isn't found gives a span of zero width, hence an empty text.
  auto place = [&](const char* name) {
    Span s;
    for (int k = 0; k < count; s.at += defs[k++].width)
      if (std::strcmp(defs[k].name, name) == 0) return Span{s.at, defs[k].width};
    return Span{};
  };
  const char* const book_fields[5] = {"FNAME", "LNAME", "ADDRESS", "CITY", "WkPHONE"};
  const char* const table_fields[4] = {"NAME", "ADDRESS", "CITY", "PHONE"};
  std::vector<Span> spans;
  for (const char* name : book ? std::span<const char* const>(book_fields) : std::span<const char* const>(table_fields))
    spans.push_back(place(name));
  std::vector<char> image(size_t(image_length) + 1);
  BYTE deleted = 0;
  // Cuts trailing blanks. For an all-blank field the search gives npos, and npos + 1 wraps to 0,
  // so the whole string is erased.
  auto field = [&](size_t k) {
    std::string s(image.data() + spans[k].at, spans[k].width);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  };
  auto take = [&] {
    // The book's first and last names are joined into one line, so five fields still make four
    // texts, matching the lines setJob writes.
    if (book) {
      out.push_back(field(0) + " " + field(1));
      for (size_t k = 2; k < 5; ++k) out.push_back(field(k));
    } else {
      for (size_t k = 0; k < 4; ++k) out.push_back(field(k));
    }
  };
  if (book) {
    // Swaps the four characters of ".DBF" for ".NDX", so the path must end in a three-letter
    // extension and the index must share the table's base name.
    std::string index = path.substr(0, path.size() - 4) + ".NDX";
    _DBIOPEN(index.c_str(), &x, g_indexes);
    while (_DBGETNR(t, x, image.data(), &deleted, g_tables) == DB_OK) take();
    _DBICLOSE(x, g_indexes);
  } else {
    // Record numbers start at 1, and removed records are passed over.
    for (DWORD n = 1; n <= size; ++n)
      if (_DBGETR(t, n, image.data(), &deleted, g_tables) == DB_OK && !deleted) take();
  }
  _DBCLOSE(t, g_tables);
  return out;
}

// Draws one page from g_texts, with pages counted from 0. Page 1, position 4 is label 34, in the
// second column of the second row: x = 270 + 3960 + 144 = 4374 and y0 = 720 + 1440 + 72 = 2232.
int barePage(int page, HDC dc, BANDINFOSTRUCT*, int, int) {
  const int per_page = kRows * kColumns;
  for (int p = 0; p < per_page; ++p) {
    const size_t label = size_t(page) * per_page + p;
    // Ends the last page early: page 333 starts at label 9990 and stops after ten labels.
    if (label * 4 >= g_texts.size()) break;
    const int x = 270 + (p % kColumns) * (3780 + 180) + 144, y0 = 720 + (p / kColumns) * 1440 + 72;
    // Takes the text inset off again to get the label's own edges, so a long line is cut at the
    // label instead of running into its neighbour.
    const RECT clip{int16_t(x - 144), int16_t(y0 - 72), int16_t(x - 144 + 3780), int16_t(y0 - 72 + 1440)};
    for (int line = 0; line < 4; ++line) {
      const HGDIOBJ old = SelectObject(dc, g_fonts[line]);
      const std::string& text = g_texts[label * 4 + line];
      ExtTextOut(dc, x, y0 + line * 240, ETO_CLIPPED, &clip, text.c_str(), UINT(text.size()), nullptr);
      SelectObject(dc, old);
    }
  }
  return 0;
}

void barePrint(const std::string& path, bool book) {
  // The read belongs to the peer's timed work, because the module also has to fetch its records
  // while printing.
  g_texts = readTable(path, book);
  // Rounds up to whole pages: (10000 + 29) / 30 = 334, which _PRINT receives as pages 0 to 333.
  const int pages = int((g_texts.size() / 4 + kRows * kColumns - 1) / (kRows * kColumns));
  BANDINFOSTRUCT band{0, 1, {0, 0, 0, 0}};
  _PRINT(0, "Labels", "Bare", barePage, &band, 0, pages - 1, 0, 0, 1);
  fs::remove(g_home + "/Bare.pdf");
}

void BM_PrintSheets(benchmark::State& state, bool book) {
  // The module is given the address book by its .ADF name and type -1, while the peer opens the
  // .DBF behind it directly.
  setJob(book ? -1 : 0, book ? dos(fs::path(g_home) / "Address.ADF") : g_table, book);
  const std::string data = book ? g_book : g_table;
  kvbench::PairedTiming timing;
  for (auto _ : state) timing.round([] { printThroughTheModule(); }, [&] { barePrint(data, book); });
  timing.report(state, "bare");
  state.SetLabel("334 pages");
}

void BM_PreviewPage(benchmark::State& state) {
  labels::ModuleState& m = labels::state();
  setJob(-1, dos(fs::path(g_home) / "Address.ADF"), true);
  labels::PrintState& p = labels::printState();
  // No dialog runs here, so the print state is filled in by hand. The merge is prepared first,
  // since the record count is copied from source_records after it.
  labels::prepareMerge();
  p.merge_kind = labels::kSourceRecords;
  p.records = p.source_records;
  p.first_record = 1;
  p.copies = 1;
  p.first_label = 1;
  m.view = labels::kPage;
  for (auto _ : state) {
    // Marks the whole window as needing paint, so that every pass has a full page to redraw.
    InvalidateRect(m.window, nullptr, FALSE);
    labels::paintPreviewWindow();
  }
  state.counters["frame_ms"] = 16.7;
  // Puts the shared module state back to editing for whatever runs next.
  m.view = labels::kEditing;
  labels::releaseMergeFields();
}

// Every field of the records in order through the merge source, against one engine pass.
void BM_SourceInOrder(benchmark::State& state, bool book) {
  MergeInfo info{};
  info.type = static_cast<int16_t>(book ? -1 : 0);
  const std::string path = book ? g_book : g_table;
  _READDATAFIELDS(&info, path.c_str());
  kvbench::PairedTiming timing;
  char value[KV_MERGE_VALUE_BYTES];
  for (auto _ : state)
    timing.round(
        [&] {
          // Opening and closing the source sit inside the timed part, as they do in readTable. The
          // book is read for its first four fields only, the table for all info.count.
          _DATABASE(info.type, path.c_str(), 1);
          for (DWORD r = 1; r <= kRecords; ++r)
            for (int f = 0; f < (book ? 4 : info.count); ++f)
              benchmark::DoNotOptimize(_GETMAILMERGESTRING(info.fields, info.type, f, r, value));
          _DATABASE(info.type, path.c_str(), 0);
        },
        [&] { benchmark::DoNotOptimize(readTable(path, book).size()); });
  timing.report(state, book ? "index_walk" : "engine_pass");
  GlobalFree(info.fields);
}

// The count the print dialog needs (records not removed, cards selected) against one
// engine pass reading every record.
void BM_CountBook(benchmark::State& state) {
  DWORD selected = 0;
  WORD only_selected = 0, option = 0;
  static MergeInfo info{};  // the merge keeps its address
  info.type = -1;
  SETMERGEINFO(&info, &selected, &only_selected, &option, "");
  kvbench::PairedTiming timing;
  for (auto _ : state)
    timing.round([] { benchmark::DoNotOptimize(_GETTOTALRECORDS(-1, g_book.c_str())); },
                 [] {
                   LPVOID t = nullptr;
                   _DBOPEN(g_book.c_str(), &t, g_tables);
                   DWORD size = 0, kept = 0;
                   _DBSIZE(t, &size, g_tables);
                   // Large enough for the 646-byte book record.
                   std::vector<char> image(800);
                   BYTE deleted = 0;
                   for (DWORD n = 1; n <= size; ++n)
                     if (_DBGETR(t, n, image.data(), &deleted, g_tables) == DB_OK && !deleted) ++kept;
                   _DBCLOSE(t, g_tables);
                   benchmark::DoNotOptimize(kept);
                 });
  timing.report(state, "engine_pass");
  // Registers null in place of the three locals before they go out of scope, so that the merge is
  // not left with pointers into this stack frame.
  SETMERGEINFO(&info, nullptr, nullptr, nullptr, "");
}

}  // namespace

BENCHMARK_CAPTURE(BM_PrintSheets, dbase, false)->Name("labels/10000 dBASE records, 30-up to PDF")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PrintSheets, book, true)->Name("labels/10000 address book cards, 30-up to PDF")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewPage)->Name("labels/whole-page preview repaint from the book")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SourceInOrder, dbase, false)->Name("merge sources/10000 dBASE records in order")->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SourceInOrder, book, true)->Name("merge sources/10000 cards in name order")->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountBook)->Name("merge sources/counting 10000 cards")->Iterations(20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  g_home = (fs::temp_directory_path() / "kvlabelbench.XXXXXX").string();
  // Replaces the X's in place, so paths built from g_home are right only from here on.
  if (!mkdtemp(g_home.data())) return 2;
  setenv("W16_HOME", g_home.c_str(), 1);
  setenv("HOME", g_home.c_str(), 1);
  setenv("W16_HOST", "headless", 1);
  const HINSTANCE util = LoadLibrary("KVUTIL");
  WriteProfileString("devices", "Kaveldor PDF Printer", "KVPDF,FILE:");
  WriteProfileString("windows", "device", "Kaveldor PDF Printer,KVPDF,FILE:");
  g_table = dos(fs::path(g_home) / "PEOPLE.DBF");
  g_book = dos(fs::path(g_home) / "Address.DBF");
  makeTable(g_table);
  makeBook(g_book, dos(fs::path(g_home) / "Address.NDX"));
  // An empty file is enough to give the job's source name something to refer to.
  std::FILE* adf = std::fopen((g_home + "/Address.ADF").c_str(), "w");
  if (adf) std::fclose(adf);
  labels::ModuleState& m = labels::state();
  m.module_instance = LoadLibrary("KVLABL");
  HDC printer = _GETPRINTERIC();
  // The mode comes before the extents, which other mapping modes ignore. 1440 logical units then
  // span one inch at whatever resolution the printer reports.
  SetMapMode(printer, MM_ANISOTROPIC);
  SetWindowExt(printer, 1440, 1440);
  SetViewportExt(printer, GetDeviceCaps(printer, LOGPIXELSX), GetDeviceCaps(printer, LOGPIXELSY));
  m.printer = printer;
  std::strcpy(m.caption, "Label Maker");
  std::strcpy(m.title, "Label Maker");
  std::strcpy(m.data_directory, (dos(g_home) + "\\").c_str());
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "BenchPreview";
  RegisterClass(&wc);
  m.window = CreateWindow("BenchPreview", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 700, 0, 0, 0, nullptr);
  for (int line = 0; line < 4; ++line) {
    LOGFONT f = m.job.fonts[0];
    labels::setJobDefaults(m.job, 0, printer);
    f = m.job.fonts[line];
    // 200 of 1440 units to the inch is 10 points; negative asks for character height rather than
    // cell height. The lines in barePage are 240 apart.
    f.lfHeight = -200;
    g_fonts.push_back(CreateFontIndirect(&f));
  }
  // Must be in place before the first print, which would otherwise wait at its dialog.
  w16_host_on_modal(answer, nullptr);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (HFONT f : g_fonts) DeleteObject(f);
  DestroyWindow(m.window);
  DeleteDC(printer);
  // LoadLibrary reports failure with values below 32, which are not handles to free.
  if (util >= 32) FreeLibrary(util);
  fs::remove_all(g_home);
  return 0;
}
