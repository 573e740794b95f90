// The database module in the real frame, as the end-to-end tests start it: a program
// folder of the built libraries with a kaveldor.ini that installs the module, a data
// folder whose DOS path is its host path, the modal dialogs answered in turn, and keys
// handled as the frame's own loop handles them.
#pragma once

#include <w16/commdlg.h>
#include <w16/host.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "frame/frame_start.h"
#include "frame/frame_state.h"

namespace database_e2e {

// What the modal dialogs are answered with, in turn: a dialog (one with an edit, list or
// combo box) gets the next action; a message box is recorded and answered with the next
// button (OK when none is left).
struct Answers {
  std::vector<std::function<void(HWND)>> dialogs;
  std::vector<UINT> buttons;
  std::vector<std::string> boxes;
  std::vector<std::string> captions;  // of the dialogs, in the order they came
  size_t next_dialog = 0, next_button = 0;
  // A dialog left without an action is cancelled, unless the test answers it itself.
  bool cancel_unanswered = true;
};
inline Answers g_answers;

inline int answerModal(HWND window, void*) {
  std::string texts;
  bool box = true;
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char kind[16] = {}, text[400] = {};
    GetClassName(c, kind, sizeof kind);
    GetWindowText(c, text, sizeof text);
    if (lstrcmpi(kind, "STATIC") == 0) texts += text;
    if (lstrcmpi(kind, "EDIT") == 0 || lstrcmpi(kind, "LISTBOX") == 0 || lstrcmpi(kind, "COMBOBOX") == 0) box = false;
  }
  if (!box) {
    char caption[80] = {};
    GetWindowText(window, caption, sizeof caption);
    g_answers.captions.push_back(caption);
    if (g_answers.next_dialog < g_answers.dialogs.size()) g_answers.dialogs[g_answers.next_dialog++](window);
    else if (g_answers.cancel_unanswered) SendMessage(window, WM_COMMAND, IDCANCEL, 0);
    return 1;
  }
  g_answers.boxes.push_back(texts);
  const UINT button = g_answers.next_button < g_answers.buttons.size() ? g_answers.buttons[g_answers.next_button++] : IDOK;
  SendMessage(window, WM_COMMAND, button, 0);
  if (IsWindow(window)) SendMessage(window, WM_COMMAND, IDOK, 0);
  return 1;
}

// A file dialog answered with a name.
inline void typeName(HWND dialog, const std::string& name) {
  SetDlgItemText(dialog, edt1, name.c_str());
  SendMessage(dialog, WM_COMMAND, IDOK, 0);
}

// A command's standard output.
inline std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

class DatabaseFrame : public testing::Test {
 protected:
  // `prefix` names the data folder (/tmp/<prefix><pid>), short so that its DOS path is
  // the host path.
  explicit DatabaseFrame(const char* prefix) : prefix_(prefix) {}

  void SetUp() override {
    namespace fs = std::filesystem;
    g_answers = Answers{};
    w16_host_on_modal(answerModal, nullptr);
    frame::reset_state();
    dir_ = std::string(std::getenv("W16_HOME")) + "/program";
    fs::create_directories(dir_);
    const char* bin = std::getenv("KV_PROGRAM_DIR");
    ASSERT_NE(bin, nullptr);
    for (const auto& e : fs::directory_iterator(bin))
      if (e.path().extension() == ".so" && !fs::exists(dir_ + "/" + e.path().filename().string()))
        fs::create_symlink(e.path(), dir_ + "/" + e.path().filename().string());
    setenv("W16_DRIVE_K", dir_.c_str(), 1);
    data_ = "/tmp/" + std::string(prefix_) + std::to_string(getpid() % 100000);
    fs::remove_all(data_);
    fs::create_directories(data_);
    dos_ = "Z:" + data_;
    for (char& ch : dos_) ch = ch == '/' ? '\\' : ch;
    std::ofstream(dir_ + "/kaveldor.ini") << "[Installed Applications]\nKVDBMN=Database, 5000\n"
                                             "[Info]\nmodule=-1\nmaxMain=1\nPath=" + dos_ + "\\\n"
                                             "[Windows]\nKVDBMN0=0,7,0,0,0,0\n";
    std::string master = {1, 0};
    std::string header(106, '\0');
    header[4] = 106;
    std::memcpy(&header[6], "KAVELDOR DB DEFINITION", 22);
    std::ofstream(dir_ + "/master.dat", std::ios::binary) << master + header;
  }

  void TearDown() override {
    frame::FrameState& f = frame::state();
    if (f.frame_window && IsWindow(f.frame_window)) SendMessage(f.frame_window, WM_CLOSE, 0, 0);
    w16_host_pump();
    frame::shut_down(0);
    w16_host_on_modal(nullptr, nullptr);
    std::filesystem::remove_all(data_);
  }

  void startFrame(const char* commandLine = "") {
    ASSERT_TRUE(frame::start_frame(GetModuleHandle("KAVELDOR"), commandLine, "K:\\"));
    w16_host_pump();
  }
  // The module's window, opened from its icon.
  HWND openModule() {
    frame::FrameState& f = frame::state();
    SendMessage(f.modules.entries[0].window, WM_QUERYOPEN, 0, 0);
    w16_host_pump();
    return f.modules.entries[0].window;
  }
  HWND startModule() {
    startFrame();
    return openModule();
  }

  // Handles the queued input as the frame's own loop does, accelerators first.
  void step(const std::function<void()>& input) {
    input();
    frame::FrameState& f = frame::state();
    MSG msg;
    for (int round = 0; round < 4; ++round) {
      while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return;
        if (f.mdi_client && TranslateMDISysAccel(f.mdi_client, &msg)) continue;
        HACCEL table = f.current_accel ? f.current_accel : f.frame_accel;
        if (f.frame_window && table && TranslateAccelerator(f.frame_window, table, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      w16_host_pump();
    }
  }
  void key(UINT vk, UINT mods = 0) {
    step([=] { w16_host_key(vk, mods); });
  }

  std::string title(HWND window) {
    char text[80] = {};
    GetWindowText(window, text, sizeof text);
    return text;
  }

  const char* prefix_;
  std::string dir_, data_, dos_;
};

}  // namespace database_e2e
