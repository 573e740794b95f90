// The formatting dialogs driven by keys in the headless host: Chart Type, Scale, Cluster
// Gap, Chart Titles, Data Values and Select, each checked in the chart file that Save
// writes afterwards.
#include "chart_module_fixture.h"

#include "chart_app.h"
#include "chart_resources.h"
#include "format_dialogs.h"
#include "selection_marks.h"

#include <functional>
#include <tuple>

using namespace chart_module_test;

namespace {

// What the next dialogs do; each gets the dialog and how many dialogs came before it.
std::function<void(HWND, int)> g_answer;
int g_dialogs = 0;
std::vector<std::string> g_captions;

int answer_dialog(HWND box, void*) {
  g_captions.push_back(text_of(box));
  const int n = g_dialogs++;
  if (g_answer) g_answer(box, n);
  return 1;
}

// Dispatches what the keys made, as the dialog's own loop would.
void pump_box(HWND box) {
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    if (IsDialogMessage(box, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// Replaces an edit's text by typing.
void type_into(HWND box, int id, const char* text) {
  SetFocus(GetDlgItem(box, id));
  SendDlgItemMessage(box, id, EM_SETSEL, 0, MAKELONG(0, -1));
  w16_host_key(VK_DELETE, 0);
  w16_host_type(text);
  pump_box(box);
}

void key(HWND box, UINT vk, UINT modifiers = 0) {
  w16_host_key(vk, modifiers);
  pump_box(box);
}

bool enabled(HWND box, int id) { return IsWindowEnabled(GetDlgItem(box, id)) != 0; }

class FormatDialogs : public ChartModuleTest {
 protected:
  void SetUp() override {
    ChartModuleTest::SetUp();
    path_ = write_chart("FORMAT.CHT");
    create();
    send_(kFrameInstance, AM_OPENFILE, 0, reinterpret_cast<LPARAM>(path_.c_str()));
    window_ = active();
    ASSERT_NE(window_, 0);
    w16_host_on_modal(answer_dialog, nullptr);
  }
  void TearDown() override {
    w16_host_on_modal(nullptr, nullptr);
    g_answer = nullptr;
    if (saved_) GlobalFree(saved_);
    ChartModuleTest::TearDown();
  }
  // Runs a command with its dialogs answered by `answer`.
  void run(WORD command, std::function<void(HWND, int)> answer) {
    g_answer = std::move(answer);
    g_dialogs = 0;
    g_captions.clear();
    SendMessage(window_, WM_COMMAND, command, 0);
    pump();
    g_answer = nullptr;
  }
  // The chart as Save writes it now.
  std::span<uint8_t> saved() {
    SendMessage(window_, WM_COMMAND, CMD_SAVE, 0);
    if (saved_) GlobalFree(saved_);
    saved_ = 0;
    ChartReference link{};
    EXPECT_EQ(read_chart_file(path_.c_str(), &saved_, &link), kReadOk);
    lock_.reset();
    lock_ = std::make_unique<LockedBlock>(saved_);
    return lock_->bytes();
  }
  // Selects by the Select dialog: a radio button and perhaps a number in its field.
  void select(int radio, const char* number = nullptr) {
    run(CMD_SELECT, [=](HWND box, int) {
      SetFocus(GetDlgItem(box, radio));
      SendMessage(box, WM_COMMAND, radio, 0);
      if (number) type_into(box, radio + 1, number);
      key(box, VK_RETURN);
    });
  }

  // The runners of this test's own copy of the module code, with the dialogs of the
  // loaded library, on a block read from the chart file.
  HGLOBAL own_block() {
    chart_app().module_instance = module_;
    HGLOBAL block = 0;
    ChartReference link{};
    EXPECT_EQ(read_chart_file(path_.c_str(), &block, &link), kReadOk);
    return block;
  }
  void answer(std::function<void(HWND, int)> a) {
    g_answer = std::move(a);
    g_dialogs = 0;
  }

  std::string path_;
  HWND window_ = 0;
  HGLOBAL saved_ = 0;
  std::unique_ptr<LockedBlock> lock_;
};

TEST_F(FormatDialogs, ChartTypeStoresANewTypeAndClearsTheSelectionKind) {
  HGLOBAL block = own_block();
  {
    LockedBlock lock(block);
    set_selection(lock.bytes(), kSelectBar, 1);
  }
  // The current type changes nothing.
  answer([](HWND box, int) {
    EXPECT_TRUE(IsDlgButtonChecked(box, 100));
    key(box, VK_RETURN);
  });
  EXPECT_EQ(runChartTypeDialog(block, frame_), 0);
  answer([](HWND box, int) {
    key(box, 'L', W16_MOD_ALT);
    EXPECT_TRUE(IsDlgButtonChecked(box, 103));
    key(box, VK_ESCAPE);
  });
  EXPECT_EQ(runChartTypeDialog(block, frame_), 0) << "Cancel";
  {
    LockedBlock lock(block);
    EXPECT_EQ(get_u16(lock.bytes(), CB_TYPE), CHART_BAR);
    EXPECT_EQ(get_u16(lock.bytes(), kSelectionOffset), kSelectBar);
  }
  answer([](HWND box, int) {
    key(box, 'L', W16_MOD_ALT);
    key(box, VK_RETURN);
  });
  EXPECT_EQ(runChartTypeDialog(block, frame_), 1);
  {
    LockedBlock lock(block);
    EXPECT_EQ(get_u16(lock.bytes(), CB_TYPE), CHART_LINE);
    EXPECT_EQ(get_u16(lock.bytes(), kSelectionOffset), kSelectNothing);
    EXPECT_EQ(get_u16(lock.bytes(), kSelectionOffset + 2), 1) << "the index is left";
  }
  GlobalFree(block);
  // Through the window: the type is stored in the file.
  run(CMD_CHART_TYPE, [](HWND box, int) {
    key(box, 'I', W16_MOD_ALT);
    key(box, VK_RETURN);
  });
  EXPECT_EQ(get_u16(saved(), CB_TYPE), CHART_HLC);
}

TEST_F(FormatDialogs, ScaleChecksAndStoresAManualScale) {
  select(102);  // the value axis enables Scale
  struct Case {
    const char *maximum, *minimum, *unit, *intersect;
    bool ok;
  } cases[] = {
      {"100", "0", "0.1", "0", true},   // exactly 1000 units
      {"100", "0", "0.09", "0", false},  // more than 1000
      {"100", "0", "0", "0", false},
      {"0", "100", "10", "0", false},
      {"100", "0", "200", "0", false},  // a unit above the range
      {"inf", "0", "10", "0", false},
  };
  for (const Case& c : cases) {
    bool ok_enabled = !c.ok;
    run(CMD_SCALE, [&](HWND box, int) {
      EXPECT_EQ(text_of(box), "Scale");
      type_into(box, 101, c.maximum);
      EXPECT_FALSE(IsDlgButtonChecked(box, 105)) << "typing switches Auto Scale off";
      type_into(box, 102, c.minimum);
      type_into(box, 103, c.unit);
      type_into(box, 104, c.intersect);
      ok_enabled = enabled(box, IDOK);
      // OK reached anyway (by a message) confirms nothing that cannot be drawn.
      SendMessage(box, WM_COMMAND, IDOK, 0);
      if (IsWindow(box)) key(box, VK_ESCAPE);
    });
    EXPECT_EQ(ok_enabled, c.ok) << c.unit << " " << c.maximum;
  }
  // An intersect above the maximum is stored as the maximum; a NaN one as the minimum.
  for (auto [intersect, stored] : {std::pair{"500", 100.0}, std::pair{"nan", 10.0}}) {
    run(CMD_SCALE, [&](HWND box, int) {
      type_into(box, 101, "100");
      type_into(box, 102, "10");
      type_into(box, 103, "10");
      type_into(box, 104, intersect);
      key(box, VK_RETURN);
    });
    std::span<uint8_t> b = saved();
    EXPECT_EQ(get_u16(b, kOptionsOffset + kOptAutoScale), 0);
    EXPECT_EQ(scale_double(b, 10), 100.0);
    EXPECT_EQ(scale_double(b, 18), 10.0);
    EXPECT_EQ(scale_double(b, 26), 10.0);
    EXPECT_EQ(scale_double(b, 34), stored) << intersect;
  }
  // Auto Scale empties the fields and is stored.
  run(CMD_SCALE, [](HWND box, int) {
    key(box, 'S', W16_MOD_ALT);
    EXPECT_TRUE(IsDlgButtonChecked(box, 105));
    EXPECT_EQ(text_of(GetDlgItem(box, 101)), "");
    EXPECT_TRUE(enabled(box, IDOK));
    key(box, VK_RETURN);
  });
  EXPECT_EQ(get_u16(saved(), kOptionsOffset + kOptAutoScale), 1);
}

TEST_F(FormatDialogs, ClusterGapRefusesWhatIsNoGap) {
  struct Case {
    const char* typed;
    bool stored;
    bool message;
    double gap;
  } cases[] = {
      {"10", true, false, 10.0},
      {"0", true, false, 0.0},
      {"10.5", false, true, 0},
      {"nan", false, true, 0},
      {"-1", false, true, 0},
  };
  double gap = get_f64(saved(), CB_CLUSTER_GAP);
  for (const Case& c : cases) {
    run(CMD_CLUSTER_GAP, [&](HWND box, int n) {
      if (n > 0) {  // the message over the dialog
        EXPECT_EQ(text_of(box), "Chart Maker");
        key(box, VK_RETURN);
        return;
      }
      type_into(box, 103, c.typed);
      key(box, VK_RETURN);
      if (IsWindow(box)) key(box, VK_ESCAPE);
    });
    EXPECT_EQ(g_dialogs, c.message ? 2 : 1) << c.typed;
    if (c.stored) gap = c.gap;
    EXPECT_EQ(get_f64(saved(), CB_CLUSTER_GAP), gap) << c.typed;
  }
  // An emptied field disables OK.
  run(CMD_CLUSTER_GAP, [](HWND box, int) {
    EXPECT_TRUE(enabled(box, IDOK));
    type_into(box, 103, "");
    EXPECT_FALSE(enabled(box, IDOK));
    key(box, VK_ESCAPE);
  });
}

TEST_F(FormatDialogs, TitlesAreStoredWithoutTrailingSpaces) {
  run(CMD_TITLES, [](HWND box, int) {
    type_into(box, 100, "Sales   ");
    type_into(box, 102, "Units");
    type_into(box, 104, "Region ");
    key(box, VK_RETURN);
  });
  std::span<uint8_t> b = saved();
  EXPECT_EQ(title_text(b, 0), "Sales");
  EXPECT_EQ(title_text(b, 1), "Region");
  EXPECT_EQ(title_text(b, 2), "Units");
  // Unchanged titles change nothing: the chart stays unchanged, so closing asks nothing.
  run(CMD_TITLES, [](HWND box, int) {
    EXPECT_EQ(text_of(GetDlgItem(box, 100)), "Sales");
    key(box, VK_RETURN);
  });
  g_dialogs = 0;
  SendMessage(window_, WM_CLOSE, 0, 0);
  EXPECT_EQ(g_dialogs, 0) << "no save prompt after titles left as they were";
}

TEST_F(FormatDialogs, DataValuesCancelRestoresAndOkStores) {
  run(CMD_DATA_VALUES, [](HWND box, int) {
    EXPECT_FALSE(enabled(box, 101));
    key(box, 'D', W16_MOD_ALT);
    EXPECT_TRUE(IsDlgButtonChecked(box, 100));
    EXPECT_TRUE(enabled(box, 101));
    EXPECT_FALSE(enabled(box, 102)) << "percentages only for pies";
    key(box, VK_ESCAPE);
  });
  EXPECT_EQ(get_u16(saved(), CB_SHOW_VALUES), 0);
  run(CMD_DATA_VALUES, [](HWND box, int) {
    key(box, 'D', W16_MOD_ALT);
    key(box, VK_RETURN);
  });
  EXPECT_EQ(get_u16(saved(), CB_SHOW_VALUES), 1);
}

TEST_F(FormatDialogs, SelectOffersWhatTheTypeHas) {
  HGLOBAL block = own_block();
  const auto set_type = [&](int type) {
    LockedBlock lock(block);
    put_u16(lock.bytes(), CB_TYPE, static_cast<uint16_t>(type));
  };
  int kind = -1, index = -1;
  // A two-series bar chart: Series, whose number is kept within the series.
  answer([](HWND box, int) {
    EXPECT_TRUE(enabled(box, 104));
    EXPECT_FALSE(enabled(box, 106));
    SetFocus(GetDlgItem(box, 104));
    SendMessage(box, WM_COMMAND, 104, 0);
    type_into(box, 105, "9");
    EXPECT_EQ(text_of(GetDlgItem(box, 105)), "2");
    key(box, VK_RETURN);
  });
  ASSERT_EQ(runSelectDialog(frame_, block, &kind, &index), 1);
  EXPECT_EQ(kind, kSelectBar);
  EXPECT_EQ(index, 1);
  // The axes: Vertical Axis is the value axis, swapped for horizontal bars.
  for (auto [type, radio, expected] : {std::tuple{CHART_BAR, 102, kSelectValueAxis},
                                       std::tuple{CHART_BAR, 103, kSelectCategoryAxis},
                                       std::tuple{CHART_HBAR, 102, kSelectCategoryAxis}}) {
    set_type(type);
    answer([radio = radio](HWND box, int) {
      SetFocus(GetDlgItem(box, radio));
      SendMessage(box, WM_COMMAND, radio, 0);
      key(box, VK_RETURN);
    });
    ASSERT_EQ(runSelectDialog(frame_, block, &kind, &index), 1);
    EXPECT_EQ(kind, expected) << type << " " << radio;
  }
  // A line chart's series is chosen as its line; the current selection is shown.
  set_type(CHART_LINE);
  {
    LockedBlock lock(block);
    set_selection(lock.bytes(), kSelectLine, 1);
  }
  answer([](HWND box, int) {
    EXPECT_TRUE(IsDlgButtonChecked(box, 104));
    EXPECT_EQ(text_of(GetDlgItem(box, 105)), "2");
    type_into(box, 105, "0");
    EXPECT_EQ(text_of(GetDlgItem(box, 105)), "1");
    key(box, VK_RETURN);
  });
  ASSERT_EQ(runSelectDialog(frame_, block, &kind, &index), 1);
  EXPECT_EQ(kind, kSelectLine);
  EXPECT_EQ(index, 0);
  // A pie: Segment, no axes; Cancel answers 0.
  set_type(CHART_PIE);
  answer([](HWND box, int) {
    EXPECT_FALSE(enabled(box, 102));
    EXPECT_FALSE(enabled(box, 104));
    EXPECT_TRUE(enabled(box, 106));
    key(box, VK_ESCAPE);
  });
  EXPECT_EQ(runSelectDialog(frame_, block, &kind, &index), 0);
  GlobalFree(block);
}

TEST_F(FormatDialogs, SelectOnOneSeriesBarsOffersSegment) {
  std::vector<uint8_t> cells;
  CellTable t;
  t.rows = 2;
  t.columns = 4;
  append_text_cell(cells, "");
  for (const char* c : {"A", "B", "C"}) {
    append_text_cell(cells, c);
    t.category_labels.push_back(c);
  }
  append_text_cell(cells, "S");
  t.series_labels.push_back("S");
  for (int j = 0; j < 3; ++j) append_number_cell(cells, j + 1.0);
  t.cells = cells;
  chart_app().module_instance = module_;
  HGLOBAL block = buildChartBlock(0, t);
  ASSERT_NE(block, 0);
  int kind = -1, index = -1;
  answer([](HWND box, int) {
    EXPECT_FALSE(enabled(box, 104));
    EXPECT_TRUE(enabled(box, 106));
    SetFocus(GetDlgItem(box, 106));
    SendMessage(box, WM_COMMAND, 106, 0);
    type_into(box, 107, "3");
    key(box, VK_RETURN);
  });
  ASSERT_EQ(runSelectDialog(frame_, block, &kind, &index), 1);
  EXPECT_EQ(kind, kSelectBar);
  EXPECT_EQ(index, 2) << "the third bar";
  GlobalFree(block);
}

}  // namespace
