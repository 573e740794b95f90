// The terminal in the real frame for the tests: the installed settings file, every library
// the build made, the real frame headless, keys injected through the host, and the far
// end of COM1 (a pseudo-terminal of the layer) held by the test.
#pragma once

#include <w16/host.h>
#include <w16/wincomm.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "frame/frame_start.h"
#include "frame/frame_state.h"
#include "include/kvutil.h"
#include "include/module_protocol.h"
#include "term_ids.h"

namespace terminal_tests {

namespace fs = std::filesystem;

inline constexpr int kTerminal = 5;  // KVTERM's place in the installed [Installed Applications]

inline std::string windowText(HWND window) {
  char text[256] = {};
  GetWindowText(window, text, sizeof text);
  return text;
}

inline std::string className(HWND window) {
  char name[40] = {};
  GetClassName(window, name, sizeof name);
  return name;
}

inline int openRaw(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd >= 0) {
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
  }
  return fd;
}

inline std::string section(const std::string& ini, const std::string& name) {
  std::ifstream in(ini);
  std::string line, out;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      inside = line == "[" + name + "]";
      continue;
    }
    // The download directory is written at each close: not part of what Save Settings writes.
    if (inside && !line.empty() && line.rfind("DLPath=", 0) != 0) out += line + "\n";
  }
  return out;
}

class TerminalSuite : public testing::Test {
 protected:
  void SetUp() override {
    frame::reset_state();
    home_ = std::getenv("W16_HOME");
    dir_ = home_ + "/program";
    fs::create_directories(dir_);
    const char* bin = std::getenv("KV_PROGRAM_DIR");
    ASSERT_NE(bin, nullptr);
    for (const auto& e : fs::directory_iterator(bin))
      if (e.path().extension() == ".so") fs::create_symlink(e.path(), dir_ + "/" + e.path().filename().string());
    fs::copy_file(std::string(bin) + "/kaveldor.ini", dir_ + "/kaveldor.ini");
    fs::copy_file(std::string(bin) + "/master.dat", dir_ + "/master.dat");
    setenv("W16_DRIVE_K", dir_.c_str(), 1);
    link_ = home_ + "/com1";
    setenv("W16_COM1", ("pty:" + link_).c_str(), 1);
  }

  void TearDown() override {
    if (far_ >= 0) close(far_);
    frame::FrameState& f = frame::state();
    if (f.frame_window && IsWindow(f.frame_window)) SendMessage(f.frame_window, WM_CLOSE, 0, 0);
    w16_host_pump();
    frame::shut_down(0);
    w16_host_on_modal(nullptr, nullptr);
  }

  bool start() {
    w16_host_on_modal(answer, this);
    const bool ok = frame::start_frame(GetModuleHandle("KAVELDOR"), "", "K:\\");
    w16_host_pump();
    return ok;
  }

  // Modal dialogs and boxes: their titles are kept and each is answered by the next
  // answer of the test, or with Enter.
  static int answer(HWND box, void* data) {
    auto* self = static_cast<TerminalSuite*>(data);
    self->boxes_.push_back(windowText(box));
    if (!self->answers_.empty()) {
      auto next = self->answers_.front();
      self->answers_.erase(self->answers_.begin());
      next(box);
      return 0;
    }
    w16_host_key(VK_RETURN, 0);
    return 0;
  }

  // Keys as the frame's loop takes them, accelerators translated (the frame's own loop
  // never falls idle while the terminal's timer runs).
  void frameInput(const std::function<void()>& inject) {
    inject();
    frame::FrameState& f = frame::state();
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
      HACCEL table = f.current_accel ? f.current_accel : f.frame_accel;
      if (f.frame_window && table && TranslateAccelerator(f.frame_window, table, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    w16_host_pump();
  }

  HWND terminal() { return frame::state().modules.entries[kTerminal].window; }
  HWND screen() { return GetDlgItem(terminal(), IDC_SCREEN); }

  // A few ticks of the module's timer, with time for the bytes to cross the pty.
  void ticks(int n) {
    for (int i = 0; i < n; ++i) {
      usleep(2000);
      w16_host_advance_time(100);
      w16_host_pump();
    }
  }

  std::string readFar(size_t want) {
    std::string got;
    for (int i = 0; i < 200 && got.size() < want; ++i) {
      ticks(1);
      char b[256];
      ssize_t n = read(far_, b, sizeof b);
      if (n > 0) got.append(b, size_t(n));
    }
    return got;
  }

  void writeFar(const std::string& bytes) { ASSERT_EQ(write(far_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

  // The screen's text as Copy gives it: a drag over the whole window, then Copy.
  std::string copiedScreen() {
    RECT r;
    GetWindowRect(screen(), &r);
    w16_host_drag(r.left + 2, r.top + 2, r.right - 24, r.bottom - 24, 1);
    w16_host_pump();
    SendMessage(terminal(), WM_COMMAND, CMD_COPY, 0);
    w16_host_pump();
    std::string text;
    if (OpenClipboard(0)) {
      if (HANDLE h = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(h));
        GlobalUnlock(h);
      }
      CloseClipboard();
    }
    return text;
  }

  LPARAM sendApp(UINT message, WPARAM wParam, LPARAM lParam) {
    using SendApp = LPARAM (*)(HINSTANCE, UINT, WPARAM, LPARAM);
    auto proc = reinterpret_cast<SendApp>(GetProcAddress(GetModuleHandle("KVTERM"), "_SENDAPP"));
    return proc ? proc(0, message, wParam, lParam) : -1;
  }

  HWND stripItem(UINT command) {
    HWND strip = frame::state().control_strip;
    return strip ? HWND(SendMessage(strip, WM_COMMAND, command, MAKELONG(0, STRIP_GETWINDOW))) : HWND(0);
  }

  std::string home_, dir_, link_;
  int far_ = -1;
  std::vector<std::string> boxes_;
  std::vector<std::function<void(HWND)>> answers_;
};

}  // namespace terminal_tests
