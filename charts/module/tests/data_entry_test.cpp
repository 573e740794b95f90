// The Chart Data Entry dialog driven by keys: moving between its edits, paging, building
// a chart from what was typed, warnings for names and tables that do not fit, and a chart
// that keeps every value exactly through the dialog, a save and an open.
#include "modal_script.h"

#include <cctype>
#include <fstream>
#include <iterator>

using namespace chart_module_test;

namespace {

// Item ids the tests below rely on: 100 to 109 show the row numbers, 110 to 119 hold the category
// names, 120 to 159 hold four columns of ten values, one per series, and 160 to 163 hold the
// series names. A value edit is 120 + 10 * (series - 1) + line on the page, so 159 is series 4 on
// the tenth line.
constexpr WORD kChartData = 7036;
constexpr int kNext = 164, kPrev = 165, kOk = 166;

int focused_id() { return GetDlgCtrlID(GetFocus()); }

// A chart file of its own: series names and values as given.
std::string write_table(const std::string& name, const std::vector<std::string>& series,
                        const std::vector<std::vector<double>>& values) {
  // W16_HOME must be set, since getenv's result goes straight into the path. Every row of values
  // must be as long as values[0], which alone fixes the column count, so values may not be empty.
  fs::create_directories(fs::path(std::getenv("W16_HOME")) / "drive_c" / "CHARTS");
  std::vector<uint8_t> cells;
  CellTable t;
  t.rows = static_cast<int>(series.size()) + 1;
  t.columns = static_cast<int>(values[0].size()) + 1;
  // Cells go in row by row: an empty corner, the category names, then each series name followed by
  // its numbers. Rows and columns therefore count one more than the series and categories.
  append_text_cell(cells, "");
  for (size_t j = 0; j < values[0].size(); ++j) {
    t.category_labels.push_back("C" + std::to_string(j + 1));
    append_text_cell(cells, t.category_labels.back());
  }
  for (size_t k = 0; k < series.size(); ++k) {
    t.series_labels.push_back(series[k]);
    append_text_cell(cells, series[k]);
    for (double v : values[k]) append_number_cell(cells, v);
  }
  // Assigned after the last append, so the table covers the finished buffer.
  t.cells = cells;
  HGLOBAL block = buildChartBlock(0, t);
  const std::string path = "C:\\CHARTS\\" + name;
  EXPECT_TRUE(write_chart_file(path.c_str(), block, ChartReference{}));
  GlobalFree(block);
  return path;
}

// Files the module creates are named in lower case on the host.
std::string host_path(std::string dos_name) {
  // The unsigned char cast matters because tolower is undefined for negative values other than
  // EOF, which a plain char can hold. Only a bare file name is expected; the folder is added
  // below.
  for (char& c : dos_name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return (fs::path(std::getenv("W16_HOME")) / "drive_c" / "CHARTS" / dos_name).string();
}

// A file that can't be opened gives an empty vector rather than an error, so a caller has to check
// for emptiness before comparing.
std::vector<uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class DataEntry : public ScriptedChartTest {
 protected:
  void SetUp() override {
    ScriptedChartTest::SetUp();
    fs::create_directories(fs::path(std::getenv("W16_HOME")) / "drive_c" / "CHARTS");
    window_ = create();
    ASSERT_NE(window_, 0);
  }
  // The active window is fetched again after opening, so later commands go to the window that
  // shows the opened chart.
  void open(const std::string& path) {
    send_(kFrameInstance, AM_OPENFILE, 0, reinterpret_cast<LPARAM>(path.c_str()));
    window_ = active();
  }
  HWND window_ = 0;
};

// Each row gives the starting edit, the key and the edit that must get the focus. Enter moves like
// Down and Shift+Enter like Up. A value column runs through its series name: 129 goes down to 160,
// and 160 down to 120. The category column has no name edit, so 119 wraps straight to 110.
TEST_F(DataEntry, KeysMoveWithinTheColumnAndWrap) {
  struct Move {
    int from;
    UINT key, modifiers;
    int to;
  };
  const Move moves[] = {
      {120, VK_DOWN, 0, 121},         {129, VK_DOWN, 0, 160},  {130, VK_RETURN, 0, 131},  {149, VK_RETURN, 0, 162},
      {119, VK_DOWN, 0, 110},         {110, VK_UP, 0, 119},    {160, VK_UP, 0, 129},      {160, VK_DOWN, 0, 120},
      {163, VK_DOWN, 0, 150},         {120, VK_UP, 0, 160},    {116, VK_RETURN, W16_MOD_SHIFT, 115},
      {110, VK_RETURN, W16_MOD_SHIFT, 119}, {155, VK_UP, 0, 154},
  };
  // The expectations inside the lambda count only if the dialog really came up, which this flag
  // proves at the end.
  bool ran = false;
  run(window_, kChartData, {[&](HWND box) {
        ran = true;
        EXPECT_EQ(item_text(box, 100), "1");
        EXPECT_EQ(item_text(box, 109), "10");
        for (const Move& m : moves) {
          SetFocus(GetDlgItem(box, m.from));
          // Three known characters in the target make the expected selection exactly 0 to 3, which
          // EM_GETSEL returns in the low and high word.
          SetDlgItemText(box, m.to, "abc");
          press(box, m.key, m.modifiers);
          EXPECT_EQ(focused_id(), m.to) << m.from << " key " << m.key;
          const DWORD sel = static_cast<DWORD>(SendDlgItemMessage(box, m.to, EM_GETSEL, 0, 0));
          EXPECT_EQ(LOWORD(sel), 0);
          EXPECT_EQ(HIWORD(sel), 3) << "the whole text of the new edit is selected";
        }
        EXPECT_TRUE(IsWindow(box)) << "Enter in an edit does not close the dialog";
        press(box, VK_ESCAPE);
      }});
  EXPECT_TRUE(ran);
  EXPECT_EQ(chart_of(window_).size(), 0u) << "Cancel builds nothing";
}

TEST_F(DataEntry, PagingBeepsAtBothEndsAndKeepsWhatWasTyped) {
  run(window_, kChartData, {[&](HWND box) {
        w16_host_reset_beep_count();
        press(box, 'P', W16_MOD_ALT);
        EXPECT_EQ(w16_host_beep_count(), 1) << "Prev Page on the first page";
        type_into(box, 110, "Jan");
        type_into(box, 120, "12.5");
        press(box, 'N', W16_MOD_ALT);
        EXPECT_EQ(item_text(box, 100), "11");
        EXPECT_EQ(item_text(box, 110), "");
        // With the Alt+N above this makes 14 steps of ten rows, so the first row shown is 14 * 10
        // + 1 = 141. The beep count must still be 1, as none of these steps runs into an end.
        for (int i = 0; i < 13; ++i) SendMessage(box, WM_COMMAND, kNext, 0);
        EXPECT_EQ(item_text(box, 100), "141");
        EXPECT_EQ(item_text(box, 109), "150");
        EXPECT_EQ(w16_host_beep_count(), 1);
        SendMessage(box, WM_COMMAND, kNext, 0);
        EXPECT_EQ(w16_host_beep_count(), 2) << "Next Page on the last page";
        type_into(box, 159, "4");  // row 150, series 4
        for (int i = 0; i < 14; ++i) SendMessage(box, WM_COMMAND, kPrev, 0);
        EXPECT_EQ(item_text(box, 110), "Jan");
        EXPECT_EQ(item_text(box, 120), "12.5");
        EXPECT_EQ(w16_host_beep_count(), 2);
        SendMessage(box, WM_COMMAND, kOk, 0);
      }});
  const std::vector<uint8_t> b = chart_of(window_);
  ASSERT_FALSE(b.empty());
  const TableHead h = table_head(b);
  // The furthest cells typed set the size: a lone value in row 150 of series 4 gives 150
  // categories and 4 series, though nearly everything between was left empty.
  EXPECT_EQ(h.categories(), 150);
  EXPECT_EQ(h.series(), 4);
  EXPECT_EQ(cell_value(b, 1, 1), 12.5);
  EXPECT_EQ(cell_value(b, 4, 150), 4);
  EXPECT_EQ(label_text(b, get_u16(b, CB_CATEGORY_LABELS), 0), "Jan");
}

TEST_F(DataEntry, AnEmptyTableGivesOneZero) {
  run(window_, kChartData, {answer(kOk)});
  const std::vector<uint8_t> b = chart_of(window_);
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(table_head(b).series(), 1);
  EXPECT_EQ(table_head(b).categories(), 1);
  EXPECT_EQ(cell_value(b, 1, 1), 0.0);
  EXPECT_TRUE(cell_info(b, 1, 1).number);
}

TEST_F(DataEntry, LongSeriesNamesWarnOnceAndAreCut) {
  open(write_table("LONG.CHT", {std::string(40, 'A'), std::string(35, 'B')}, {{1, 2}, {3, 4}}));
  std::string name;
  // The script answers boxes in the order they appear: first the warning, then the dialog itself.
  // Both names are too long, yet only one warning may come.
  run(window_, kChartData, {answer(IDOK), [&](HWND box) {
                              name = item_text(box, 160);
                              SendMessage(box, WM_COMMAND, kOk, 0);
                            }});
  ASSERT_EQ(script_.seen.size(), 2u) << "one warning, then the dialog";
  EXPECT_EQ(script_.seen[0], "Titles are limited to 29 characters,\rlonger titles will be truncated");
  EXPECT_EQ(name, std::string(29, 'A'));
  const std::vector<uint8_t> b = chart_of(window_);
  EXPECT_EQ(label_text(b, get_u16(b, CB_SERIES_LABELS), 1), std::string(29, 'B'));
  EXPECT_EQ(cell_value(b, 2, 2), 4);
}

TEST_F(DataEntry, MoreThanTheDialogShowsAsksFirstAndCancelKeepsTheChart) {
  open(write_table("WIDE.CHT", {"a", "b", "c", "d", "e"}, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}}));
  run(window_, kChartData, {answer(IDCANCEL)});
  ASSERT_EQ(script_.seen.size(), 1u) << "no dialog after Cancel";
  EXPECT_NE(script_.seen[0].find("first four series and 150 categories"), std::string::npos) << script_.seen[0];
  EXPECT_EQ(table_head(chart_of(window_)).series(), 5) << "the chart as it was";
  run(window_, kChartData, {answer(IDOK), answer(kOk)});
  // The count covers this run alone: the question and the dialog, without the box seen in the
  // cancelled run.
  EXPECT_EQ(script_.seen.size(), 2u);
  const std::vector<uint8_t> b = chart_of(window_);
  EXPECT_EQ(table_head(b).series(), 4);
  // Series 4, category 2 is the last value that fits; the fifth series is gone.
  EXPECT_EQ(cell_value(b, 4, 2), 8);
}

TEST_F(DataEntry, AChartTypedSavedAndOpenedKeepsEveryValueThroughTheDialog) {
  // A window inside the MDI client, so that opening keeps the chart's size.
  MoveWindow(window_, 0, 0, 400, 300, TRUE);
  run(window_, kChartData, {[&](HWND box) {
        type_into(box, 160, "North");
        type_into(box, 161, "South");
        type_into(box, 110, "Q1");
        // More digits than the dialog displays, so a value read back from the edit's text would
        // come out as 0.12346 and fail the exact comparisons below.
        type_into(box, 120, "0.1234567890123");
        type_into(box, 130, "98765.4321");
        type_into(box, 111, "Q2");
        type_into(box, 121, "-1e-7");
        type_into(box, 131, "3");
        SendMessage(box, WM_COMMAND, kOk, 0);
      }});
  run(window_, 7027, {file_named("C:\\CHARTS\\TYPED.CHT")});
  EXPECT_EQ(text_of(window_), "Chart Maker : TYPED.CHT");
  const std::vector<uint8_t> first = file_bytes(host_path("TYPED.CHT"));
  ASSERT_FALSE(first.empty());

  // Opened again (into the same window, which keeps its size), passed through the dialog
  // untouched, saved again.
  HWND other = window_;
  run(window_, 7025, {[](HWND box) {
        CheckDlgButton(box, 105, 0);
        // CheckDlgButton changes the mark without notifying the dialog, so the click is sent by
        // hand.
        SendMessage(box, WM_COMMAND, 105, MAKELPARAM(GetDlgItem(box, 105), BN_CLICKED));
        SetDlgItemText(box, edt1, "C:\\CHARTS\\TYPED.CHT");
        SendMessage(box, WM_COMMAND, IDOK, 0);
      }});
  ASSERT_EQ(script_.seen.size(), 1u) << "no save prompt for a saved chart";
  std::string shown;
  run(other, kChartData, {[&](HWND box) {
        shown = item_text(box, 120);
        SendMessage(box, WM_COMMAND, kOk, 0);
      }});
  EXPECT_EQ(shown, "1.2346e-01") << "the dialog shows fewer digits than the value has";
  // The empty script fits a save that needs no dialog, as the chart already has its file name.
  run(other, 7026, {});
  const std::vector<uint8_t> second = file_bytes(host_path("TYPED.CHT"));
  // Sizes are compared first because the loop indexes both vectors by the length of the first.
  ASSERT_EQ(second.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(second[i], first[i]) << "offset " << i;
  const std::vector<uint8_t> b = chart_of(other);
  EXPECT_EQ(cell_value(b, 1, 1), 0.1234567890123);
  EXPECT_EQ(cell_value(b, 2, 2), 3);
}

TEST_F(DataEntry, HelpButtonsNameTheirDialogs) {
  // Static so that the hook, which captures nothing, can reach it; cleared because it outlives a
  // single run of the test.
  static std::vector<std::pair<WPARAM, LPARAM>> helps;
  helps.clear();
  g_frame_hook = [](UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == FM_HELP) helps.emplace_back(wp, lp);
    return 0;
  };
  run(window_, kChartData, {[](HWND box) {
        press(box, 'H', W16_MOD_ALT);
        press(box, VK_ESCAPE);
      }});
  open(write_table("HELP.CHT", {"a"}, {{1, 2}}));
  run(window_, 7079, {[](HWND box) {
        press(box, 'H', W16_MOD_ALT);
        press(box, VK_ESCAPE);
      }});
  // Scale wants the value axis selected first.
  run(window_, 7082, {[](HWND box) {
        SendMessage(box, WM_COMMAND, 102, 0);
        SendMessage(box, WM_COMMAND, IDOK, 0);
      }});
  run(window_, 7078, {[](HWND box) {
        press(box, 'H', W16_MOD_ALT);
        press(box, VK_ESCAPE);
      }});
  // Comparing the whole list checks the order too, and that the selection made through 7082 sent
  // no help message of its own.
  const std::vector<std::pair<WPARAM, LPARAM>> expected = {{1, 4020}, {1, 4031}, {1, 4032}};
  EXPECT_EQ(helps, expected);
}

}  // namespace
