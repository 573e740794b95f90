// Files dropped from the host reach the nearest window that accepts them, as DOS paths.
#include <gtest/gtest.h>

#include <w16/host.h>
#include <w16/host_drop.h>
#include <w16/shellapi.h>
#include <w16/windows.h>

#include "shell/drag_drop.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// What drop_proc recorded of the last WM_DROPFILES. A window of 0 means none has arrived since the
// record was cleared.
struct Dropped {
  HWND window = 0;
  std::vector<std::string> names;
  POINT point{};
  BOOL in_client = FALSE;
};
// Shared by the window procedure and the tests. Names are appended, not replaced, so a test must
// clear the record before the next drop or the old names remain in front.
Dropped g_dropped;

LRESULT drop_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DROPFILES) {
    // The message carries the drop handle in wParam, and the receiver owns it until it calls
    // DragFinish.
    HDROP drop = w;
    g_dropped.window = h;
    // Index 0xFFFF asks for the number of files instead of a name.
    UINT count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      // The length query leaves out the terminating NUL, so one more byte is allocated and
      // pop_back then removes it. For C:\REPORT.TXT the query gives 13 and the buffer holds 14.
      std::string name(DragQueryFile(drop, i, nullptr, 0) + 1, '\0');
      DragQueryFile(drop, i, name.data(), UINT(name.size()));
      name.pop_back();
      g_dropped.names.push_back(name);
    }
    g_dropped.in_client = DragQueryPoint(drop, &g_dropped.point);
    // Releases the drop handle, so the names and the point must be copied out before this call.
    DragFinish(drop);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

// Writes a small file under the host folder that programs see as drive C, and returns its host
// path. W16_HOME must be set. The unnamed stream closes at the end of its statement, so the file
// is on disk before the path is used.
std::string make_file(const char* name) {
  std::string folder = std::string(getenv("W16_HOME")) + "/drive_c";
  std::filesystem::create_directories(folder);
  std::string path = folder + "/" + name;
  std::ofstream(path) << "x";
  return path;
}

// A frame at (100, 80) whose client area holds a child at (10, 10) of 100 x 60; the frame
// accepts files, the child does not.
class DragDrop : public ::testing::Test {
 protected:
  void SetUp() override {
    W16ScreenSettings s{640, 480, 96, 96, 0, 1};
    w16_host_start(W16_HOST_HEADLESS, &s);
    WNDCLASS wc{};
    wc.lpfnWndProc = drop_proc;
    wc.lpszClassName = "DropTarget";
    RegisterClass(&wc);
    frame = CreateWindowEx(0, "DropTarget", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80,
                           300, 200, 0, 0, 0, nullptr);
    child = CreateWindow("DropTarget", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 60, frame, 0, 0,
                         nullptr);
    other = CreateWindow("DropTarget", "Other", WS_POPUP | WS_VISIBLE, 450, 300, 100, 100, 0, 0,
                         0, nullptr);
    DragAcceptFiles(frame, TRUE);
    // Messages left from creating the windows are handled first, and only then is the record
    // cleared, so each test starts from an empty one.
    w16_host_pump();
    g_dropped = {};
  }
  void TearDown() override {
    // Destroying the frame destroys its child too, so only the frame and the separate popup are
    // named here.
    DestroyWindow(frame);
    DestroyWindow(other);
  }
  HWND frame = 0, child = 0, other = 0;
};

TEST_F(DragDrop, FilesReachTheNearestAcceptingWindowAsDosPaths) {
  std::string report = make_file("report.txt");
  std::string quarterly = make_file("Quarterly figures.txt");
  POINT in_child{20, 15};
  // The host drops at screen coordinates, so the point inside the child is converted first.
  ClientToScreen(child, &in_child);
  const char* files[] = {report.c_str(), quarterly.c_str()};
  // The call returns the window chosen for the drop. The record is read only after the pump has
  // let that window's procedure run.
  EXPECT_EQ(w16_host_drop_files(in_child.x, in_child.y, files, 2), frame);
  w16_host_pump();
  ASSERT_EQ(g_dropped.window, frame);
  // Programs see short DOS names: the long name with a blank is cut to six letters and given ~1,
  // while report.txt only changes case.
  EXPECT_EQ(g_dropped.names, (std::vector<std::string>{"C:\\REPORT.TXT", "C:\\QUARTE~1.TXT"}));
  // The point is the frame's, where the child sits at (10, 10).
  EXPECT_EQ(g_dropped.point.x, 30);
  EXPECT_EQ(g_dropped.point.y, 25);
  EXPECT_TRUE(g_dropped.in_client);

  // A child that accepts files takes them itself; a point on the frame's caption reaches
  // the frame outside its client area.
  DragAcceptFiles(child, TRUE);
  g_dropped = {};
  EXPECT_EQ(w16_host_drop_files(in_child.x, in_child.y, files, 1), child);
  w16_host_pump();
  EXPECT_EQ(g_dropped.window, child);
  EXPECT_EQ(g_dropped.point.x, 20);
  EXPECT_EQ(g_dropped.point.y, 15);
  RECT frame_rect;
  GetWindowRect(frame, &frame_rect);
  g_dropped = {};
  // Eight pixels below the frame's top edge is still caption, above the client area, which is why
  // the client y comes out negative.
  EXPECT_EQ(w16_host_drop_files(frame_rect.left + 150, frame_rect.top + 8, files, 1), frame);
  w16_host_pump();
  EXPECT_EQ(g_dropped.window, frame);
  EXPECT_FALSE(g_dropped.in_client);
  EXPECT_LT(g_dropped.point.y, 0);
}

TEST_F(DragDrop, NoAcceptingWindowMeansNoDrop) {
  std::string report = make_file("report.txt");
  const char* files[] = {report.c_str()};
  struct Case {
    const char* name;
    int x, y;
    bool frame_accepts;
  };
  // The popup covers 450 to 550 by 300 to 400, so (480, 330) hits it. (150, 150) lies in the
  // frame, whose acceptance is withdrawn for that case, and (20, 440) is outside both windows.
  const Case cases[] = {
      {"window that never accepted", 480, 330, true},
      {"frame that stopped accepting", 150, 150, false},
      {"desktop", 20, 440, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DragAcceptFiles(frame, c.frame_accepts);
    EXPECT_EQ(w16_host_drop_files(c.x, c.y, files, 1), 0);
    w16_host_pump();
    EXPECT_EQ(g_dropped.window, 0);
  }
}

TEST_F(DragDrop, QueriesCountLengthCutNamesAndRefuseABadBlock) {
  POINT pt{5, 6};
  // The block is built directly, without a window or a host drop, so the queries are tested alone.
  // The second argument, true, marks the point as outside the client area.
  HDROP drop = w16::shell::make_drop_block(pt, true, {"C:\\A.TXT", "C:\\DATA\\SALES.KDF"});
  ASSERT_NE(drop, 0);
  char buf[32];
  EXPECT_EQ(DragQueryFile(drop, 0xFFFF, nullptr, 0), 2u);
  // C:\DATA\SALES.KDF has 17 characters, and the NUL is not counted.
  EXPECT_EQ(DragQueryFile(drop, 1, nullptr, 0), 17u);
  // A buffer of 4 takes three characters and the NUL, and the result is the number copied, not the
  // full length.
  EXPECT_EQ(DragQueryFile(drop, 1, buf, 4), 3u);
  EXPECT_STREQ(buf, "C:\\");
  // Two files have indexes 0 and 1, so index 2 is past the end and yields 0.
  EXPECT_EQ(DragQueryFile(drop, 2, buf, sizeof buf), 0u);
  POINT got{};
  EXPECT_FALSE(DragQueryPoint(drop, &got));  // outside the client area
  // The point is filled in even when the result is FALSE, so the return value tells only where it
  // lies.
  EXPECT_EQ(got.x, 5);
  EXPECT_EQ(got.y, 6);
  DragFinish(drop);

  // A block whose list runs off its end, and one whose names start past it.
  const std::vector<std::vector<uint8_t>> bad = {
      {8, 0, 0, 0, 0, 0, 0, 0, 'C', ':', '\\', 'X'},
      {0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {1, 2},
  };
  // The first block's names start at byte 8 and reach its end at byte 12 without a terminator. The
  // second puts its names at 0xF0, or 240, though it has 10 bytes. The third is too short for the
  // 8 bytes that precede the names in the first.
  for (const auto& bytes : bad) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, DWORD(bytes.size()));
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    EXPECT_EQ(DragQueryFile(block, 0xFFFF, nullptr, 0), 0u);
    EXPECT_EQ(DragQueryFile(block, 0, buf, sizeof buf), 0u);
    EXPECT_FALSE(DragQueryPoint(block, &got));
    DragFinish(block);
  }
}

}  // namespace
