// CENTERDLG: places a dialog over the widest of its ancestors, two fifths down.
#include <kvutil.h>
#include <w16/windows.h>

namespace {

constexpr int kMaxAncestors = 31;

HWND reference_window(HWND dialog) {
  HWND widest = dialog;
  int16_t widest_width = 0;  // the dialog itself starts with width 0
  HWND window = dialog;
  for (int step = 0; step < kMaxAncestors; ++step) {
    HWND parent = GetParent(window);
    if (!parent) return widest;
    RECT r{};
    GetWindowRect(parent, &r);
    const auto width = static_cast<int16_t>(r.right - r.left);
    if (width > widest_width) {
      widest_width = width;
      widest = parent;
    }
    window = parent;
  }
  // Every step was taken: the chain is too long to trust, so the immediate parent.
  return GetParent(dialog);
}

}  // namespace

BOOL CENTERDLG(HWND dialog) {
  RECT own{};
  GetWindowRect(dialog, &own);
  const auto w = static_cast<int16_t>(own.right - own.left);
  const auto h = static_cast<int16_t>(own.bottom - own.top);
  HWND reference = reference_window(dialog);
  RECT area{};
  GetClientRect(reference, &area);
  POINT at;
  at.x = static_cast<int16_t>(area.left + static_cast<int16_t>(area.right - w - area.left) / 2);
  at.y = static_cast<int16_t>(area.top + static_cast<int16_t>((area.bottom - h - area.top) * 2) / 5);
  ClientToScreen(reference, &at);
  const int screen_w = GetSystemMetrics(SM_CXSCREEN);
  const int screen_h = GetSystemMetrics(SM_CYSCREEN);
  int x = at.x;
  int y = at.y;
  if (x < 0) x = 0;
  else if (x > screen_w - w) x = screen_w - w;
  if (y < 0) y = 0;
  else if (y > screen_h - h) y = screen_h - h;
  MoveWindow(dialog, x, y, w, h, IsWindowVisible(dialog));
  return TRUE;
}
