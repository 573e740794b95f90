// Fuzz target: help files of any bytes are parsed, and every topic they name is found by
// its context; the parser refuses or reads, never reads outside its text.
#include "shell/help_file.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<w16::shell::HelpFile> file = w16::shell::parse_help_file(text);
  if (!file) return 0;
  // Every topic is the one its context finds, and the contents topic exists.
  for (const w16::shell::HelpTopic& t : file->topics)
    if (file->topic(t.context) != &t) std::abort();
  if (!file->topic(file->contents)) std::abort();
  return 0;
}
