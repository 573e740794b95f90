// Charts in the test container with the real frame: copied in the suite and pasted
// embedded and as a link, inserted from a .CHT file, new and from a template; the
// container's document saved and opened again, its charts drawn at once through the chart
// object handler with no server serving them.
#include "container_run.h"

#include <w16/host.h>
#include <w16/ole.h>
#include <w16/windows.h>
#include <w16/winexec.h>

#include "chart_block.h"
#include "chart_file.h"

namespace {

using container_run::cell_of;
using container_run::drive_c;
using container_run::read_bitmap;
using container_run::run_container;

// A bar chart of three categories and two series, written with the module's own file code.
void write_chart(const char* path) {
  using namespace kvchrt;
  std::vector<uint8_t> cells;
  CellTable t;
  t.rows = 3;
  t.columns = 4;
  append_text_cell(cells, "");
  for (const char* c : {"North", "South", "West"}) {
    append_text_cell(cells, c);
    t.category_labels.push_back(c);
  }
  for (int k = 0; k < 2; ++k) {
    t.series_labels.push_back(k ? "1994" : "1993");
    append_text_cell(cells, t.series_labels.back());
    for (int j = 0; j < 3; ++j) append_number_cell(cells, 10.0 * (j + 1) + 5 * k);
  }
  t.cells = cells;
  HGLOBAL block = buildChartBlock(0, t);
  set_chart_width(block, 4320);
  set_chart_height(block, 2880);
  ASSERT_TRUE(write_chart_file(path, block, ChartReference{}));
  GlobalFree(block);
}

class ChartContainer : public testing::Test {
 protected:
  void SetUp() override {
    container_run::adopt_orphans();
    W16ScreenSettings s{1024, 768, 96, 96, 0, 1};
    w16_host_start(W16_HOST_HEADLESS, &s);
    // The installation's entries, written as the start command writes them.
    ASSERT_GE(WinExec("KVINSTALL", SW_HIDE), 32u);
    ASSERT_TRUE(container_run::children_end_within(30000));
    write_chart("C:\\SALES.CHT");
  }
  void TearDown() override { container_run::end_children(); }
};

// The status of the first line of the log that begins with `prefix`: its last word.
int status_of(const container_run::Run& run, const std::string& prefix) {
  std::vector<std::string> lines = run.starting(prefix);
  if (lines.empty()) return -1;
  return std::stoi(lines[0].substr(lines[0].rfind(' ') + 1));
}

TEST_F(ChartContainer, PastedAndInsertedChartsAreSavedAndDrawnAgainFromTheDocumentAlone) {
  // The user opens a chart in the suite and copies it; the container pastes it embedded
  // and as a link, and inserts the chart file itself.
  container_run::Run first = run_container("FIRST",
                                           "frame start C:\\SALES.CHT\n"
                                           "frame copy\n"
                                           "paste embedded\n"
                                           "paste link\n"
                                           "file embedded C:\\SALES.CHT\n"
                                           "draw bitmap C:\\FIRST.BMP\n"
                                           "save C:\\BOOK.KVO\n"
                                           "quit\n");
  ASSERT_EQ(first.exit_code, 0) << first.all();
  EXPECT_EQ(status_of(first, "status 3 1 OleCreateFromClip"), OLE_OK) << first.all();
  EXPECT_TRUE(first.has("object 1 embedded")) << first.all();
  EXPECT_EQ(status_of(first, "status 4 2 OleCreateLinkFromClip"), OLE_OK) << first.all();
  EXPECT_TRUE(first.has("object 2 link")) << first.all();
  EXPECT_EQ(status_of(first, "status 5 3 OleCreateFromFile"), OLE_WAIT_FOR_RELEASE) << first.all();
  EXPECT_TRUE(first.has("notification 3 release")) << first.all();
  EXPECT_EQ(status_of(first, "status 5 3 OleQueryReleaseError"), OLE_OK) << first.all();
  EXPECT_TRUE(first.has("object 3 embedded")) << first.all();
  std::optional<container_run::Picture> made = read_bitmap(drive_c() + "/first.bmp");
  ASSERT_TRUE(made);
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(has_bars_of_two_series(*made, cell_of(n))) << "object " << n;

  // The suite ends; the document opened again draws its charts at once, the link (which
  // keeps only Native data) through the handler.
  container_run::end_children();
  container_run::Run again = run_container("AGAIN",
                                           "load C:\\BOOK.KVO\n"
                                           "draw window C:\\AGAIN.BMP\n"
                                           "bounds 1\n"
                                           "bounds 2\n"
                                           "quit\n");
  ASSERT_EQ(again.exit_code, 0) << again.all();
  for (const char* line : {"object 1 embedded", "object 2 link", "object 3 embedded", "bounds 1 0 0 7620 -5080",
                           "bounds 2 0 0 7620 -5080"})
    EXPECT_TRUE(again.has(line)) << line << "\n" << again.all();
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(status_of(again, "status 1 " + std::to_string(n) + " OleLoadFromStream"), OLE_OK) << again.all();
    EXPECT_EQ(status_of(again, "status 2 " + std::to_string(n) + " OleDraw"), OLE_OK) << again.all();
  }
  std::optional<container_run::Picture> window = read_bitmap(drive_c() + "/again.bmp");
  ASSERT_TRUE(window);
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(has_bars_of_two_series(*window, cell_of(n))) << "object " << n;

}

TEST_F(ChartContainer, ANewChartAndOneFromATemplateComeFromAFrameStartedForEmbedding) {
  container_run::Run run = run_container("MADE",
                                         "new KVChart\n"
                                         "template C:\\SALES.CHT\n"
                                         "draw bitmap C:\\MADE.BMP\n"
                                         "bounds 2\n"
                                         "quit\n");
  ASSERT_EQ(run.exit_code, 0) << run.all();
  EXPECT_EQ(status_of(run, "status 1 1 OleCreate"), OLE_WAIT_FOR_RELEASE) << run.all();
  EXPECT_EQ(status_of(run, "status 1 1 OleQueryReleaseError"), OLE_OK) << run.all();
  EXPECT_TRUE(run.has("object 1 embedded")) << run.all();
  EXPECT_EQ(status_of(run, "status 2 2 OleCreateFromTemplate"), OLE_WAIT_FOR_RELEASE) << run.all();
  EXPECT_EQ(status_of(run, "status 2 2 OleQueryReleaseError"), OLE_OK) << run.all();
  EXPECT_TRUE(run.has("object 2 embedded")) << run.all();
  EXPECT_TRUE(run.has("bounds 2 0 0 7620 -5080")) << run.all();
  // The new chart has no data until its server gives some.
  EXPECT_EQ(status_of(run, "status 3 1 OleDraw"), OLE_ERROR_BLANK) << run.all();
  EXPECT_EQ(status_of(run, "status 3 2 OleDraw"), OLE_OK) << run.all();
  std::optional<container_run::Picture> made = read_bitmap(drive_c() + "/made.bmp");
  ASSERT_TRUE(made);
  EXPECT_TRUE(has_bars_of_two_series(*made, cell_of(2)));
}

}  // namespace
