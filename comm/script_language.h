// Log-on scripts: reading their lines, substitution, the 36 operations, the match ring and
// its sixteen match strings, labels and the return stack. The terminal calls `step` once per
// idle tick and `matchByte` for every byte shown; what a script does to the port, the pane
// and the user goes through the callbacks, so the module plugs its own routines in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvterm {

struct ScriptHost {
  // Writes the bytes to the port.
  std::function<void(const std::string& bytes)> write;
  // Applies rate, parity, data bits and stop bits (each given; the caller keeps the rest).
  std::function<void(int rate, int parity, int data_bits, int stop_bits)> apply_port;
  // Asks the user ("User Input"); the answer as typed.
  std::function<std::string(const std::string& prompt)> ask;
  // Shows a line in the script pane.
  std::function<void(const std::string& text)> show;
  std::function<void()> beep;
  // Empties both port queues (when connected).
  std::function<void()> flush_port;
  // Milliseconds of a steady clock (GetTickCount).
  std::function<uint32_t()> milliseconds;
  // Pumps messages for up to `ms`; false when the line dropped meanwhile (optional).
  std::function<bool(uint32_t ms)> pause;
};

class Script {
 public:
  enum class State { Running, Finished, Aborted };

  // Starts a script on the file's bytes: applies the port values (the rate first, then the
  // other three) and keeps rate, phone number and user ID for substitution.
  Script(std::vector<uint8_t> file, ScriptHost host, int rate, int parity, int data_bits, int stop_bits,
         std::string phone, std::string user_id);

  // One line (unless waiting), then the match test. False once the script is over.
  bool step();
  void matchByte(uint8_t byte);
  void abort() { state_ = State::Aborted; }

  State state() const { return state_; }
  int result() const { return result_; }
  int counterA() const { return a_; }
  int counterB() const { return b_; }
  int tries() const { return tries_; }
  const std::string& reg(int n) const { return str_[size_t(n - 1)]; }
  int lineCount() const { return line_count_; }
  int cancelLabel() const { return cancel_label_; }

  // The substitution of a text (exposed for its tests).
  std::string substitute(const std::string& text) const;

 private:
  bool readLine(std::string& line);
  void execute(const std::string& line);
  void jump(int label);
  void runMatch();

  std::vector<uint8_t> file_;
  size_t pos_ = 0;
  ScriptHost host_;
  int rate_;
  std::string phone_, user_;
  State state_ = State::Running;
  int result_ = 0;
  int line_count_ = 1;
  int a_ = 0, b_ = 0, tries_ = 0;
  std::vector<size_t> stack_;
  int cache_label_ = -1;
  size_t cache_pos_ = 0;
  std::string str_[5];
  struct Match {
    std::string text;
    int label = 0;
  };
  Match match_[16];
  std::string ring_;  // oldest first, at most 512 bytes
  bool received_ = false, match_set_ = false;
  bool waiting_ = false;
  uint32_t wait_start_ = 0, wait_ms_ = 0;
  int cancel_label_ = -1;
  int parity_ = 0, data_bits_ = 8, stop_bits_ = 1;
};

// The text of the box shown when the user cancels a script, the script's name cut so that
// the whole text fits the module's 255-byte message buffer.
std::string scriptAbortMessage(const std::string& script_name);

}  // namespace kvterm
