// The report preview by its pixels: page edges, dotted margins and the grey gap; paging by
// keys and by the thumb to the last page of a long report; Escape alone closes it.
#include "report_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db_lifecycle.h"
#include "module_ids.h"
#include "report_fixture.h"
#include "window_procs.h"

using namespace kvdbmn;

using namespace report_test;

namespace kvdbmn {
// The status strip's cells, as the status window paints them.
std::vector<std::string> statusCells();
}  // namespace kvdbmn

namespace {

int g_close_commands = 0;

LRESULT hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && wParam == CMD_CLOSE_PREVIEW) ++g_close_commands;
  return DefWindowProc(window, message, wParam, lParam);
}

struct ReportPreview : ReportFixture {
  HWND host = 0, preview = 0;
  void SetUp() override {
    ReportFixture::SetUp();
    WNDCLASS wc{};
    wc.lpszClassName = "previewhost";
    wc.lpfnWndProc = hostProc;
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    RegisterClass(&wc);
    WNDCLASS view{};
    view.lpszClassName = "dbviewwin";
    view.lpfnWndProc = VIEWWNDPROC;
    view.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    view.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    RegisterClass(&view);
    host = CreateWindow("previewhost", "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, 0, 0, 0, nullptr);
    g_close_commands = 0;
  }
  void TearDown() override {
    if (host) DestroyWindow(host);
    ReportFixture::TearDown();
  }
  void open() {
    preview = createPreviewWindow(host);
    ASSERT_NE(preview, HWND(0));
    SetFocus(preview);
    w16_host_pump();
  }
  DWORD pixel(int x, int y) {
    POINT p{int16_t(x), int16_t(y)};
    ClientToScreen(preview, &p);
    return w16_host_pixel(p.x, p.y);
  }
  int page() {
    int at = 0, pages = 0;
    previewPage(&at, &pages);
    return at;
  }
  int pages() {
    int at = 0, n = 0;
    previewPage(&at, &n);
    return n;
  }
  void key(UINT vk) {
    w16_host_key(vk, 0);
    w16_host_pump();
  }
};

TEST_F(ReportPreview, EdgesMarginsAndTheGap) {
  people(60);
  column("NAME", 0, 0, 10, rectOf(0, 0, 1440, 240));
  text("Names", rectOf(0, 0, 1440, 240), 1);
  column("AGE", 2, 1, 6, rectOf(2000, 0, 2880, 240), 1);
  open();
  EXPECT_EQ(page(), 1);
  EXPECT_EQ(pages(), 2);
  const int dpi = GetDeviceCaps(GetDC(preview), LOGPIXELSX);
  const int margin = 720 * dpi / 1440;
  // The page's left edge is black, two pixels wide; the page is white; the left margin a
  // dotted light grey line.
  EXPECT_EQ(pixel(0, 300), RGB(0, 0, 0));
  EXPECT_EQ(pixel(1, 300), RGB(0, 0, 0));
  EXPECT_EQ(pixel(20, 300), RGB(255, 255, 255));
  int grey = 0, white = 0;
  for (int y = 280; y < 320; ++y) {
    const DWORD p = pixel(margin, y);
    grey += p == RGB(0xC0, 0xC0, 0xC0);
    white += p == RGB(255, 255, 255);
  }
  EXPECT_GT(grey, 5);
  EXPECT_GT(white, 5) << "dotted";
  // Text is drawn in the body.
  int dark = 0;
  for (int y = margin + 48; y < margin + 64; ++y)
    for (int x = margin; x < margin + 40; ++x) dark += pixel(x, y) == RGB(0, 0, 0);
  EXPECT_GT(dark, 3);

  // The first page's bottom edge in the middle of the window: the gap below it grey.
  RECT client{};
  GetClientRect(preview, &client);
  const int lh = pageJob().lineHeight;
  const int clientTwips = client.bottom * 1440 / dpi;
  SendMessage(preview, WM_VSCROLL, SB_THUMBPOSITION, MAKELONG((15840 - clientTwips / 2) / lh, 0));
  w16_host_pump();
  const int bottom = client.bottom / 2;
  const COLORREF workspace = GetSysColor(COLOR_APPWORKSPACE);
  EXPECT_EQ(pixel(100, bottom + 20), workspace);
  EXPECT_EQ(pixel(100, bottom - 40), RGB(255, 255, 255));
  int edge = 0;
  for (int y = bottom - 40; y < bottom + 20; ++y) edge += pixel(100, y) == RGB(0, 0, 0);
  EXPECT_EQ(edge, 2) << "the bottom edge, between the white page and the grey gap";

  // Page Down reaches the second page; the last page shows the total of every age.
  for (int i = 0; i < 6 && page() < 2; ++i) key(VK_NEXT);
  EXPECT_EQ(page(), 2);
  EXPECT_NE(itemWith("1830"), nullptr);
}

TEST_F(ReportPreview, TheThumbReachesTheLastPageOfALongReport) {
  people(400);
  // One record a page: 400 pages, more lines than a scroll bar's positions.
  column("AGE", 2, 1, 4, rectOf(0, 0, 1440, 12000));
  column("AGE", 2, 1, 8, rectOf(2000, 0, 3440, 240), 1);
  open();
  EXPECT_EQ(pages(), 400);
  int low = 0, high = 0;
  GetScrollRange(preview, SB_VERT, &low, &high);
  EXPECT_LE(high, 32767);
  SendMessage(preview, WM_VSCROLL, SB_THUMBPOSITION, MAKELONG(high, 0));
  w16_host_pump();
  EXPECT_EQ(page(), 400);
  EXPECT_NE(itemWith("80200"), nullptr) << "1 + ... + 400";
  EXPECT_EQ(GetScrollPos(preview, SB_VERT), high);
}

TEST_F(ReportPreview, EscapeAloneClosesIt) {
  people(3);
  column("NAME", 0, 0, 10, rectOf(0, 0, 1440, 240));
  open();
  for (UINT vk : {UINT('A'), UINT(VK_RETURN), UINT(VK_SPACE), UINT(VK_TAB), UINT(VK_NEXT), UINT(VK_DOWN)}) key(vk);
  EXPECT_EQ(g_close_commands, 0);
  EXPECT_TRUE(IsWindow(preview));
  key(VK_ESCAPE);
  EXPECT_EQ(g_close_commands, 1);
}

TEST_F(ReportPreview, NoRecordSelectedLeavesItEmpty) {
  people(3);
  column("NAME", 0, 0, 10, rectOf(0, 0, 1440, 240));
  std::memcpy(c.report.criteria + 83, "AGE > 100", 9);
  open();
  EXPECT_TRUE(shown("No Records Meet Current Selection Criteria."));
  EXPECT_EQ(pages(), 0);
}

TEST_F(ReportPreview, TheStatusShowsTheReportAndThePage) {
  people(60);
  column("NAME", 0, 0, 10, rectOf(0, 0, 1440, 240));
  text("Names", rectOf(0, 0, 1440, 240), 1);
  open();
  markDatabaseOpen(true);
  moduleState().report_mode = 8;
  std::vector<std::string> cells = statusCells();
  EXPECT_NE(std::find(cells.begin(), cells.end(), "Current Report: Default"), cells.end()) << testing::PrintToString(cells);
  EXPECT_NE(std::find(cells.begin(), cells.end(), "Page: 1  of  2"), cells.end()) << testing::PrintToString(cells);
  for (int i = 0; i < 6 && page() < 2; ++i) key(VK_NEXT);
  cells = statusCells();
  EXPECT_NE(std::find(cells.begin(), cells.end(), "Page: 2  of  2"), cells.end()) << testing::PrintToString(cells);
  // A named report shows its name.
  c.reports = 1;
  std::snprintf(c.reportNames[0], kReportNameBytes, "Sales");
  c.currentReport = 1;
  cells = statusCells();
  EXPECT_NE(std::find(cells.begin(), cells.end(), "Current Report: Sales"), cells.end()) << testing::PrintToString(cells);
  markDatabaseOpen(false);
}

}  // namespace

