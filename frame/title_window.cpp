// The title window shown while the frame starts.
#include <w16/windows.h>

#include <string>

#include "frame_ids.h"
#include "frame_services.h"
#include "frame_state.h"
#include "util_bindings.h"

namespace frame {
namespace {

constexpr char kTitleClass[] = "TitleWindow";
HFONT g_large = 0;
HFONT g_small = 0;

// Returns a font the caller owns and must delete. The negative height asks for character height
// without internal leading, so points convert directly: 18 points at 96 pixels per inch gives 18 *
// 96 / 72 = 24, stored as -24.
HFONT make_font(HDC dc, int points, BYTE family, const char* face) {
  LOGFONT lf{};
  lf.lfHeight = static_cast<int16_t>(-(points * GetDeviceCaps(dc, LOGPIXELSY) / 72));
  lf.lfWeight = FW_NORMAL;
  lf.lfPitchAndFamily = family;
  lstrcpy(lf.lfFaceName, face);
  return CreateFontIndirect(&lf);
}

int text_height(HDC dc) {
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  return tm.tmHeight;
}

// Draws in the font currently selected in dc, so the caller selects it first. Text wider than
// width gets a negative x and is cut off evenly at both edges.
void centred(HDC dc, int width, int y, const std::string& text) {
  DWORD extent = GetTextExtent(dc, text.c_str(), static_cast<int>(text.size()));
  TextOut(dc, (width - LOWORD(extent)) / 2, y, text.c_str(), static_cast<int>(text.size()));
}

// Lays the lines out from measured font heights. With a large height of 30 and a small one of 12,
// the title stands at 15, the first credit at 15 + 30 + 12 = 57 and the second at 57 + 18 = 75.
// The last line is placed from the bottom edge instead.
void paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  HGDIOBJ old = SelectObject(dc, g_large);
  int large = text_height(dc);
  int y = large / 2;
  centred(dc, rc.right, y, load_string(IDS_TITLE));
  y += large;
  SelectObject(dc, g_small);
  int small = text_height(dc);
  int y1 = y + small;
  centred(dc, rc.right, y1, load_string(IDS_CREDIT_1));
  centred(dc, rc.right, y1 + small * 3 / 2, load_string(IDS_CREDIT_2));
  char notice[64];
  util::get_copyright_notice(notice);
  // Bounds the text to the buffer before it is joined into a string.
  notice[63] = 0;
  std::string last = load_string(IDS_VERSION_LINE) + "  " + notice + "  " + load_string(IDS_CREDIT_3);
  centred(dc, rc.right, rc.bottom - small, last);
  // The old font goes back so that neither title font is still selected when remove_title_window
  // deletes it.
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

LRESULT TITLEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    paint(hwnd);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

bool show_title_window() {
  FrameState& f = state();
  WNDCLASS wc{};
  // The class outlives the window, so a later call finds it and skips the registration, which
  // would fail for a duplicate name.
  if (!GetClassInfo(f.instance, kTitleClass, &wc)) {
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = TITLEWNDPROC;
    wc.hInstance = f.instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kTitleClass;
    if (!RegisterClass(&wc)) return false;
  }
  // Sizes the window in system font units: with units of 8 by 16 pixels it is 480 by 160.
  DWORD units = GetDialogBaseUnits();
  f.title_window = CreateWindow(kTitleClass, "", WS_CHILD | WS_VISIBLE | WS_DLGFRAME, 0, 0,
                                60 * LOWORD(units), 10 * HIWORD(units), f.frame_window, 0,
                                f.instance, nullptr);
  if (!f.title_window) return false;
  HDC dc = GetDC(f.title_window);
  g_large = make_font(dc, 18, FF_ROMAN, "Tms Rmn");
  g_small = make_font(dc, 8, FF_SWISS, "Helv");
  ReleaseDC(f.title_window, dc);
  util::center_dlg(f.title_window);
  ShowWindow(f.title_window, SW_SHOW);
  // Sends WM_PAINT at once, without waiting for a message loop, so both fonts must exist by now.
  UpdateWindow(f.title_window);
  return true;
}

void remove_title_window() {
  FrameState& f = state();
  // The window goes first, so no paint can need a font that is already deleted. Clearing the
  // handles makes a repeated call do nothing.
  if (f.title_window) DestroyWindow(f.title_window);
  f.title_window = 0;
  if (g_large) DeleteObject(g_large);
  if (g_small) DeleteObject(g_small);
  g_large = g_small = 0;
}

}  // namespace frame
