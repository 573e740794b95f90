// The line in the host's own time: a 64 KB burst from the far end reaching the screen, the
// capture and a plain text receive whole; a capture whose Save As is cancelled at a
// disconnect keeping its text; the line delay of a plain text send measured at the far
// end; the dial list's Remove with a save that fails; the hand-over while iconic.
#include "terminal_fixture.h"

#include <w16/kernel_testing.h>

#include <poll.h>

#include <algorithm>
#include <iterator>

namespace {

using namespace terminal_tests;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

fs::path inFolder(const fs::path& folder, const std::string& name) {
  if (fs::exists(folder))
    for (const auto& e : fs::directory_iterator(folder))
      if (lstrcmpi(e.path().filename().c_str(), name.c_str()) == 0) return e.path();
  return folder / name;
}

std::string burst(size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) text += "burst line " + std::to_string(10000 + i) + " of the host's text\r\n";
  text.resize(size);
  return text;
}

// The far end in the host's own time: what it is given to send goes out a kilobyte at a
// clock move, and what arrives is kept with the time it came.
struct FarEnd {
  int fd = -1;
  std::string to_send;
  size_t sent = 0;
  std::vector<std::pair<DWORD, std::string>> arrivals;

  static void onClock(DWORD now, DWORD, void* data) {
    auto* self = static_cast<FarEnd*>(data);
    if (self->sent < self->to_send.size()) {
      const size_t n = std::min<size_t>(1024, self->to_send.size() - self->sent);
      const ssize_t w = write(self->fd, self->to_send.data() + self->sent, n);
      if (w > 0) self->sent += size_t(w);
    }
    char buffer[512];
    pollfd p{self->fd, POLLIN, 0};
    while (poll(&p, 1, 2) > 0 && (p.revents & POLLIN)) {
      const ssize_t n = read(self->fd, buffer, sizeof buffer);
      if (n <= 0) break;
      self->arrivals.push_back({now, std::string(buffer, size_t(n))});
    }
  }
};

class TerminalLine : public TerminalSuite {
 protected:
  void TearDown() override {
    w16_host_on_clock(nullptr, nullptr);
    TerminalSuite::TearDown();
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
    far_end_.fd = far_;
    w16_host_on_clock(FarEnd::onClock, &far_end_);
  }
  void run(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      w16_host_advance_time(100);
      w16_host_pump();
    }
  }
  static std::function<void(HWND)> nameTheFile(const char* name) {
    return [name](HWND box) {
      for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT))
        if (lstrcmpi(className(item).c_str(), "edit") == 0) SetWindowText(item, name);
      SendMessage(box, WM_COMMAND, IDOK, 0);
    };
  }
  static std::function<void(HWND)> chooseProtocol(int protocol) {
    return [protocol](HWND box) {
      SendDlgItemMessage(box, IDC_PROTOCOL, CB_SETCURSEL, WPARAM(protocol - 101), 0);
      SendMessage(box, WM_COMMAND, IDOK, 0);
    };
  }
  fs::path drive_c() { return home_ + "/drive_c"; }
  FarEnd far_end_;
};

TEST_F(TerminalLine, ABurstReachesTheScreenTheCaptureAndAReceiveWhole) {
  openAndConnect();
  const std::string text = burst(64 * 1024);
  frameInput([] { w16_host_key('C', W16_MOD_CTRL | W16_MOD_ALT); });
  far_end_.to_send = text;
  run(80);
  ASSERT_EQ(far_end_.sent, text.size());
  const std::string last = text.substr(text.rfind("burst line", text.size() - 3));
  EXPECT_NE(copiedScreen().find(last.substr(0, 20)), std::string::npos) << "the last line shows";
  answers_.push_back(nameTheFile("C:\\BURST.TXT"));
  frameInput([] { w16_host_key('C', W16_MOD_CTRL | W16_MOD_ALT); });
  const std::string captured = readFile(inFolder(drive_c(), "burst.txt"));
  EXPECT_EQ(captured.size(), text.size());
  EXPECT_TRUE(captured == text) << "the capture holds the burst whole";

  // A plain text receive takes the same burst through its 138-byte buffer; six seconds of
  // silence end it.
  far_end_.to_send = text;
  far_end_.sent = 0;
  answers_.push_back(chooseProtocol(101));
  answers_.push_back(nameTheFile("C:\\RECEIVED.TXT"));
  frameInput([] { w16_host_key(VK_NEXT, W16_MOD_CTRL); });
  run(3);
  const std::string received = readFile(inFolder(drive_c(), "received.txt"));
  EXPECT_EQ(received.size(), text.size());
  EXPECT_TRUE(received == text) << "the receive holds the burst whole";
}

// A Save As cancelled at a disconnect ends the capture and keeps its text, in its file.
TEST_F(TerminalLine, ASaveAsCancelledAtADisconnectKeepsTheCapturedText) {
  openAndConnect();
  frameInput([] { w16_host_key('C', W16_MOD_CTRL | W16_MOD_ALT); });
  writeFar("kept text of the session\r\n");
  run(3);
  answers_.push_back([](HWND) { w16_host_key(VK_ESCAPE, 0); });
  frameInput([] { w16_host_key('N', W16_MOD_CTRL | W16_MOD_ALT); });
  std::vector<std::string> kept;
  for (const auto& e : fs::recursive_directory_iterator(drive_c()))
    if (e.is_regular_file() && readFile(e.path()) == "kept text of the session\r\n") kept.push_back(e.path().string());
  EXPECT_EQ(kept.size(), 1u) << "the text stays in its one file";
  EXPECT_EQ(GetMenuState(GetMenu(frame::state().frame_window), CMD_CAPTURE, MF_BYCOMMAND) & MF_CHECKED, 0u)
      << "the capture ended";
}

// The line delay (in tenths of a second) follows each line of a plain text send, as the
// far end sees it in the host's time.
TEST_F(TerminalLine, TheLineDelayFollowsEachLineOfASend) {
  openAndConnect();
  answers_.push_back([](HWND box) {
    SetDlgItemText(box, IDC_LINE_DELAY, "5");
    SendMessage(box, WM_COMMAND, IDOK, 0);
  });
  SendMessage(terminal(), WM_COMMAND, CMD_TRANSFER_PREFERENCES, 0);
  {
    std::ofstream out(drive_c() / "lines.txt", std::ios::binary);
    out << "one\r\ntwo\r\nthree\r\n";
  }
  answers_.push_back(chooseProtocol(101));
  answers_.push_back(nameTheFile("C:\\LINES.TXT"));
  frameInput([] { w16_host_key(VK_PRIOR, W16_MOD_CTRL); });
  run(10);
  std::string all;
  std::vector<DWORD> line_times;
  for (const auto& [time, bytes] : far_end_.arrivals) {
    for (char c : bytes) {
      all += c;
      if (c == '\r') line_times.push_back(time);
    }
  }
  EXPECT_EQ(all, "one\r\ntwo\r\nthree\r\n");
  ASSERT_EQ(line_times.size(), 3u);
  for (size_t i = 1; i < line_times.size(); ++i) {
    EXPECT_GE(line_times[i] - line_times[i - 1], 500u) << "line " << i;
    EXPECT_LE(line_times[i] - line_times[i - 1], 800u) << "line " << i;
  }
}

// Remove asks first, then saves the list; when the save fails the old file stays as it was
// and the user is told.
TEST_F(TerminalLine, DialListRemoveWithAFailedSaveKeepsTheOldFile) {
  ASSERT_TRUE(start());
  const std::string data = home_ + "/drive_c/data";
  fs::create_directories(data);
  auto entry = [](const std::string& name) {
    std::string e("\x60\x09\0\0\x08\0\x01\0", 8);
    for (const std::string& t : {name, std::string("555-1212"), std::string(" "), std::string("")}) {
      e += char(t.size());
      e += '\0';
      e += t;
    }
    return e;
  };
  const std::string old_list = std::string("\x02\0", 2) + entry("First") + entry("Second");
  {
    std::ofstream out(data + "/DIAL.DIR", std::ios::binary);
    out << old_list;
  }
  RECT icon;
  GetWindowRect(terminal(), &icon);
  w16_host_double_click((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2, 1);
  w16_host_pump();
  answers_.push_back([](HWND box) {
    SendDlgItemMessage(box, IDC_DIAL_NAMES, LB_SETCURSEL, 1, 0);
    SendMessage(box, WM_COMMAND, IDC_DIAL_NAMES, MAKELONG(GetDlgItem(box, IDC_DIAL_NAMES), LBN_SELCHANGE));
    w16_fail_write(1);
    SendMessage(box, WM_COMMAND, IDC_DIAL_REMOVE, 0);
    SendMessage(box, WM_COMMAND, IDCANCEL, 0);
  });
  answers_.push_back([](HWND) { w16_host_key(VK_RETURN, 0); });  // yes, remove it
  answers_.push_back([](HWND) { w16_host_key(VK_RETURN, 0); });  // the save failed
  frameInput([] { w16_host_key('I', W16_MOD_CTRL | W16_MOD_ALT); });
  w16_fail_write(0);
  ASSERT_GE(boxes_.size(), 3u);
  EXPECT_EQ(boxes_[boxes_.size() - 3], "Dial List");
  EXPECT_EQ(readFile(inFolder(data, "dial.dir")), old_list) << "the old list is kept";
}

// Minimised, the terminal gives the frame back its own menu and accelerators; restored, it
// takes them again.
TEST_F(TerminalLine, AnIconicTerminalHandsTheMenuBack) {
  openAndConnect();
  frame::FrameState& f = frame::state();
  const HMENU own = GetMenu(f.frame_window);
  const HACCEL own_keys = f.current_accel;
  ASSERT_NE(own_keys, f.frame_accel);
  ShowWindow(terminal(), SW_MINIMIZE);
  w16_host_pump();
  EXPECT_NE(GetMenu(f.frame_window), own);
  EXPECT_EQ(f.current_accel, f.frame_accel) << "the frame's own keys";
  ShowWindow(terminal(), SW_RESTORE);
  SendMessage(terminal(), WM_QUERYOPEN, 0, 0);
  w16_host_pump();
  EXPECT_EQ(GetMenu(f.frame_window), own);
  EXPECT_NE(f.current_accel, f.frame_accel);
}


// Send Break holds the line for four ticks: what is typed meanwhile reaches the far end
// only once the break ends.
TEST_F(TerminalLine, ABreakLastsFourTicks) {
  openAndConnect();
  run(2);
  const DWORD start = GetTickCount();
  frameInput([] { w16_host_key('B', W16_MOD_CTRL | W16_MOD_ALT); });
  SetFocus(screen());
  frameInput([] { w16_host_type("x"); });
  run(8);
  ASSERT_EQ(far_end_.arrivals.size(), 1u);
  EXPECT_EQ(far_end_.arrivals[0].second, "x");
  const DWORD held = far_end_.arrivals[0].first - start;
  EXPECT_GE(held, 300u) << "held for the break";
  EXPECT_LE(held, 500u) << "and no longer than four ticks";
}

}  // namespace

namespace {

using namespace terminal_tests;

class TerminalTextCancel : public TerminalLine {};

// The CANCEL strip ends a plain text send after the line being sent and a receive at once;
// the receive keeps what came, as its normal end does.
TEST_F(TerminalTextCancel, TheCancelStripEndsAPlainTextTransferEachWay) {
  openAndConnect();
  answers_.push_back([](HWND box) {
    SetDlgItemText(box, IDC_LINE_DELAY, "2");
    SendMessage(box, WM_COMMAND, IDOK, 0);
  });
  SendMessage(terminal(), WM_COMMAND, CMD_TRANSFER_PREFERENCES, 0);
  {
    std::ofstream out(drive_c() / "many.txt", std::ios::binary);
    for (int i = 0; i < 100; ++i) out << "line " << i << "\r\n";
  }
  // Ten lines in (two seconds at a fifth of a second a line), the strip's CANCEL.
  struct Later {
    static void onClock(DWORD now, DWORD ms, void* data) {
      auto* self = static_cast<Later*>(data);
      FarEnd::onClock(now, ms, &self->far);
      if (!self->sent && now - self->start >= 2000) {
        self->sent = true;
        PostMessage(frame::state().modules.entries[kTerminal].window, WM_COMMAND, CMD_ABORT, 0);
      }
    }
    FarEnd& far;
    DWORD start;
    bool sent = false;
  } later{far_end_, GetTickCount()};
  w16_host_on_clock(Later::onClock, &later);
  answers_.push_back(chooseProtocol(101));
  answers_.push_back(nameTheFile("C:\\MANY.TXT"));
  frameInput([] { w16_host_key(VK_PRIOR, W16_MOD_CTRL); });
  run(5);
  std::string got;
  for (const auto& [time, bytes] : far_end_.arrivals) got += bytes;
  const size_t lines = size_t(std::count(got.begin(), got.end(), '\n'));
  EXPECT_GE(lines, 5u);
  EXPECT_LE(lines, 15u) << "the send stopped at the cancel";
  EXPECT_EQ(got.back(), '\r') << "after a whole line (a line ends at its CR)";
  EXPECT_EQ(GetWindow(screen(), GW_HWNDNEXT), HWND(0)) << "the pane is gone";
  EXPECT_NE(stripItem(CMD_ECHO), HWND(0));

  // A receive: what came before the cancel stays in its file.
  far_end_.to_send = "first part of the text\r\n";
  far_end_.sent = 0;
  later.start = GetTickCount();
  later.sent = false;
  answers_.push_back(chooseProtocol(101));
  answers_.push_back(nameTheFile("C:\\PART.TXT"));
  frameInput([] { w16_host_key(VK_NEXT, W16_MOD_CTRL); });
  run(3);
  EXPECT_EQ(readFile(inFolder(drive_c(), "part.txt")), "first part of the text\r\n");
  EXPECT_EQ(GetWindow(screen(), GW_HWNDNEXT), HWND(0));
  w16_host_on_clock(nullptr, nullptr);
}

}  // namespace
