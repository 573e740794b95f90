// Charts in the test container with the real frame: copied in the suite and pasted
// embedded and as a link, inserted from a .CHT file, new and from a template; the
// container's document saved and opened again, its charts drawn at once through the chart
// object handler with no server serving them.
#include "chart_fixture.h"

namespace {

using container_run::cell_of;
using container_run::drive_c;
using container_run::read_bitmap;
using container_run::run_container;
using container_run::status_of;

using ChartContainer = container_run::ChartContainerTest;

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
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
                                           "draw metafile C:\\AGAIN.WMF\n"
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

  // The three drawn into a metafile, read by an independent reader of the format: the
  // labels of each chart and a filled shape per bar.
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(status_of(again, "status 3 " + std::to_string(n) + " OleDraw"), OLE_OK) << again.all();
  if (std::system("command -v wmf2svg > /dev/null") != 0) GTEST_SKIP() << "wmf2svg is not installed";
  const std::string svg = drive_c() + "/again.svg";
  ASSERT_EQ(std::system(("wmf2svg -o '" + svg + "' '" + drive_c() + "/again.wmf'").c_str()), 0);
  const std::string text = container_run::read_text(svg);
  for (const char* label : {">North<", ">South<", ">West<"}) EXPECT_EQ(count_of(text, label), 3u) << label;
  EXPECT_GE(count_of(text, "<rect"), 18u) << "a filled shape per bar";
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
  // The container let go of both: the frame started for them ends by itself.
  EXPECT_TRUE(container_run::children_end_within(30000)) << "the frame started for embedding did not end";
}

}  // namespace

namespace {

using container_run::cell_of;
using container_run::drive_c;
using container_run::read_bitmap;
using container_run::run_container;
using container_run::status_of;

using ChartLinks = container_run::ChartContainerTest;

// A link made from the file and one pasted from the suite have their data the moment they
// are made: drawn and measured before their server ever reports a change, and saved with it.
TEST_F(ChartLinks, ALinkIsDrawnAndMeasuredAtOnceWithoutAnyChange) {
  container_run::Run first = run_container("LINKS",
                                           "file link C:\\SALES.CHT\n"
                                           "frame start C:\\SALES.CHT\n"
                                           "frame copy\n"
                                           "paste link\n"
                                           "draw bitmap C:\\LINKS.BMP\n"
                                           "bounds 1\n"
                                           "bounds 2\n"
                                           "save C:\\LINKS.KVO\n"
                                           "quit\n");
  ASSERT_EQ(first.exit_code, 0) << first.all();
  EXPECT_TRUE(first.has("object 1 link")) << first.all();
  EXPECT_TRUE(first.has("object 2 link")) << first.all();
  EXPECT_FALSE(first.has("notification 1 changed")) << first.all();
  for (const char* line : {"bounds 1 0 0 7620 -5080", "bounds 2 0 0 7620 -5080"})
    EXPECT_TRUE(first.has(line)) << line << "\n" << first.all();
  EXPECT_EQ(status_of(first, "status 5 1 OleDraw"), OLE_OK) << first.all();
  EXPECT_EQ(status_of(first, "status 5 2 OleDraw"), OLE_OK) << first.all();
  std::optional<container_run::Picture> drawn = read_bitmap(drive_c() + "/links.bmp");
  ASSERT_TRUE(drawn);
  for (int n = 1; n <= 2; ++n) EXPECT_TRUE(has_bars_of_two_series(*drawn, cell_of(n))) << "object " << n;

  container_run::end_children();
  container_run::Run again = run_container("LINKSAGAIN",
                                           "load C:\\LINKS.KVO\n"
                                           "draw bitmap C:\\LINKSAGAIN.BMP\n"
                                           "bounds 1\n"
                                           "quit\n");
  ASSERT_EQ(again.exit_code, 0) << again.all();
  EXPECT_TRUE(again.has("bounds 1 0 0 7620 -5080")) << again.all();
  for (int n = 1; n <= 2; ++n)
    EXPECT_EQ(status_of(again, "status 2 " + std::to_string(n) + " OleDraw"), OLE_OK) << again.all();
  std::optional<container_run::Picture> reopened = read_bitmap(drive_c() + "/linksagain.bmp");
  ASSERT_TRUE(reopened);
  for (int n = 1; n <= 2; ++n) EXPECT_TRUE(has_bars_of_two_series(*reopened, cell_of(n))) << "object " << n;
}

}  // namespace
