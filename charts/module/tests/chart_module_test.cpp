// The chart module loaded as the frame loads it: by name, bound through _SENDAPP, with a
// frame window, an MDI client and the frame's popups of the test's own. Charts are written
// as files with the module's own file code and opened, clicked, closed and passed through
// the requests as another module keeps them.
#include <w16/host.h>
#include <w16/windows.h>

#include <kvchrt.h>
#include <kvutil.h>
#include <module_protocol.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chart_check.h"
#include "chart_module_fixture.h"

using namespace chart_module_test;

namespace {

// Each row is sent with a zero lParam. AM_HELPCONTEXT is answered by its wParam: 1 gives 4003 and
// 2 gives 4002, while 4 and 7 share 4000. Message 2000 stands for a number that gets the plain
// answer 0.
TEST_F(ChartModuleTest, AnswersToTheFrame) {
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM result;
  };
  const Case cases[] = {
      {AM_HELPCONTEXT, 1, 4003}, {AM_HELPCONTEXT, 2, 4002}, {AM_HELPCONTEXT, 4, 4000}, {AM_HELPCONTEXT, 7, 4000},
      {AM_STARTED, 1, 0},        {AM_STRIPRELEASED, 0, 0},  {AM_QUERYCLOSE, 0, 1},     {2000, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(send_(kFrameInstance, c.message, c.wParam, 0), c.result) << c.message;
  char name[40] = {};
  // The name comes back through the buffer in lParam. The buffer starts zeroed, so the comparison
  // reads a terminated string even if nothing is written.
  send_(kFrameInstance, CR_FORMATNAME, CHART_MODULE_INDEX, reinterpret_cast<LPARAM>(name));
  EXPECT_STREQ(name, "Chart (CHT)");
}

TEST_F(ChartModuleTest, OpenFileShowsTheChartAndClicksSelect) {
  const std::string path = write_chart("SALES.CHT");
  HWND first = create();
  ASSERT_NE(first, 0);
  EXPECT_EQ(text_of(first), "Chart Maker : Chart1");
  send_(kFrameInstance, AM_OPENFILE, 0, reinterpret_cast<LPARAM>(path.c_str()));
  pump();
  EXPECT_EQ(text_of(first), "Chart Maker : SALES.CHT") << "the empty window is reused";
  // The window shows its chart: something is drawn on it.
  RECT r;
  GetClientRect(first, &r);
  POINT origin{0, 0};
  // w16_host_pixel is given screen positions while GetClientRect counts from the client corner, so
  // the corner is mapped to the screen first.
  ClientToScreen(first, &origin);
  pump();
  int drawn = 0;
  // Every seventh pixel from 10 is sampled, and a sample that isn't white counts as drawn. A
  // client area of 480 by 288 gives 68 columns by 40 rows, 2720 samples, of which more than 20
  // must differ from white.
  for (int y = 10; y < r.bottom; y += 7)
    for (int x = 10; x < r.right; x += 7) drawn += w16_host_pixel(origin.x + x, origin.y + y) != 0xFFFFFF;
  EXPECT_GT(drawn, 20);
  // Legend on and off through the menu command.
  SendMessage(first, WM_COMMAND, 7080, 0);
  SendMessage(first, WM_COMMAND, 7081, 0);
  pump();
}

// EndDialog fixes the value the module gets back from its box, so the box reads as answered No
// without a button being pressed.
int answer_no(HWND box, void*) {
  EndDialog(box, IDNO);
  return 1;
}
int answer_cancel(HWND box, void*) {
  EndDialog(box, IDCANCEL);
  return 1;
}

// The same changed window is asked to close three times. Cancel refuses with 0 and leaves the
// change in place, so the second call must ask again; No discards the change and answers 1, and
// the third call runs with no scripted answer.
TEST_F(ChartModuleTest, SavePromptThroughTheDialogCallback) {
  const std::string path = write_chart("PROMPT.CHT");
  create();
  send_(kFrameInstance, AM_OPENFILE, 0, reinterpret_cast<LPARAM>(path.c_str()));
  HWND w = active();
  SendMessage(w, WM_COMMAND, 7080, 0);  // a change
  w16_host_on_modal(answer_cancel, nullptr);
  EXPECT_EQ(send_(kFrameInstance, AM_QUERYCLOSE, 0, 0), 0);
  w16_host_on_modal(answer_no, nullptr);
  EXPECT_EQ(send_(kFrameInstance, AM_QUERYCLOSE, 0, 0), 1);
  w16_host_on_modal(nullptr, nullptr);
  EXPECT_EQ(send_(kFrameInstance, AM_QUERYCLOSE, 0, 0), 1) << "unchanged after No";
}

// The modal callback is a plain function with no access to the fixture, so the test copies send_
// here before the box can appear.
SendAppProc g_nested = nullptr;
std::vector<LPARAM> g_nested_answers;
// Calls back into the module while it shows a message in the middle of a request.
int call_back_in(HWND box, void*) {
  // The answers are stored in call order, the close question first and the help context second,
  // and the test checks them by index once the outer request is over.
  g_nested_answers.push_back(g_nested(kFrameInstance, AM_QUERYCLOSE, 0, 0));
  g_nested_answers.push_back(g_nested(kFrameInstance, AM_HELPCONTEXT, 1, 0));
  EndDialog(box, IDOK);
  return 1;
}

// A file that isn't a chart makes CR_SHOWCHART put up a message, and call_back_in enters the
// module again while that box is open.
TEST_F(ChartModuleTest, BusyWhileARequestRuns) {
  fs::create_directories(fs::path(std::getenv("W16_HOME")) / "drive_c" / "CHARTS");
  // The file has to exist, so that the refusal comes from its contents and not from a missing
  // path. It is written in lower case on the host and named in upper case to the module.
  std::ofstream(fs::path(std::getenv("W16_HOME")) / "drive_c" / "CHARTS" / "notes.txt") << "not a chart";
  ChartReference r{};
  std::strcpy(r.path, "C:\\CHARTS\\NOTES.TXT");
  g_nested = send_;
  g_nested_answers.clear();
  w16_host_on_modal(call_back_in, nullptr);
  EXPECT_EQ(request(CR_SHOWCHART, &r, 0), 0) << "not a chart file";
  w16_host_on_modal(nullptr, nullptr);
  // Two answers mean the callback ran exactly once. This is an ASSERT because the lines below
  // index the vector.
  ASSERT_EQ(g_nested_answers.size(), 2u);
  EXPECT_EQ(g_nested_answers[0], 0) << "the frame may not close the module under a request";
  EXPECT_EQ(g_nested_answers[1], 1) << "any other call answers 1 at once";
  EXPECT_EQ(send_(kFrameInstance, AM_HELPCONTEXT, 1, 0), 4003) << "the flag is cleared when the request returns";
}

TEST_F(ChartModuleTest, SavedSpreadsheetMarksItsLinks) {
  EXPECT_EQ(send_(kFrameInstance, FM_DOCSAVED, 2, reinterpret_cast<LPARAM>("SALES.SHT")), 0);
  // The rename form starts with a zero byte, then holds the old name, another zero and the new
  // path. It must stay a char array, since a std::string made from it would end at the first zero.
  const char rename[] = "\0SALES.SHT\0C:\\NEW\\Q1.SHT";
  EXPECT_EQ(send_(kFrameInstance, FM_DOCSAVED, 2, reinterpret_cast<LPARAM>(rename)), 0);
  EXPECT_EQ(send_(kFrameInstance, FM_DOCSAVED, 3, 0), 0);
}

TEST_F(ChartModuleTest, OpenSizesTheWindowToTheChartAndCopyPutsItOnTheClipboard) {
  const std::string path = write_chart("COPY.CHT");
  create();
  send_(kFrameInstance, AM_OPENFILE, 0, reinterpret_cast<LPARAM>(path.c_str()));
  HWND w = active();
  RECT client;
  GetClientRect(w, &client);
  // Chart sizes run at 15 units to a pixel, so a width of 7200 becomes 480 pixels and a height of
  // 4320 becomes 288, each within 2 pixels.
  EXPECT_NEAR(client.right, 7200 / 15, 2) << "the window takes the chart's width";
  EXPECT_NEAR(client.bottom, 4320 / 15, 2);
  SendMessage(w, WM_COMMAND, 7034, 0);
  const UINT format = RegisterClipboardFormat("Kaveldor Chart");
  ASSERT_TRUE(OpenClipboard(0));
  // The clipboard keeps ownership of this handle, so the test locks and reads it but doesn't free
  // it. The inner scope ends the lock before CloseClipboard.
  HGLOBAL data = GetClipboardData(format);
  ASSERT_NE(data, 0);
  {
    LockedBlock lock(data);
    const std::span<uint8_t> b = lock.bytes();
    EXPECT_TRUE(check_packed_chart(b));
    // The reference fills the first 264 bytes and the chart block follows it, which is why the
    // header fields below are read from subspan(264).
    const ChartReference* r = reinterpret_cast<const ChartReference*>(b.data());
    EXPECT_STREQ(r->name, "COPY.CHT");
    EXPECT_EQ(r->link_state, 1);
    EXPECT_EQ(r->rect[2], 100);
    EXPECT_STREQ(r->caption, "Chart Maker");
    EXPECT_EQ(get_u16(b.subspan(264), CB_FACE_TABLE), 0);
    EXPECT_GT(get_u16(b.subspan(264), CB_TOTAL_SIZE), get_u16(b.subspan(264), CB_STORED_SIZE)) << "with its layout";
  }
  CloseClipboard();
}

int answer_ok(HWND box, void*) {
  EndDialog(box, IDOK);
  return 1;
}

TEST_F(ChartModuleTest, DeleteCallbackOnAnOpenChart) {
  using DeleteCheck = int (*)(HWND, LPCSTR, WORD);
  // The callback is found by its exported name. GetProcAddress carries no type, so DeleteCheck has
  // to match the exported signature exactly.
  const auto check = reinterpret_cast<DeleteCheck>(GetProcAddress(module_, "CHDELPROC"));
  ASSERT_NE(check, nullptr);
  const std::string open_path = write_chart("OPEN.CHT");
  const std::string other_path = write_chart("OTHER.CHT");
  create();
  send_(kFrameInstance, AM_OPENFILE, 0, reinterpret_cast<LPARAM>(open_path.c_str()));
  HWND w = active();
  // KV_DELETE_ASK only asks who will delete the file. The chart must still be on disk and in its
  // window for the KV_DELETE_REMOVE call further down.
  EXPECT_EQ(check(0, open_path.c_str(), KV_DELETE_ASK), KV_DELETE_BY_OWNER) << "open in a window: the module deletes it";
  EXPECT_EQ(check(0, other_path.c_str(), KV_DELETE_ASK), 4) << "the dialog deletes it";
  std::ofstream(fs::path(std::getenv("W16_HOME")) / "drive_c" / "CHARTS" / "notes.txt") << "text";
  w16_host_on_modal(answer_ok, nullptr);
  EXPECT_EQ(check(0, "C:\\CHARTS\\NOTES.TXT", KV_DELETE_ASK), 0) << "not a chart file";
  w16_host_on_modal(nullptr, nullptr);
  // The return value 0 is also what the refused text file gave, so the missing file and the new
  // title are the real evidence of the removal.
  EXPECT_EQ(check(0, open_path.c_str(), KV_DELETE_REMOVE), 0);
  EXPECT_FALSE(fs::exists(fs::path(std::getenv("W16_HOME")) / "drive_c" / "CHARTS" / "open.cht"));
  EXPECT_EQ(text_of(w), "Chart Maker : Chart2") << "the window is untitled with the next number";
}

TEST_F(ChartModuleTest, CloseKeepsTheLastWindowMinimised) {
  HWND a = create();
  HWND b = create();
  ASSERT_TRUE(a && b);
  // Two windows are open here, so this one isn't the last and is destroyed. The same message to
  // the remaining window minimises it and takes the chart name off its title.
  SendMessage(b, WM_CLOSE, 0, 0);
  pump();
  EXPECT_FALSE(IsWindow(b));
  SendMessage(a, WM_CLOSE, 0, 0);
  pump();
  ASSERT_TRUE(IsWindow(a)) << "the last window is kept";
  EXPECT_TRUE(IsIconic(a));
  EXPECT_EQ(text_of(a), "Chart Maker");
}

TEST_F(ChartModuleTest, The128thWindowIsRefusedAndFreedEntriesAreReused) {
  std::vector<HWND> windows;
  // The loop fills 127 entries, and the next create must return 0.
  for (int i = 0; i < 127; ++i) {
    HWND w = create();
    ASSERT_NE(w, 0) << i;
    windows.push_back(w);
  }
  EXPECT_EQ(create(), 0);
  // An entry from the middle is closed, so the next window has to reuse a gap and not just the end
  // of the table.
  SendMessage(windows[5], WM_CLOSE, 0, 0);
  EXPECT_NE(create(), 0) << "a closed window's entry is free again";
}

// One chart goes through the requests in turn: refreshed from its file, saved into a foreign
// document, freed, loaded back, resized, packed and unpacked. Each step uses what the one before
// left in the reference.
TEST_F(ChartModuleTest, RequestsKeepChartsInAnotherModulesFile) {
  const std::string path = write_chart("SOURCE.CHT");
  const std::string doc = "C:\\CHARTS\\SHEET.DOC";
  // Load the chart through a refresh of a reference naming its file.
  ChartReference r{};
  r.module_index = CHART_MODULE_INDEX;
  std::strcpy(r.path, path.c_str());
  std::strcpy(r.name, "SOURCE.CHT");
  r.layout_width = 5760;
  r.layout_height = 2880;
  ASSERT_EQ(request(CR_REFRESH, &r, 0), 1);
  ASSERT_NE(r.block, 0);
  // A chart read from its file gets link state 2.
  EXPECT_EQ(r.link_state, 2);
  EXPECT_EQ(get_chart_width(r.block), 5760);
  // Save it into the other module's document at its own place, and load it back.
  HFILE file = _lcreat(doc.c_str(), 0);
  ASSERT_NE(file, HFILE_ERROR);
  _lwrite(file, "DOCHEAD!", 8);
  const LPARAM written = request(CR_SAVE, &r, static_cast<WORD>(file));
  EXPECT_GT(written, 264 + 2 + 405);
  _lclose(file);
  request(CR_FREE, &r, 0);
  EXPECT_EQ(r.block, 0);
  file = _lopen(doc.c_str(), OF_READ);
  // The module reads from the file's current position, so the 8 bytes of the document's own header
  // are skipped first. CR_LOAD must then report the same length that CR_SAVE wrote.
  _llseek(file, 8, 0);
  ChartReference back{};
  EXPECT_EQ(request(CR_LOAD, &back, static_cast<WORD>(file)), written);
  _lclose(file);
  ASSERT_NE(back.block, 0);
  EXPECT_EQ(get_chart_width(back.block), 5760);
  // Resize, pack, unpack.
  back.layout_width = 2880;
  back.layout_height = 1440;
  // CR_RESIZE takes the new size from the reference's layout fields, so they are set before the
  // request.
  EXPECT_EQ(request(CR_RESIZE, &back, 0), 1);
  EXPECT_EQ(get_chart_width(back.block), 2880);
  const HGLOBAL packed = HGLOBAL(request(CR_PACK, &back, 0));
  ASSERT_NE(packed, 0);
  EXPECT_EQ(GlobalSize(packed), 264u + back.size);
  // Unpacking has no reference to start from, so the first field is null and the packed handle
  // travels in the second.
  ChartRequest q{nullptr, static_cast<WORD>(packed), {0, 0}};
  const HGLOBAL reference = HGLOBAL(send_(kFrameInstance, CR_UNPACK, 1, reinterpret_cast<LPARAM>(&q)));
  ASSERT_NE(reference, 0);
  {
    LockedBlock lock(reference);
    ChartReference* copy = reinterpret_cast<ChartReference*>(lock.bytes().data());
    EXPECT_NE(copy->block, 0);
    EXPECT_NE(copy->block, back.block);
    EXPECT_EQ(get_chart_width(copy->block), 2880);
    // Two things are owned here. CR_FREE releases the chart through the locked reference, and
    // GlobalFree below releases the memory of the reference itself, so the order can't be swapped.
    request(CR_FREE, copy, 0);
  }
  GlobalFree(reference);
  // A damaged packed block is refused.
  {
    LockedBlock lock(packed);
    put_u16(lock.bytes(), 264 + CB_VERSION, 5);
  }
  EXPECT_EQ(send_(kFrameInstance, CR_UNPACK, 1, reinterpret_cast<LPARAM>(&q)), 0);
  GlobalFree(packed);
  request(CR_FREE, &back, 0);
  // This reference was freed before the reload and its block is already 0, so the call also covers
  // freeing an empty reference.
  request(CR_FREE, &r, 0);
}

}  // namespace
