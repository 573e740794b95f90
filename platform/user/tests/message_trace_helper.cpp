/*
 * Keeps one process-wide log of the messages that the test windows receive and gives tests the
 * means to make windows, read the log and clean up. Both window classes share one procedure, which
 * records a message before anything handles it. Tests usually call start_screen() first, create
 * windows, clear the log just before the action of interest and then compare names() or the raw
 * entries. The classes are registered when a class name is first asked for.
 */
#include "message_trace.h"

#include <w16/host.h>

#include <algorithm>
#include <cstdio>

namespace trace {

namespace {

Hook g_hook = nullptr;

// Logging comes before handling, so a message sent from inside another one follows its cause:
// WM_SIZE, sent while WM_WINDOWPOSCHANGED is being answered, is logged after it.
LRESULT traced_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  log().push_back({hwnd, msg, wParam, lParam});
  LRESULT r = 0;
  if (g_hook && g_hook(hwnd, msg, wParam, lParam, &r)) return r;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void register_classes() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = traced_proc;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  // A system colour is given as its index plus one, so that index 0 can't be taken for a null
  // brush.
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszClassName = "Traced";
  RegisterClass(&wc);
  // Only style and name change, so windows of this class are traced too.
  wc.style = 0;
  wc.lpszClassName = "Plain";
  RegisterClass(&wc);
}

}  // namespace

// The vector grows whenever a traced window gets a message, so iterators and element references
// must not be held across calls that may send one.
std::vector<Entry>& log() {
  static std::vector<Entry> entries;
  return entries;
}

void clear() { log().clear(); }

std::string name(UINT msg) {
  static const struct { UINT msg; const char* name; } kNames[] = {
      {WM_CREATE, "WM_CREATE"}, {WM_DESTROY, "WM_DESTROY"}, {WM_MOVE, "WM_MOVE"},
      {WM_SIZE, "WM_SIZE"}, {WM_ACTIVATE, "WM_ACTIVATE"}, {WM_SETFOCUS, "WM_SETFOCUS"},
      {WM_KILLFOCUS, "WM_KILLFOCUS"}, {WM_ENABLE, "WM_ENABLE"}, {WM_SETTEXT, "WM_SETTEXT"},
      {WM_GETTEXT, "WM_GETTEXT"}, {WM_PAINT, "WM_PAINT"}, {WM_CLOSE, "WM_CLOSE"},
      {WM_QUERYENDSESSION, "WM_QUERYENDSESSION"}, {WM_ENDSESSION, "WM_ENDSESSION"},
      {WM_ERASEBKGND, "WM_ERASEBKGND"}, {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
      {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"}, {WM_SETCURSOR, "WM_SETCURSOR"},
      {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"}, {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
      {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"}, {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
      {WM_NCCREATE, "WM_NCCREATE"}, {WM_NCDESTROY, "WM_NCDESTROY"}, {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
      {WM_NCHITTEST, "WM_NCHITTEST"}, {WM_NCPAINT, "WM_NCPAINT"}, {WM_NCACTIVATE, "WM_NCACTIVATE"},
      {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"}, {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
      {WM_NCLBUTTONUP, "WM_NCLBUTTONUP"}, {WM_NCLBUTTONDBLCLK, "WM_NCLBUTTONDBLCLK"},
      {WM_KEYDOWN, "WM_KEYDOWN"}, {WM_KEYUP, "WM_KEYUP"}, {WM_CHAR, "WM_CHAR"},
      {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"}, {WM_SYSKEYUP, "WM_SYSKEYUP"}, {WM_SYSCHAR, "WM_SYSCHAR"},
      {WM_COMMAND, "WM_COMMAND"}, {WM_SYSCOMMAND, "WM_SYSCOMMAND"}, {WM_TIMER, "WM_TIMER"},
      {WM_HSCROLL, "WM_HSCROLL"}, {WM_VSCROLL, "WM_VSCROLL"}, {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
      {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_LBUTTONUP, "WM_LBUTTONUP"},
      {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"}, {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
      {WM_RBUTTONUP, "WM_RBUTTONUP"}, {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
      {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"}, {WM_CANCELMODE, "WM_CANCELMODE"},
      {WM_QUERYOPEN, "WM_QUERYOPEN"}, {WM_ENTERIDLE, "WM_ENTERIDLE"},
  };
  for (const auto& n : kNames)
    if (n.msg == msg) return n.name;
  // Messages outside the table are named by number, for example WM_USER + 4 as "0x0404"; filters
  // must spell them the same way. Even a 32-bit value fits with its terminator.
  char buf[16];
  snprintf(buf, sizeof buf, "0x%04X", msg);
  return buf;
}

std::vector<std::string> names(HWND hwnd, const std::vector<std::string>& only) {
  std::vector<std::string> out;
  for (const Entry& e : log()) {
    if (hwnd && e.hwnd != hwnd) continue;
    std::string n = name(e.msg);
    // An empty filter lets everything through. Repeated messages are kept, in log order.
    if (!only.empty() && std::find(only.begin(), only.end(), n) == only.end()) continue;
    out.push_back(n);
  }
  return out;
}

void set_hook(Hook hook) { g_hook = hook; }

const char* traced_class() {
  register_classes();
  return "Traced";
}

const char* plain_class() {
  register_classes();
  return "Plain";
}

HWND make_top(const char* title, DWORD style, int x, int y, int cx, int cy) {
  return CreateWindow(traced_class(), title, style, x, y, cx, cy, 0, 0, 0, nullptr);
}

HWND make_child(HWND parent, int id, int x, int y, int cx, int cy, DWORD style, const char* cls) {
  // For a child window the menu argument carries its id.
  return CreateWindow(cls ? cls : traced_class(), "", style, x, y, cx, cy, parent, HMENU(id), 0,
                      nullptr);
}

void start_screen() {
  W16ScreenSettings s{640, 480, 96, 96, 0, 1};
  w16_host_start(W16_HOST_HEADLESS, &s);
  set_hook(nullptr);
  destroy_all();
  w16_host_pump();
  // Must come last, since destroying old windows and pumping also fill the log.
  clear();
}

void destroy_all() {
  // A hook left by a test could otherwise answer messages during the teardown.
  set_hook(nullptr);
  // The limit keeps a window that refuses to go from hanging the test run.
  for (int guard = 0; guard < 100; ++guard) {
    HWND top = GetTopWindow(0);
    if (!top) break;
    DestroyWindow(top);
  }
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    // Removing WM_PAINT from the queue doesn't make the window valid, so without this the same
    // message would return forever.
    if (m.message == WM_PAINT) ValidateRect(m.hwnd, nullptr);
  }
}

}  // namespace trace
