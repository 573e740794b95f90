// The form design window hosted by a test: the utility and database libraries loaded, a
// host window that lays out the rulers and the designer, an empty definition, and the
// modal dialogs answered in turn by the steps a test queues.
#pragma once

#include <w16/host.h>
#include <w16/windows.h>

#include <kvutil.h>
#include <module_protocol.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "db_context.h"
#include "design_window.h"
#include "layout_editing.h"
#include "module_state.h"
#include "rulers.h"
#include "window_procs.h"

using namespace kvdbmn;

namespace design_test {

namespace fs = std::filesystem;

// One answer to the next modal dialog or message box.
using Answer = std::function<void(HWND dialog)>;

inline std::deque<Answer>& answers() {
  static std::deque<Answer> queue;
  return queue;
}
// The texts of every message box shown while no answer was queued (each answered OK).
inline std::vector<std::string>& messages() {
  static std::vector<std::string> texts;
  return texts;
}
inline std::vector<std::pair<WPARAM, LPARAM>>& helpRequests() {
  static std::vector<std::pair<WPARAM, LPARAM>> requests;
  return requests;
}

inline std::string windowText(HWND window) {
  char text[300] = {};
  GetWindowText(window, text, sizeof text);
  return text;
}

// All the texts of a dialog's items, "|" after each.
inline std::string dialogTexts(HWND dialog) {
  std::string texts;
  for (HWND item = GetWindow(dialog, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT))
    texts += windowText(item) + "|";
  return texts;
}


inline int answerNext(HWND dialog, void*) {
  if (answers().empty()) {
    messages().push_back(windowText(dialog) + "|" + dialogTexts(dialog));
    EndDialog(dialog, IDOK);
    return 1;
  }
  Answer a = std::move(answers().front());
  answers().pop_front();
  a(dialog);
  if (IsWindow(dialog) && IsWindowVisible(dialog)) {
    // The answer did not end it: end it here rather than wait for ever.
    ADD_FAILURE() << "a dialog was left open: " << dialogTexts(dialog);
    EndDialog(dialog, IDCANCEL);
  }
  return 1;
}

inline void pump() { w16_host_pump(); }

// Runs the queued input through a dialog as its modal loop would: keys go to the dialog
// manager first (Enter, Escape, Tab, mnemonics).
inline void pumpDialog(HWND dialog) {
  MSG m;
  for (int i = 0; i < 5000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(int(m.wParam));
      break;
    }
    if (IsWindow(dialog) && IsDialogMessage(dialog, &m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  w16_host_pump();
}

inline POINT screenPoint(HWND window, int x, int y) {
  POINT p{int16_t(x), int16_t(y)};
  ClientToScreen(window, &p);
  return p;
}

inline void clickItem(HWND dialog, int control) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, control), &r);
  w16_host_click((r.left + r.right) / 2, (r.top + r.bottom) / 2, 1);
  pumpDialog(dialog);
}

// Keys and typing in a dialog.
inline void press(HWND dialog, UINT vk, UINT modifiers = 0) {
  w16_host_key(vk, modifiers);
  pumpDialog(dialog);
}
inline void type(HWND dialog, const char* text) {
  w16_host_type(text);
  pumpDialog(dialog);
}
// Replaces an edit's text by typing, as the user selects it all and types over it.
inline void typeInto(HWND dialog, int control, const char* text) {
  HWND edit = GetDlgItem(dialog, control);
  SetFocus(edit);
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 32767));
  pumpDialog(dialog);
  if (*text) type(dialog, text);
  else press(dialog, VK_DELETE);
}

// Picks a field type in "Define Field" by keys: Alt+T to the list, Home, then Down.
inline void chooseType(HWND d, int type) {
  press(d, 'T', W16_MOD_ALT);
  press(d, VK_HOME);
  for (int i = 0; i < type; ++i) press(d, VK_DOWN);
}

// A key outside any dialog.
inline void key(UINT vk, UINT modifiers = 0) {
  w16_host_key(vk, modifiers);
  pump();
}

inline LRESULT hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) {
    arrangeRulers(window, GetDlgItem(window, kDesignWindowId));
    return 0;
  }
  if (message == FM_HELP) {
    helpRequests().push_back({wParam, lParam});
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

class DesignHost : public testing::Test {
 protected:
  void SetUp() override {
    util_ = LoadLibrary("KVUTIL");
    ASSERT_GE(util_, 32);
    char folder[] = "/tmp/kvdesXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    std::string dos = "Z:" + dir_.string() + "/";
    for (char& c : dos) c = c == '/' ? '\\' : c;
    ASSERT_TRUE(_INITUTILLIBRARY(0, dos.c_str(), 0x0A03, 0x0006));
    module_ = LoadLibrary("KVDBMN");  // the templates and strings
    ASSERT_GE(module_, 32);
    measure_ = _ITGETSYSINTL()->iMeasure;
    _ITGETSYSINTL()->iMeasure = 1;  // inches

    ModuleState& m = moduleState();
    m.module_instance = module_;
    std::snprintf(m.caption, sizeof m.caption, "Database");
    createHandleBitmap();
    layoutState() = LayoutEditState{};
    gridSettings() = GridSettings{};
    gridSettings().horizontalRuler = gridSettings().verticalRuler = false;
    ASSERT_EQ(initContext(), 1);

    WNDCLASS wc{};
    wc.lpfnWndProc = hostProc;
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "DesignHost";
    RegisterClass(&wc);
    WNDCLASS design{};
    design.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    design.lpfnWndProc = DEFALTERWNDPROC;
    design.hCursor = LoadCursor(0, IDC_ARROW);
    design.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    design.lpszClassName = "dbdefwin";
    UnregisterClass("dbdefwin", 0);
    ASSERT_NE(RegisterClass(&design), 0);
    host_ = CreateWindow("DesignHost", "Design", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0,
                         nullptr);
    ASSERT_NE(host_, 0);
    m.frame_window = host_;
    designer_ = createDefinitionWindow(host_);
    ASSERT_NE(designer_, 0);
    pump();
    answers().clear();
    messages().clear();
    helpRequests().clear();
    w16_host_on_modal(answerNext, nullptr);
    w16_host_reset_beep_count();
  }

  void TearDown() override {
    w16_host_on_modal(nullptr, nullptr);
    EXPECT_TRUE(answers().empty()) << "answers left for dialogs that never opened";
    answers().clear();
    if (GetCapture()) ReleaseCapture();
    if (host_) DestroyWindow(host_);
    pump();
    discardContext();
    deleteHandleBitmap();
    layoutState() = LayoutEditState{};
    gridSettings() = GridSettings{};
    _ITGETSYSINTL()->iMeasure = measure_;
    if (module_ >= 32) FreeLibrary(module_);
    _DESTROYUTILLIBRARY(0);
    if (util_ >= 32) FreeLibrary(util_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Twips of the designer's mapping (window coordinates) to client pixels.
  POINT pixelsOf(int x, int y) const {
    HDC dc = getTwipsDC(designer_);
    POINT p{int16_t(x), int16_t(y)};
    LPtoDP(dc, &p, 1);
    ReleaseDC(designer_, dc);
    return p;
  }
  // Mouse actions at client pixels of the designer.
  void click(int x, int y, int button = 1) {
    const POINT p = screenPoint(designer_, x, y);
    w16_host_click(p.x, p.y, button);
    pump();
  }
  void doubleClick(int x, int y) {
    const POINT p = screenPoint(designer_, x, y);
    w16_host_double_click(p.x, p.y, 1);
    pump();
  }
  void drag(int x0, int y0, int x1, int y1) {
    const POINT a = screenPoint(designer_, x0, y0), b = screenPoint(designer_, x1, y1);
    w16_host_mouse_move(a.x, a.y);
    w16_host_mouse_button(a.x, a.y, 1, 1);
    pump();
    // In steps, as a hand moves.
    for (int i = 1; i <= 4; ++i) {
      w16_host_mouse_move(a.x + (b.x - a.x) * i / 4, a.y + (b.y - a.y) * i / 4);
      pump();
    }
    w16_host_mouse_button(b.x, b.y, 1, 0);
    pump();
  }
  std::vector<DWORD> snapshot() const {
    RECT c{};
    GetClientRect(designer_, &c);
    std::vector<DWORD> pixels;
    for (int y = 0; y < c.bottom; ++y)
      for (int x = 0; x < c.right; ++x) {
        const POINT p = screenPoint(designer_, x, y);
        pixels.push_back(w16_host_pixel(p.x, p.y));
      }
    return pixels;
  }
  // The designer painted afresh.
  void repaint() {
    InvalidateRect(designer_, nullptr, TRUE);
    UpdateWindow(designer_);
    pump();
  }

  HINSTANCE util_ = 0, module_ = 0;
  HWND host_ = 0, designer_ = 0;
  fs::path dir_;
  int16_t measure_ = 0;
};

inline std::string show(const RECT& r) {
  char text[64];
  std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", r.left, r.top, r.right, r.bottom);
  return text;
}

}  // namespace design_test

