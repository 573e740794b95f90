// Fuzz target: private profiles of any bytes. Every section and key the listing names
// reads back, and a value written reads back as written (or the write is refused).
//
// The input: the file's bytes, then a section, a key and a value to write (see
// w16::fuzz::split_input).
#include <w16/kernel_profile.h>

#include "fuzz_home.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> names(const char* buffer, int count) {
  std::vector<std::string> out;
  for (int at = 0; at < count;) {
    std::string name(buffer + at);
    if (name.empty()) break;
    at += int(name.size()) + 1;
    out.push_back(name);
  }
  return out;
}

std::string text(std::span<const uint8_t> bytes) {
  std::string s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  s.erase(std::find(s.begin(), s.end(), '\0'), s.end());
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  w16::fuzz::start_home();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parts = w16::fuzz::split_input({data, size}, 4);
  w16::fuzz::write_file("FUZZ.INI", parts[0]);
  const std::string file = w16::fuzz::dos_path("FUZZ.INI");
  static char buffer[4096];
  // Lists cut at every small size stay inside their buffer.
  for (int small : {1, 2, 3, 9, 10, 17}) {
    std::vector<char> cut(static_cast<size_t>(small), 0);
    GetPrivateProfileString(nullptr, nullptr, "", cut.data(), small, file.c_str());
  }
  int n = GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, file.c_str());
  if (n < 0 || n >= int(sizeof buffer)) std::abort();
  std::vector<std::string> sections = names(buffer, n);
  for (size_t s = 0; s < sections.size() && s < 16; ++s) {
    int k = GetPrivateProfileString(sections[s].c_str(), nullptr, "", buffer, sizeof buffer, file.c_str());
    std::vector<std::string> keys = names(buffer, k);
    for (size_t i = 0; i < keys.size() && i < 16; ++i) {
      char value[256];
      GetPrivateProfileString(sections[s].c_str(), keys[i].c_str(), "", value, sizeof value, file.c_str());
      GetPrivateProfileInt(sections[s].c_str(), keys[i].c_str(), 0, file.c_str());
    }
  }
  std::string section = text(parts[1]), key = text(parts[2]), value = text(parts[3]);
  if (!section.empty() && !key.empty() &&
      WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), file.c_str())) {
    std::vector<char> back(value.size() + 2);
    GetPrivateProfileString(section.c_str(), key.c_str(), "\x01", back.data(), int(back.size()), file.c_str());
    std::string got(back.data());
    // A profile keeps values trimmed of the blanks at their ends, as Windows does.
    std::string trimmed = value;
    trimmed.erase(0, trimmed.find_first_not_of(" \t"));
    trimmed.erase(trimmed.find_last_not_of(" \t") + 1);
    if (got != trimmed && got != value) std::abort();
  }
  return 0;
}
