/*
 * Parses help text line by line into topics and an index from context number to topic. Lines
 * before the first TOPIC are settings, those after it are the text of the latest topic. A file is
 * returned only when it has a topic and its contents number finds one; the first error ends the
 * parse with nothing.
 */
#include "shell/help_file.h"

#include <cctype>
#include <charconv>

namespace w16::shell {

namespace {

// The keyword at the start of a line and the rest after one blank; empty keyword when
// the line does not start with the given one.
bool take_keyword(std::string_view line, std::string_view keyword, std::string_view& rest) {
  // The keyword must be given in capitals, as only the line's letters are raised. A blank or the
  // line's end must follow it, so "TOPICS" is not TOPIC.
  if (line.size() < keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i)
    if (std::toupper(uint8_t(line[i])) != keyword[i]) return false;
  rest = line.substr(keyword.size());
  if (!rest.empty() && rest[0] != ' ' && rest[0] != '\t') return false;
  while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  return true;
}

// Takes a number off the front: "10 Contents" gives 10 and leaves "Contents". A sign, "10x" or a
// value above 4294967295 gives nothing.
std::optional<uint32_t> take_number(std::string_view& rest) {
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (ec != std::errc() || end == rest.data()) return std::nullopt;
  rest.remove_prefix(size_t(end - rest.data()));
  if (!rest.empty() && rest[0] != ' ' && rest[0] != '\t') return std::nullopt;
  while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
  return value;
}

}  // namespace

// The index holds positions, not pointers, so it stays right when topics grows or the file is
// moved.
const HelpTopic* HelpFile::topic(uint32_t context) const {
  auto it = by_context.find(context);
  return it == by_context.end() ? nullptr : &topics[it->second];
}

std::optional<HelpFile> parse_help_file(std::string_view text) {
  HelpFile file;
  std::optional<uint32_t> contents;
  bool paragraph_open = false;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A comment is skipped before paragraph_open is touched, so one inside a paragraph does not
    // split it.
    if (!line.empty() && line[0] == ';') continue;

    std::string_view rest;
    if (take_keyword(line, "TOPIC", rest)) {
      std::optional<uint32_t> context = take_number(rest);
      // The size before push_back is the new topic's position; emplace fails on a context already
      // present.
      if (!context || !file.by_context.emplace(*context, file.topics.size()).second)
        return std::nullopt;
      file.topics.push_back({*context, std::string(rest), {}});
      paragraph_open = false;
      continue;
    }
    if (file.topics.empty()) {
      if (take_keyword(line, "TITLE", rest)) {
        file.title = rest;
      } else if (take_keyword(line, "CONTENTS", rest)) {
        contents = take_number(rest);
        // The number is only stored here, since the topic it names comes later; the lookup at the
        // end checks it.
        if (!contents || !rest.empty()) return std::nullopt;
      } else if (line.find_first_not_of(" \t") != std::string_view::npos) {
        return std::nullopt;
      }
      continue;
    }
    // This comes after the keyword and comment tests, which the backslash is there to escape. Only
    // one is dropped, and a line with nothing else then counts as blank.
    if (!line.empty() && line[0] == '\\') line.remove_prefix(1);
    std::vector<std::string>& paragraphs = file.topics.back().paragraphs;
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
      paragraph_open = false;
    } else if (paragraph_open) {
      paragraphs.back() += ' ';
      paragraphs.back() += line;
    } else {
      paragraphs.emplace_back(line);
      paragraph_open = true;
    }
  }
  if (file.topics.empty()) return std::nullopt;
  file.contents = contents.value_or(file.topics.front().context);
  if (!file.topic(file.contents)) return std::nullopt;
  return file;
}

}  // namespace w16::shell
