// What the controls tests share: a headless screen, a parent window that records the
// notifications its controls send, and a pump that gives a modeless dialog its keys.
#pragma once

#include <w16/host.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ctltest {

// Records what a parent window hears from its controls, and drives the message queue for the
// tests. A test calls start_screen, which empties the three logs, then make_parent, whose window
// runs parent_proc. That procedure appends to function-local statics, which being in inline
// functions are one instance for the program. Host input then takes effect through pump, and
// destroy_all comes last.
struct Note {
  UINT msg;
  WORD id;
  int code;  // WM_COMMAND: the notification code; others: 0
};

inline std::vector<Note>& notes() {
  static std::vector<Note> v;
  return v;
}

// Owner-draw requests the parent saw, as copies.
inline std::vector<DRAWITEMSTRUCT>& drawn() {
  static std::vector<DRAWITEMSTRUCT> v;
  return v;
}
inline std::vector<DELETEITEMSTRUCT>& deleted() {
  static std::vector<DELETEITEMSTRUCT> v;
  return v;
}
// The row height given to WM_MEASUREITEM. start_screen does not reset it, so a changed value
// carries over to later tests.
inline int& measured_height() {
  static int h = 20;
  return h;
}

inline LRESULT parent_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      // The cast through int16_t keeps the sign of negative codes: 0xFFFE is stored as -2, not
      // 65534.
      notes().push_back({msg, WORD(wParam), int(int16_t(HIWORD(lParam)))});
      return 0;
    case WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(measured_height());
      return TRUE;
    case WM_DRAWITEM:
      drawn().push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_DELETEITEM:
      deleted().push_back(*reinterpret_cast<DELETEITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_COMPAREITEM: {
      auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
      // Items are pointers to ints; they sort by the int.
      int a = *reinterpret_cast<const int*>(c->itemData1);
      int b = *reinterpret_cast<const int*>(c->itemData2);
      return a < b ? -1 : a > b ? 1 : 0;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline const char* parent_class() {
  static bool done = false;
  if (!done) {
    WNDCLASS wc{};
    wc.lpfnWndProc = parent_proc;
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = "CtlTestParent";
    wc.style = CS_DBLCLKS;
    RegisterClass(&wc);
    done = true;
  }
  return "CtlTestParent";
}

inline void start_screen() {
  W16ScreenSettings s{640, 480, 0, 0, 0, 0};
  w16_host_start(W16_HOST_HEADLESS, &s);
  notes().clear();
  drawn().clear();
  deleted().clear();
}

inline void destroy_all() {
  for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h;) {
    // The next sibling is fetched first, because h is no longer a window once destroyed.
    HWND next = GetWindow(h, GW_HWNDNEXT);
    DestroyWindow(h);
    h = next;
  }
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
  }
  // Drops the callbacks so that none of this test's answers run in the next one.
  w16_host_on_modal(nullptr, nullptr);
  w16_host_on_idle(nullptr, nullptr);
}

// Delivers every queued message, giving `dialog` (when not 0) its keyboard interface.
inline void pump(HWND dialog = 0) {
  MSG m;
  // The bound ends the loop even if a window keeps producing messages.
  for (int guard = 0; guard < 100000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++guard) {
    if (m.message == WM_QUIT) {
      // The quit message was taken off the queue, so it is posted again for the caller's own loop.
      PostQuitMessage(int(m.wParam));
      return;
    }
    // IsDialogMessage has already dispatched what it accepts; going on would deliver it twice. A
    // key may have destroyed the dialog, hence IsWindow.
    if (dialog && IsWindow(dialog) && IsDialogMessage(dialog, &m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

inline HWND make_parent(const char* title = "Parent") {
  HWND h = CreateWindow(parent_class(), title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400, 300,
                        0, 0, 0, nullptr);
  pump();
  return h;
}

inline std::vector<int> codes_from(WORD id) {
  std::vector<int> out;
  for (const Note& n : notes())
    if (n.msg == WM_COMMAND && n.id == id) out.push_back(n.code);
  return out;
}

inline std::string text_of(HWND h) {
  char buf[512];
  GetWindowText(h, buf, sizeof buf);
  return buf;
}

inline POINT screen_point(HWND h, int x, int y) {
  POINT p{int16_t(x), int16_t(y)};
  ClientToScreen(h, &p);
  return p;
}

// Loaded once and kept. Results below 32 are load errors, which callers rule out with ASSERT_GE.
inline HINSTANCE fixture() {
  static HINSTANCE module = 0;
  if (!module) module = LoadLibrary("CTLFIX");
  return module;
}

}  // namespace ctltest
