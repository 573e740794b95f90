/*
 * Runs short scripts through Script and checks what they send, show and count and the state they
 * end in. ScriptRun plays the host: go() builds a Script on its callbacks, steps it on a simulated
 * clock and copies the results out before the Script is destroyed. Answers of the far end are fed
 * to matchByte from inside the write callback, so Script receives bytes while its own step is
 * still running.
 */
#include "script_language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kvterm;

// A script with a scripted far end: `replies` maps a text the script sends to the bytes
// the host answers with.
struct ScriptRun {
  std::string sent;
  std::vector<std::string> shown;
  std::vector<std::string> ports;
  uint32_t ms = 0;
  std::vector<std::pair<std::string, std::string>> replies;
  std::string answer = "secret";
  // Set while go() is stepping and null otherwise; the write callback needs it to deliver replies.
  Script* script = nullptr;

  // The callbacks capture this, so the ScriptRun must stay alive and in place as long as a Script
  // uses them.
  ScriptHost host() {
    ScriptHost h;
    // A reply is triggered when one write equals its text exactly, so a command sent in two pieces
    // would get no answer.
    h.write = [this](const std::string& b) {
      sent += b;
      for (auto& [when, reply] : replies)
        if (b == when)
          for (char c : reply) script->matchByte(uint8_t(c));
    };
    h.apply_port = [this](int r, int p, int d, int s) {
      ports.push_back(std::to_string(r) + "," + std::to_string(p) + "," + std::to_string(d) + "," + std::to_string(s));
    };
    h.ask = [this](const std::string& prompt) {
      shown.push_back("ask:" + prompt);
      return answer;
    };
    h.show = [this](const std::string& t) { shown.push_back(t); };
    h.milliseconds = [this] { return ms; };
    // Moves the simulated clock forward and does not sleep, so long pauses cost no real time.
    h.pause = [this](uint32_t wait) {
      ms += wait;
      return true;
    };
    return h;
  }
  // Runs up to `ticks` steps, 100 ms each; the steps taken.
  int go(const std::string& text, int ticks = 500) {
    // The scripts start from 2400 baud, parity 0, 8 data bits and 1 stop bit; ~BAUD, ~FONE and
    // ~USR1 in the table show these arguments again.
    Script s(std::vector<uint8_t>(text.begin(), text.end()), host(), 2400, 0, 8, 1, "555-0101", "guest");
    script = &s;
    int i = 0;
    // The limit ends scripts that idle in Running and would step forever. The call that returns
    // false is not counted.
    while (i < ticks && s.step()) {
      ++i;
      ms += 100;
    }
    state = s.state();
    a = s.counterA();
    tries = s.tries();
    result = s.result();
    reg1 = s.reg(1);
    // s is destroyed on return, so the pointer must not outlive this call.
    script = nullptr;
    return i;
  }
  Script::State state{};
  int a = 0, tries = 0, result = 0;
  std::string reg1;
};

TEST(ScriptLanguage, Scripts) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::pair<std::string, std::string>> replies;
    std::string sent;
    Script::State state;
  };
  // Script text goes out in upper case, while the value put in for ~USR1 keeps its case: "guest".
  // A backslash and a number send that byte: \13 is CR, and \-65 is 256 - 65 = 191. The cases that
  // expect Running have run out of lines without an EXIT and idle until the step limit.
  const Case cases[] = {
      {"XMIT with substitution", "XMIT ATDT~FONE\\13\nEXIT 0\n", {}, "ATDT555-0101\r", Script::State::Finished},
      {"a backslash before no digit stays", "XMIT a\\b\\-x\\-65\nEXIT 0\n", {}, std::string("A\\B\\-X") + char(191), Script::State::Finished},
      {"tilde with fewer than four left stands", "XMIT ~US\nEXIT 0\n", {}, "~US", Script::State::Finished},
      {"an unknown tilde name gives a tilde", "XMIT [~ABCD]~BAUD~USR1\nEXIT 0\n", {}, "[~]2400guest", Script::State::Finished},
      {"skipped lines and CR-LF", "! comment\r\n* star\r\n\r\n\nXMIT hi\r\nEXIT 1\r\n", {}, "HI", Script::State::Finished},
      {"Ctrl+Z ends the reading", "XMIT a\n\x1A\nXMIT b\n", {}, "A", Script::State::Running},
      {"an unknown keyword ends the script", "XMIT a\nFROB 1\nXMIT b\n", {}, "A", Script::State::Finished},
      {"a keyword alone has an empty text", "XMIT\nEXIT 0\n", {}, "", Script::State::Finished},
      {"jump forward and back", "JUMP 20\n-LABEL 10\nXMIT ten\nEXIT 0\n-LABEL 20\nXMIT twenty\nJUMP 10\n", {}, "TWENTYTEN", Script::State::Finished},
      {"a missing label idles at the end", "JUMP 99\nXMIT never\n", {}, "", Script::State::Running},
      {"IFEQ A 3 20", "SETCOUNTA 3\nIFEQ A 3 20\nXMIT no\n-LABEL 20\nXMIT yes\nEXIT 0\n", {}, "YES", Script::State::Finished},
      {"IFEQ C does nothing", "SETCOUNTA 3\nIFEQ C 3 20\nXMIT no\n-LABEL 20\nXMIT yes\nEXIT 0\n", {}, "NOYES", Script::State::Finished},
      {"IFNE", "IFNE A 3 20\nXMIT no\n-LABEL 20\nXMIT yes\nEXIT 0\n", {}, "YES", Script::State::Finished},
      {"MATCHSTR in lower case matches upper case", "MATCHSTR 1 10 login:\nXMIT hello\\13\nWAIT 50\nEXIT 5\n-LABEL 10\nXMIT ~USR1\\13\nEXIT 0\n",
       {{"HELLO\r", "Welcome\r\nLOGIN: "}}, "HELLO\rguest\r", Script::State::Finished},
      {"after the last line the match still jumps", "MATCHSTR 1 10 OK\nXMIT AT\\13\n", {{"AT\r", "\r\nOK\r\n"}}, "AT\r", Script::State::Running},
      {"MATCHSTR 17 is ignored", "MATCHSTR 17 10 OK\nXMIT AT\nEXIT 0\n", {}, "AT", Script::State::Finished},
      {"RETURN on an empty stack ends", "RETURN\nXMIT x\n", {}, "", Script::State::Finished},
      {"JSR and RETURN", "JSR 5\nXMIT back\nEXIT 0\n-LABEL 5\nXMIT sub\nRETURN\n", {}, "SUBBACK", Script::State::Finished},
      {"HANGUP", "HANGUP\nEXIT 0\n", {}, "+++ATH\r\n", Script::State::Finished},
      {"redial on BUSY with INCTRIES and IFTRIES",
       "-LABEL 1\nIFTRIES 3 9\nINCTRIES\nMATCHSTR 1 1 BUSY\nMATCHSTR 2 2 CONNECT\nXMIT ATDT~FONE\\13\nWAIT 100\nJUMP 1\n-LABEL 2\nEXIT 0\n-LABEL 9\nEXIT -10050\n",
       {{"ATDT555-0101\r", "BUSY\r\n"}}, "ATDT555-0101\rATDT555-0101\rATDT555-0101\r", Script::State::Finished},
  };
  for (const Case& c : cases) {
    // A new run for each case, so counters, clock and sent text start from zero. In the redial
    // case IFTRIES is tested before INCTRIES: it dials at tries 0, 1 and 2 and leaves at 3, hence
    // three ATDT lines.
    ScriptRun run;
    run.replies = c.replies;
    run.go(c.script);
    EXPECT_EQ(run.sent, c.sent) << c.name;
    EXPECT_EQ(run.state, c.state) << c.name;
  }
}

TEST(ScriptLanguage, CountersResultsAndPort) {
  ScriptRun run;
  run.go("SERRESET 9600 99 7 2\nSETCOUNTA 5\nDECCOUNTA\nINCTRIES\nGETSTR 1 Password?\nEXIT -10050\n");
  // The starting settings are applied without a script line asking for them. Parity 99 from
  // SERRESET reaches the port as 0.
  EXPECT_EQ(run.ports, (std::vector<std::string>{"2400,0,8,1", "9600,0,7,2"}));
  EXPECT_EQ(run.a, 4);
  EXPECT_EQ(run.tries, 1);
  // The host answered "secret"; the register holds it in upper case.
  EXPECT_EQ(run.reg1, "SECRET");
  EXPECT_EQ(run.shown, (std::vector<std::string>{"ask:PASSWORD?"}));
  // EXIT does not hand every number through unchanged: -10050 comes back as -10003.
  EXPECT_EQ(run.result, -10003);

  ScriptRun deep;  // the push that fills the tenth place ends the script
  deep.go("-LABEL 1\nXMIT x\nJSR 1\n");
  // Each round sends one X and then calls again without returning, so ten X stand for ten pushes.
  EXPECT_EQ(deep.sent, "XXXXXXXXXX");
  EXPECT_EQ(deep.state, Script::State::Finished);
}

TEST(ScriptLanguage, WaitLetsTimePassUnlessAMatchComes) {
  ScriptRun run;
  int steps = run.go("WAIT 25\nXMIT after\nEXIT 0\n");
  EXPECT_EQ(run.sent, "AFTER");
  // At 100 ms a step, WAIT 25 takes about 25 steps, or 2.5 simulated seconds. The range leaves
  // room for the steps that run the other lines.
  EXPECT_GE(steps, 26);
  EXPECT_LE(steps, 28);

  ScriptRun three_hundred;  // a 300-byte line goes on as the next line: an unknown keyword
  three_hundred.go("XMIT " + std::string(295, 'a') + "\nEXIT 0\n");
  // "XMIT " and 250 letters fill 255 characters. The remaining 45 letters are taken as a keyword,
  // which ends the script before EXIT is read.
  EXPECT_EQ(three_hundred.sent, std::string(250, 'A'));
  EXPECT_EQ(three_hundred.state, Script::State::Finished);
}

TEST(ScriptLanguage, TheAbortMessageFitsItsBuffer) {
  EXPECT_EQ(scriptAbortMessage("BBS.SCR"), "Script 'BBS.SCR' Aborted.  Use 'HANGUP' to disconnect line.");
  std::string text = scriptAbortMessage(std::string(400, 'n'));
  // The fixed words take 52 characters, which leaves room for 203 of the 400 letters. The name has
  // to give way, so that the advice at the end stays whole.
  EXPECT_EQ(text.size(), 255u);
  EXPECT_EQ(text.substr(text.size() - 10), "nect line.");
}

}  // namespace
