// Log-on scripts as a user runs them: Log On on a dial-list entry whose script dials a
// fake Hayes modem on the far end of COM1, logs on to a host behind it, asks the user
// through "User Input" and hangs up; the modem answers in the host's own time, before each
// move of the clock, so its guard times are measured as the modem would.
#include "terminal_fixture.h"

#include <poll.h>

#include <algorithm>
#include <cctype>
#include <functional>

namespace {

using namespace terminal_tests;

// A Hayes modem: commands echoed and answered in command mode; after CONNECT the bytes
// go to the host behind it, until "+++" with a second of silence on either side.
class FakeModem {
 public:
  int fd = -1;
  std::vector<std::string> dial_answers;  // one per ATD, then "NO CARRIER"
  std::string commands;                   // every command line taken, each ending in '\n'
  std::string host_received;              // what reached the host while online
  std::function<void(FakeModem&)> on_connect;
  std::function<void(FakeModem&, const std::string&)> on_data;
  bool online = false;
  bool carrier = false;
  int escapes = 0;

  void send(const std::string& bytes) {
    if (fd >= 0 && !bytes.empty()) {
      ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
  }

  static void onClock(DWORD now, DWORD /*ms*/, void* data) { static_cast<FakeModem*>(data)->service(now); }

  void service(DWORD now) {
    if (fd < 0) return;
    char buffer[512];
    pollfd p{fd, POLLIN, 0};
    std::string got;
    while (poll(&p, 1, 3) > 0 && (p.revents & POLLIN)) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, size_t(n));
    }
    for (char c : got) take(c, now);
    if (pluses_ == 3 && now - last_byte_ >= 1000) {
      // The escape: back to command mode, the line kept.
      pluses_ = 0;
      online = false;
      ++escapes;
      send("\r\nOK\r\n");
    }
  }

  void hangUpLine() {
    online = false;
    carrier = false;
    w16_comm_set_carrier(0, 0);
  }

 private:
  void take(char c, DWORD now) {
    const DWORD silence = now - last_byte_;
    last_byte_ = now;
    if (online) {
      if (c == '+' && (pluses_ > 0 ? pluses_ < 3 : silence >= 1000)) {
        ++pluses_;
        return;
      }
      std::string data(size_t(pluses_), '+');
      pluses_ = 0;
      data += c;
      host_received += data;
      if (on_data) on_data(*this, data);
      return;
    }
    send(std::string(1, c));  // echo
    if (c == '\r') {
      handle(line_);
      line_.clear();
    } else if (c != '\n') {
      line_ += char(std::toupper(static_cast<unsigned char>(c)));
    }
  }

  void handle(const std::string& command) {
    if (command.empty()) return;
    commands += command + "\n";
    if (command.rfind("ATD", 0) == 0) {
      std::string answer = "NO CARRIER";
      if (!dial_answers.empty()) {
        answer = dial_answers.front();
        dial_answers.erase(dial_answers.begin());
      }
      send("\r\n" + answer + "\r\n");
      if (answer.rfind("CONNECT", 0) == 0) {
        online = carrier = true;
        w16_comm_set_carrier(0, 1);
        if (on_connect) on_connect(*this);
      }
    } else if (command.rfind("ATH", 0) == 0) {
      hangUpLine();
      send("\r\nOK\r\n");
    } else if (command == "AT" || command == "ATZ" || command.rfind("ATE", 0) == 0) {
      send("\r\nOK\r\n");
    } else {
      send("\r\nERROR\r\n");
    }
  }

  std::string line_;
  DWORD last_byte_ = 0;
  int pluses_ = 0;
};

std::string dialEntry(const std::string& name, const std::string& phone, const std::string& user,
                      const std::string& script) {
  std::string e("\x60\x09\0\0\x08\0\x01\0", 8);  // 2400 baud, no parity, 8 data bits, 1 stop bit
  for (const std::string& t : {name, phone, user, script}) {
    e += char(t.size());
    e += '\0';
    e += t;
  }
  return e;
}

class TerminalScripts : public TerminalSuite {
 protected:
  void TearDown() override {
    w16_host_on_clock(nullptr, nullptr);
    w16_comm_set_carrier(0, -1);
    TerminalSuite::TearDown();
  }

  // The terminal open and connected, the modem on the far end, and a dial list whose one
  // entry runs the script.
  void setUpWith(const std::string& script) {
    ASSERT_TRUE(start());
    const std::string data = home_ + "/drive_c/data";
    fs::create_directories(data);
    {
      std::ofstream out(home_ + "/drive_c/logon.scr", std::ios::binary);
      out << script;
      std::ofstream dir(data + "/DIAL.DIR", std::ios::binary);
      dir << std::string("\x01\0", 2) << dialEntry("Host", "555-1212", "joe", "C:\\LOGON.SCR");
    }
    RECT icon;
    GetWindowRect(terminal(), &icon);
    w16_host_double_click((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2, 1);
    w16_host_pump();
    frameInput([] { w16_host_key('N', W16_MOD_CTRL | W16_MOD_ALT); });
    far_ = openRaw(link_);
    ASSERT_GE(far_, 0);
    modem_.fd = far_;
    w16_host_on_clock(FakeModem::onClock, &modem_);
  }

  void logOn() {
    answers_.push_back([](HWND) { w16_host_key(VK_RETURN, 0); });
    frameInput([] { w16_host_key('L', W16_MOD_CTRL | W16_MOD_ALT); });
  }

  HWND scriptPane() {
    for (HWND child = GetWindow(terminal(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (className(child) == "scriptMsgWnd") return child;
    return 0;
  }

  // Virtual time until the script has ended (its pane gone), at most `seconds`.
  bool runScript(int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
      w16_host_advance_time(100);
      w16_host_pump();
      if (!scriptPane()) return true;
    }
    return false;
  }

  FakeModem modem_;
};

// A log-on that redials while the line is busy, counting its tries, then waits for the
// host's prompt (written in lower case, matched upper-cased), answers with the user ID and
// with what the user types in "User Input", shows a message and ends.
TEST_F(TerminalScripts, ALogOnRedialsOnBusyAndAnswersTheHost) {
  setUpWith(
      "* dial until the line is free, three tries at most\r\n"
      "SETTRIES 0\r\n"
      "-LABEL 1\r\n"
      "FLUSH\r\n"
      "XMIT ATDT~FONE\\13\r\n"
      "MATCHSTR 1 2 CONNECT\r\n"
      "MATCHSTR 2 3 BUSY\r\n"
      "WAIT 300\r\n"
      "JUMP 1\r\n"
      "-LABEL 3\r\n"
      "INCTRIES\r\n"
      "IFTRIES 3 9\r\n"
      "JUMP 1\r\n"
      "! connected\r\n"
      "-LABEL 2\r\n"
      "MATCHSTR 1 4 login:\r\n"
      "WAIT 100\r\n"
      "JUMP 9\r\n"
      "-LABEL 4\r\n"
      "XMIT ~USR1\\13\r\n"
      "GETSTR 1 Password?\r\n"
      "XMIT ~STR1\\13\r\n"
      "DSPLYMSG Logged on as ~USR1\r\n"
      "EXIT 0\r\n"
      "-LABEL 9\r\n"
      "HANGUP\r\n"
      "EXIT 1\r\n");
  modem_.dial_answers = {"BUSY", "BUSY", "CONNECT 2400"};
  modem_.on_connect = [](FakeModem& m) { m.send("Welcome\r\nLOGIN: "); };
  std::string prompt;
  logOn();
  answers_.push_back([&prompt](HWND box) {
    prompt = windowText(GetDlgItem(box, IDC_USER_PROMPT));
    w16_host_type("secret");
    w16_host_key(VK_RETURN, 0);
  });
  ASSERT_NE(scriptPane(), HWND(0)) << "the script pane is shown while it runs";
  EXPECT_EQ(stripItem(CMD_ECHO), HWND(0)) << "the CANCEL strip replaces the main strip";
  EXPECT_TRUE(runScript(60));
  EXPECT_EQ(modem_.commands, "ATDT555-1212\nATDT555-1212\nATDT555-1212\n");
  // The user ID goes as the dial list has it; the typed answer is upper-cased.
  EXPECT_EQ(modem_.host_received, "joe\rSECRET\r");
  EXPECT_EQ(prompt, "PASSWORD?");
  EXPECT_TRUE(modem_.carrier) << "the line stays up after a log-on";
  EXPECT_NE(stripItem(CMD_ECHO), HWND(0)) << "the main strip is back";
  EXPECT_NE(copiedScreen().find("Welcome"), std::string::npos) << "the host's text showed";
}

// Each case: a script, the modem's answers to its dials, what the modem took as commands
// and what reached the host; the modem's own error and no-carrier answers, its escape
// with its guard times, counters and labels, and the edge cases of reading.
TEST_F(TerminalScripts, ScriptsAgainstTheModem) {
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> answers;
    std::string commands, host;
    bool carrier_after;
    int escapes;
    bool ends = true;  // false: it idles at its end until stopped
  };
  const std::vector<Case> cases = {
      {"ERROR and NO CARRIER are matched",
       "XMIT ATQ9\\13\r\nMATCHSTR 1 5 ERROR\r\nWAIT 50\r\nEXIT 1\r\n-LABEL 5\r\nXMIT ATDT1\\13\r\n"
       "MATCHSTR 1 6 NO CARRIER\r\nWAIT 50\r\nEXIT 1\r\n-LABEL 6\r\nXMIT AT\\13\r\nEXIT 0\r\n",
       {}, "ATQ9\nATDT1\nAT\n", "", false, 0},
      {"HANGUP leaves the modem on hook",
       "XMIT ATDT~FONE\\13\r\nMATCHSTR 1 2 CONNECT\r\nWAIT 50\r\nEXIT 1\r\n-LABEL 2\r\nXMIT hello\r\nWAIT 15\r\nHANGUP\r\n"
       "WAIT 20\r\nEXIT 0\r\n",
       {"CONNECT 2400"}, "ATDT555-1212\nATH\n", "HELLO", false, 1},
      {"counters, IFEQ and JSR",
       "SETCOUNTA 2\r\nINCCOUNTA\r\nIFEQ A 3 7\r\nXMIT ATX\\13\r\n-LABEL 7\r\nJSR 8\r\nIFNE B 1 9\r\n"
       "XMIT ATE0\\13\r\nEXIT 0\r\n-LABEL 8\r\nINCCOUNTB\r\nRETURN\r\n-LABEL 9\r\nXMIT ATX\\13\r\nEXIT 1\r\n",
       {}, "ATE0\n", "", false, 0},
      {"skipped lines and the end of reading",
       "! a note\r\n* another\r\n\r\n\rXMIT ATX\\13\r\nXMIT AT\\13\r\n\x1aXMIT ATX\\13\r\n", {}, "AT\n", "",
       false, 0, false},
      {"an unknown keyword ends the script", "XMIT AT\\13\r\nDIALL 5\r\nXMIT ATX\\13\r\n", {}, "AT\n", "", false, 0},
      {"RETURN on an empty stack ends it", "RETURN\r\nXMIT ATX\\13\r\n", {}, "", "", false, 0},
      {"JSR ten deep ends it",
       "-LABEL 1\r\nINCCOUNTA\r\nIFCOUNTA 12 2\r\nJSR 1\r\n-LABEL 2\r\nXMIT ATX\\13\r\n", {}, "", "", false, 0},
  };
  setUpWith(cases[0].script);
  for (const Case& c : cases) {
    {
      std::ofstream out(home_ + "/drive_c/logon.scr", std::ios::binary | std::ios::trunc);
      out << c.script;
    }
    modem_.dial_answers = c.answers;
    modem_.commands.clear();
    modem_.host_received.clear();
    modem_.escapes = 0;
    logOn();
    if (c.ends) {
      EXPECT_TRUE(runScript(30)) << c.what;
    } else {
      EXPECT_FALSE(runScript(3)) << c.what << ": still testing its match strings";
      SetFocus(screen());
      frameInput([] { w16_host_key('N', W16_MOD_CTRL); });
      EXPECT_TRUE(runScript(2)) << c.what;
    }
    // The last script line may still be on its way.
    for (int i = 0; i < 5; ++i) {
      w16_host_advance_time(100);
      w16_host_pump();
    }
    EXPECT_EQ(modem_.commands, c.commands) << c.what;
    EXPECT_EQ(modem_.host_received, c.host) << c.what;
    EXPECT_EQ(modem_.carrier, c.carrier_after) << c.what;
    EXPECT_EQ(modem_.escapes, c.escapes) << c.what << ": the escape needs its silence before and after";
    modem_.hangUpLine();
  }
}

// A script that waits is stopped by Ctrl+N, which is not sent, or by the CANCEL strip,
// which says so naming the script; the menu's Hangup escapes only after the guard time.
TEST_F(TerminalScripts, CtrlNAndCancelStopAScriptAndHangupEscapes) {
  setUpWith("XMIT AT\\13\r\nWAIT 600\r\nXMIT ATX\\13\r\n");
  logOn();
  for (int i = 0; i < 10; ++i) {
    w16_host_advance_time(100);
    w16_host_pump();
  }
  ASSERT_NE(scriptPane(), HWND(0));
  SetFocus(screen());
  frameInput([] { w16_host_key('N', W16_MOD_CTRL); });
  EXPECT_TRUE(runScript(2)) << "Ctrl+N stopped the script";
  EXPECT_EQ(modem_.commands, "AT\n") << "and was not sent";

  std::string told;
  logOn();
  for (int i = 0; i < 10; ++i) {
    w16_host_advance_time(100);
    w16_host_pump();
  }
  ASSERT_NE(scriptPane(), HWND(0));
  answers_.push_back([&told](HWND box) {
    for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT))
      if (windowText(item).find("Aborted") != std::string::npos) told = windowText(item);
    w16_host_key(VK_RETURN, 0);
  });
  ASSERT_NE(stripItem(CMD_ABORT), HWND(0)) << "the CANCEL strip";
  SendMessage(terminal(), WM_COMMAND, CMD_ABORT, 0);
  EXPECT_EQ(boxes_.back(), "Terminal");
  EXPECT_EQ(told, "Script 'C:\\LOGON.SCR' Aborted.  Use 'HANGUP' to disconnect line.");
  EXPECT_TRUE(runScript(2));
  EXPECT_EQ(modem_.commands, "AT\nAT\n");

  // Online, the menu's Hangup: the escape, then ATH, and the modem is on hook.
  modem_.dial_answers = {"CONNECT 2400"};
  SetFocus(screen());
  frameInput([] { w16_host_type("ATDT5\r"); });
  for (int i = 0; i < 5; ++i) {
    w16_host_advance_time(100);
    w16_host_pump();
  }
  ASSERT_TRUE(modem_.online);
  for (int i = 0; i < 12; ++i) {
    w16_host_advance_time(100);
    w16_host_pump();
  }
  frameInput([] { w16_host_key('H', W16_MOD_CTRL | W16_MOD_ALT); });
  for (int i = 0; i < 12; ++i) {
    w16_host_advance_time(100);
    w16_host_pump();
  }
  EXPECT_EQ(modem_.escapes, 1);
  EXPECT_FALSE(modem_.carrier) << "on hook";
  EXPECT_EQ(modem_.commands, "AT\nAT\nATDT5\nATH\n");
}

}  // namespace
