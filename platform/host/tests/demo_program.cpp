// A small window program to watch in the SDL host: a frame window drawn with GDI, a child
// window with caption, system menu and sizing frame, a scroll bar, a blinking caret, a
// timer, and the last key and click shown in the client area.
//   W16_HOST=sdl build/bin/w16demo
#include <w16/windows.h>

#include <cstdio>
#include <cstring>

namespace {

char g_last[80] = "Type, click or drag the child window";
int g_ticks = 0;
int g_scroll = 0;

void paint_frame(HWND hwnd) {
  PAINTSTRUCT ps;
  // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH band = CreateSolidBrush(RGB(0, 128, 128));
  RECT top{0, 0, rc.right, 40};
  FillRect(dc, &top, band);
  DeleteObject(band);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  TextOut(dc, 10, 12, g_last, int(strlen(g_last)));
  SetTextColor(dc, RGB(0, 0, 0));
  char line[64];
  snprintf(line, sizeof line, "Seconds: %d   Scroll: %d", g_ticks, g_scroll);
  TextOut(dc, 10, 50, line, int(strlen(line)));
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(200, 0, 0));
  // The old pen goes back in before the delete, since a pen still selected in a DC must not be
  // deleted.
  HGDIOBJ old = SelectObject(dc, pen);
  for (int i = 0; i < 8; ++i) {
    // Scrolling moves the shapes up by one pixel a step: y is 100 at position 0 and 50 at position
    // 50.
    int x = 20 + i * 40, y = 100 - g_scroll;
    Ellipse(dc, x, y, x + 30, y + 30);
    MoveTo(dc, x, y + 60);
    LineTo(dc, x + 30, y + 90);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
  EndPaint(hwnd, &ps);
}

LRESULT frame_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      SetTimer(hwnd, 1, 1000, nullptr);
      SetScrollRange(hwnd, SB_VERT, 0, 50, FALSE);
      return 0;
    case WM_TIMER: {
      ++g_ticks;
      // Just the strip around the counter line, whose text starts at y 50, is marked; BeginPaint
      // clips the full redraw to it.
      RECT line{0, 40, 400, 70};
      InvalidateRect(hwnd, &line, TRUE);
      return 0;
    }
    case WM_CHAR:
      // Control codes have no picture, so Enter shows as WM_CHAR 13 '?'.
      snprintf(g_last, sizeof g_last, "WM_CHAR %u '%c'", wParam, wParam >= 32 ? char(wParam) : '?');
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
      // The casts keep the sign: a word of 0xFFFF is -1, not 65535.
      snprintf(g_last, sizeof g_last, "Click at %d,%d", int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_VSCROLL: {
      int pos = g_scroll;
      switch (wParam) {
        case SB_LINEUP: pos -= 1; break;
        case SB_LINEDOWN: pos += 1; break;
        case SB_PAGEUP: pos -= 10; break;
        case SB_PAGEDOWN: pos += 10; break;
        // The thumb messages carry the position itself, the others a step from the present one.
        case SB_THUMBTRACK: case SB_THUMBPOSITION: pos = LOWORD(lParam); break;
        default: return 0;
      }
      // Kept within the range set in WM_CREATE: a page down at 45 asks for 55 and gets 50. At an
      // end the position stays the same and nothing is redrawn.
      pos = pos < 0 ? 0 : pos > 50 ? 50 : pos;
      if (pos != g_scroll) {
        g_scroll = pos;
        SetScrollPos(hwnd, SB_VERT, pos, TRUE);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    }
    case WM_PAINT:
      paint_frame(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT child_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETFOCUS:
      // The caret is shared by the windows of a message queue, so it is made on gaining the focus
      // and given up on losing it.
      CreateCaret(hwnd, 0, 2, 16);
      SetCaretPos(10, 10);
      ShowCaret(hwnd);
      return 0;
    case WM_KILLFOCUS:
      DestroyCaret();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      Rectangle(dc, 5, 5, rc.right - 5, rc.bottom - 5);
      TextOut(dc, 20, 10, "Child window", 12);
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

extern "C" int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  WNDCLASS wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = frame_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  // A system colour stands for a brush as its index plus one, so that index 0 is not taken for no
  // brush.
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszClassName = "DemoFrame";
  if (!RegisterClass(&wc)) return 1;
  // The same structure serves the second class; style and instance carry over from the first.
  wc.lpfnWndProc = child_proc;
  wc.hCursor = LoadCursor(0, IDC_IBEAM);
  wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  wc.lpszClassName = "DemoChild";
  RegisterClass(&wc);
  HWND frame = CreateWindow("DemoFrame", "w16 demo", WS_OVERLAPPEDWINDOW | WS_VSCROLL,
                            CW_USEDEFAULT, 0, 640, 480, 0, 0, instance, nullptr);
  if (!frame) return 1;
  CreateWindow("DemoChild", "Child", WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
               WS_CLIPSIBLINGS, 300, 200, 220, 140, frame, HMENU(1), instance, nullptr);
  ShowWindow(frame, show);
  // Sends WM_PAINT at once instead of leaving it until the queue is empty.
  UpdateWindow(frame);
  MSG msg;
  // GetMessage answers 0 for WM_QUIT, which WM_DESTROY of the frame posts; its wParam is the exit
  // code.
  while (GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return int(msg.wParam);
}
