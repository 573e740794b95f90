/*
 * Cuts a line into words in one pass, toggling a quoted state; a quote left open makes the rest of
 * the line one word.
 */
#include "shell/command_line.h"

namespace w16::shell {

std::vector<std::string> split_command_line(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      // A quote opens a word even with nothing inside, so "" yields an empty word.
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

}  // namespace w16::shell
