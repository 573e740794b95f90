// Charts the container holds, worked on in the suite: an embedded chart activated in the
// frame, edited, sent back by Update (OLE_SAVED with its new picture) and closed
// (OLE_CLOSED), also in a frame started for it that then ends by itself; a linked chart
// changed in its own window (OLE_CHANGED with new data).
#include "chart_fixture.h"

namespace {

using container_run::cell_of;
using container_run::drive_c;
using container_run::filled_pixels;
using container_run::has_bars_of_two_series;
using container_run::read_bitmap;
using container_run::run_container;
using container_run::status_of;

using ContainerActivation = container_run::ChartContainerTest;

// The grid toggled in the frame's active chart window: an edit that asks for no dialog.
constexpr const char* kToggleGrid = "frame command 7081\n";

bool same_cell(const container_run::Picture& a, const container_run::Picture& b, const container_run::Cell& c) {
  for (int y = c.top; y < c.bottom; ++y)
    for (int x = c.left; x < c.right; ++x)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}

TEST_F(ContainerActivation, AnEmbeddedChartEditedInTheSuiteComesBackByUpdateAndCloses) {
  container_run::Run run = run_container("EDIT", std::string("frame start C:\\SALES.CHT\n"
                                                             "frame copy\n"
                                                             "paste embedded\n"
                                                             "draw bitmap C:\\BEFORE.BMP\n"
                                                             "activate 1\n") +
                                                     kToggleGrid +
                                                     "frame update\n"
                                                     "wait notification 1 saved\n"
                                                     "draw bitmap C:\\AFTER.BMP\n"
                                                     "close 1\n"
                                                     "wait notification 1 closed\n"
                                                     "draw bitmap C:\\CLOSED.BMP\n"
                                                     "quit\n");
  ASSERT_EQ(run.exit_code, 0) << run.all();
  EXPECT_EQ(status_of(run, "status 5 1 OleActivate"), OLE_WAIT_FOR_RELEASE) << run.all();
  EXPECT_EQ(status_of(run, "status 5 1 OleQueryReleaseError"), OLE_OK) << run.all();
  EXPECT_TRUE(run.has("notification 1 saved")) << run.all();
  EXPECT_LE(status_of(run, "status 10 1 OleClose"), OLE_WAIT_FOR_RELEASE) << run.all();
  EXPECT_TRUE(run.has("notification 1 closed")) << run.all();
  std::optional<container_run::Picture> before = read_bitmap(drive_c() + "/before.bmp");
  std::optional<container_run::Picture> after = read_bitmap(drive_c() + "/after.bmp");
  std::optional<container_run::Picture> closed = read_bitmap(drive_c() + "/closed.bmp");
  ASSERT_TRUE(before && after && closed);
  EXPECT_TRUE(has_bars_of_two_series(*after, cell_of(1)));
  EXPECT_FALSE(same_cell(*before, *after, cell_of(1))) << "the edit did not reach the container";
  // Closed, the object keeps the data it had.
  EXPECT_TRUE(same_cell(*after, *closed, cell_of(1)));
}

TEST_F(ContainerActivation, ALinkedChartChangedInItsWindowArrivesWithItsNewData) {
  container_run::Run run = run_container("LINKED", std::string("frame start C:\\SALES.CHT\n"
                                                               "frame copy\n"
                                                               "paste link\n"
                                                               "draw bitmap C:\\BEFORE.BMP\n") +
                                                       kToggleGrid +
                                                       "wait notification 1 changed\n"
                                                       "draw bitmap C:\\AFTER.BMP\n"
                                                       "quit\n");
  ASSERT_EQ(run.exit_code, 0) << run.all();
  EXPECT_TRUE(run.has("object 1 link")) << run.all();
  std::optional<container_run::Picture> before = read_bitmap(drive_c() + "/before.bmp");
  std::optional<container_run::Picture> after = read_bitmap(drive_c() + "/after.bmp");
  ASSERT_TRUE(before && after);
  EXPECT_TRUE(has_bars_of_two_series(*after, cell_of(1)));
  EXPECT_FALSE(same_cell(*before, *after, cell_of(1))) << "the change did not reach the container";
}

TEST_F(ContainerActivation, AReopenedDocumentsChartIsEditedInAFrameStartedForItThatThenEnds) {
  // A chart file inserted: the frame started to read it ends once the copy is made.
  container_run::Run made = run_container("MAKE", "file embedded C:\\SALES.CHT\nsave C:\\BOOK.KVO\nquit\n");
  ASSERT_EQ(made.exit_code, 0) << made.all();
  EXPECT_TRUE(container_run::children_end_within(30000)) << "the frame started for the file did not end";

  // Opened again with no frame running: activating the chart starts one for embedding.
  container_run::Run run = run_container("REOPEN", std::string("load C:\\BOOK.KVO\n"
                                                               "draw bitmap C:\\BEFORE.BMP\n"
                                                               "activate 1\n") +
                                                       kToggleGrid +
                                                       "frame update\n"
                                                       "wait notification 1 saved\n"
                                                       "draw bitmap C:\\AFTER.BMP\n"
                                                       "close 1\n"
                                                       "wait notification 1 closed\n"
                                                       "quit\n");
  ASSERT_EQ(run.exit_code, 0) << run.all();
  EXPECT_EQ(status_of(run, "status 3 1 OleActivate"), OLE_WAIT_FOR_RELEASE) << run.all();
  EXPECT_EQ(status_of(run, "status 3 1 OleQueryReleaseError"), OLE_OK) << run.all();
  EXPECT_LE(status_of(run, "status 8 1 OleClose"), OLE_WAIT_FOR_RELEASE) << run.all();
  std::optional<container_run::Picture> before = read_bitmap(drive_c() + "/before.bmp");
  std::optional<container_run::Picture> after = read_bitmap(drive_c() + "/after.bmp");
  ASSERT_TRUE(before && after);
  EXPECT_TRUE(has_bars_of_two_series(*after, cell_of(1)));
  EXPECT_FALSE(same_cell(*before, *after, cell_of(1))) << "the edit did not reach the container";
  // The container let go of the chart: the frame started for it ends by itself.
  EXPECT_TRUE(container_run::children_end_within(30000)) << "the frame started for embedding did not end";
}

}  // namespace
