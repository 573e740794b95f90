// A frame started for embedding that no container ever reaches: a document whose chart is
// loaded and drawn through the chart object handler starts one, hidden, while nothing of
// the suite runs, and draws in its own process. That frame must not stay behind once the
// container has quit, where the user could neither see nor close it; yet it stays long
// enough for an activation that follows the load to find it.
#include "chart_fixture.h"

namespace {

using container_run::run_container;
using container_run::status_of;

using UnreachedServer = container_run::ChartContainerTest;

// The settings the frames started on the way read: the real clock, so that their wait for
// a container is one of real time, and how long that wait is.
class FrameSettings {
 public:
  explicit FrameSettings(int idle_ms) {
    setenv("W16_CLOCK", "real", 1);
    setenv("W16_OLE_IDLE", std::to_string(idle_ms).c_str(), 1);
  }
  ~FrameSettings() {
    unsetenv("W16_CLOCK");
    unsetenv("W16_OLE_IDLE");
  }
};

// The container's document holding one embedded chart, written with the suite ended.
void make_book() {
  container_run::Run made = run_container("MAKE", "file embedded C:\\SALES.CHT\nsave C:\\BOOK.KVO\nquit\n");
  ASSERT_EQ(made.exit_code, 0) << made.all();
  ASSERT_TRUE(container_run::children_end_within(60000)) << "the frame started for the file did not end";
}

TEST_F(UnreachedServer, TheFrameStartedToDrawALoadedChartEndsAfterTheContainerQuits) {
  ASSERT_NO_FATAL_FAILURE(make_book());
  FrameSettings settings(1000);
  container_run::Run run = run_container("DRAWN", "load C:\\BOOK.KVO\n"
                                                  "draw bitmap C:\\DRAWN.BMP\n"
                                                  "quit\n");
  ASSERT_EQ(run.exit_code, 0) << run.all();
  EXPECT_EQ(status_of(run, "status 1 1 OleLoadFromStream"), OLE_OK) << run.all();
  EXPECT_EQ(status_of(run, "status 2 1 OleDraw"), OLE_OK) << run.all();
  std::optional<container_run::Picture> drawn = container_run::read_bitmap(container_run::drive_c() + "/drawn.bmp");
  ASSERT_TRUE(drawn);
  EXPECT_TRUE(has_bars_of_two_series(*drawn, container_run::cell_of(1)));
  // A generous bound: the frame needs only its start-up and the second it waits.
  EXPECT_TRUE(container_run::children_end_within(60000)) << "the hidden frame stayed behind";
}

// An activation right after the load reaches the frame the load started; one after that
// frame has ended starts another. Either way the chart is edited and comes back.
TEST_F(UnreachedServer, AnActivationAfterTheLoadWorksWhetherTheFrameStillWaitsOrHasEnded) {
  ASSERT_NO_FATAL_FAILURE(make_book());
  for (const char* pause : {"0", "4000"}) {
    SCOPED_TRACE(std::string("pause ") + pause);
    FrameSettings settings(1500);
    container_run::Run run = run_container("ACTIVE", std::string("load C:\\BOOK.KVO\n"
                                                                 "draw bitmap C:\\BEFORE.BMP\n"
                                                                 "pause ") +
                                                         pause +
                                                         "\n"
                                                         "activate 1\n"
                                                         "frame command 7081\n"  // the grid toggled
                                                         "frame update\n"
                                                         "wait notification 1 saved\n"
                                                         "close 1\n"
                                                         "wait notification 1 closed\n"
                                                         "quit\n");
    ASSERT_EQ(run.exit_code, 0) << run.all();
    EXPECT_EQ(status_of(run, "status 4 1 OleActivate"), OLE_WAIT_FOR_RELEASE) << run.all();
    EXPECT_EQ(status_of(run, "status 4 1 OleQueryReleaseError"), OLE_OK) << run.all();
    EXPECT_TRUE(run.has("notification 1 saved")) << run.all();
    EXPECT_TRUE(run.has("notification 1 closed")) << run.all();
    EXPECT_TRUE(container_run::children_end_within(60000)) << "a frame started on the way stayed behind";
  }
}

}  // namespace
