/*
 * Runs a log-on script held in memory as raw bytes, with pos_ marking the next line to read. Each
 * step reads and executes at most one command, or checks whether a wait is over, and then compares
 * the received text with the match strings. Jumps, subroutine calls and matches all work by moving
 * pos_. Received bytes come in through matchByte between steps and stay in a ring until they are
 * matched, flushed or pushed out. Effects on the port, the screen and the user go through the
 * callbacks in host_.
 */
#include "script_language.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace kvterm {

namespace {

// These values just tie the keyword table to the switch in execute. CHRDELAY, DEBUGOFF, DEBUGON,
// HSRESET, LBREAK, PAUSE and SBREAK have no case there: they are accepted and do nothing.
enum Op {
  kLabel = 1, kBell, kCancel, kChrDelay, kDebugOff, kDebugOn, kDecCountA, kDecCountB, kDecTries,
  kDisplay, kExit, kFlush, kGetStr, kHangup, kHsReset, kIfCountA, kIfCountB, kIfEq, kIfNe,
  kIfTries, kIncCountA, kIncCountB, kIncTries, kJsr, kJump, kLBreak, kMatchStr, kPause, kReturn,
  kSBreak, kSerReset, kSetCountA, kSetCountB, kSetTries, kWait, kXmit
};

// The numbers field tells how many numbers execute reads after the word; it may not exceed 4, the
// size of the array there. IFEQ and IFNE have 0 because a counter letter comes first and they read
// their own arguments.
struct Keyword {
  std::string_view text;
  int op;
  int numbers;
  bool has_text;
};

// Sorted by text, as the binary search needs.
constexpr std::array<Keyword, 36> kKeywords = {{
    {"-LABEL", kLabel, 1, false},       {"BELL", kBell, 0, false},
    {"CANCEL", kCancel, 1, false},      {"CHRDELAY", kChrDelay, 1, false},
    {"DEBUGOFF", kDebugOff, 0, false},  {"DEBUGON", kDebugOn, 0, false},
    {"DECCOUNTA", kDecCountA, 0, false},{"DECCOUNTB", kDecCountB, 0, false},
    {"DECTRIES", kDecTries, 0, false},  {"DSPLYMSG", kDisplay, 0, true},
    {"EXIT", kExit, 1, false},          {"FLUSH", kFlush, 0, false},
    {"GETSTR", kGetStr, 1, true},       {"HANGUP", kHangup, 0, false},
    {"HSRESET", kHsReset, 0, false},    {"IFCOUNTA", kIfCountA, 2, false},
    {"IFCOUNTB", kIfCountB, 2, false},  {"IFEQ", kIfEq, 0, true},
    {"IFNE", kIfNe, 0, true},           {"IFTRIES", kIfTries, 2, false},
    {"INCCOUNTA", kIncCountA, 0, false},{"INCCOUNTB", kIncCountB, 0, false},
    {"INCTRIES", kIncTries, 0, false},  {"JSR", kJsr, 1, false},
    {"JUMP", kJump, 1, false},          {"LBREAK", kLBreak, 0, false},
    {"MATCHSTR", kMatchStr, 2, true},   {"PAUSE", kPause, 1, false},
    {"RETURN", kReturn, 0, false},      {"SBREAK", kSBreak, 0, false},
    {"SERRESET", kSerReset, 4, false},  {"SETCOUNTA", kSetCountA, 1, false},
    {"SETCOUNTB", kSetCountB, 1, false},{"SETTRIES", kSetTries, 1, false},
    {"WAIT", kWait, 1, false},          {"XMIT", kXmit, 0, true},
}};

constexpr size_t kMaxLine = 255;
constexpr size_t kRing = 512;
constexpr size_t kStack = 10;

// The search gives the first entry not less than the word, so equality is tested afterwards; an
// unknown word gives nullptr. Words must already be in upper case.
const Keyword* findKeyword(std::string_view word) {
  auto it = std::lower_bound(kKeywords.begin(), kKeywords.end(), word,
                             [](const Keyword& k, std::string_view w) { return k.text < w; });
  return it != kKeywords.end() && it->text == word ? &*it : nullptr;
}

// Upper case as the ANSI character set has it.
char upper(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return char(u - 32);
  // Accented letters lie 32 apart as well, for example 0xE9 and 0xC9. 0xF7 is the division sign,
  // and 0xFF has its capital outside this range.
  if (u >= 0xE0 && u != 0xF7 && u != 0xFF) return char(u - 32);
  return c;
}

// A number as _LATOI reads it: blanks, a sign, digits.
int readNumber(std::string_view s, size_t& at) {
  while (at < s.size() && (s[at] == ' ' || s[at] == '\t')) ++at;
  bool negative = false;
  if (at < s.size() && (s[at] == '-' || s[at] == '+')) negative = s[at++] == '-';
  long value = 0;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
    // The cap keeps a long run of digits from overflowing; the run is still consumed to its end.
    value = std::min(value * 10 + (s[at] - '0'), 100000L);
    ++at;
  }
  while (at < s.size() && ((s[at] >= '0' && s[at] <= '9') || s[at] == '-')) ++at;
  // Digits and minus signs directly behind the number have been skipped as part of it: "12-34"
  // gives 12 and leaves the position after the 4. Without digits the result is 0.
  return int(negative ? -value : value);
}

int atoiOf(std::string_view s) {
  size_t at = 0;
  return readNumber(s, at);
}

}  // namespace

Script::Script(std::vector<uint8_t> file, ScriptHost host, int rate, int parity, int data_bits, int stop_bits,
               std::string phone, std::string user_id)
    : file_(std::move(file)), host_(std::move(host)), rate_(rate), phone_(std::move(phone)),
      user_(std::move(user_id)), parity_(parity), data_bits_(data_bits), stop_bits_(stop_bits) {
  // The port gets its values before the first command runs. The members are used because some
  // parameters have been moved from.
  if (host_.apply_port) host_.apply_port(rate_, parity_, data_bits_, stop_bits_);
}

// Gives the next line that holds a command, passing over empty lines and those starting with '!'
// or '*'. The line feed is removed but a carriage return stays, and execute deals with it.
bool Script::readLine(std::string& line) {
  while (pos_ < file_.size()) {
    line.clear();
    // A line longer than kMaxLine is cut there, and its rest is read as the next line.
    while (pos_ < file_.size() && line.size() < kMaxLine) {
      char c = char(file_[pos_++]);
      if (c == '\n') break;
      line.push_back(c);
    }
    ++line_count_;
    if (!line.empty() && line[0] == 26) {
      // A line starting with byte 26 ends the script text; moving to the end makes later calls
      // return false too.
      pos_ = file_.size();
      return false;
    }
    if (line.empty() || line[0] == '!' || line[0] == '*' || line[0] == '\r') continue;
    return true;
  }
  return false;
}

// Replaces a backslash and number by the byte of that value, and '~' with a four-letter name by
// the value it names. "\13" becomes a carriage return, and "~BAUD" becomes "2400" at that rate. A
// backslash without a number stays as it is.
std::string Script::substitute(const std::string& text) const {
  std::string out;
  const size_t n = text.size();
  for (size_t i = 0; i < n && out.size() < kMaxLine; ++i) {
    char c = text[i];
    if (c == '\\') {
      size_t at = i + 1;
      bool digit = at < n && text[at] >= '0' && text[at] <= '9';
      bool minus_digit = at + 1 < n && text[at] == '-' && text[at + 1] >= '0' && text[at + 1] <= '9';
      if (!digit && !minus_digit) {
        out.push_back(c);
        continue;
      }
      int value = readNumber(text, at);
      // Just the low eight bits count, so -1 gives 255 and 256 gives 0.
      out.push_back(char(uint8_t(value)));
      i = at - 1;
      continue;
    }
    if (c == '~' && n - i - 1 >= 4) {  // with fewer left, it stands as it is
      std::string_view name(text.data() + i + 1, 4);
      i += 4;
      if (name == "BAUD") out += std::to_string(rate_);
      else if (name == "FONE") out += phone_;
      else if (name == "USR1") out += user_;
      else if (name.substr(0, 3) == "STR" && name[3] >= '1' && name[3] <= '5') out += str_[size_t(name[3] - '1')];
      else out.push_back('~');
      continue;
    }
    out.push_back(c);
  }
  // The loop tests the length before adding, so an inserted value can still run past the limit.
  if (out.size() > kMaxLine) out.resize(kMaxLine);
  return out;
}

// Moves pos_ to the line after the label. The label last executed is remembered and needs no
// search. Otherwise the search runs from the current position to the end and then from the start,
// so of two equal labels the next one below wins. A missing label leaves pos_ at the end of the
// file.
void Script::jump(int label) {
  if (label == cache_label_) {
    pos_ = cache_pos_;
    return;
  }
  auto search = [&](size_t from, size_t to) -> bool {
    size_t at = from;
    while (at < to) {
      size_t end = at;
      while (end < file_.size() && file_[end] != '\n') ++end;
      std::string_view line(reinterpret_cast<const char*>(file_.data()) + at, end - at);
      size_t next = std::min(end + 1, file_.size());
      // A label line begins with '-' and has its number after the first blank, so "-LABEL 10"
      // matches 10. The raw file text is compared, so the case of the word does not matter.
      if (!line.empty() && line[0] == '-') {
        size_t blank = line.find(' ');
        if (blank != std::string_view::npos && atoiOf(line.substr(blank + 1)) == label) {
          pos_ = next;
          return true;
        }
      }
      at = next;
    }
    return false;
  };
  size_t start = pos_;
  if (search(start, file_.size()) || search(0, start)) return;
  pos_ = file_.size();
}

void Script::execute(const std::string& raw) {
  std::string line = raw;
  // The whole line is converted, so keywords and '~' names work in either case; text arguments
  // come out in upper case too.
  for (char& c : line) c = upper(c);
  size_t end = line.find_first_of(" \r");
  std::string word = line.substr(0, std::min({end, line.size(), size_t(20)}));
  const Keyword* k = findKeyword(word);
  if (!k) {
    // An unknown word ends the script.
    state_ = State::Finished;
    return;
  }
  size_t at = word.size();
  int n[4] = {0, 0, 0, 0};
  for (int i = 0; i < k->numbers; ++i) n[i] = readNumber(line, at);
  std::string text;
  // One separator is skipped and the rest is the text: "MATCHSTR 1 20 LOGIN:" gives the numbers 1
  // and 20 and the text "LOGIN:".
  if (at + 1 < line.size()) text = line.substr(at + 1);
  size_t cr = text.rfind('\r');
  if (cr != std::string::npos) text.resize(cr);

  switch (k->op) {
    case kLabel:
      cache_label_ = n[0];
      cache_pos_ = pos_;
      break;
    case kBell:
      if (host_.beep) host_.beep();
      break;
    case kCancel:
      cancel_label_ = n[0];
      break;
    case kDecCountA: --a_; break;
    case kDecCountB: --b_; break;
    case kDecTries: --tries_; break;
    case kIncCountA: ++a_; break;
    case kIncCountB: ++b_; break;
    case kIncTries: ++tries_; break;
    case kSetCountA: a_ = n[0]; break;
    case kSetCountB: b_ = n[0]; break;
    case kSetTries: tries_ = n[0]; break;
    case kDisplay:
      if (host_.show) host_.show(substitute(text));
      break;
    case kExit:
      // A script cannot return a code of its own from -10199 to -10000: -10050 becomes -10003,
      // while 5 stays 5.
      result_ = n[0] >= -10199 && n[0] <= -10000 ? -10003 : n[0];
      state_ = State::Finished;
      break;
    case kFlush:
      // Both the ring and the port are emptied, so later matches see just what arrives from now
      // on.
      ring_.clear();
      received_ = false;
      if (host_.flush_port) host_.flush_port();
      break;
    case kGetStr: {
      std::string answer = host_.ask ? host_.ask(text) : std::string();
      if (answer.size() > kMaxLine) answer.resize(kMaxLine);
      for (char& c : answer) c = upper(c);
      // The answer becomes ~STR1 to ~STR5; with another number the user is still asked, but the
      // answer is dropped.
      if (n[0] >= 1 && n[0] <= 5) str_[n[0] - 1] = answer;
      break;
    }
    case kHangup:
      // A Hayes modem takes "+++" as a command only after its guard time of silence.
      if (host_.write) host_.write("+++");
      if (host_.pause) host_.pause(3000);
      if (host_.write) host_.write("ATH\r\n");
      break;
    case kIfCountA: if (a_ == n[0]) jump(n[1]); break;
    case kIfCountB: if (b_ == n[0]) jump(n[1]); break;
    case kIfTries: if (tries_ == n[0]) jump(n[1]); break;
    case kIfEq:
    case kIfNe: {
      std::string_view rest(line);
      rest = rest.substr(std::min(word.size() + 1, rest.size()));
      while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
      // After the word come a counter letter, a value and a label, as in "IFEQ A 3 50". A line
      // without a lone A or B does nothing.
      if (rest.empty() || (rest[0] != 'A' && rest[0] != 'B') || (rest.size() > 1 && rest[1] != ' ')) break;
      int counter = rest[0] == 'A' ? a_ : b_;
      size_t p = 1;
      int value = readNumber(rest, p);
      int label = readNumber(rest, p);
      // One comparison serves both commands: IFEQ jumps when the values are equal, IFNE when they
      // differ.
      if ((counter == value) == (k->op == kIfEq)) jump(label);
      break;
    }
    case kJsr:
      // Nine calls may be open at once; a tenth ends the script.
      if (stack_.size() + 1 >= kStack) {
        state_ = State::Finished;
        break;
      }
      // Here pos_ is already past the JSR line, so RETURN goes on with the line after it.
      stack_.push_back(pos_);
      jump(n[0]);
      break;
    case kJump:
      jump(n[0]);
      break;
    case kMatchStr:
      if (n[0] < 0 || n[0] > 16) break;
      for (int i = n[0]; i < 16; ++i) match_[i] = Match{};  // those after n (all for 0)
      if (n[0] >= 1) match_[n[0] - 1] = Match{substitute(text), n[1]};
      // Makes the next runMatch look at bytes received before this string was set.
      match_set_ = true;
      break;
    case kReturn:
      if (stack_.empty()) {
        state_ = State::Finished;
        break;
      }
      pos_ = stack_.back();
      stack_.pop_back();
      break;
    case kSerReset:
      // 99 leaves a value as it is: "SERRESET 2400 99 99 99" changes the rate alone.
      if (n[0] != 99) rate_ = n[0];
      if (n[1] != 99) parity_ = n[1];
      if (n[2] != 99) data_bits_ = n[2];
      if (n[3] != 99) stop_bits_ = n[3];
      if (host_.apply_port) host_.apply_port(rate_, parity_, data_bits_, stop_bits_);
      break;
    case kWait:
      // Nothing blocks here; step watches the time and reads no line meanwhile. The number is in
      // tenths of a second, so 50 waits 5000 ms, and a negative one counts as 0.
      waiting_ = true;
      wait_start_ = host_.milliseconds ? host_.milliseconds() : 0;
      wait_ms_ = uint32_t(std::max(n[0], 0)) * 100u;
      break;
    case kXmit:
      if (host_.write) host_.write(substitute(text));
      break;
    default:  // accepted, no effect
      break;
  }
}

// Searches only after new bytes or a new match string. The list ends at the first empty slot, and
// the lowest slot found wins, even if another string arrived earlier. A match takes its text out
// of the ring, ends any wait and jumps.
void Script::runMatch() {
  if (!received_ && !match_set_) return;
  received_ = match_set_ = false;
  for (const Match& m : match_) {
    if (m.text.empty()) break;
    size_t found = ring_.find(m.text);
    if (found == std::string::npos) continue;
    ring_.erase(found, m.text.size());
    waiting_ = false;
    jump(m.label);
    return;
  }
}

std::string scriptAbortMessage(const std::string& script_name) {
  const std::string before = "Script '", after = "' Aborted.  Use 'HANGUP' to disconnect line.";
  // Cuts the name so that the message fits kMaxLine: 255 less 8 and 44 leaves 203 characters.
  std::string name = script_name.substr(0, kMaxLine - before.size() - after.size());
  return before + name + after;
}

bool Script::step() {
  if (state_ == State::Running) {
    if (!waiting_) {
      std::string line;
      // At the end of the file nothing is executed but the state stays Running, so a later match
      // can still jump back into the script.
      if (readLine(line)) execute(line);
    } else if (uint32_t(host_.milliseconds() - wait_start_) >= wait_ms_) {
      waiting_ = false;
    }
  }
  // Matching goes on during a wait, which is how received text can cut it short.
  if (state_ == State::Running) runMatch();
  return state_ == State::Running;
}

void Script::matchByte(uint8_t byte) {
  // When the ring is full the oldest byte makes room, so a match string can be found only within
  // the last kRing bytes.
  if (ring_.size() == kRing) ring_.erase(0, 1);
  ring_.push_back(char(byte));
  received_ = true;
}

}  // namespace kvterm
