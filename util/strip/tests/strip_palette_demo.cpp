// A frame with a control strip and a QuickButton palette, to try them with the mouse:
//   cd build/bin && W16_HOST=sdl ./strip_palette_demo
// What reaches the frame is printed on stderr. The palette starts hidden on a first start;
// "Palette" on the strip shows and hides it, and its system menu configures it.
#include <kvutil.h>
#include <module_protocol.h>
#include <w16/windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Ties the push item in kStrip to the toggle test in frame_procedure, so both follow a change made
// here.
constexpr WORD kToggleId = 4039;

// Sizes are in dialog units. Ids 7002 and 7003 are repeated as literals in frame_procedure and
// WinMain, so renumber them together: a strip lookup of an id not in the table lands on the first
// item, here 7001, instead of failing.
const StripItem kStrip[] = {
    {0, STRIP_PICTURE, 7001, {1026, 1027, 1028}, 1, 20, 14, nullptr},
    {0, STRIP_LATCH_PICTURE, 7002, {1029, 1030, 1039}, 1, 20, 14, nullptr},
    {0, STRIP_GAP, 0, {0, 0, 0}, 0, 8, 0, nullptr},
    {CBS_DROPDOWN | WS_VSCROLL, STRIP_COMBO, 7003, {0, 0, 0}, 1, 70, 60, nullptr},
    {0, STRIP_GAP, 0, {0, 0, 0}, 0, 8, 0, nullptr},
    {0, STRIP_PUSH, kToggleId, {0, 0, 0}, 1, 40, 12, "Palette"},
    {0, STRIP_TEXT, 7005, {0, 0, 0}, 1, 80, 8, "Strip demo"},
};

// The zero entry ends the table; the call that creates the palette is given no count.
QuickButtonEntry g_buttons[] = {
    {15000, QB_SHOWN, 7100}, {15001, QB_SHOWN, 7101}, {15002, QB_SHOWN, 7102},
    {15003, 0, 7103},        {15004, QB_SHOWN, 7104}, {15005, 0, 7105},
    {15006, 0, 7106},        {15007, QB_SHOWN, 7107}, {0, 0, 0},
};

// These stay 0 until WinMain creates the windows, and WM_SIZE can arrive before that, hence the
// tests there.
HWND g_strip = 0;
HWND g_client = 0;
HWND g_palette = 0;
bool g_latched = false;

// Converts 14 vertical dialog units, the height of the picture items, to pixels. Multiplying first
// keeps the fraction: a base height of 16 gives 28, and 13 gives 22.
int strip_height() { return HIWORD(GetDialogBaseUnits()) * 14 / 8; }

LRESULT frame_procedure(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE: {
      const int h = strip_height();
      if (g_strip) MoveWindow(g_strip, 0, 0, LOWORD(lParam), h, TRUE);
      if (g_client) MoveWindow(g_client, 0, h, LOWORD(lParam), HIWORD(lParam) - h, TRUE);
      // Sent last, when the strip and client already have their new places.
      if (g_palette) SendMessage(g_palette, AM_FRAMESIZED, 0, 0);
      return 0;
    }
    case WM_COMMAND:
      std::fprintf(stderr, "command %u, notification %u\n", unsigned(wParam),
                   unsigned(HIWORD(lParam)));
      if (wParam == kToggleId) _TOGGLEQBPALETTE();
      // The frame owns the latch state: the first click sends 1 back to the strip, the next sends
      // 0. The value travels in the low word and the strip command in the high word.
      if (wParam == 7002 && HIWORD(lParam) == BN_CLICKED) {
        g_latched = !g_latched;
        SendMessage(g_strip, WM_COMMAND, 7002, MAKELPARAM(g_latched ? 1 : 0, STRIP_LATCH));
      }
      // The strip holds this back until Enter, and the text may be typed rather than chosen, so it
      // is read from the window, not from the list. The buffer keeps at most 63 characters.
      if (wParam == 7003 && HIWORD(lParam) == CBN_SELCHANGE) {
        char text[64];
        GetWindowText(HWND(LOWORD(lParam)), text, sizeof text);
        std::fprintf(stderr, "  combo box: \"%s\"\n", text);
      }
      return 0;
    case FM_BUTTONPROMPT:
      std::fprintf(stderr, "prompt %u %ld\n", unsigned(wParam), long(lParam));
      return 0;
    case FM_SETACCEL:
      std::fprintf(stderr, "configuration %s\n", lParam == 1 ? "starts" : "ends");
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(frame, msg, wParam, lParam);
  }
}

// Uses the working directory, so the place the demo is started from matters: /a/b becomes Z:\a\b.
// If getcwd fails, the result is empty.
std::string program_directory() {
  char here[512];
  if (!getcwd(here, sizeof here)) return "";
  std::string dos = std::string("Z:") + here;
  for (char& c : dos) c = c == '/' ? '\\' : c;
  return dos;
}

}  // namespace

extern "C" int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  if (!_INITUTILLIBRARY(instance, program_directory().c_str(), 0x0A03, 0x0006)) {
    std::fprintf(stderr, "the program directory is too long for the library\n");
  }
  WNDCLASS wc{};
  wc.lpfnWndProc = frame_procedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  // Class brushes given as a colour index need the 1 added, so that index 0 differs from no brush.
  wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = "StripDemoFrame";
  RegisterClass(&wc);
  // The second class reuses the instance and cursor set above.
  wc.lpfnWndProc = DefWindowProc;
  wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "StripDemoClient";
  RegisterClass(&wc);

  HWND frame = CreateWindow("StripDemoFrame", "Control strip and QuickButton palette",
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40, 720, 480, 0, 0,
                            instance, nullptr);
  _SETUTILAPPWINDOW(frame);
  g_client = CreateWindow("StripDemoClient", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                          10, 10, frame, 0, instance, nullptr);
  _SETUTILMDICLIENTWINDOW(g_client);
  StripCreateRecord record{WORD(sizeof kStrip / sizeof kStrip[0]), kStrip, 0};
  g_strip = CreateWindow("buttonStrip", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, strip_height(),
                         frame, 0, instance, &record);
  _SETUTILCONTROLSTRIPWINDOW(g_strip);
  HWND combo = HWND(SendMessage(g_strip, WM_COMMAND, 7003, MAKELPARAM(0, STRIP_GETWINDOW)));
  for (const char* s : {"Arial", "Courier", "Helv", "Roman", "Tms Rmn"})
    SendMessage(combo, CB_ADDSTRING, 0, LPARAM(s));
  // The frame was sized before its strip and client existed: place them now.
  RECT rc;
  GetClientRect(frame, &rc);
  // The client rectangle starts at 0,0, so right and bottom are the width and height WM_SIZE
  // carries. g_palette is still 0, so that step is skipped.
  SendMessage(frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
  // A show value of 0 would mean hidden; it is replaced so the frame appears.
  ShowWindow(frame, show ? show : SW_SHOW);
  UpdateWindow(frame);
  g_palette = _CREATEQUICKBUTTONWINDOW(0, "Demo", g_buttons);
  _SWITCHQBPALETTE(g_palette);

  MSG msg;
  // Ends when the PostQuitMessage from the frame's WM_DESTROY makes GetMessage return 0.
  while (GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  _DESTROYUTILLIBRARY(0);
  return 0;
}
