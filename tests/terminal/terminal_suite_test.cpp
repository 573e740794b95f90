// The terminal as a user meets it in the suite: the installed settings file, every
// library the build made, the real frame headless, keys injected through the host, and
// the far end of COM1 (a pseudo-terminal of the layer) held by the test.
#include "terminal_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace terminal_tests;

TEST_F(TerminalSuite, OpensConnectsShowsTextSendsKeysAndSavesItsSettings) {
  ASSERT_TRUE(start());
  RECT icon;
  GetWindowRect(terminal(), &icon);
  w16_host_double_click((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2, 1);
  w16_host_pump();
  ASSERT_EQ(className(terminal()), "Terminal");
  EXPECT_EQ(windowText(terminal()), "Terminal");
  ASSERT_EQ(className(screen()), "ttyWnd");

  struct HelpCase {
    WPARAM kind;
    LPARAM context;
  };
  for (HelpCase c : {HelpCase{1, 6003}, {2, 6002}, {3, 6000}, {4, 6000}, {5, 6000}, {6, 6000}})
    EXPECT_EQ(sendApp(AM_HELPCONTEXT, c.kind, 0), c.context) << "kind " << c.kind;

  // Disconnected: the line's strip items are greyed.
  ASSERT_NE(stripItem(CMD_ECHO), HWND(0));
  EXPECT_FALSE(IsWindowEnabled(stripItem(CMD_ECHO)));
  EXPECT_FALSE(IsWindowEnabled(stripItem(CMD_DIAL)));
  EXPECT_TRUE(IsWindowEnabled(stripItem(CMD_MODEM_SETTINGS)));

  frameInput([] { w16_host_key('N', W16_MOD_CTRL | W16_MOD_ALT); });
  far_ = openRaw(link_);
  ASSERT_GE(far_, 0) << "the port was not opened; boxes: " << (boxes_.empty() ? "" : boxes_.back());
  EXPECT_TRUE(IsWindowEnabled(stripItem(CMD_ECHO)));
  EXPECT_TRUE(IsWindowEnabled(stripItem(CMD_HANGUP)));

  writeFar("hello from the far end\r\nsecond line\r\n\033[2;5Hmoved");
  ticks(3);
  const std::string shown = copiedScreen();
  EXPECT_NE(shown.find("hello from the far end"), std::string::npos) << shown;
  EXPECT_NE(shown.find("second line"), std::string::npos) << shown;
  EXPECT_NE(shown.find("    moved"), std::string::npos) << "row 2, column 5: " << shown;

  // Keys reach the far end: ANSI arrows, a typed line.
  SetFocus(screen());
  w16_host_type("ls");
  w16_host_key(VK_RETURN, 0);
  w16_host_key(VK_UP, 0);
  EXPECT_EQ(readFar(6), "ls\r\033[A");

  // Terminal Setup, by keys: TTY sends no arrows.
  answers_.push_back([](HWND) {
    w16_host_key('T', W16_MOD_ALT);
    w16_host_key(VK_RETURN, 0);
  });
  frameInput([] { w16_host_key('T', W16_MOD_CTRL | W16_MOD_ALT); });
  SetFocus(screen());
  w16_host_key(VK_UP, 0);
  w16_host_type("x");
  EXPECT_EQ(readFar(1), "x");

  // Communications Settings: Save Settings writes the [Terminal] section and the dialog
  // stays open until Escape.
  answers_.push_back([](HWND) {
    w16_host_key('V', W16_MOD_ALT);
    w16_host_key(VK_ESCAPE, 0);
  });
  frameInput([] { w16_host_key('M', W16_MOD_CTRL | W16_MOD_ALT); });
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_.back(), "Communications Settings");
  EXPECT_EQ(section(dir_ + "/kaveldor.ini", "Terminal"),
            "Default=COM1:24,N,8,1\nDuplex=Full\nCommRcvLFAdd=0\nCommRcvLFStrip=0\nCommXmitLFAdd=0\n"
            "CommXmitLFStrip=0\nXon/Xoff=F\n");
  // Saving kept the line open.
  w16_host_type("y");
  EXPECT_EQ(readFar(1), "y");

  // Closing the window while connected disconnects and leaves an icon; the module still
  // agrees to close.
  SendMessage(terminal(), WM_CLOSE, 0, 0);
  w16_host_pump();
  EXPECT_TRUE(IsIconic(terminal()));
  EXPECT_EQ(sendApp(AM_QUERYCLOSE, 0, 0), 1);
}

// The far end plays a Hayes modem: the Dial dialog's number is dialled, the modem's
// answer shows, Hangup sends the escape and ATH; the dial list starts with its default
// entry and New adds the next; a capture is saved under the chosen name.
TEST_F(TerminalSuite, DialsHangsUpKeepsTheDialListAndCaptures) {
  ASSERT_TRUE(start());
  RECT icon;
  GetWindowRect(terminal(), &icon);
  w16_host_double_click((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2, 1);
  w16_host_pump();
  ASSERT_EQ(className(terminal()), "Terminal");
  frameInput([] { w16_host_key('N', W16_MOD_CTRL | W16_MOD_ALT); });
  far_ = openRaw(link_);
  ASSERT_GE(far_, 0);

  answers_.push_back([](HWND) {
    w16_host_type("555-1212");
    w16_host_key(VK_RETURN, 0);
  });
  frameInput([] { w16_host_key('D', W16_MOD_CTRL | W16_MOD_ALT); });
  EXPECT_EQ(boxes_.back(), "Dial");
  EXPECT_EQ(readFar(13), "ATDT555-1212\r");
  writeFar("ATDT555-1212\r\r\nCONNECT 2400\r\n");
  ticks(3);
  EXPECT_NE(copiedScreen().find("CONNECT 2400"), std::string::npos);

  frameInput([] { w16_host_key('H', W16_MOD_CTRL | W16_MOD_ALT); });
  EXPECT_EQ(readFar(7), "+++ATH\r");

  // No DIAL.DIR yet: the default entry; New adds "New Entry 1" and saves the list.
  answers_.push_back([](HWND) {
    w16_host_key('N', W16_MOD_ALT);
    w16_host_key('Q', W16_MOD_ALT);
  });
  frameInput([] { w16_host_key('I', W16_MOD_CTRL | W16_MOD_ALT); });
  EXPECT_EQ(boxes_.back(), "Dial List");
  std::string dial_dir;
  for (const auto& e : fs::recursive_directory_iterator(home_ + "/drive_c"))
    if (lstrcmpi(e.path().filename().c_str(), "DIAL.DIR") == 0) dial_dir = e.path().string();
  ASSERT_FALSE(dial_dir.empty());
  std::ifstream in(dial_dir, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The default entry's script is one blank; a new one has none.
  auto entry = [](const std::string& name, const std::string& script) {
    std::string e("\x60\x09\0\0\x08\0\x01\0", 8);
    for (const std::string& t : {name, std::string("555-1212"), std::string(" "), script}) {
      e += char(t.size());
      e += '\0';
      e += t;
    }
    return e;
  };
  EXPECT_EQ(bytes, std::string("\x02\0", 2) + entry("New Entry", " ") + entry("New Entry 1", ""));

  // Capture: what the far end sends goes to the chosen file.
  frameInput([] { w16_host_key('C', W16_MOD_CTRL | W16_MOD_ALT); });
  writeFar("captured line\r\n");
  ticks(3);
  const std::string target = home_ + "/drive_c/session.txt";
  answers_.push_back([](HWND box) {
    for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT))
      if (lstrcmpi(className(item).c_str(), "edit") == 0) SetWindowText(item, "C:\\SESSION.TXT");
    SendMessage(box, WM_COMMAND, IDOK, 0);
  });
  frameInput([] { w16_host_key('C', W16_MOD_CTRL | W16_MOD_ALT); });
  std::string saved;
  for (const auto& e : fs::directory_iterator(home_ + "/drive_c"))
    if (lstrcmpi(e.path().filename().c_str(), "SESSION.TXT") == 0) {
      std::ifstream f(e.path(), std::ios::binary);
      saved.assign((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
  EXPECT_EQ(saved, "captured line\r\n");
}

// Plain text both ways: a file sent line by line, what the host sends written to a file
// (more than the transfer's buffer holds at once), the clipboard sent by Paste to Modem,
// and a disconnect in the middle of a receive, after which the module may close.
TEST_F(TerminalSuite, SendsAndReceivesPlainTextAndPastesToTheModem) {
  ASSERT_TRUE(start());
  RECT icon;
  GetWindowRect(terminal(), &icon);
  w16_host_double_click((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2, 1);
  w16_host_pump();
  frameInput([] { w16_host_key('N', W16_MOD_CTRL | W16_MOD_ALT); });
  far_ = openRaw(link_);
  ASSERT_GE(far_, 0);

  const std::string drive_c = home_ + "/drive_c";
  {
    std::ofstream out(drive_c + "/send.txt", std::ios::binary);
    out << "line one\r\nline two\r\n";
  }
  auto nameTheFile = [](const char* name) {
    return [name](HWND box) {
      for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT))
        if (lstrcmpi(className(item).c_str(), "edit") == 0) SetWindowText(item, name);
      SendMessage(box, WM_COMMAND, IDOK, 0);
    };
  };
  answers_.push_back([](HWND) {
    w16_host_key(VK_HOME, 0);
    w16_host_key(VK_RETURN, 0);
  });
  answers_.push_back(nameTheFile("C:\\SEND.TXT"));
  frameInput([] { w16_host_key(VK_PRIOR, W16_MOD_CTRL); });
  ASSERT_GE(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[boxes_.size() - 2], "Send File");
  EXPECT_EQ(readFar(20), "line one\r\nline two\r\n");
  ticks(2);
  EXPECT_NE(stripItem(CMD_ECHO), HWND(0)) << "the main strip is back after the send";

  // The host's text is queued before the receive starts; 1500 bytes pass through the
  // 138-byte buffer whole.
  std::string sent;
  for (int i = 0; i < 50; ++i) sent += "received line " + std::to_string(100 + i) + " of fifty.\r\n";
  sent.resize(1500, '.');
  answers_.push_back([](HWND) { w16_host_key(VK_RETURN, 0); });
  answers_.push_back([this, sent, nameTheFile](HWND box) {
    writeFar(sent);
    nameTheFile("C:\\RECV.TXT")(box);
  });
  frameInput([] { w16_host_key(VK_NEXT, W16_MOD_CTRL); });
  ticks(2);
  std::ifstream in(drive_c + "/recv.txt", std::ios::binary);
  const std::string received((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(received.size(), sent.size());
  EXPECT_EQ(received, sent);
  EXPECT_EQ(sendApp(AM_QUERYCLOSE + 0, 0, 0) == 1 ? 1 : 0, 1) << "the receive has ended";

  // Paste to Modem: the clipboard's text goes out and the clipboard is free meanwhile.
  // (The close answer above disconnected; connect again: a new pseudo-terminal.)
  frameInput([] { w16_host_key('N', W16_MOD_CTRL | W16_MOD_ALT); });
  close(far_);
  far_ = openRaw(link_);
  ASSERT_GE(far_, 0);
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
  std::strcpy(static_cast<char*>(GlobalLock(block)), "pasted\r");
  GlobalUnlock(block);
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
  SendMessage(terminal(), WM_COMMAND, CMD_PASTE, 0);
  EXPECT_EQ(readFar(7), "pasted\r");
  EXPECT_TRUE(OpenClipboard(0));
  CloseClipboard();

  // A disconnect in the middle of a receive ends it at once: no pane, the main strip, and
  // the module agrees to close.
  answers_.push_back([](HWND) { w16_host_key(VK_RETURN, 0); });
  answers_.push_back([this, nameTheFile](HWND box) {
    PostMessage(terminal(), WM_COMMAND, CMD_CONNECT, 0);
    nameTheFile("C:\\CUT.TXT")(box);
  });
  frameInput([] { w16_host_key(VK_NEXT, W16_MOD_CTRL); });
  EXPECT_EQ(GetWindow(terminal(), GW_CHILD), screen()) << "only the screen is left";
  EXPECT_EQ(GetWindow(screen(), GW_HWNDNEXT), HWND(0));
  EXPECT_NE(stripItem(CMD_ECHO), HWND(0));
  EXPECT_EQ(sendApp(AM_QUERYCLOSE, 0, 0), 1);
}

// The keys as the far end reads them, under each emulation and with the line-feed and
// duplex options.
TEST_F(TerminalSuite, KeysReachTheFarEndAsEachEmulationSendsThem) {
  ASSERT_TRUE(start());
  RECT icon;
  GetWindowRect(terminal(), &icon);
  w16_host_double_click((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2, 1);
  w16_host_pump();
  frameInput([] { w16_host_key('N', W16_MOD_CTRL | W16_MOD_ALT); });
  far_ = openRaw(link_);
  ASSERT_GE(far_, 0);

  struct Key {
    UINT vk, modifiers;
  };
  struct Case {
    char emulation;  // the radio's mnemonic in Terminal Setup
    std::vector<Key> keys;
    std::string sent;
  };
  const std::vector<Case> cases = {
      {'A', {{VK_BACK, 0}, {VK_UP, 0}, {VK_LEFT, 0}, {'1', W16_MOD_ALT}}, "\b\033[A\033[D"},
      {'T', {{VK_BACK, 0}, {VK_UP, 0}, {VK_DOWN, 0}, {'Z', W16_MOD_SHIFT}}, "\bZ"},
      {'V',
       {{VK_BACK, 0}, {VK_RIGHT, 0}, {VK_DOWN, 0}, {'1', W16_MOD_ALT}, {'0', W16_MOD_ALT},
        {'1', W16_MOD_CTRL | W16_MOD_ALT}, {'8', W16_MOD_CTRL | W16_MOD_ALT}},
       "\x7f\033[C\033[B\033Oq\033Op\033OP\033OM"},
  };
  for (const Case& c : cases) {
    answers_.push_back([e = c.emulation](HWND) {
      w16_host_key(UINT(e), W16_MOD_ALT);
      w16_host_key(VK_RETURN, 0);
    });
    frameInput([] { w16_host_key('T', W16_MOD_CTRL | W16_MOD_ALT); });
    SetFocus(screen());
    frameInput([&] {
      for (const Key& k : c.keys) w16_host_key(k.vk, k.modifiers);
    });
    EXPECT_EQ(readFar(c.sent.size()), c.sent) << "emulation " << c.emulation;
  }

  // Transmit "Add Linefeeds": a typed CR goes out with a line feed.
  answers_.push_back([](HWND) {
    w16_host_key('D', W16_MOD_ALT);
    w16_host_key(VK_RETURN, 0);
  });
  frameInput([] { w16_host_key('M', W16_MOD_CTRL | W16_MOD_ALT); });
  SetFocus(screen());
  frameInput([] { w16_host_key(VK_RETURN, 0); });
  EXPECT_EQ(readFar(2), "\r\n");

  // Half duplex (the Echo button): what is typed also shows on the screen.
  SendMessage(terminal(), WM_COMMAND, CMD_ECHO, 0);
  SetFocus(screen());
  frameInput([] { w16_host_type("echoed"); });
  EXPECT_EQ(readFar(6), "echoed");
  EXPECT_NE(copiedScreen().find("echoed"), std::string::npos);
}

}  // namespace

namespace {

using namespace terminal_tests;

// A selection dragged above the window scrolls it back a line at each move and while the
// mouse rests there, so lines long gone from the screen can be copied.
TEST_F(TerminalSuite, ASelectionDraggedOutOfTheWindowScrollsIt) {
  ASSERT_TRUE(start());
  RECT icon;
  GetWindowRect(terminal(), &icon);
  w16_host_double_click((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2, 1);
  w16_host_pump();
  frameInput([] { w16_host_key('N', W16_MOD_CTRL | W16_MOD_ALT); });
  far_ = openRaw(link_);
  ASSERT_GE(far_, 0);
  std::string lines;
  for (int i = 10; i < 70; ++i) lines += "line " + std::to_string(i) + "\r\n";
  writeFar(lines);
  ticks(3);
  RECT r;
  GetWindowRect(screen(), &r);
  w16_host_mouse_button(r.left + 10, r.bottom - 30, 1, 1);
  w16_host_mouse_move(r.left + 10, r.top - 5);
  w16_host_pump();
  // Two seconds above the window: twenty lines more.
  for (int i = 0; i < 20; ++i) {
    w16_host_advance_time(100);
    w16_host_pump();
  }
  w16_host_mouse_button(r.left + 10, r.top - 5, 1, 0);
  w16_host_pump();
  SendMessage(terminal(), WM_COMMAND, CMD_COPY, 0);
  std::string text;
  if (OpenClipboard(0)) {
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
      text = static_cast<const char*>(GlobalLock(h));
      GlobalUnlock(h);
    }
    CloseClipboard();
  }
  EXPECT_NE(text.find("line 30"), std::string::npos) << "a line scrolled off the screen is in the selection";
  EXPECT_NE(text.find("line 60"), std::string::npos);
}

}  // namespace
