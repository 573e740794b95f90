// mkrtftokens out.rc
//
// Writes KVRTF's token resources as resource script, from the reader's table of control
// words:
//   TokenTable TOKENS       266 records of 24 bytes, sorted by name length and then by
//                           name, the last an end marker (length -1, class -1, token
//                           0xFFFF). Record: i16 name length, 14 bytes name (NUL, then
//                           blanks), i16 default parameter + 1 (0 none), i16 class, i16 0,
//                           u16 token.
//   TokenTableIndex TOKENIDX  sixteen i16: entry L - 1 is the first record whose name has
//                           L characters (0 for lengths no name has).
#include "rtf_control_words.h"
#include "tool_files.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr size_t kNameField = 14;

struct Record {
  std::string name;
  int16_t default_plus_one;
  int16_t word_class;
  uint16_t token;
};

std::string hex(uint16_t v) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", v);
  return text;
}

// Twelve words per record, two name bytes per word, low byte first.
void write_record(std::string& out, int16_t length, const std::string& name, int16_t parameter,
                  int16_t word_class, uint16_t token) {
  std::string field = name;
  field.push_back('\0');
  field.resize(kNameField, ' ');
  std::vector<uint16_t> words = {uint16_t(length)};
  for (size_t i = 0; i < kNameField; i += 2)
    words.push_back(uint16_t(uint8_t(field[i]) | uint8_t(field[i + 1]) << 8));
  words.push_back(uint16_t(parameter));
  words.push_back(uint16_t(word_class));
  words.push_back(0);
  words.push_back(token);
  out += "  ";
  for (size_t i = 0; i < words.size(); ++i) out += hex(words[i]) + ", ";
  out += "  // " + (name.empty() ? std::string("end") : name) + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkrtftokens out.rc\n");
    return 2;
  }
  std::vector<Record> records;
  for (size_t i = 0; i < kvrtf::kControlWordCount; ++i) {
    const kvrtf::ControlWord& w = kvrtf::kControlWords[i];
    if (w.name.empty() || w.name.size() > kvrtf::kLongestName) {
      std::fprintf(stderr, "mkrtftokens: the name of word %zu does not fit\n", i);
      return 1;
    }
    records.push_back({std::string(w.name), int16_t(w.has_default ? w.default_value + 1 : 0),
                       w.word_class, kvrtf::token_at(i)});
  }
  std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    return a.name.size() != b.name.size() ? a.name.size() < b.name.size() : a.name < b.name;
  });
  int16_t index[kvrtf::kIndexEntries] = {};
  for (size_t i = records.size(); i-- > 0;) index[records[i].name.size() - 1] = int16_t(i);

  std::string out = "// Made by mkrtftokens from the table of control words; do not edit.\n";
  out += "TokenTable TOKENS\nBEGIN\n";
  for (const Record& r : records)
    write_record(out, int16_t(r.name.size()), r.name, r.default_plus_one, r.word_class, r.token);
  write_record(out, -1, "", 0, -1, 0xFFFF);
  // The resource compiler wants no comma after the last value.
  out.erase(out.rfind(','), 1);
  out += "END\n\nTokenTableIndex TOKENIDX\nBEGIN\n  ";
  for (size_t i = 0; i < kvrtf::kIndexEntries; ++i)
    out += std::to_string(index[i]) + (i + 1 < kvrtf::kIndexEntries ? ", " : "\n");
  out += "END\n";
  return tools::write_output(argv[1], out) ? 0 : 1;
}
