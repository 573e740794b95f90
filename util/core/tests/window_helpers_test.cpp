// Dialog placement, the wait cursor and the display the symbol library is chosen for,
// on the headless screen (1024 x 768 unless a test sets another).
#include <kvutil.h>
#include <w16/host.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

LRESULT plain_procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

// SetUp runs before each test, and RegisterClass has to give a nonzero result each time, since
// make() names this class in its CreateWindow call.
class Windows : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = plain_procedure;
    // The arrow is the class cursor that the wait cursor test expects to find again after a
    // restore.
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "KvutilTest";
    ASSERT_NE(RegisterClass(&wc), 0);
  }
  HWND make(DWORD style, int x, int y, int w, int h, HWND parent = 0) {
    return CreateWindow("KvutilTest", "", style, x, y, w, h, parent, 0, 0, nullptr);
  }
  static RECT rect_of(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
  }
};

// The parent is as large as the screen and starts at parent_x, so the plain centre is parent_x +
// (1024 - W) / 2. For W = 600 that gives 800 + 212 = 1012, held back to 1024 - 600 = 424, and -700
// + 212 = -488, raised to 0. The top is worked out in integers: (768 - 100) * 2 / 5 = 267.
TEST_F(Windows, CentresOverTheWidestAncestorTwoFifthsDown) {
  struct Case {
    int parent_x, width, height;
    int x, y;
  };
  const Case cases[] = {
      {0, 300, 200, 362, 227},      // (1024 - 300) / 2, (768 - 200) * 2 / 5
      {800, 600, 100, 424, 267},    // past the right edge: screen width - W
      {-700, 600, 100, 0, 267},     // past the left edge: 0
  };
  for (const Case& c : cases) {
    HWND parent = make(WS_POPUP, c.parent_x, 0, 1024, 768);
    // Starts at (5, 5), a place no case expects, so a call that moves nothing cannot pass.
    HWND dialog = make(WS_POPUP, 5, 5, c.width, c.height, parent);
    EXPECT_TRUE(CENTERDLG(dialog));
    RECT r = rect_of(dialog);
    EXPECT_EQ(r.left, c.x) << c.width << " at " << c.parent_x;
    EXPECT_EQ(r.top, c.y) << c.width << " at " << c.parent_x;
    EXPECT_EQ(r.right - r.left, c.width);
    DestroyWindow(dialog);
    DestroyWindow(parent);
  }
}

// Checks both sides of the limit: with 30 ancestors CENTERDLG is expected to find the widest one
// at the top, with 31 to fall back to the nearest. The widths 1000 and 400 keep the two results
// apart.
TEST_F(Windows, ChainsOfThirtyOneAncestorsUseTheImmediateParent) {
  for (int depth : {30, 31}) {
    std::vector<HWND> chain;
    chain.push_back(make(WS_POPUP, 0, 0, 1000, 700));  // the widest, at the top
    for (int i = 1; i < depth; ++i) chain.push_back(make(WS_CHILD, 0, 0, 400, 300, chain.back()));
    // A child, since a popup's parent is always the top-level window of the one given.
    HWND dialog = make(WS_CHILD, 0, 0, 200, 100, chain.back());
    CENTERDLG(dialog);
    RECT r = rect_of(dialog);
    // Over the 1000-wide top window: 400; over the 400-wide immediate parent: 100.
    EXPECT_EQ(r.left, depth == 30 ? 400 : 100) << depth << " ancestors";
    DestroyWindow(dialog);
    DestroyWindow(chain.front());
  }
}

class StartedLibrary : public Windows {
 protected:
  void SetUp() override {
    Windows::SetUp();
    // mkdtemp writes the final name over the six X characters, so this has to be a writable array.
    char folder[] = "/tmp/kvXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    std::string dos = "Z:" + dir_.string() + "/";
    for (char& c : dos) c = c == '/' ? '\\' : c;
    ASSERT_TRUE(_INITUTILLIBRARY(0, dos.c_str(), 0x0A03, 0x0006));
  }
  void TearDown() override {
    _DESTROYUTILLIBRARY(0);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(StartedLibrary, OneWindowAtATimeShowsTheWaitCursor) {
  const HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  const HCURSOR wait = LoadCursor(0, IDC_WAIT);
  HWND first = make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND second = make(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
  _SETWAITCURSOR(first);
  // Both windows share one class, so the class cursor reads the same through either of them;
  // GetCapture tells which window holds the wait cursor.
  EXPECT_EQ(GetClassWord(first, GCW_HCURSOR), wait);
  EXPECT_EQ(GetCapture(), first);
  _SETWAITCURSOR(first);   // nested: nothing more
  _SETWAITCURSOR(second);  // another window while one holds it: nothing
  EXPECT_EQ(GetCapture(), first);
  _RESTORECURSOR(second);
  EXPECT_EQ(GetCapture(), first);
  _RESTORECURSOR(first);   // the first restore undoes it
  EXPECT_EQ(GetClassWord(first, GCW_HCURSOR), arrow);
  EXPECT_EQ(GetCapture(), 0);
  // With no owner left, a further restore finds nothing to undo and the arrow stays.
  _RESTORECURSOR(first);
  EXPECT_EQ(GetClassWord(first, GCW_HCURSOR), arrow);
  DestroyWindow(first);
  DestroyWindow(second);
}

TEST_F(StartedLibrary, CharacterSizeOnTheDisplay) {
  LOGFONT lf{};
  lf.lfHeight = 16;
  std::strcpy(lf.lfFaceName, "Helv");
  HFONT font = CreateFontIndirect(&lf);
  WORD four[4] = {};
  ASSERT_TRUE(_GETFONTICONDIMENSIONS(font, 'W', four));
  // The width fills the first two words and the height the last two. The exact numbers depend on
  // the font the host picks, so the test asks only for positive, matching pairs.
  EXPECT_GT(four[0], 0);
  EXPECT_EQ(four[0], four[1]);
  EXPECT_GT(four[2], 0);
  EXPECT_EQ(four[2], four[3]);
  DeleteObject(font);
}

// A window procedure has no argument for test data, so the received names go through this global;
// it is cleared before each fill.
std::vector<std::string> g_added;

// Plays the list: it takes the message number the test hands to the library, WM_USER + 1, and
// copies the text at once, so the pointer in lp need not outlive the call.
LRESULT list_procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER + 1) {
    g_added.emplace_back(reinterpret_cast<const char*>(lp));
    return 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

TEST_F(StartedLibrary, FillsAListWithTheFormatNames) {
  WNDCLASS wc{};
  wc.lpfnWndProc = list_procedure;
  wc.lpszClassName = "KvutilList";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND list = CreateWindow("KvutilList", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  g_added.clear();
  EXPECT_EQ(LOWORD(_NFFILLDIALOGBOX(list, WM_USER + 1, TRUE)), 1);
  ASSERT_EQ(g_added.size(), 34u);
  EXPECT_EQ(g_added.front(), "General");
  EXPECT_EQ(g_added[12], "$#,##0.000;($#,##0.000)");
  EXPECT_EQ(g_added.back(), "hh:mm:ss");
  // Without this the second count would be 34 + 36 = 70.
  g_added.clear();
  _NFFILLDIALOGBOX(list, WM_USER + 1, FALSE);
  ASSERT_EQ(g_added.size(), 36u);
  EXPECT_EQ(g_added.front(), "Character");
  EXPECT_EQ(g_added[33], "Memo");
  DestroyWindow(list);
}

TEST_F(Windows, WindowFromACreationRecord) {
  HWND parent = make(WS_POPUP, 0, 0, 400, 300);
  CREATESTRUCT cs{};
  cs.lpszClass = "KvutilTest";
  cs.lpszName = "Made";
  cs.style = WS_CHILD;
  cs.x = 10;
  cs.y = 20;
  cs.cx = 120;
  cs.cy = 60;
  cs.hwndParent = parent;
  // For a child window the menu field carries its control identifier, which GWW_ID reads back
  // below.
  cs.hMenu = 55;
  HWND child = _CREATEWINDOWINDIRECT(&cs);
  ASSERT_NE(child, 0);
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(GetWindowWord(child, GWW_ID), 55);
  RECT r = rect_of(child);
  EXPECT_EQ(r.right - r.left, 120);
  EXPECT_EQ(r.bottom - r.top, 60);
  char title[16];
  GetWindowText(child, title, sizeof title);
  EXPECT_STREQ(title, "Made");
  DestroyWindow(parent);
}

// The screen's resolution and colours choose the symbol library at start-up.
struct Display {
  const char* name;
  const char* dpi;        // W16_DPI
  bool monochrome;        // W16_COLORS=2
  const char* module;
};

// GoogleTest calls this when it prints a parameter; otherwise it would show the struct's bytes.
void PrintTo(const Display& d, std::ostream* os) { *os << d.name; }

class DisplayChoice : public testing::TestWithParam<Display> {};

// The host reads the display's settings once per process, before any test runs, so each
// case runs again in a child process started with its environment.
TEST_P(DisplayChoice, LoadsTheLibraryForTheDisplay) {
  const Display& d = GetParam();
  // The variable marks the child process. Without this check the child would start a child of its
  // own, and so on.
  if (!getenv("KV_DISPLAY_CHILD")) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    // The pid is written out because /proc/self would mean the process that looks it up, not this
    // one. The filter limits the child to this one case.
    std::string self = std::string("KV_DISPLAY_CHILD=1 W16_DPI=") + d.dpi +
                       (d.monochrome ? " W16_COLORS=2" : "") + " /proc/" + std::to_string(getpid()) +
                       "/exe --gtest_filter=" + info->test_suite_name() + "." + info->name() +
                       " >/dev/null 2>&1";
    EXPECT_EQ(system(self.c_str()), 0) << "the case failed in its own process: run it with "
                                       << "KV_DISPLAY_CHILD=1 W16_DPI=" << d.dpi;
    return;
  }
  // As in a program, the screen is up (with the settings of the environment) before the
  // library starts.
  ASSERT_TRUE(w16_host_start(W16_HOST_HEADLESS, nullptr));
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  const int across = GetDeviceCaps(ic, LOGPIXELSX), down = GetDeviceCaps(ic, LOGPIXELSY);
  const int colours = GetDeviceCaps(ic, NUMCOLORS);
  DeleteDC(ic);
  // Equal resolutions are written as one number, 96, and unequal ones as 96x72. This confirms that
  // the settings arrived before the choice is judged.
  ASSERT_EQ(std::to_string(across) + (across == down ? "" : "x" + std::to_string(down)), d.dpi);
  ASSERT_EQ(colours < 3, d.monochrome);
  char folder[] = "/tmp/kvXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const char* from_env = std::getenv("KV_PROGRAM_DIR");
  const fs::path program = from_env ? fs::path(from_env) : fs::current_path();
  // All four libraries are offered, so the one that loads is chosen by the display and not by what
  // the folder holds.
  for (const char* f : {"zelsyme", "zelsymem", "zelsymb", "zelsyma"}) {
    fs::create_symlink(program / (std::string(f) + ".so"), fs::path(folder) / (std::string(f) + ".so"));
  }
  std::string dos = "Z:" + std::string(folder) + "/";
  for (char& c : dos) c = c == '/' ? '\\' : c;
  ASSERT_TRUE(_INITUTILLIBRARY(0, dos.c_str(), 0x0A03, 0x0006));
  EXPECT_NE(_GETZELSYMLIB(), 0);
  EXPECT_EQ(GetModuleHandle(d.module), _GETZELSYMLIB());
  _DESTROYUTILLIBRARY(0);
  // Shutting down has to unload the module as well, or its handle would still be found.
  EXPECT_EQ(GetModuleHandle(d.module), 0);
  fs::remove_all(folder);
}

// Among these cases colour matters only at 96 x 96: 96 x 72 expects ZELSYMB either way, and 96 x
// 48 is tried in colour alone.
INSTANTIATE_TEST_SUITE_P(Displays, DisplayChoice,
                         testing::Values(Display{"Colour96x96", "96", false, "ZELSYME"},
                                         Display{"Monochrome96x96", "96", true, "ZELSYMEM"},
                                         Display{"Colour96x72", "96x72", false, "ZELSYMB"},
                                         Display{"Monochrome96x72", "96x72", true, "ZELSYMB"},
                                         Display{"Colour96x48", "96x48", false, "ZELSYMA"}),
                         [](const testing::TestParamInfo<Display>& info) { return std::string(info.param.name); });

}  // namespace
