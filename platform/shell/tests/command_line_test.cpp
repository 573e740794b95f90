/*
 * Runs the command-line splitter over a table of lines: blanks and tabs separate words, quotes
 * keep a stretch together and are dropped, an empty quoted pair yields an empty word, and a blank
 * line yields none.
 */
#include <gtest/gtest.h>

#include "shell/command_line.h"

namespace {

using Words = std::vector<std::string>;

TEST(CommandLine, SplitsAtBlanksAndKeepsQuotedStretchesWhole) {
  struct Case {
    const char* line;
    Words words;
  };
  const Case cases[] = {
      {"KAVELDOR.EXE", {"KAVELDOR.EXE"}},
      {"  KAVELDOR \t C:\\DATA\\SALES.KDF  /N ", {"KAVELDOR", "C:\\DATA\\SALES.KDF", "/N"}},
      {"KV \"C:\\MY FILES\\A.KDF\" B", {"KV", "C:\\MY FILES\\A.KDF", "B"}},
      {"KV a\"b c\"d", {"KV", "ab cd"}},
      {"KV \"\"", {"KV", ""}},
      {"KV \"open", {"KV", "open"}},
      {"", {}},
      {" \t ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(w16::shell::split_command_line(c.line), c.words) << c.line;
}

}  // namespace
