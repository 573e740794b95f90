// WinHelp: the viewer's window, its topics, and who holds it open.
#include <gtest/gtest.h>

#include <w16/host.h>
#include <w16/windows.h>

#include "shell/winhelp_viewer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>

namespace {

// These tests drive WinHelp from two caller windows against small help files written to drive C,
// then look up the viewer by class and caption and ask which topic it shows. They cover topic
// choice, the failures that must open nothing, rereading a changed file, and the counting of
// holders. Each viewer stays open until its holders quit or it is closed, so the tests that open
// one finish by letting it go.
constexpr const char* kSalesHelp =
    "TITLE Sales Help\n"
    "CONTENTS 1\n"
    "TOPIC 1 Contents\n"
    "Printing, Filing.\n"
    "TOPIC 20 Printing a report\n"
    "Choose Print from the File menu.\n";

LRESULT caller_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

class Help : public ::testing::Test {
 protected:
  void SetUp() override {
    W16ScreenSettings s{640, 480, 96, 96, 0, 1};
    w16_host_start(W16_HOST_HEADLESS, &s);
    std::string c = std::string(getenv("W16_HOME")) + "/drive_c";
    std::filesystem::create_directories(c + "/help");
    std::ofstream(c + "/help/sales.hlp") << kSalesHelp;
    std::ofstream(c + "/help/plain.hlp") << "TOPIC 5 Only\nText.\n";
    std::ofstream(c + "/help/broken.hlp") << "not a help file\n";
    WNDCLASS wc{};
    wc.lpfnWndProc = caller_proc;
    wc.lpszClassName = "HelpCaller";
    RegisterClass(&wc);
    first = CreateWindow("HelpCaller", "First", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, 0, nullptr);
    second = CreateWindow("HelpCaller", "Second", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, 0, nullptr);
  }
  // Destroying the callers does not close a viewer by itself: dead holders are dropped only when
  // some window sends HELP_QUIT for that file.
  void TearDown() override {
    DestroyWindow(first);
    DestroyWindow(second);
  }
  static HWND viewer(const char* title) { return FindWindow("W16HelpViewer", title); }
  // The title is copied out, because the topic pointer belongs to the viewer and dies with it.
  static std::string topic_of(HWND v) {
    const auto* t = w16::shell::shown_topic(v);
    return t ? t->title : "(none)";
  }
  HWND first = 0, second = 0;
};

TEST_F(Help, ShowsTheTopicEachCommandAsksFor) {
  struct Case {
    UINT command;
    DWORD data;
    const char* topic;
  };
  // Only HELP_CONTEXT uses the data value, so 99 is ignored for HELP_CONTENTS, which is the same
  // command as HELP_INDEX. Topic 21 is not in the file, yet the call succeeds and shows a
  // substitute topic.
  const Case cases[] = {
      {HELP_CONTEXT, 20, "Printing a report"},
      {HELP_INDEX, 0, "Contents"},
      {HELP_CONTENTS, 99, "Contents"},
      {HELP_HELPONHELP, 0, "How to Use Help"},
      {HELP_CONTEXT, 21, "Topic not found"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WinHelp(first, "C:\\HELP\\SALES.HLP", c.command, c.data)) << c.topic;
    HWND v = viewer("Sales Help");
    ASSERT_TRUE(v) << c.topic;
    EXPECT_EQ(topic_of(v), c.topic);
  }
  // One viewer for the file, however it is named.
  DosSetDrive(2);  // C:
  ASSERT_EQ(DosChDir("C:\\HELP"), 0);
  // The plain name resolves through the current folder to the same host path, so the second caller
  // joins the existing viewer instead of opening another.
  ASSERT_TRUE(WinHelp(second, "sales.hlp", HELP_CONTEXT, 20));
  EXPECT_EQ(topic_of(viewer("Sales Help")), "Printing a report");
  int viewers = 0;
  EnumWindows([](HWND h, LPARAM n) {
    char cls[32];
    GetClassName(h, cls, sizeof cls);
    if (lstrcmpi(cls, "W16HelpViewer") == 0) ++*reinterpret_cast<int*>(n);
    return BOOL(TRUE);
  }, reinterpret_cast<LPARAM>(&viewers));
  EXPECT_EQ(viewers, 1);

  // The topic's text reaches the viewer's client area.
  w16_host_pump();
  HWND v = viewer("Sales Help");
  RECT rc;
  GetClientRect(v, &rc);
  POINT origin{0, 0};
  ClientToScreen(v, &origin);
  // Pixels are read in screen coordinates, hence the converted client origin. Requiring more than
  // 50 pixels of value 0 shows that text was drawn without depending on exact glyph shapes.
  int dark = 0;
  for (int y = 0; y < rc.bottom; ++y)
    for (int x = 0; x < rc.right; ++x)
      if (w16_host_pixel(origin.x + x, origin.y + y) == 0) ++dark;
  EXPECT_GT(dark, 50);
  // Both windows became holders above, so both must quit before the viewer closes.
  WinHelp(first, "C:\\HELP\\SALES.HLP", HELP_QUIT, 0);
  WinHelp(second, "C:\\HELP\\SALES.HLP", HELP_QUIT, 0);
}

TEST_F(Help, AFileThatIsNotThereOrNoHelpFileFails) {
  struct Case {
    const char* file;
    UINT command;
  };
  // Each row stops at a different check: no such file, a folder instead of a regular file, text
  // that does not parse, an empty name, or a command that is not accepted. HELP_QUIT fails for a
  // missing file too, because the name is resolved before the command is looked at.
  const Case cases[] = {
      {"C:\\HELP\\MISSING.HLP", HELP_INDEX}, {"MISSING.HLP", HELP_CONTEXT},
      {"C:\\NOFOLDER\\SALES.HLP", HELP_INDEX}, {"C:\\HELP\\BROKEN.HLP", HELP_INDEX},
      {"C:\\HELP", HELP_INDEX},              {"", HELP_INDEX},
      {"C:\\HELP\\SALES.HLP", 0x0105},      {"C:\\HELP\\MISSING.HLP", HELP_QUIT},
  };
  for (const Case& c : cases) EXPECT_FALSE(WinHelp(first, c.file, c.command, 0)) << c.file;
  EXPECT_FALSE(WinHelp(first, nullptr, HELP_INDEX, 0));
  // The file is parsed before a viewer is created, so a failed call leaves no window behind.
  EXPECT_FALSE(FindWindow("W16HelpViewer", nullptr));
}

// WinHelp reads a file again only when it has changed: a program calls it for every
// topic it shows.
TEST_F(Help, AParsedFileIsKeptUntilItsStampChanges) {
  const std::string host = std::string(getenv("W16_HOME")) + "/drive_c/help/plain.hlp";
  const time_t start = time(nullptr);
  // Times are counted from one fixed start, so two calls with the same age give the file exactly
  // the same time.
  auto age = [&](int seconds_ago) {
    timespec times[2] = {{start - seconds_ago, 0}, {start - seconds_ago, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
  };
  age(60);
  ASSERT_TRUE(WinHelp(first, "C:\\HELP\\PLAIN.HLP", HELP_INDEX, 0));
  HWND v = viewer("PLAIN.HLP");
  // The file has no CONTENTS line, and the index command still opens its single topic.
  EXPECT_EQ(topic_of(v), "Only");
  // The same size and time: taken for the same file, not read again.
  std::ofstream(host) << "TOPIC 5 Here\nText.\n";
  // "Here" is as long as "Only", so the size is unchanged, and setting the age back to 60 hides
  // the rewrite from the stamp.
  age(60);
  ASSERT_TRUE(WinHelp(first, "C:\\HELP\\PLAIN.HLP", HELP_INDEX, 0));
  EXPECT_EQ(topic_of(v), "Only");
  // Changed: read again.
  std::ofstream(host) << "TOPIC 5 Changed\nText.\n";
  // Now both the size and the time differ from the kept stamp.
  age(30);
  ASSERT_TRUE(WinHelp(first, "C:\\HELP\\PLAIN.HLP", HELP_INDEX, 0));
  EXPECT_EQ(topic_of(v), "Changed");
  WinHelp(first, "C:\\HELP\\PLAIN.HLP", HELP_QUIT, 0);
}

TEST_F(Help, TheViewerClosesWhenItsLastHolderQuits) {
  ASSERT_TRUE(WinHelp(first, "C:\\HELP\\PLAIN.HLP", HELP_INDEX, 0));
  ASSERT_TRUE(WinHelp(second, "C:\\HELP\\PLAIN.HLP", HELP_CONTEXT, 5));
  HWND v = viewer("PLAIN.HLP");  // no title of its own: the file's name
  ASSERT_TRUE(v);
  // The second window still holds the viewer, so this quit succeeds without closing it.
  EXPECT_TRUE(WinHelp(first, "C:\\HELP\\PLAIN.HLP", HELP_QUIT, 0));
  EXPECT_TRUE(IsWindow(v));
  EXPECT_TRUE(WinHelp(second, "C:\\HELP\\PLAIN.HLP", HELP_QUIT, 0));
  EXPECT_FALSE(IsWindow(v));

  // A holder that is gone no longer keeps it open; a closed viewer opens again.
  ASSERT_TRUE(WinHelp(first, "C:\\HELP\\PLAIN.HLP", HELP_INDEX, 0));
  HWND gone = CreateWindow("HelpCaller", "Gone", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, 0, nullptr);
  ASSERT_TRUE(WinHelp(gone, "C:\\HELP\\PLAIN.HLP", HELP_INDEX, 0));
  // This window ends without sending HELP_QUIT. The first window's quit below must sweep it out,
  // or the viewer would stay open.
  DestroyWindow(gone);
  v = viewer("PLAIN.HLP");
  EXPECT_TRUE(WinHelp(first, "C:\\HELP\\PLAIN.HLP", HELP_QUIT, 0));
  EXPECT_FALSE(IsWindow(v));

  ASSERT_TRUE(WinHelp(first, "C:\\HELP\\PLAIN.HLP", HELP_INDEX, 0));
  // Closing the window drops the viewer's record together with its holders, so the next call
  // starts with a new viewer and must register its caller again.
  SendMessage(viewer("PLAIN.HLP"), WM_CLOSE, 0, 0);
  EXPECT_FALSE(viewer("PLAIN.HLP"));
  ASSERT_TRUE(WinHelp(first, "C:\\HELP\\PLAIN.HLP", HELP_CONTEXT, 5));
  EXPECT_EQ(topic_of(viewer("PLAIN.HLP")), "Only");
  EXPECT_TRUE(WinHelp(first, "C:\\HELP\\PLAIN.HLP", HELP_QUIT, 0));
  EXPECT_FALSE(viewer("PLAIN.HLP"));
}

}  // namespace
