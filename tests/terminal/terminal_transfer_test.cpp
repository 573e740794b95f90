// XMODEM and YMODEM as a user runs them: Receive File and Send File with the protocol
// chosen in their dialog, against lrzsz on the far end of COM1 (the layer's
// pseudo-terminal), the headless host on the real clock so that the peer's own time-outs
// and ours agree; a cancel and a disconnect in the middle.
#include "terminal_fixture.h"

#include <signal.h>
#include <sys/wait.h>

#include <iterator>
#include <random>

namespace {

using namespace terminal_tests;

std::string content(size_t size, unsigned seed) {
  std::mt19937 random(seed * 7919u + unsigned(size));
  std::string bytes(size, '\0');
  for (char& b : bytes) b = char(random());
  if (size && bytes.back() == 0x1A) bytes.back() = 'z';
  return bytes;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The file of that name in the folder, whatever its case.
fs::path inFolder(const fs::path& folder, const std::string& name) {
  if (fs::exists(folder))
    for (const auto& e : fs::directory_iterator(folder))
      if (lstrcmpi(e.path().filename().c_str(), name.c_str()) == 0) return e.path();
  return folder / name;
}

void setClock(const char* option) {
  std::string arg = std::string("--w16-clock=") + option;
  std::vector<char*> argv = {const_cast<char*>("test"), arg.data(), nullptr};
  int argc = 2;
  w16_host_configure(&argc, argv.data());
}

// An lrzsz program whose standard input and output are the far end of the line.
class Peer {
 public:
  Peer(const fs::path& folder, const std::string& link, const std::string& command) {
    pid_ = fork();
    if (pid_ == 0) {
      const int line = open(link.c_str(), O_RDWR | O_NOCTTY);
      const int null = open("/dev/null", O_WRONLY);
      if (line < 0 || chdir(folder.c_str()) != 0) _exit(126);
      dup2(line, 0);
      dup2(line, 1);
      dup2(null, 2);
      for (int fd = 3; fd < 256; ++fd) close(fd);
      execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Peer() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit status once the peer ended (within 30 s), -1 when it went on.
  int finish() {
    for (int i = 0; i < 3000; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(10000);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
};

class TerminalTransfers : public TerminalSuite {
 protected:
  void SetUp() override {
    if (system("command -v sx rx sb rb >/dev/null 2>&1") != 0) GTEST_SKIP() << "lrzsz is not installed";
    signal(SIGPIPE, SIG_IGN);
    TerminalSuite::SetUp();
    far_folder_ = home_ + "/far";
    fs::create_directories(far_folder_);
    fs::create_directories(home_ + "/drive_c/dl");
    // YMODEM receives into the download directory.
    std::ofstream ini(dir_ + "/kaveldor.ini", std::ios::app);
    ini << "\r\n[Terminal]\r\nDLPath=C:\\DL\r\n";
  }
  void TearDown() override {
    setClock("virtual");
    if (!IsSkipped()) TerminalSuite::TearDown();
  }

  void openAndConnect() {
    ASSERT_TRUE(start());
    RECT icon;
    GetWindowRect(terminal(), &icon);
    w16_host_double_click((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2, 1);
    w16_host_pump();
    frameInput([] { w16_host_key('N', W16_MOD_CTRL | W16_MOD_ALT); });
    far_ = openRaw(link_);
    ASSERT_GE(far_, 0);
    setClock("real");
  }

  // Receive File (or Send File) with the protocol chosen in its dialog, then the file
  // dialog answered with the name (none for a YMODEM receive).
  void transfer(bool receiving, int protocol, const char* dos_name) {
    answers_.push_back([protocol](HWND box) {
      SendDlgItemMessage(box, 112, CB_SETCURSEL, WPARAM(protocol - 101), 0);
      SendMessage(box, WM_COMMAND, IDOK, 0);
    });
    if (dos_name)
      answers_.push_back([dos_name](HWND box) {
        for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT))
          if (lstrcmpi(className(item).c_str(), "edit") == 0) SetWindowText(item, dos_name);
        SendMessage(box, WM_COMMAND, IDOK, 0);
      });
    frameInput([receiving] { w16_host_key(receiving ? VK_NEXT : VK_PRIOR, W16_MOD_CTRL); });
    // The pane goes at the next quiet tick.
    ticks(3);
  }

  // A command for the terminal, from inside the transfer's waits, once a file in the
  // folder other than those named holds 64 KB: the transfer is well under way.
  static void midway(const fs::path& folder, std::vector<std::string> others, UINT command) {
    g_folder = folder;
    g_others = std::move(others);
    g_command = command;
    SetTimer(0, 77, 20, [](HWND, UINT, UINT id, DWORD) {
      for (const auto& e : fs::directory_iterator(g_folder)) {
        bool other = false;
        for (const std::string& name : g_others) other |= lstrcmpi(e.path().filename().c_str(), name.c_str()) == 0;
        std::error_code error;
        if (other || !e.is_regular_file() || e.file_size(error) < 65536) continue;
        KillTimer(0, id);
        SendMessage(frame::state().modules.entries[kTerminal].window, WM_COMMAND, g_command, 0);
        return;
      }
    });
  }
  static inline fs::path g_folder;
  static inline std::vector<std::string> g_others;
  static inline UINT g_command = 0;

  fs::path drive_c() { return home_ + "/drive_c"; }
  std::string far_folder_;
};

// XMODEM keeps the padding of its last block; YMODEM trims to the announced size.
std::string padded(const std::string& bytes) {
  std::string out = bytes;
  while (out.size() % 128) out += '\x1a';
  return out;
}

TEST_F(TerminalTransfers, ReceivesAndSendsWithLrzszInEachProtocol) {
  openAndConnect();
  struct Case {
    bool receiving;
    int protocol;
    const char* peer;  // the far end's command, given the file's name unless it is rb
    size_t size;
  };
  const Case cases[] = {


        {true, 102, "sx -q", 129},     {true, 103, "sx -q", 3000},     {true, 103, "sx -q -k", 2900},
      {true, 104, "sb -q", 897},     {true, 104, "sb -q -k", 100 * 1024},
      {false, 102, "rx -q", 200},    {false, 103, "rx -q -c", 1024}, {false, 104, "rb -q", 2900},
      {false, 104, "rb -q", 1},
  };
  unsigned seed = 0;
  for (const Case& c : cases) {
    const std::string what = std::string(c.peer) + " " + std::to_string(c.size);
    const std::string sent = content(c.size, ++seed);
    const std::string name = "f" + std::to_string(seed) + ".bin";
    std::string command = c.peer;
    if (command.find("rb") == std::string::npos) command += " " + name;
    if (c.receiving) writeFile(fs::path(far_folder_) / name, sent);
    else writeFile(drive_c() / name, sent);
    Peer peer(far_folder_, link_, command);
    const std::string dos = "C:\\" + name;
    const size_t boxes_before = boxes_.size();
    transfer(c.receiving, c.protocol, c.receiving && c.protocol == 104 ? nullptr : dos.c_str());
    EXPECT_EQ(peer.finish(), 0) << what;
    if (c.receiving) {
      const fs::path got = inFolder(c.protocol == 104 ? drive_c() / "dl" : drive_c(), name);
      const std::string bytes = readFile(got);
      EXPECT_EQ(bytes.size(), (c.protocol == 104 ? sent : padded(sent)).size()) << what;
      EXPECT_TRUE(bytes == (c.protocol == 104 ? sent : padded(sent))) << what;
    } else {
      const std::string got = readFile(inFolder(far_folder_, name));
      EXPECT_EQ(got.size(), (c.protocol == 104 ? sent : padded(sent)).size()) << what;
      EXPECT_TRUE(got == (c.protocol == 104 ? sent : padded(sent))) << what;
    }
    // Only the protocol and file dialogs: a transfer that went well shows no box.
    EXPECT_EQ(boxes_.size() - boxes_before, c.receiving && c.protocol == 104 ? 1u : 2u) << what;
    EXPECT_EQ(GetWindow(screen(), GW_HWNDNEXT), HWND(0)) << what << ": the pane is gone";
    EXPECT_NE(stripItem(CMD_ECHO), HWND(0)) << what << ": the main strip is back";
  }
  // The line carries text again: the port left binary mode.
  writeFar("text again\r\n");
  ticks(3);
  EXPECT_NE(copiedScreen().find("text again"), std::string::npos);
}

// A user's cancel in the middle stops the peer on the CANs, and the file a receive would
// replace stays as it was; a disconnect in the middle ends the transfer and the module
// still agrees to close.
TEST_F(TerminalTransfers, ACancelOrADisconnectInTheMiddleEndsTheTransfer) {
  openAndConnect();
  const std::string big = content(2 * 1024 * 1024, 9);
  writeFile(fs::path(far_folder_) / "big.bin", big);
  writeFile(drive_c() / "kept.bin", "kept as it was");
  {
    Peer peer(far_folder_, link_, "sx -q big.bin");
    midway(drive_c(), {"big.bin", "kept.bin"}, CMD_ABORT);
    transfer(true, 103, "C:\\KEPT.BIN");
    EXPECT_NE(peer.finish(), -1) << "the sender stopped";
    EXPECT_EQ(readFile(inFolder(drive_c(), "kept.bin")), "kept as it was");
    EXPECT_EQ(GetWindow(screen(), GW_HWNDNEXT), HWND(0)) << "the pane is gone";
  }
  {
    writeFile(drive_c() / "big.bin", big);
    fs::remove(fs::path(far_folder_) / "big.bin");
    Peer peer(far_folder_, link_, "rb -q");
    midway(far_folder_, {}, CMD_ABORT);
    transfer(false, 104, "C:\\BIG.BIN");
    EXPECT_NE(peer.finish(), -1) << "the receiver stopped";
  }
  {
    writeFile(fs::path(far_folder_) / "big.bin", big);
    Peer peer(far_folder_, link_, "sx -q big.bin");
    midway(drive_c(), {"big.bin", "kept.bin"}, CMD_CONNECT);
    transfer(true, 102, "C:\\CUT.BIN");
    EXPECT_FALSE(fs::exists(inFolder(drive_c(), "cut.bin"))) << "no partial file";
    EXPECT_EQ(GetWindow(terminal(), GW_CHILD), screen()) << "only the screen is left";
    EXPECT_EQ(GetWindow(screen(), GW_HWNDNEXT), HWND(0));
    EXPECT_NE(stripItem(CMD_ECHO), HWND(0));
    EXPECT_EQ(sendApp(AM_QUERYCLOSE, 0, 0), 1);
    EXPECT_NE(peer.finish(), -1) << "the sender stopped";
  }
}

}  // namespace
