// The layer's help files: plain text, Windows-1252.
//
//   ; a comment (a semicolon in the first column, anywhere in the file)
//   TITLE Sales Help          the viewer's caption (optional; else the file's name)
//   CONTENTS 10               the contents topic (optional; else the first topic)
//   TOPIC 10 Contents         a topic: its context number (decimal, 0 to 4294967295)
//   Text of the topic...      and its title, then its text up to the next TOPIC
//   \TOPIC is text            a backslash in the first column is dropped, so a text
//                             line may start with a keyword or a semicolon
//
// Keywords are matched without regard to case. A blank line ends a paragraph; the other
// lines of a paragraph are joined and wrapped to the window. A file with no topic, a
// context number given twice, a bad number, a CONTENTS naming no topic or text before the
// first topic is not a help file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#pragma GCC visibility push(default)

namespace w16::shell {

struct HelpTopic {
  uint32_t context = 0;
  std::string title;
  std::vector<std::string> paragraphs;
};

struct HelpFile {
  std::string title;  // empty when the file gives none
  uint32_t contents = 0;
  std::vector<HelpTopic> topics;
  std::unordered_map<uint32_t, size_t> by_context;  // index into topics

  const HelpTopic* topic(uint32_t context) const;
};

std::optional<HelpFile> parse_help_file(std::string_view text);

}  // namespace w16::shell

#pragma GCC visibility pop
