// Chart windows driven as a user drives them: each modal window that opens (dialog or
// message box) is answered in turn by the next step of a script, keys typed through the
// host; what the boxes said is kept.
#pragma once

#include "chart_module_fixture.h"

#include <w16/commdlg.h>

#include <functional>
#include <string>
#include <vector>

namespace chart_module_test {

struct ModalScript {
  std::vector<std::function<void(HWND)>> steps;
  std::vector<std::string> seen;  // the static texts of each modal window in turn
  size_t next = 0;
};

inline ModalScript* g_script = nullptr;

inline std::string static_texts(HWND box) {
  std::string out;
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char kind[16] = {};
    GetClassName(c, kind, sizeof kind);
    if (lstrcmpi(kind, "STATIC") != 0) continue;
    char text[512] = {};
    GetWindowText(c, text, sizeof text);
    out += text;
  }
  return out;
}

inline int answer_modal(HWND box, void*) {
  ModalScript& s = *g_script;
  s.seen.push_back(static_texts(box));
  if (s.next < s.steps.size())
    s.steps[s.next++](box);
  else
    SendMessage(box, WM_COMMAND, IDCANCEL, 0);
  return 1;
}

// Dispatches what the keys made, as the dialog's own loop would.
inline void pump_box(HWND box) {
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    if (IsDialogMessage(box, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

inline void press(HWND box, UINT vk, UINT modifiers = 0) {
  w16_host_key(vk, modifiers);
  pump_box(box);
}

// Replaces an edit's text by typing.
inline void type_into(HWND box, int id, const char* text) {
  SetFocus(GetDlgItem(box, id));
  SendDlgItemMessage(box, id, EM_SETSEL, 0, MAKELONG(0, -1));
  w16_host_key(VK_DELETE, 0);
  w16_host_type(text);
  pump_box(box);
}

inline std::string item_text(HWND box, int id) {
  char text[256] = {};
  GetDlgItemText(box, id, text, sizeof text);
  return text;
}

inline std::function<void(HWND)> answer(int id) {
  return [id](HWND box) { SendMessage(box, WM_COMMAND, id, 0); };
}

// A file dialog answered with a name.
inline std::function<void(HWND)> file_named(const std::string& name) {
  return [name](HWND box) {
    SetDlgItemText(box, edt1, name.c_str());
    SendMessage(box, WM_COMMAND, IDOK, 0);
  };
}

// The chart that Copy put on the clipboard: reference, block with layout, faces.
inline std::vector<uint8_t> clipboard_chart() {
  std::vector<uint8_t> out;
  if (!OpenClipboard(0)) return out;
  HGLOBAL data = GetClipboardData(RegisterClipboardFormat("Kaveldor Chart"));
  if (data) {
    LockedBlock lock(data);
    out.assign(lock.bytes().begin(), lock.bytes().end());
  }
  CloseClipboard();
  return out;
}

class ScriptedChartTest : public ChartModuleTest {
 protected:
  void SetUp() override {
    ChartModuleTest::SetUp();
    g_script = &script_;
    w16_host_on_modal(answer_modal, nullptr);
  }
  void TearDown() override {
    w16_host_on_modal(nullptr, nullptr);
    g_script = nullptr;
    ChartModuleTest::TearDown();
  }
  // Runs a window command with these steps for its modal windows.
  void run(HWND window, WORD command, std::vector<std::function<void(HWND)>> steps) {
    script_ = ModalScript{};
    script_.steps = std::move(steps);
    SendMessage(window, WM_COMMAND, command, 0);
    pump();
  }
  // The window's chart as Copy gives it: the block part of the clipboard chart.
  std::vector<uint8_t> chart_of(HWND window) {
    SendMessage(window, WM_COMMAND, 7034, 0);
    std::vector<uint8_t> c = clipboard_chart();
    if (c.size() < sizeof(ChartReference)) return {};
    return {c.begin() + sizeof(ChartReference), c.end()};
  }
  ModalScript script_;
};

}  // namespace chart_module_test
