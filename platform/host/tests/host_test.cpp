// host.h: screen settings, reading the screen, options, ending the session.
#include <gtest/gtest.h>

#include <w16/host.h>
#include <w16/windows.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One log for all windows, so a test can compare the order of messages across them as well as
// their content.
std::vector<std::pair<HWND, std::string>> g_log;
bool g_refuse = false;

LRESULT session_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_QUERYENDSESSION:
      g_log.push_back({h, "query"});
      // With g_refuse set, a window with a caption answers no and a plain popup still agrees, so
      // one test can have both answers.
      return !(g_refuse && GetWindowLong(h, GWL_STYLE) & WS_CAPTION);
    case WM_ENDSESSION:
      g_log.push_back({h, w ? "end yes" : "end no"});
      return 0;
    case WM_DESTROY:
      g_log.push_back({h, "destroy"});
      return 0;
  }
  return DefWindowProc(h, m, w, l);
}

class Host : public ::testing::Test {
 protected:
  void SetUp() override {
    // The two densities differ, so a mix-up of the horizontal and the vertical one would show.
    W16ScreenSettings s{800, 600, 120, 144, 0, 1};
    ASSERT_TRUE(w16_host_start(W16_HOST_HEADLESS, &s));
    // The window class outlives a single test, so it is registered by the first SetUp alone.
    static bool once = false;
    if (!once) {
      once = true;
      WNDCLASS wc{};
      wc.lpfnWndProc = session_proc;
      wc.hbrBackground = CreateSolidBrush(RGB(200, 10, 20));
      wc.lpszClassName = "Session";
      RegisterClass(&wc);
    }
    g_log.clear();
    g_refuse = false;
  }
  // Destroys the top-level windows until none is left, then empties the queue, so that no window
  // or message reaches the next test.
  void TearDown() override {
    while (HWND h = GetTopWindow(0)) DestroyWindow(h);
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    }
  }
};

TEST_F(Host, TheScreenHasTheSizeAndDensityAskedFor) {
  EXPECT_EQ(w16_host_kind(), W16_HOST_HEADLESS);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
  EXPECT_EQ(w16_host_screen_width(), 800);
  HDC dc = GetDC(0);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 120);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 144);
  ReleaseDC(0, dc);
  // Columns run from 0 to 799. Outside them the answer is a value that RGB cannot make, since its
  // top byte is always 0.
  EXPECT_EQ(w16_host_pixel(-1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(w16_host_pixel(800, 0), 0xFFFFFFFFu);
}

TEST_F(Host, TheSavedPictureIsTheScreen) {
  HWND w = CreateWindow("Session", "", WS_POPUP | WS_VISIBLE, 10, 20, 30, 40, 0, 0, 0, nullptr);
  ASSERT_TRUE(w);
  w16_host_pump();
  // The window covers x 10 to 39 and y 20 to 59, so this point lies inside it.
  EXPECT_EQ(w16_host_pixel(15, 25), RGB(200, 10, 20));
  std::string path = (std::filesystem::path(getenv("W16_HOME")) / "screen.png").string();
  ASSERT_TRUE(w16_host_save_png(path.c_str()));
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(png), 800);
  // Rows are found through the stride, which may be larger than the width times 4.
  const uint8_t* row = cairo_image_surface_get_data(png) + 25 * cairo_image_surface_get_stride(png);
  uint32_t px;
  memcpy(&px, row + 15 * 4, 4);
  // Cairo keeps red in the high byte of the three and COLORREF in the low one: RGB(200, 10, 20) is
  // 0x140AC8 there and 0xC80A14 here. The mask drops the top byte.
  EXPECT_EQ(px & 0xFFFFFF, 0xC80A14u);
  cairo_surface_destroy(png);
  EXPECT_FALSE(w16_host_save_png("/nonexistent-folder/x.png"));
}

TEST_F(Host, OptionsAreTakenOutOfTheCommandLine) {
  std::vector<std::string> args = {"prog", "--w16-screen=640x480", "FILE.TXT", "--w16-dpi=72x90",
                                   "--w16-scale=2", "--w16-screen=10x10", "/x"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = int(args.size());
  testing::internal::CaptureStderr();
  w16_host_configure(&argc, argv.data());
  std::string err = testing::internal::GetCapturedStderr();
  // Of seven arguments the four options go, the refused one too. The program name, the file and /x
  // move together, and the closing null follows them to argv[3].
  ASSERT_EQ(argc, 3);
  EXPECT_STREQ(argv[1], "FILE.TXT");
  EXPECT_STREQ(argv[2], "/x");
  EXPECT_EQ(argv[3], nullptr);
  EXPECT_NE(err.find("10x10"), std::string::npos);  // a screen too small is refused aloud
}

TEST_F(Host, EndingTheSessionAsksEveryWindowAndStopsWhenOneRefuses) {
  HWND a = CreateWindow("Session", "A", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
  HWND b = CreateWindow("Session", "B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 0, 150, 100, 0, 0,
                        0, nullptr);
  w16_host_pump();
  g_refuse = true;
  g_log.clear();
  EXPECT_FALSE(w16_host_end_session());
  EXPECT_TRUE(IsWindow(a));
  EXPECT_TRUE(IsWindow(b));
  // b is on top, so it was asked first and refused: nobody was told the session ends.
  std::vector<std::pair<HWND, std::string>> refused = {{b, "query"}};
  EXPECT_EQ(g_log, refused);
  // Brings a to the top, so it is asked first and agrees before b refuses. Only a, which had
  // agreed, is then told that the session goes on.
  SetActiveWindow(a);
  g_log.clear();
  EXPECT_FALSE(w16_host_end_session());
  std::vector<std::pair<HWND, std::string>> refused_later = {{a, "query"}, {b, "query"}, {a, "end no"}};
  EXPECT_EQ(g_log, refused_later);
  // The pump answers 1 while the session lasts and 0 once it has ended.
  EXPECT_EQ(w16_host_pump(), 1);

  g_refuse = false;
  g_log.clear();
  EXPECT_TRUE(w16_host_end_session());
  // Both windows agree before either is told of the end, and both are told before the first is
  // destroyed.
  std::vector<std::pair<HWND, std::string>> ended = {
      {a, "query"}, {b, "query"}, {a, "end yes"}, {b, "end yes"}, {a, "destroy"}, {b, "destroy"}};
  EXPECT_EQ(g_log, ended);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(w16_host_pump(), 0);
  MSG m;
  // False means that WM_QUIT was taken from the queue, which ends a program's message loop.
  EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
}

TEST_F(Host, BeepsAreCountedForTests) {
  w16_host_reset_beep_count();
  HWND edit = CreateWindow("EDIT", "fixed", WS_POPUP | WS_VISIBLE | ES_READONLY, 0, 0, 100, 20,
                           0, 0, 0, nullptr);
  SetFocus(edit);
  w16_host_type("ab");  // a read-only edit refuses each character with the bell
  w16_host_pump();
  EXPECT_EQ(w16_host_beep_count(), 2);
  MessageBeep(MB_ICONHAND);
  EXPECT_EQ(w16_host_beep_count(), 3);
  w16_host_reset_beep_count();
  EXPECT_EQ(w16_host_beep_count(), 0);
}

}  // namespace

namespace {

struct ClockMoves {
  std::vector<std::pair<DWORD, DWORD>> moves;
};

// The callback gets its log through the data pointer; now is the time before the move and ms its
// length.
void note_move(DWORD now, DWORD ms, void* data) { static_cast<ClockMoves*>(data)->moves.push_back({now, ms}); }

// Switches the clock through the same option a command line would carry, with arg as a writable
// buffer for argv.
void set_clock(const char* option) {
  std::string arg = std::string("--w16-clock=") + option;
  std::vector<char*> argv = {const_cast<char*>("prog"), arg.data(), nullptr};
  int argc = 2;
  w16_host_configure(&argc, argv.data());
}

}  // namespace

// The own clock tells a test's peer before each move; the real clock follows the
// monotonic one from where the own clock stood, and back again.
TEST_F(Host, TheClockIsOwnOrRealAndTellsBeforeEachMove) {
  ClockMoves log;
  w16_host_on_clock(note_move, &log);
  const DWORD start = GetTickCount();
  w16_host_advance_time(250);
  ASSERT_EQ(log.moves.size(), 1u);
  EXPECT_EQ(log.moves[0], std::make_pair(start, DWORD(250)));
  EXPECT_EQ(GetTickCount(), start + 250);
  // A timer's wait moves the clock too, and the callback sees it first.
  SetTimer(0, 7, 100, nullptr);
  MSG m{};
  // Nothing else is due, so the wait moves the own clock by the timer's 100 ms, from start + 250
  // to start + 350.
  GetMessage(&m, 0, 0, 0);
  EXPECT_EQ(m.message, UINT(WM_TIMER));
  ASSERT_EQ(log.moves.size(), 2u);
  EXPECT_EQ(log.moves[1].first, start + 250);
  KillTimer(0, 7);

  set_clock("real");
  const DWORD before = GetTickCount();
  // The difference is unsigned: a clock that had gone back by even 1 ms would give a huge number
  // and fail here too.
  EXPECT_LT(DWORD(before - (start + 350)), 50u) << "the real clock goes on from the own clock";
  // Under the real clock this call truly waits. The upper bound below is wide, to allow for a busy
  // machine.
  w16_host_advance_time(120);
  const DWORD slept = GetTickCount() - before;
  EXPECT_GE(slept, 120u);
  EXPECT_LT(slept, 2000u);
  EXPECT_EQ(log.moves.size(), 2u) << "the real clock is not the test's to move";
  set_clock("virtual");
  const DWORD back = GetTickCount();
  // The own clock takes over from the real one's time, so time does not jump back to where it was
  // left.
  EXPECT_GE(back, before + 120);
  w16_host_advance_time(10);
  EXPECT_EQ(GetTickCount(), back + 10);
  // The log is a local of this test, so the callback is taken off before it goes.
  w16_host_on_clock(nullptr, nullptr);
}

// A program whose windows are all hidden (a server waiting for its objects' users) shows
// no screen; the screen comes with the first visible top-level window and goes with the
// last. Minimised windows still show their icon.
TEST_F(Host, TheScreenIsShownOnlyWhileATopLevelWindowIsVisible) {
  EXPECT_FALSE(w16_host_screen_shown());
  HWND frame = CreateWindow("Session", "Frame", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, 0, 0, 0, 0);
  HWND other = CreateWindow("Session", "Other", WS_OVERLAPPEDWINDOW, 40, 40, 300, 200, 0, 0, 0, 0);
  ASSERT_TRUE(frame && other);
  w16_host_pump();
  EXPECT_FALSE(w16_host_screen_shown()) << "only hidden windows";

  ShowWindow(frame, SW_SHOWNORMAL);
  w16_host_pump();
  EXPECT_TRUE(w16_host_screen_shown());
  // The second window is shown before the first is hidden, so one is visible throughout.
  ShowWindow(other, SW_SHOWNORMAL);
  ShowWindow(frame, SW_HIDE);
  w16_host_pump();
  EXPECT_TRUE(w16_host_screen_shown()) << "one window is still visible";
  ShowWindow(other, SW_MINIMIZE);
  w16_host_pump();
  EXPECT_TRUE(w16_host_screen_shown()) << "a minimised window shows its icon";

  ShowWindow(other, SW_HIDE);
  w16_host_pump();
  EXPECT_FALSE(w16_host_screen_shown()) << "the program hid itself";
  ShowWindow(frame, SW_SHOW);
  w16_host_pump();
  EXPECT_TRUE(w16_host_screen_shown());
  DestroyWindow(frame);
  w16_host_pump();
  EXPECT_FALSE(w16_host_screen_shown()) << "the last visible window was destroyed";
}
