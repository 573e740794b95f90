// System metrics (Windows 3.1 on a VGA screen, the screen size from the host) and the
// system colours, which WIN.INI's [colors] section may set ("r g b" each).
#include <w16/kernel_profile.h>
#include <w16/wingdi.h>
#include <w16/winuser.h>

#include "user/painting.h"
#include "user/screen.h"
#include "user/system_colors.h"
#include "user/window.h"

#include <cstdio>

namespace w16::user {

namespace {

// Answers the system metrics from fixed values plus the current screen size, and keeps the system
// colours. The colour values are filled once, at first use, from the defaults and then the
// profile; brushes are made from them on demand and cached under the same index. SetSysColors
// changes values, drops the cached brushes they replace, and then has the top-level windows and
// the desktop repaint.
struct ColorEntry {
  const char* name;  // the WIN.INI [colors] key
  COLORREF value;    // Windows 3.1's default scheme
};

// The position in this table is the COLOR_ index, so the order must follow those constants:
// COLOR_WINDOW is 5 and finds "Window" in sixth place.
constexpr ColorEntry kColors[] = {
    {"Scrollbar", RGB(192, 192, 192)},       {"Background", RGB(192, 192, 192)},
    {"ActiveTitle", RGB(0, 0, 128)},         {"InactiveTitle", RGB(255, 255, 255)},
    {"Menu", RGB(255, 255, 255)},            {"Window", RGB(255, 255, 255)},
    {"WindowFrame", RGB(0, 0, 0)},           {"MenuText", RGB(0, 0, 0)},
    {"WindowText", RGB(0, 0, 0)},            {"TitleText", RGB(255, 255, 255)},
    {"ActiveBorder", RGB(192, 192, 192)},    {"InactiveBorder", RGB(192, 192, 192)},
    {"AppWorkspace", RGB(255, 255, 255)},    {"Hilight", RGB(0, 0, 128)},
    {"HilightText", RGB(255, 255, 255)},     {"ButtonFace", RGB(192, 192, 192)},
    {"ButtonShadow", RGB(128, 128, 128)},    {"GrayText", RGB(128, 128, 128)},
    {"ButtonText", RGB(0, 0, 0)},            {"InactiveTitleText", RGB(0, 0, 0)},
    {"ButtonHilight", RGB(255, 255, 255)},
};
constexpr int kColorCount = int(sizeof kColors / sizeof kColors[0]);

struct Colors {
  bool loaded = false;
  COLORREF value[kColorCount] = {};
  HBRUSH brush[kColorCount] = {};
};

Colors& colors() {
  static Colors c;
  if (!c.loaded) {
    c.loaded = true;
    for (int i = 0; i < kColorCount; ++i) {
      c.value[i] = kColors[i].value;
      char text[64];
      GetProfileString("colors", kColors[i].name, "", text, sizeof text);
      int r, g, b;
      // Three numbers from 0 to 255 are required, or the default set above stays: "0 128 0" gives
      // a green, while "300 0 0" and "0 128" are ignored.
      if (sscanf(text, "%d %d %d", &r, &g, &b) == 3 && r >= 0 && r <= 255 && g >= 0 && g <= 255 &&
          b >= 0 && b <= 255)
        c.value[i] = RGB(r, g, b);
    }
  }
  return c;
}

}  // namespace

HBRUSH sys_color_brush(int index) {
  if (index < 0 || index >= kColorCount) return 0;
  Colors& c = colors();
  if (!c.brush[index]) c.brush[index] = CreateSolidBrush(c.value[index]);
  return c.brush[index];
}

HBRUSH class_brush(HBRUSH background) {
  if (background == 0) return 0;
  // Small values are a colour index plus one, so 6 means COLOR_WINDOW. This relies on real brush
  // handles being greater than kColorCount, which is 21.
  if (background <= kColorCount) return sys_color_brush(background - 1);
  return background;
}

}  // namespace w16::user

using namespace w16::user;

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return screen_width();
    case SM_CYSCREEN: return screen_height();
    case SM_CXVSCROLL: return 17;
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER: return 1;
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: return 4;
    case SM_CYDLGFRAME: return 4;
    case SM_CYVTHUMB: return 17;
    case SM_CXHTHUMB: return 17;
    case SM_CXICON: return 32;
    case SM_CYICON: return 32;
    case SM_CXCURSOR: return 32;
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 18;
    case SM_CXFULLSCREEN: return screen_width();
    // The caption height is taken off, so it must agree with SM_CYCAPTION: 480 lines leave 460.
    case SM_CYFULLSCREEN: return screen_height() - 20;
    case SM_CYKANJIWINDOW: return 0;
    case SM_MOUSEPRESENT: return 1;
    case SM_CYVSCROLL: return 17;
    case SM_CXHSCROLL: return 17;
    case SM_DEBUG: return 0;
    case SM_SWAPBUTTON: return 0;
    case SM_CXMIN: return 100;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: return 18;
    case SM_CYSIZE: return 18;
    case SM_CXFRAME: return 4;
    case SM_CYFRAME: return 4;
    case SM_CXMINTRACK: return 100;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK: return 4;
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING: return 75;
    case SM_CYICONSPACING: return 75;
    case SM_MENUDROPALIGNMENT: return 0;
    case SM_PENWINDOWS: return 0;
    case SM_DBCSENABLED: return 0;
  }
  return 0;
}

COLORREF GetSysColor(int index) {
  if (index < 0 || index >= kColorCount) return 0;
  return colors().value[index];
}

void SetSysColors(int count, const int* indexes, const COLORREF* values) {
  if (count <= 0 || !indexes || !values) return;
  Colors& c = colors();
  for (int i = 0; i < count; ++i) {
    int k = indexes[i];
    if (k < 0 || k >= kColorCount) continue;
    // The high byte of a COLORREF is dropped, leaving plain red, green and blue.
    c.value[k] = values[i] & 0xFFFFFF;
    // Brushes already handed out stay valid; the colour gets a new one.
    c.brush[k] = 0;
  }
  // A copy, because a window procedure answering the message may create or destroy top-level
  // windows and change the list during the loop.
  std::vector<HWND> tops = desktop_window()->children;
  // The message goes out to the windows first, so they can renew brushes of their own before the
  // repaint.
  for (HWND h : tops) send(h, WM_SYSCOLORCHANGE);
  for (HWND h : tops) RedrawWindow(h, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  repaint_desktop();
}
