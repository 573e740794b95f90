// Open, Save and Save As through their dialogs, answered by the host's dialog callback:
// New Window on and off, the save prompt's answers, the rename form of a first save, the
// window's own path after the current directory changed, and a save that fails.
#include "modal_script.h"

#include <w16/kernel.h>

#include <cctype>
#include <fstream>
#include <iterator>

using namespace chart_module_test;

namespace {

constexpr WORD kOpen = 7025, kSave = 7026, kSaveAs = 7027, kChartData = 7036;
constexpr int kEntryOk = 166;

fs::path charts_dir() { return fs::path(std::getenv("W16_HOME")) / "drive_c" / "CHARTS"; }

// Files the module creates are named in lower case on the host.
fs::path host_file(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return charts_dir() / name;
}

std::vector<uint8_t> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> g_saved;

LRESULT note_saved(UINT m, WPARAM wp, LPARAM lp) {
  if (m != FM_DOCSAVED) return 0;
  const char* t = reinterpret_cast<const char*>(lp);
  std::string text = t[0] ? std::string(t) : "|" + std::string(t + 1) + "|" + std::string(t + 2 + std::strlen(t + 1));
  g_saved.push_back(std::to_string(wp) + ":" + text);
  return 0;
}

// The Open dialog answered with a name and the New Window box as given.
std::function<void(HWND)> open_named(const char* name, bool new_window) {
  return [=](HWND box) {
    if ((IsDlgButtonChecked(box, 105) != 0) != new_window) {
      CheckDlgButton(box, 105, new_window ? 1 : 0);
      SendMessage(box, WM_COMMAND, 105, MAKELPARAM(GetDlgItem(box, 105), BN_CLICKED));
    }
    SetDlgItemText(box, edt1, name);
    SendMessage(box, WM_COMMAND, IDOK, 0);
  };
}

// Data entry with one value typed into the first slot.
std::function<void(HWND)> typed(const char* value) {
  return [=](HWND box) {
    type_into(box, 120, value);
    SendMessage(box, WM_COMMAND, kEntryOk, 0);
  };
}

class OpenAndSave : public ScriptedChartTest {
 protected:
  void SetUp() override {
    ScriptedChartTest::SetUp();
    fs::create_directories(charts_dir());
    g_saved.clear();
    g_frame_hook = note_saved;
    window_ = create();
  }
  // True when closing would ask to save the window (the question answered Cancel).
  bool changed() {
    script_ = ModalScript{};
    const bool refused = send_(kFrameInstance, AM_QUERYCLOSE, 0, 0) == 0;
    return refused && script_.seen.size() == 1;
  }
  HWND window_ = 0;
};

TEST_F(OpenAndSave, NewWindowAndTheSavePromptsAnswers) {
  write_chart("ONE.CHT");
  write_chart("TWO.CHT");
  run(window_, kChartData, {typed("5")});
  // New Window: the chart opens beside the changed one, which is not asked about.
  run(window_, kOpen, {open_named("C:\\CHARTS\\ONE.CHT", true)});
  ASSERT_EQ(script_.seen.size(), 1u);
  HWND beside = active();
  EXPECT_NE(beside, window_);
  EXPECT_EQ(text_of(beside), "Chart Maker : ONE.CHT");
  // Without it, the changed chart is asked about first.
  run(window_, kOpen, {open_named("C:\\CHARTS\\TWO.CHT", false), answer(IDCANCEL)});
  ASSERT_EQ(script_.seen.size(), 2u);
  EXPECT_EQ(script_.seen[1], "Save changes in 'Chart1'?");
  EXPECT_EQ(text_of(window_), "Chart Maker : Chart1") << "Cancel keeps the window as it was";
  run(window_, kOpen, {open_named("C:\\CHARTS\\TWO.CHT", false), answer(IDNO)});
  EXPECT_EQ(text_of(window_), "Chart Maker : TWO.CHT");
  EXPECT_EQ(cell_value(chart_of(window_), 1, 1), 10) << "the file's chart";
  // Yes saves the changed chart to its file before the other one opens.
  run(window_, kChartData, {typed("77")});
  run(window_, kOpen, {open_named("C:\\CHARTS\\ONE.CHT", false), answer(IDYES)});
  EXPECT_EQ(text_of(window_), "Chart Maker : ONE.CHT");
  HGLOBAL saved = 0;
  ChartReference link{};
  ASSERT_EQ(read_chart_file("C:\\CHARTS\\TWO.CHT", &saved, &link), kReadOk);
  {
    LockedBlock lock(saved);
    EXPECT_EQ(cell_value(lock.bytes(), 1, 1), 77);
  }
  ChartReference holder{};
  holder.block = static_cast<WORD>(saved);
  request(CR_FREE, &holder, 0);
  EXPECT_FALSE(changed());
}

TEST_F(OpenAndSave, OnlyTheFirstSaveOfAnUntitledChartSendsTheRenameForm) {
  run(window_, kChartData, {typed("1")});
  g_saved.clear();
  run(window_, kSave, {file_named("C:\\CHARTS\\FIRST.CHT")});
  EXPECT_EQ(text_of(window_), "Chart Maker : FIRST.CHT");
  const std::vector<std::string> first = {"1:|Chart1|C:\\CHARTS\\FIRST.CHT"};
  EXPECT_EQ(g_saved, first);
  EXPECT_FALSE(changed());
  g_saved.clear();
  run(window_, kSaveAs, {file_named("C:\\CHARTS\\SECOND.CHT")});
  EXPECT_EQ(text_of(window_), "Chart Maker : SECOND.CHT");
  EXPECT_TRUE(g_saved.empty());
  EXPECT_TRUE(fs::exists(host_file("FIRST.CHT")));
  EXPECT_TRUE(fs::exists(host_file("SECOND.CHT")));
}

TEST_F(OpenAndSave, SaveWritesTheWindowsPathWhereverTheCurrentDirectoryIs) {
  ASSERT_EQ(DosSetDrive(2), 0u);
  ASSERT_EQ(DosChDir("C:\\CHARTS"), 0u);
  run(window_, kChartData, {typed("1")});
  run(window_, kSaveAs, {file_named("REL.CHT")});
  EXPECT_EQ(text_of(window_), "Chart Maker : REL.CHT");
  ASSERT_TRUE(fs::exists(host_file("REL.CHT")));
  const std::vector<uint8_t> before = file_bytes(host_file("REL.CHT"));
  ASSERT_EQ(DosChDir("C:\\"), 0u);
  run(window_, kChartData, {typed("2")});
  run(window_, kSave, {});
  EXPECT_TRUE(script_.seen.empty()) << "Save asks nothing of a chart with a path";
  EXPECT_NE(file_bytes(host_file("REL.CHT")), before);
  EXPECT_FALSE(fs::exists(fs::path(std::getenv("W16_HOME")) / "drive_c" / "rel.cht"));
}

TEST_F(OpenAndSave, AFailedSaveKeepsTitleFileAndChange) {
  run(window_, kChartData, {typed("1")});
  run(window_, kSaveAs, {file_named("C:\\CHARTS\\KEEP.CHT")});
  ASSERT_TRUE(fs::exists(host_file("KEEP.CHT")));
  // The file's place taken by a directory with something in it: the new file cannot be
  // moved over it.
  fs::remove(host_file("KEEP.CHT"));
  fs::create_directory(host_file("KEEP.CHT"));
  std::ofstream(host_file("KEEP.CHT") / "x") << "x";
  run(window_, kChartData, {typed("2")});
  g_saved.clear();
  run(window_, kSave, {answer(IDOK)});
  EXPECT_EQ(script_.seen.size(), 1u) << "the write error";
  EXPECT_EQ(text_of(window_), "Chart Maker : KEEP.CHT");
  EXPECT_TRUE(fs::is_directory(host_file("KEEP.CHT")));
  EXPECT_TRUE(changed()) << "the chart is still to be saved";
  for (const std::string& s : g_saved) EXPECT_EQ(s.find('|'), std::string::npos) << s;
  // Somewhere it can be written, it is.
  run(window_, kSaveAs, {file_named("C:\\CHARTS\\MOVED.CHT")});
  EXPECT_EQ(text_of(window_), "Chart Maker : MOVED.CHT");
  EXPECT_FALSE(changed());
}

TEST_F(OpenAndSave, TheFileDialogsNameTheirHelp) {
  std::vector<LPARAM> contexts;
  const auto context = [&](std::function<void(HWND)> then) {
    return [&, then](HWND box) {
      contexts.push_back(send_(kFrameInstance, AM_HELPCONTEXT, 4, 0));
      then(box);
    };
  };
  write_chart("HELP.CHT");
  run(window_, kOpen, {context(answer(IDCANCEL))});
  run(window_, kChartData, {context(typed("1"))});
  run(window_, kSaveAs, {context(answer(IDCANCEL))});
  const std::vector<LPARAM> expected = {4011, 4020, 4012};
  EXPECT_EQ(contexts, expected);
  EXPECT_EQ(send_(kFrameInstance, AM_HELPCONTEXT, 4, 0), 4000) << "after the dialogs";
  EXPECT_EQ(text_of(window_), "Chart Maker : Chart1") << "Save As cancelled keeps the title";
}

}  // namespace
