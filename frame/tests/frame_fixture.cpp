/*
 * Runs the frame in a program directory of its own under W16_HOME, reached as drive K. SetUp
 * clears the trace and the frame's state and links the module libraries into the directory. A test
 * then calls install, which writes the settings and master.dat from one module list, before start,
 * and inspects what the modules received through messages. Modal boxes are recorded and answered
 * with OK, so no test waits for a user.
 */
#include "frame_fixture.h"

#include <document_header.h>
#include <w16/host.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "frame_start.h"
#include "frame_state.h"

namespace fs = std::filesystem;

// The header is padded with zeros up to `size`; a `size` below the header's length would cut it
// short.
std::string document_bytes(const std::string& type_name, size_t size) {
  uint8_t header[kv::kHeaderBytes];
  kv::writeDocumentHeader(std::span<uint8_t, kv::kHeaderBytes>(header), type_name, 1000, "");
  std::string out(reinterpret_cast<char*>(header), sizeof header);
  out.resize(size, '\0');
  return out;
}

namespace {
// Joins the box's non-empty item texts with "|" and records them, then lets the test act while the
// box is still open, and only then presses OK.
int answer_dialog(HWND box, void* data) {
  auto* self = static_cast<FrameFixture*>(data);
  std::string texts;
  char text[256];
  for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
    GetWindowText(item, text, sizeof text);
    if (*text) texts += std::string(texts.empty() ? "" : "|") + text;
  }
  self->record_box(texts);
  self->run_on_dialog(box);
  SendMessage(box, WM_COMMAND, IDOK, 0);
  return 1;
}
}  // namespace

void FrameFixture::SetUp() {
  // The hook keeps a pointer to this fixture, so TearDown must remove it before the object goes
  // away.
  w16_host_on_modal(answer_dialog, this);
  frame_test::reset();
  frame::reset_state();
  dir_ = std::string(getenv("W16_HOME")) + "/program";
  fs::create_directories(dir_);
  const char* bin = getenv("KV_PROGRAM_DIR");
  ASSERT_NE(bin, nullptr);
  // create_symlink throws when the name already exists, so the directory must not yet hold these
  // links.
  for (const auto& e : fs::directory_iterator(bin))
    if (e.path().extension() == ".so") fs::create_symlink(e.path(), dir_ + "/" + e.path().filename().string());
  setenv("W16_DRIVE_K", dir_.c_str(), 1);
}

void FrameFixture::TearDown() {
  // A test may have shut the frame down itself; `shut_` prevents a second shutdown.
  if (!shut_ && frame::state().frame_window) close_and_shut_down();
  w16_host_on_modal(nullptr, nullptr);
}

void FrameFixture::write_file(const std::string& name, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the file is complete when the call
  // returns.
  std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
}

void FrameFixture::install(const std::vector<InstalledModule>& modules, int module_value,
                           const std::vector<std::string>& windows, int max_main) {
  std::string ini = "[Installed Applications]\n";
  for (const auto& m : modules) ini += m.key + "=" + m.title + ", " + std::to_string(m.icon) + "\n";
  ini += "[Info]\nmodule=" + std::to_string(module_value) + "\nmaxMain=" + std::to_string(max_main) + "\n";
  ini += "[Windows]\n";
  for (const auto& w : windows) ini += w + "\n";
  write_file("kaveldor.ini", ini);
  std::string master;
  // The count goes low byte first: two modules give 02 00. The samples follow in the order of the
  // settings keys, so an index found in master.dat is also the module's index in the table.
  master += char(modules.size() & 0xFF);
  master += char(modules.size() >> 8);
  for (const auto& m : modules) master += document_bytes(m.type_name);
  write_file("master.dat", master);
}

std::string FrameFixture::read_setting(const char* section, const char* key) {
  char buf[200];
  GetPrivateProfileString(section, key, "", buf, sizeof buf, dos("kaveldor.ini").c_str());
  return buf;
}

bool FrameFixture::start(const char* command_line) {
  instance_ = GetModuleHandle("KAVELDOR");
  bool ok = frame::start_frame(instance_, command_line, "K:\\");
  // Delivers the messages posted during the start, so the test sees a settled frame.
  if (ok) pump();
  return ok;
}

void FrameFixture::pump() { w16_host_pump(); }

bool FrameFixture::close_and_shut_down() {
  HWND w = frame::state().frame_window;
  if (w && IsWindow(w)) SendMessage(w, WM_CLOSE, 0, 0);
  // Taken before shut_down, so the result tells whether WM_CLOSE alone removed the window; a
  // refused close gives false.
  bool gone = !IsWindow(w);
  pump();
  frame::shut_down(0);
  shut_ = true;
  return gone;
}

// The result follows the trace's order, not that of `which`, in the form "FRMTESTB:1024".
std::vector<std::string> FrameFixture::messages(std::vector<UINT> which) const {
  std::vector<std::string> out;
  for (const auto& e : frame_test::trace())
    for (UINT m : which)
      if (e.message == m) out.push_back(e.module + ":" + std::to_string(e.message));
  return out;
}
