/*
 * Builds the table of installed modules from the settings file. read_module_table fetches the key
 * names of the applications section, works out the start value, then reads and splits each key's
 * value into an entry. A key's position in that list becomes the module's index and the number in
 * its stub class name. Reading stops at the first failure and can leave the table partly filled,
 * so its contents count only when the result is true.
 */
#include "module_table.h"

#include <cstring>

#include "frame_state.h"
#include "util_bindings.h"

namespace frame {

// The setting counts from 1 and its sign picks the mode: 3 gives module 2, -1 gives desktop 0
// (0x8000), and 0 gives module 0. With six modules, 7 becomes 6, which is out of range and falls
// back to 0.
WORD make_start_value(int v, int module_count) {
  WORD start = 0;
  if (v > 0) start = static_cast<WORD>((v - 1) & 0x7FFF);
  else if (v < 0) start = static_cast<WORD>(((-v - 1) & 0x7FFF) | kDesktopBit);
  // Desktop numbers are positions among the [Windows] entries, not module indexes.
  if (!desktop_mode(start) && start_number(start) >= module_count) start = 0;
  return start;
}

ModuleValue split_module_value(std::string_view value) {
  ModuleValue out;
  size_t comma = value.find(',');
  if (comma == std::string_view::npos) return out;
  out.title = std::string(value.substr(0, std::min(comma, kModuleTitleMax)));
  size_t i = comma + 1;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
  unsigned n = 0;
  // The mask keeps the low 16 bits at each digit, so 65537 gives 1. Without a digit the icon stays
  // 0.
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) n = (n * 10 + (value[i] - '0')) & 0xFFFF;
  out.icon = static_cast<WORD>(n);
  return out;
}

// load_module appends the key to the program directory, so separators, a colon or ".." could lead
// the path elsewhere.
bool valid_module_key(std::string_view key) {
  if (key.empty() || key.size() > kModuleKeyMax) return false;
  if (key.find_first_of("\\/:") != std::string_view::npos) return false;
  return key.find("..") == std::string_view::npos;
}

std::vector<std::string> split_key_list(const char* list, size_t size) {
  std::vector<std::string> keys;
  size_t i = 0;
  while (i < size && list[i]) {
    // The bounded length lets a last name without its NUL end at `size`.
    size_t n = strnlen(list + i, size - i);
    keys.emplace_back(list + i, n);
    i += n + 1;
  }
  return keys;
}

bool read_module_table(ModuleTable& table) {
  FrameState& f = state();
  table = ModuleTable{};
  char list[1000];
  int n = util::get_profile_string(f.section_apps.c_str(), nullptr, "", list, sizeof list);
  if (n <= 0) return false;
  std::vector<std::string> keys = split_key_list(list, std::min<size_t>(n + 1, sizeof list));
  if (keys.empty()) return false;

  char value[41];
  if (util::get_profile_string(f.section_info.c_str(), f.key_module.c_str(), "", value, 41) <= 0)
    return false;
  int v = util::latoi(value);
  // The entries are sized first because make_start_value checks against table.count().
  table.entries.resize(keys.size());
  table.start = make_start_value(v, table.count());

  for (size_t i = 0; i < keys.size(); ++i) {
    if (!valid_module_key(keys[i])) return false;
    char text[40];
    if (util::get_profile_string(f.section_apps.c_str(), keys[i].c_str(), "", text, 40) <= 0)
      return false;
    ModuleValue mv = split_module_value(text);
    ModuleEntry& e = table.entries[i];
    e.key = keys[i];
    e.title = mv.title;
    e.icon = mv.icon;
    e.stub_class = "mdiStub" + std::to_string(i);
    // "mdiStub" takes 7 of the 9 characters, so indexes up to 99 fit and 100 fails.
    if (e.stub_class.size() > kStubClassMax) return false;
  }
  return true;
}

}  // namespace frame
