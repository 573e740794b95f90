// The SCROLLBAR control: its range through SB_CTL and its keyboard interface.
#include "user/tests/controls_support.h"

namespace {

using namespace ctltest;

// Checks a SCROLLBAR control's range and position, then its keys, through the WM_HSCROLL messages
// its owner gets. scroll_parent stores each one here as a pair of scroll code and position, and
// the test compares the whole sequence after pumping the simulated keys.
std::vector<std::pair<WPARAM, int>> scrolls;

LRESULT scroll_parent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_HSCROLL) scrolls.push_back({wParam, int(int16_t(LOWORD(lParam)))});
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST(ScrollBarControl, RangeThroughSbCtlAndKeys) {
  start_screen();
  WNDCLASS wc{};
  wc.lpfnWndProc = scroll_parent;
  wc.lpszClassName = "ScrollParent";
  RegisterClass(&wc);
  HWND owner = CreateWindow("ScrollParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                            0, 0, 0, nullptr);
  HWND bar = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_HORZ | WS_TABSTOP, 10, 10,
                          200, 16, owner, HMENU(3), 0, nullptr);
  SetScrollRange(bar, SB_CTL, 0, 50, TRUE);
  SetScrollPos(bar, SB_CTL, 60, TRUE);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 50) << "kept in the range";
  int lo = -1, hi = -1;
  GetScrollRange(bar, SB_CTL, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 50);
  SetFocus(bar);
  scrolls.clear();
  w16_host_key(VK_RIGHT, 0);
  w16_host_key(VK_HOME, 0);
  pump();
  // Each key gives its action and then SB_ENDSCROLL, all with position 0.
  std::vector<std::pair<WPARAM, int>> want = {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}, {SB_TOP, 0}, {SB_ENDSCROLL, 0}};
  EXPECT_EQ(scrolls, want);
  // No fixture does this; the checks above are EXPECTs, which let the test run on to here when
  // they fail.
  destroy_all();
}

}  // namespace
