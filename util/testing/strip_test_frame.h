// A frame for the strip and palette tests: KVUTIL started on a program directory of its
// own, a top-level frame window that records what reaches it, and an MDI-client stand-in.
#pragma once

#include <kvutil.h>
#include <module_protocol.h>
#include <w16/host.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace kvtest {

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::vector<Received>& received() {
  static std::vector<Received> list;
  return list;
}

inline LRESULT frame_procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND || m == FM_BUTTONPROMPT || m == FM_SETACCEL || m == FM_HELP) {
    received().push_back({m, wp, lp});
    return 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

class TestFrame : public testing::Test {
 protected:
  static constexpr int kFrameWidth = 640;
  static constexpr int kFrameHeight = 480;
  static constexpr int kClientTop = 40;

  void SetUp() override {
    char folder[] = "/tmp/kvstripXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    const char* from_env = std::getenv("KV_PROGRAM_DIR");
    const std::filesystem::path program =
        from_env ? std::filesystem::path(from_env) : std::filesystem::current_path();
    for (const char* f : {"zelsyme", "zelsymem", "zelsymb", "zelsyma"}) {
      std::filesystem::create_symlink(program / (std::string(f) + ".so"),
                                      dir_ / (std::string(f) + ".so"));
    }
    write_settings();
    ASSERT_TRUE(_INITUTILLIBRARY(0, dos_directory().c_str(), windows_version(), 0x0006));
    WNDCLASS wc{};
    wc.lpfnWndProc = frame_procedure;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = "KvTestFrame";
    RegisterClass(&wc);
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "KvTestClient";
    RegisterClass(&wc);
    frame_ = CreateWindow("KvTestFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                          kFrameWidth, kFrameHeight, 0, 0, 0, nullptr);
    ASSERT_NE(frame_, 0);
    RECT rc;
    GetClientRect(frame_, &rc);
    client_ = CreateWindow("KvTestClient", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0,
                           kClientTop, rc.right, rc.bottom - kClientTop, frame_, 0, 0, nullptr);
    _SETUTILAPPWINDOW(frame_);
    _SETUTILMDICLIENTWINDOW(client_);
    ShowWindow(frame_, SW_SHOW);
    w16_host_pump();
    received().clear();
  }

  void TearDown() override {
    if (IsWindow(frame_)) DestroyWindow(frame_);
    w16_host_pump();
    _DESTROYUTILLIBRARY(0);
    received().clear();
    std::filesystem::remove_all(dir_);
  }

  // The Windows version word the frame passes: low byte major, high byte minor.
  virtual WORD windows_version() const { return 0x0A03; }
  // Settings the test starts with (the settings file is written before start-up).
  virtual void write_settings() {}

  std::string dos_directory() const {
    std::string dos = "Z:" + dir_.string();
    for (char& c : dos) c = c == '/' ? '\\' : c;
    return dos;
  }
  std::filesystem::path settings_file() const { return dir_ / "Kaveldor.ini"; }

  // A window's rectangle in screen coordinates, and its centre.
  static RECT screen_rect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
  }
  static POINT centre(HWND w) {
    RECT r = screen_rect(w);
    return POINT{int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2)};
  }
  // A window's rectangle in its parent's client coordinates.
  static RECT in_parent(HWND w) {
    RECT r = screen_rect(w);
    POINT a{r.left, r.top};
    POINT b{r.right, r.bottom};
    ScreenToClient(GetParent(w), &a);
    ScreenToClient(GetParent(w), &b);
    return RECT{a.x, a.y, b.x, b.y};
  }

  static std::vector<Received> commands() {
    std::vector<Received> out;
    for (const Received& r : received()) {
      if (r.message == WM_COMMAND) out.push_back(r);
    }
    return out;
  }

  std::filesystem::path dir_;
  HWND frame_ = 0;
  HWND client_ = 0;
};

}  // namespace kvtest
