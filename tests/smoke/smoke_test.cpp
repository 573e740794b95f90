// The suite as a user meets it: a program directory with the installed settings file and
// master.dat, every library the build made, and the real frame driven through the host's
// mouse and keyboard. Each step leaves a picture of the screen in $KV_SMOKE_SHOTS when set.
#include <w16/host.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "frame/frame_ids.h"
#include "frame/frame_start.h"
#include "frame/frame_state.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDatabase = 3;  // KVDBMN's place in the installed [Installed Applications]

std::string class_name(HWND window) {
  char name[40] = {};
  GetClassName(window, name, sizeof name);
  return name;
}

std::string window_text(HWND window) {
  char text[80] = {};
  GetWindowText(window, text, sizeof text);
  return text;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void shoot(const char* name) {
  const char* dir = std::getenv("KV_SMOKE_SHOTS");
  if (!dir) return;
  fs::create_directories(dir);
  w16_host_save_png((std::string(dir) + "/" + name + ".png").c_str());
}

// Modal boxes: their texts are kept, then they are answered with OK.
struct Boxes {
  std::vector<std::string> texts;
};

int answer_box(HWND box, void* data) {
  std::string texts;
  for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
    std::string t = window_text(item);
    if (!t.empty()) texts += (texts.empty() ? "" : "|") + t;
  }
  static_cast<Boxes*>(data)->texts.push_back(window_text(box) + ": " + texts);
  shoot("modal");
  SendMessage(box, WM_COMMAND, IDOK, 0);
  return 1;
}

class Smoke : public testing::Test {
 protected:
  void SetUp() override {
    w16_host_on_modal(answer_box, &boxes_);
    frame::reset_state();
    dir_ = std::string(std::getenv("W16_HOME")) + "/program";
    fs::create_directories(dir_);
    const char* bin = std::getenv("KV_PROGRAM_DIR");
    ASSERT_NE(bin, nullptr);
    bin_ = bin;
    for (const auto& e : fs::directory_iterator(bin_))
      if (e.path().extension() == ".so") fs::create_symlink(e.path(), dir_ + "/" + e.path().filename().string());
    // The files the build installs, as a first start finds them.
    fs::copy_file(bin_ + "/kaveldor.ini", dir_ + "/kaveldor.ini");
    fs::copy_file(bin_ + "/master.dat", dir_ + "/master.dat");
    setenv("W16_DRIVE_K", dir_.c_str(), 1);
  }

  void TearDown() override {
    frame::FrameState& f = frame::state();
    if (f.frame_window && IsWindow(f.frame_window)) SendMessage(f.frame_window, WM_CLOSE, 0, 0);
    w16_host_pump();
    frame::shut_down(0);
    w16_host_on_modal(nullptr, nullptr);
  }

  bool start() {
    bool ok = frame::start_frame(GetModuleHandle("KAVELDOR"), "", "K:\\");
    w16_host_pump();
    return ok;
  }

  // The centre of a window in screen pixels.
  static POINT centre(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return {int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2)};
  }

  // Runs the frame's own message loop; each time it falls idle the next step runs, and when
  // the steps are done the loop is left as WM_QUIT leaves it.
  void run(std::vector<std::function<void()>> steps) {
    steps_ = std::move(steps);
    next_ = 0;
    w16_host_on_idle(
        [](void* data) {
          auto* self = static_cast<Smoke*>(data);
          if (self->next_ >= self->steps_.size()) return 0;
          self->steps_[self->next_++]();
          return 1;
        },
        this);
    frame::main_loop();
    w16_host_on_idle(nullptr, nullptr);
  }

  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
  std::string dir_, bin_;
  Boxes boxes_;
};

TEST_F(Smoke, FirstStartShowsTheFrameWithEveryInstalledModuleAsAnIcon) {
  ASSERT_TRUE(start());
  shoot("start");
  frame::FrameState& f = frame::state();
  ASSERT_TRUE(IsWindowVisible(f.frame_window));
  EXPECT_EQ(f.title_window, 0);  // the title window is gone once the frame runs
  ASSERT_TRUE(IsMenu(GetMenu(f.frame_window)));
  EXPECT_GT(GetMenuItemCount(GetMenu(f.frame_window)), 0);
  ASSERT_NE(f.control_strip, 0);
  EXPECT_TRUE(IsWindowVisible(f.control_strip));

  // The MDI client fills the frame between the strips, with the menu bar taken off.
  RECT frame_client, mdi;
  GetClientRect(f.frame_window, &frame_client);
  GetWindowRect(f.mdi_client, &mdi);
  ScreenToClient(f.frame_window, reinterpret_cast<POINT*>(&mdi.right));
  EXPECT_EQ(mdi.bottom, frame_client.bottom - f.status_strip_height - f.border_height);

  RECT client;
  GetClientRect(f.mdi_client, &client);
  ASSERT_EQ(f.modules.count(), 6);
  for (const auto& m : f.modules.entries) {
    ASSERT_NE(m.window, 0) << m.key;
    EXPECT_TRUE(IsIconic(m.window)) << m.key;
    EXPECT_TRUE(IsWindowVisible(m.window)) << m.key;
    EXPECT_EQ(window_text(m.window), m.title) << m.key;
    EXPECT_EQ(GetParent(m.window), f.mdi_client) << m.key;
    RECT r;
    GetWindowRect(m.window, &r);
    POINT bottom = {r.left, r.bottom};
    ScreenToClient(f.mdi_client, &bottom);
    EXPECT_GE(bottom.y, client.bottom - 80) << m.key << ": icons sit at the bottom of the client";
    EXPECT_LE(bottom.y, client.bottom) << m.key;
  }
  EXPECT_TRUE(boxes_.texts.empty()) << boxes_.texts.front();
}

TEST_F(Smoke, DoubleClickOnTheDatabaseIconOpensItsWindow) {
  ASSERT_TRUE(start());
  frame::FrameState& f = frame::state();
  HWND stub = f.modules.entries[kDatabase].window;
  ASSERT_NE(stub, 0);
  POINT p = centre(stub);
  w16_host_double_click(p.x, p.y, 1);
  w16_host_pump();
  shoot("database");
  HWND window = f.modules.entries[kDatabase].window;
  ASSERT_NE(window, stub);
  EXPECT_EQ(class_name(window), "Database");
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_FALSE(IsIconic(window));
  EXPECT_EQ(f.active_module, kDatabase);
  EXPECT_NE(f.present_menu, f.frame_menu);
  EXPECT_EQ(GetMenu(f.frame_window), f.present_menu);
  ASSERT_NE(f.status_strip, 0);
  EXPECT_EQ(class_name(f.status_strip), "Wstatus");
  EXPECT_TRUE(IsWindowVisible(f.control_strip));
  HWND palette = 0;
  for (HWND w = GetWindow(f.frame_window, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (class_name(w) == "quickButton") palette = w;
  ASSERT_NE(palette, 0);
  // A first start keeps the palette hidden until the user asks for it.
  EXPECT_FALSE(IsWindowVisible(palette));
  run({[] { w16_host_key('Q', W16_MOD_SHIFT | W16_MOD_CTRL); }});
  shoot("database_palette");
  EXPECT_TRUE(IsWindowVisible(palette));
  EXPECT_TRUE(boxes_.texts.empty()) << boxes_.texts.front();
}

TEST_F(Smoke, EnterOnTheFocusedDatabaseIconOpensIt) {
  ASSERT_TRUE(start());
  frame::FrameState& f = frame::state();
  HWND stub = f.modules.entries[kDatabase].window;
  run({[&] { SendMessage(f.mdi_client, WM_MDIACTIVATE, WPARAM(stub), 0); },
       [&] { w16_host_key(VK_RETURN, 0); }});
  HWND window = f.modules.entries[kDatabase].window;
  EXPECT_EQ(class_name(window), "Database");
  EXPECT_FALSE(IsIconic(window));
}

TEST_F(Smoke, F1WithNoDocumentReachesHelp) {
  ASSERT_TRUE(start());
  run({[] { w16_host_key(VK_F1, 0); }});
  shoot("help");
  frame::FrameState& f = frame::state();
  EXPECT_TRUE(f.help_used || !boxes_.texts.empty());
}

TEST_F(Smoke, AltFOpensTheFileMenu) {
  ASSERT_TRUE(start());
  HWND popup = 0;
  std::string first;
  run({[] { w16_host_key('F', W16_MOD_ALT); },
       [&] {
         shoot("file_menu");
         popup = FindWindow("#32768", nullptr);
       },
       [] { w16_host_key(VK_ESCAPE, 0); }, [] { w16_host_key(VK_ESCAPE, 0); }});
  ASSERT_NE(popup, 0);
}

// Two runs of the program: the first opens the database, saves the setup (Save Setup, its
// dialog answered with OK) and is closed; the second finds the setup the first saved.
TEST_F(Smoke, SavedSetupIsRestoredAtTheNextStart) {
  pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    bool ok = start();
    frame::FrameState& f = frame::state();
    HWND stub = ok ? f.modules.entries[kDatabase].window : 0;
    if (stub) {
      SendMessage(stub, WM_QUERYOPEN, 0, 0);
      w16_host_pump();
      SendMessage(f.frame_window, WM_COMMAND, CMD_SAVE_SETUP, 0);
      w16_host_pump();
    }
    HWND frame_window = f.frame_window;
    SendMessage(frame_window, WM_CLOSE, 0, 0);
    w16_host_pump();
    bool closed = !IsWindow(frame_window);
    frame::shut_down(0);
    for (const auto& t : boxes_.texts) fprintf(stderr, "box %s\n", t.c_str());
    // The one box is the Save Window Setup dialog.
    _exit(ok && stub && closed && boxes_.texts.size() == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::string ini = read_file(dir_ + "/kaveldor.ini");
  EXPECT_NE(ini.find("[Windows]"), std::string::npos) << ini;

  ASSERT_TRUE(start());
  frame::FrameState& f = frame::state();
  HWND window = f.modules.entries[kDatabase].window;
  EXPECT_EQ(class_name(window), "Database") << ini;
  EXPECT_FALSE(IsIconic(window));
  for (int i = 0; i < f.modules.count(); ++i) {
    if (i == kDatabase) continue;
    EXPECT_TRUE(IsIconic(f.modules.entries[i].window)) << f.modules.entries[i].key;
  }
  EXPECT_TRUE(boxes_.texts.empty()) << boxes_.texts.front();
}

}  // namespace
