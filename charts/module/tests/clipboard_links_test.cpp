// Copy, Paste of a spreadsheet's table, CR_MAKECHART and the links to a spreadsheet: the
// test frame stands for the frame and the spreadsheet module behind it, answering
// CR_REFRESH as a test case says and noting CR_FREE and FM_DOCSAVED.
#include "modal_script.h"

#include "chart_check.h"

#include <w16/kernel.h>

#include <cctype>

using namespace chart_module_test;

namespace {

// Menu command numbers, sent to a chart window as WM_COMMAND.
constexpr WORD kCopy = 7034, kPaste = 7035, kChartData = 7036, kLink = 7037, kUpdateLink = 7038;

// Gives each cell base + 10 * series + category + 1 with both counted from 0, so base 100, series
// 1, category 5 is 116. The numbers are distinct as long as a series has at most ten categories.
std::vector<std::vector<double>> values(int series, int categories, double base = 0) {
  std::vector<std::vector<double>> v(series, std::vector<double>(categories));
  for (int k = 0; k < series; ++k)
    for (int j = 0; j < categories; ++j) v[k][j] = base + 10 * k + j + 1;
  return v;
}

// A spreadsheet's chart block: series "S1".. and categories "C1"...
std::vector<uint8_t> sheet_block(int series, int categories, double base = 0) {
  std::vector<uint8_t> cells;
  CellTable t;
  // The label row and the label column are counted in the table's size, so 2 series by 4
  // categories make 3 rows by 5 columns.
  t.rows = series + 1;
  t.columns = categories + 1;
  // Cells are written row by row. The empty corner comes first, then the category labels, then
  // each series label followed by its numbers; another order would put values under the wrong
  // labels.
  append_text_cell(cells, "");
  for (int j = 0; j < categories; ++j) {
    t.category_labels.push_back("C" + std::to_string(j + 1));
    append_text_cell(cells, t.category_labels.back());
  }
  const auto v = values(series, categories, base);
  for (int k = 0; k < series; ++k) {
    t.series_labels.push_back("S" + std::to_string(k + 1));
    append_text_cell(cells, t.series_labels.back());
    for (double x : v[k]) append_number_cell(cells, x);
  }
  t.cells = cells;
  HGLOBAL block = buildChartBlock(0, t);
  std::vector<uint8_t> bytes;
  {
    LockedBlock lock(block);
    // The bytes are copied out so that a test can damage them freely, and the lock ends before the
    // global block is freed.
    bytes.assign(lock.bytes().begin(), lock.bytes().end());
  }
  GlobalFree(block);
  return bytes;
}

// Fields not set here are zero, including the block handle. The caption and name together give the
// "Worksheet : SALES.SHT" shown in the Data Link dialog.
ChartReference sheet_reference(const char* name = "SALES.SHT", const char* path = "C:\\SHEETS\\SALES.SHT") {
  ChartReference r{};
  r.module_index = SHEET_MODULE_INDEX;
  std::strcpy(r.name, name);
  std::strcpy(r.path, path);
  r.link_state = 1;
  std::strcpy(r.caption, "Worksheet");
  return r;
}

// Puts a "Kaveldor Table" on the clipboard: the reference and `data` behind it, the
// reference's size field as given (the data's size by default).
void put_table(const std::vector<uint8_t>& data, int size = -1, ChartReference r = sheet_reference()) {
  // The size field can differ from the real data on purpose, to test a reference that claims too
  // much or too little. The allocation below follows the real data.
  r.size = static_cast<WORD>(size < 0 ? data.size() : size);
  HGLOBAL clip = GlobalAlloc(GMEM_MOVEABLE, sizeof r + data.size());
  {
    LockedBlock lock(clip);
    std::memcpy(lock.bytes().data(), &r, sizeof r);
    std::memcpy(lock.bytes().data() + sizeof r, data.data(), data.size());
  }
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  // The clipboard owns the block from here on, so it isn't freed. The scope above has already
  // unlocked it, as the clipboard requires.
  SetClipboardData(RegisterClipboardFormat("Kaveldor Table"), clip);
  CloseClipboard();
}

// The header field gives the offset of the series labels, and k counts from 0.
std::string series_label(const std::vector<uint8_t>& b, int k) {
  return std::string(label_text(b, get_u16(b, CB_SERIES_LABELS), k));
}

// What the test module at index 2 sees and answers.
struct Sheet {
  // The result CR_REFRESH gives: 2 means the data is unchanged, 1 means a new block was put in the
  // reference, and 0 means the source failed.
  int answer = 2;
  std::vector<uint8_t> data;  // the block its refresh gives, for answer 1
  int refreshes = 0;
  int frees = 0;
  std::string freed_name;
  std::vector<std::string> saved;  // FM_DOCSAVED texts (the rename form with '|' for 0)
};
// Shared between the frame hook, which is a plain function, and the tests. SetUp replaces it, so
// counts don't carry over from one test to the next.
Sheet g_sheet;

// FM_DOCSAVED is handled before the index check because the chart module's own saves arrive with
// another wParam and are noted as well. The requests after it are answered for the sheet's index
// alone.
LRESULT sheet_module(UINT m, WPARAM wp, LPARAM lp) {
  if (m == FM_DOCSAVED) {
    const char* t = reinterpret_cast<const char*>(lp);
    std::string text;
    if (t[0] == 0) {
      text = "|" + std::string(t + 1) + "|";
      // Skips the leading zero, the old name and the zero after it. For SALES.SHT, 9 characters
      // long, the new path starts at offset 11 and the noted text reads "|SALES.SHT|" followed by
      // the path.
      text += t + 2 + std::strlen(t + 1);
    } else {
      text = t;
    }
    g_sheet.saved.push_back(std::to_string(wp) + ":" + text);
    return 0;
  }
  if (wp != SHEET_MODULE_INDEX) return 0;
  const ChartRequest* q = reinterpret_cast<const ChartRequest*>(lp);
  if (m == CR_FREE) {
    ++g_sheet.frees;
    g_sheet.freed_name = q->reference->name;
    EXPECT_EQ(q->reference->block, 0) << "the chart's own block is not the source's to free";
    return 0;
  }
  if (m != CR_REFRESH) return 0;
  ++g_sheet.refreshes;
  // Taken by reference, because the module finds the new block by reading the handle back from its
  // own structure.
  ChartReference& r = *q->reference;
  EXPECT_NE(r.block, 0);
  if (g_sheet.answer == 1) {
    // The source replaces the block it was handed: the old one is freed here and the new one
    // passes to the module through r.block. The new block is unlocked when this branch ends,
    // before the answer is returned.
    GlobalFree(static_cast<HGLOBAL>(r.block));
    HGLOBAL fresh = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, g_sheet.data.size());
    LockedBlock lock(fresh);
    std::memcpy(lock.bytes().data(), g_sheet.data.data(), g_sheet.data.size());
    r.block = static_cast<WORD>(fresh);
  }
  return g_sheet.answer;
}

// Ties the scripted dialogs to the sheet: put_table supplies the data, run answers the boxes a
// command shows, and g_sheet records what the module asked of the source.
class ClipboardAndLinks : public ScriptedChartTest {
 protected:
  void SetUp() override {
    ScriptedChartTest::SetUp();
    fs::create_directories(fs::path(std::getenv("W16_HOME")) / "drive_c" / "CHARTS");
    // The record is reset before the hook is installed, and the window is made after both, so
    // whatever it sends meets a fresh sheet.
    g_sheet = Sheet{};
    g_frame_hook = sheet_module;
    window_ = create();
  }
  // A chart pasted from a table of the sheet, automatic update chosen in Data Link.
  void paste_linked(int series = 2, int categories = 4) {
    put_table(sheet_block(series, categories));
    // One answer is enough because the window is expected to be empty. Over an existing chart the
    // replace question would come first and take this answer.
    run(window_, kPaste, {answer(IDOK)});
  }
  // The Data Link dialog's view of the window's link: "source|A" or "source|M"; empty when
  // the command shows no dialog.
  std::string link_of(HWND window) {
    std::string seen;
    // The dialog is read and then cancelled, so looking at the link doesn't change it. With no
    // dialog the step never runs and the text stays empty.
    run(window, kLink, {[&](HWND box) {
          seen = item_text(box, 101) + (IsDlgButtonChecked(box, 102) ? "|A" : IsDlgButtonChecked(box, 103) ? "|M" : "|?");
          SendMessage(box, WM_COMMAND, IDCANCEL, 0);
        }});
    return seen;
  }
  HWND window_ = 0;
};

TEST_F(ClipboardAndLinks, PasteKeepsWideTablesAndTurnsOthers) {
  struct Case {
    int series, categories;
    int chart_series, chart_categories;
    const char* first_series;
  };
  // A table is kept when it has more categories than series, as 3 by 12 is. The square 3 by 3 and
  // the tall 5 by 2 are turned, so "C1" becomes the first series and 5 by 2 becomes 2 by 5.
  const Case cases[] = {{3, 12, 3, 12, "S1"}, {3, 3, 3, 3, "C1"}, {5, 2, 2, 5, "C1"}};
  for (const Case& c : cases) {
    // Each case gets an empty window, so no replace question comes before the Data Link dialog.
    HWND w = create();
    put_table(sheet_block(c.series, c.categories));
    std::string source;
    bool automatic = false;
    run(w, kPaste, {[&](HWND box) {
          source = item_text(box, 101);
          automatic = IsDlgButtonChecked(box, 102) != 0;
          SendMessage(box, WM_COMMAND, IDOK, 0);
        }});
    EXPECT_EQ(source, "Worksheet : SALES.SHT");
    EXPECT_TRUE(automatic) << "a pasted table is linked for automatic update";
    const std::vector<uint8_t> b = chart_of(w);
    ASSERT_FALSE(b.empty()) << c.series << "x" << c.categories;
    // The copy may hold more than the block itself, so the check is given only the length the
    // header states.
    EXPECT_TRUE(check_chart_block(b.data() ? std::span<const uint8_t>(b).first(get_u16(b, CB_TOTAL_SIZE))
                                           : std::span<const uint8_t>(),
                                  ChartForm::kWholeBlock));
    EXPECT_EQ(table_head(b).series(), c.chart_series);
    EXPECT_EQ(table_head(b).categories(), c.chart_categories);
    EXPECT_EQ(series_label(b, 0), c.first_series);
    EXPECT_EQ(link_of(w), "Worksheet : SALES.SHT|A");
  }
}

TEST_F(ClipboardAndLinks, PasteOverAChartAsksAndCancelOrDamageKeepsIt) {
  paste_linked(2, 4);
  // No: the chart stays, laid out again and marked changed.
  put_table(sheet_block(1, 6));
  run(window_, kPaste, {answer(IDNO)});
  ASSERT_EQ(script_.seen.size(), 1u);
  EXPECT_EQ(script_.seen[0], "Pasting replaces a chart's existing data.\nDo you want to replace the data in 'Chart1'?");
  EXPECT_EQ(table_head(chart_of(window_)).categories(), 4);
  // Yes, then Cancel in Data Link.
  run(window_, kPaste, {answer(IDYES), answer(IDCANCEL)});
  EXPECT_EQ(table_head(chart_of(window_)).categories(), 4);
  EXPECT_EQ(link_of(window_), "Worksheet : SALES.SHT|A");

  // Damaged tables: each refused with 2012, the chart and its link as they were.
  std::vector<uint8_t> bad_version = sheet_block(1, 6);
  put_u16(bad_version, CB_VERSION, 7);
  std::vector<uint8_t> bad_total = sheet_block(1, 6);
  put_u16(bad_total, CB_TOTAL_SIZE, 0xFFF0);
  std::vector<uint8_t> bad_offset = sheet_block(1, 6);
  put_u16(bad_offset, CB_SERIES_LABELS, 40000);
  const std::vector<uint8_t> good = sheet_block(1, 6);
  struct Damage {
    const char* what;
    const std::vector<uint8_t>* data;
    int size;
  };
  // The first two cases use good data with a false size field, one 100 bytes too large and one
  // only 100 in all. The others use -1, the true size, so the single damaged header field is the
  // only fault.
  const Damage damages[] = {{"size past the data", &good, static_cast<int>(good.size()) + 100},
                            {"too short for a header", &good, 100},
                            {"version", &bad_version, -1},
                            {"total size", &bad_total, -1},
                            {"label offset", &bad_offset, -1}};
  for (const Damage& d : damages) {
    // The damaged tables name another sheet, so a link taken over by mistake would show up in
    // link_of.
    put_table(*d.data, d.size, sheet_reference("OTHER.SHT", "C:\\OTHER.SHT"));
    // A third answer is supplied although two boxes are expected. If the Data Link dialog appeared
    // as well, the count below would show it.
    run(window_, kPaste, {answer(IDYES), answer(IDOK), answer(IDOK)});
    ASSERT_EQ(script_.seen.size(), 2u) << d.what << ": the question, then the refusal";
    EXPECT_EQ(script_.seen[1], "Insufficient memory to perform paste.") << d.what;
    EXPECT_EQ(table_head(chart_of(window_)).categories(), 4) << d.what;
    EXPECT_EQ(link_of(window_), "Worksheet : SALES.SHT|A") << d.what;
  }
}

TEST_F(ClipboardAndLinks, MakeChartPastesWithoutTheDialog) {
  put_table(sheet_block(2, 5));
  // The current window is empty: it takes the chart.
  script_ = ModalScript{};
  // The MDI client goes in the low word of lParam. The script is empty, so a dialog shown by
  // mistake would be noted in seen.
  EXPECT_EQ(send_(kFrameInstance, CR_MAKECHART, CHART_MODULE_INDEX, MAKELONG(client_, 0)), 0);
  pump();
  EXPECT_TRUE(script_.seen.empty()) << "no Data Link dialog";
  EXPECT_EQ(table_head(chart_of(window_)).categories(), 5);
  // Now it holds a chart: a new window takes the next one.
  put_table(sheet_block(1, 3));
  EXPECT_EQ(send_(kFrameInstance, CR_MAKECHART, CHART_MODULE_INDEX, MAKELONG(client_, 0)), 0);
  pump();
  HWND made = active();
  EXPECT_NE(made, window_);
  EXPECT_EQ(table_head(chart_of(made)).categories(), 3);
  EXPECT_EQ(table_head(chart_of(window_)).categories(), 5);
  EXPECT_TRUE(script_.seen.empty());
}

// Checks the copied memory part by part, the reference, then the block, then the face records, and
// afterwards hands the same bytes to CR_UNPACK to compare the result.
TEST_F(ClipboardAndLinks, CopyCarriesTheWholeChartThatUnpackGivesBack) {
  paste_linked(2, 4);
  RECT client;
  GetClientRect(window_, &client);
  SendMessage(window_, WM_COMMAND, kCopy, 0);
  const std::vector<uint8_t> c = clipboard_chart();
  ASSERT_GT(c.size(), sizeof(ChartReference));
  ChartReference r;
  std::memcpy(&r, c.data(), sizeof r);
  const std::span<const uint8_t> block = std::span<const uint8_t>(c).subspan(sizeof r);
  const size_t total = get_u16(block, CB_TOTAL_SIZE);
  EXPECT_EQ(r.module_index, CHART_MODULE_INDEX);
  EXPECT_STREQ(r.name, "Chart1");
  // The chart has not been saved, so it has a title but no path, and its time stamp is 0.
  EXPECT_STREQ(r.path, "");
  EXPECT_EQ(r.rect[0], 0);
  EXPECT_EQ(r.rect[1], 0);
  EXPECT_EQ(r.rect[2], 100);
  EXPECT_EQ(r.rect[3], 100);
  const DWORD stamp = r.time_stamp;
  EXPECT_EQ(stamp, 0u);
  EXPECT_EQ(r.link_state, 1);
  // The window's pixels are turned back into chart units at 15 to a pixel, with one pixel of
  // tolerance.
  EXPECT_NEAR(r.chart_width, client.right * 15, 15);
  EXPECT_NEAR(r.chart_height, client.bottom * 15, 15);
  EXPECT_EQ(r.layout_width, r.chart_width);
  EXPECT_EQ(r.layout_height, r.chart_height);
  EXPECT_EQ(r.update_mode, 0);
  EXPECT_STREQ(r.caption, "Chart Maker");
  // No handle travels with the copy; the chart itself follows the reference in the same memory,
  // and size gives its length.
  EXPECT_EQ(r.block, 0);
  EXPECT_EQ(r.size, total);
  EXPECT_GT(total, get_u16(block, CB_STORED_SIZE)) << "the layout travels with the chart";
  EXPECT_EQ(get_u16(block, CB_FACE_TABLE), 0);
  EXPECT_EQ(get_u16(block, CB_FACE_COUNT), 0);
  // In this form the face count is a word placed right after the block, and the header's own face
  // fields are zero.
  const size_t faces = get_u16(block, total);
  EXPECT_EQ(faces, 1u);
  // With one face the whole copy is the reference, the block, 2 bytes for the count and 30 bytes
  // for the record.
  EXPECT_EQ(c.size(), sizeof r + total + 2 + 30 * faces);
  EXPECT_NE(block[total + 2], 0) << "the default face's name";

  // CR_UNPACK makes the same chart with a face table of its own.
  HGLOBAL packed = GlobalAlloc(GMEM_MOVEABLE, c.size());
  {
    LockedBlock lock(packed);
    std::memcpy(lock.bytes().data(), c.data(), c.size());
  }
  ChartRequest q{nullptr, static_cast<WORD>(packed), {0, 0}};
  const HGLOBAL reference = static_cast<HGLOBAL>(send_(kFrameInstance, CR_UNPACK, CHART_MODULE_INDEX, reinterpret_cast<LPARAM>(&q)));
  ASSERT_NE(reference, 0);
  {
    LockedBlock ref(reference);
    ChartReference u;
    std::memcpy(&u, ref.bytes().data(), sizeof u);
    EXPECT_STREQ(u.name, "Chart1");
    LockedBlock chart(static_cast<HGLOBAL>(u.block));
    const std::span<uint8_t> b = chart.bytes();
    ASSERT_GE(b.size(), total);
    EXPECT_NE(get_u16(b, CB_FACE_TABLE), 0);
    EXPECT_EQ(get_u16(b, CB_FACE_COUNT), 1);
    // Every byte up to the total size must match except the four of the face table and face count,
    // which unpacking fills in for the new chart.
    for (size_t i = 0; i < total; ++i)
      if (i != CB_FACE_TABLE && i != CB_FACE_TABLE + 1 && i != CB_FACE_COUNT && i != CB_FACE_COUNT + 1) {
        ASSERT_EQ(b[i], block[i]) << "offset " << i;
      }
    ChartReference copy = u;
    request(CR_FREE, &copy, 0);
  }
  GlobalFree(reference);
  GlobalFree(packed);
}

TEST_F(ClipboardAndLinks, UpdateLinkTakesWhatTheSourceAnswers) {
  paste_linked(2, 4);
  struct Case {
    int answer;
    int series, categories;  // of the chart afterwards
    bool warned;
  };
  g_sheet.data = sheet_block(2, 6, 100);
  // The cases run in order on one window. Answer 2 leaves 4 categories, answer 1 brings 6, and
  // answer 0 keeps those 6 and warns, so reordering the rows would change the expected counts.
  const Case cases[] = {{2, 2, 4, false}, {1, 2, 6, false}, {0, 2, 6, true}};
  for (const Case& c : cases) {
    g_sheet.answer = c.answer;
    g_sheet.refreshes = 0;
    run(window_, kUpdateLink, {answer(IDOK)});
    EXPECT_EQ(g_sheet.refreshes, 1) << c.answer;
    EXPECT_EQ(script_.seen.size(), c.warned ? 1u : 0u) << c.answer;
    if (c.warned) {
      EXPECT_EQ(script_.seen[0], "The link could not be updated.  Check the file\nC:\\SHEETS\\SALES.SHT.");
    }
    const std::vector<uint8_t> b = chart_of(window_);
    EXPECT_EQ(table_head(b).series(), c.series) << c.answer;
    EXPECT_EQ(table_head(b).categories(), c.categories) << c.answer;
  }
  // Row and column 0 hold the labels, so row 2, column 6 is the second series and sixth category:
  // 100 + 10 + 6 = 116.
  EXPECT_EQ(cell_value(chart_of(window_), 2, 6), 100 + 10 + 6);
  EXPECT_EQ(link_of(window_), "Worksheet : SALES.SHT|M") << "a link that failed is manual";

  // New data that fails the check is refused the same way; the chart stays.
  g_sheet.data = sheet_block(1, 2);
  // The offset points far past the block, so the answer 1 alone must not be enough for the module
  // to accept the data.
  put_u16(g_sheet.data, CB_SHADES, 60000);
  g_sheet.answer = 1;
  run(window_, kUpdateLink, {answer(IDOK)});
  ASSERT_EQ(script_.seen.size(), 1u);
  EXPECT_EQ(table_head(chart_of(window_)).categories(), 6);
}

TEST_F(ClipboardAndLinks, ASavedSourceRefreshesAutomaticLinksOnFocus) {
  paste_linked(2, 4);
  // A second window linked to the same sheet, but manually, shows that a save notice tells the two
  // kinds of link apart.
  HWND manual = create();
  put_table(sheet_block(1, 3));
  run(manual, kPaste, {[](HWND box) {
        CheckRadioButton(box, 102, 103, 103);
        SendMessage(box, WM_COMMAND, IDOK, 0);
      }});
  EXPECT_EQ(link_of(manual), "Worksheet : SALES.SHT|M");
  // The sheet renamed: only the automatic link follows.
  const char rename[] = "\0SALES.SHT\0C:\\SHEETS\\Q1.SHT";
  send_(kFrameInstance, FM_DOCSAVED, 2, reinterpret_cast<LPARAM>(rename));
  EXPECT_EQ(link_of(window_), "Worksheet : Q1.SHT|A");
  EXPECT_EQ(link_of(manual), "Worksheet : SALES.SHT|M");
  // The refresh waits for the focus.
  g_sheet.answer = 1;
  g_sheet.data = sheet_block(2, 7);
  EXPECT_EQ(g_sheet.refreshes, 0);
  // The focus goes to the other window first, so that window_ really gains it; setting it where it
  // already is would bring no focus message.
  SetFocus(manual);
  SetFocus(window_);
  pump();
  EXPECT_EQ(g_sheet.refreshes, 1);
  EXPECT_EQ(table_head(chart_of(window_)).categories(), 7);
  SetFocus(manual);
  SetFocus(window_);
  EXPECT_EQ(g_sheet.refreshes, 1) << "once for each save";
  // The link now follows the renamed sheet, so the notice has to name Q1.SHT to reach it.
  send_(kFrameInstance, FM_DOCSAVED, 2, reinterpret_cast<LPARAM>("Q1.SHT"));
  SetFocus(manual);
  SetFocus(window_);
  EXPECT_EQ(g_sheet.refreshes, 2);
}

TEST_F(ClipboardAndLinks, OpeningAChartWhoseSourceFailsWarnsAfterShowingIt) {
  paste_linked(2, 4);
  run(window_, 7027, {file_named("C:\\CHARTS\\LINKED.CHT")});
  // Set after the save, so the file holds a good automatic link and the source fails only when the
  // file is opened.
  g_sheet.answer = 0;
  HWND second = create();
  script_ = ModalScript{};
  script_.steps = {[&](HWND box) {
    // The chart is already in its window when the warning shows.
    EXPECT_EQ(text_of(active()), "Chart Maker : LINKED.CHT");
    EXPECT_FALSE(chart_of(active()).empty());
    SendMessage(box, WM_COMMAND, IDOK, 0);
  }};
  send_(kFrameInstance, AM_OPENFILE, 0, reinterpret_cast<LPARAM>("C:\\CHARTS\\LINKED.CHT"));
  pump();
  // The empty second window takes the chart.
  EXPECT_EQ(active(), second);
  EXPECT_EQ(g_sheet.refreshes, 1);
  ASSERT_EQ(script_.seen.size(), 1u);
  EXPECT_EQ(script_.seen[0], "The link could not be updated.  Check the file\nC:\\SHEETS\\SALES.SHT.");
  EXPECT_EQ(link_of(second), "Worksheet : SALES.SHT|M");
  // The chart stored in the file is kept although its source could not be read.
  EXPECT_EQ(table_head(chart_of(second)).categories(), 4);
}

// Cancel at the warning must leave the link alone, so the source sees no CR_FREE. OK goes on to
// the data dialog and tells the source once that its reference is given up.
TEST_F(ClipboardAndLinks, EditingALinkedChartsDataDropsTheLink) {
  paste_linked(2, 4);
  run(window_, kChartData, {answer(IDCANCEL)});
  ASSERT_EQ(script_.seen.size(), 1u);
  EXPECT_EQ(script_.seen[0], "This chart is linked to a worksheet.\nEditing this data will break the link.");
  EXPECT_EQ(g_sheet.frees, 0);
  run(window_, kChartData, {answer(IDOK), answer(166)});
  EXPECT_EQ(g_sheet.frees, 1);
  EXPECT_EQ(g_sheet.freed_name, "SALES.SHT");
  EXPECT_EQ(link_of(window_), "") << "no link left for the Link command";
  EXPECT_EQ(table_head(chart_of(window_)).categories(), 4) << "the window keeps its chart";
}

TEST_F(ClipboardAndLinks, AnotherModulesRefreshBringsAnAutomaticLinkUpToDateFirst) {
  paste_linked(2, 4);
  g_sheet.answer = 1;
  g_sheet.data = sheet_block(2, 9);
  ChartReference holder{};
  holder.module_index = CHART_MODULE_INDEX;
  // The path is left empty, so the module has to find the chart by the title of its open window.
  std::strcpy(holder.name, "Chart1");
  holder.layout_width = 4000;
  holder.layout_height = 3000;
  EXPECT_EQ(request(CR_REFRESH, &holder, 0), 1);
  EXPECT_EQ(g_sheet.refreshes, 1) << "the chart's own source was asked first";
  ASSERT_NE(holder.block, 0);
  {
    LockedBlock lock(static_cast<HGLOBAL>(holder.block));
    EXPECT_EQ(table_head(lock.bytes()).categories(), 9);
  }
  // A chart taken from an open window gives link state 1, where one read from a file gives 2.
  EXPECT_EQ(holder.link_state, 1);
  request(CR_FREE, &holder, 0);
}

TEST_F(ClipboardAndLinks, LinkChangesTheUpdateModeAndMarksTheChart) {
  paste_linked(2, 4);
  run(window_, 7027, {file_named("C:\\CHARTS\\MODE.CHT")});
  // Saving the chart sends FM_DOCSAVED too, so the record is cleared before the link commands are
  // watched.
  g_sheet.saved.clear();
  // The same mode again changes nothing.
  run(window_, kLink, {answer(IDOK)});
  EXPECT_TRUE(g_sheet.saved.empty());
  run(window_, kLink, {[](HWND box) {
        SendMessage(box, WM_COMMAND, 103, 0);
        SendMessage(box, WM_COMMAND, IDOK, 0);
      }});
  EXPECT_EQ(link_of(window_), "Worksheet : SALES.SHT|M");
  ASSERT_FALSE(g_sheet.saved.empty());
  // The 1 before the colon is the wParam of the notice and the rest is its text.
  EXPECT_EQ(g_sheet.saved.back(), "1:MODE.CHT") << "documents linked to the chart hear of it";
  script_ = ModalScript{};
  EXPECT_EQ(send_(kFrameInstance, AM_QUERYCLOSE, 0, 0), 0) << "the changed chart is asked about";
  // A manual link is not refreshed by a saved source.
  send_(kFrameInstance, FM_DOCSAVED, 2, reinterpret_cast<LPARAM>("SALES.SHT"));
  // The focus leaves for the frame and returns, which would set off a pending refresh if the link
  // were still automatic.
  SetFocus(frame_);
  SetFocus(window_);
  EXPECT_EQ(g_sheet.refreshes, 0);
}

TEST_F(ClipboardAndLinks, ARefreshFromAChartFileAsksItsOwnSourceFirst) {
  paste_linked(2, 4);
  run(window_, 7027, {file_named("C:\\CHARTS\\LINKED.CHT")});
  // The second save gives the window the name OTHER.CHT, so a request for LINKED.CHT has to read
  // the file.
  run(window_, 7027, {file_named("C:\\CHARTS\\OTHER.CHT")});  // no window shows LINKED.CHT now
  struct Case {
    int answer;
    int categories;
    size_t warnings;
  };
  // With answer 1 the holder gets the sheet's 8 categories. With answer 0 it gets the file's own 4
  // and a warning, which also shows that the first refresh did not rewrite the file.
  const Case cases[] = {{1, 8, 0}, {0, 4, 1}};
  for (const Case& c : cases) {
    g_sheet.answer = c.answer;
    g_sheet.data = sheet_block(2, 8);
    g_sheet.refreshes = 0;
    ChartReference holder{};
    holder.module_index = CHART_MODULE_INDEX;
    std::strcpy(holder.name, "LINKED.CHT");
    std::strcpy(holder.path, "C:\\CHARTS\\LINKED.CHT");
    holder.layout_width = 4000;
    holder.layout_height = 3000;
    script_ = ModalScript{};
    script_.steps = {answer(IDOK)};
    // The request succeeds in both cases, because a failed source still leaves the chart from the
    // file to hand over.
    EXPECT_EQ(request(CR_REFRESH, &holder, 0), 1) << c.answer;
    EXPECT_EQ(g_sheet.refreshes, 1) << c.answer;
    EXPECT_EQ(script_.seen.size(), c.warnings) << c.answer;
    EXPECT_EQ(holder.link_state, 2);
    ASSERT_NE(holder.block, 0);
    {
      LockedBlock lock(static_cast<HGLOBAL>(holder.block));
      EXPECT_EQ(table_head(lock.bytes()).categories(), c.categories) << c.answer;
      EXPECT_NE(get_u16(lock.bytes(), CB_FACE_TABLE), 0) << "drawn with the file's faces";
    }
    // Each pass makes a block of its own, so it is freed before holder goes out of scope.
    request(CR_FREE, &holder, 0);
  }
}

}  // namespace
