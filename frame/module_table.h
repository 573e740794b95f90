// The table of installed modules, read from [Installed Applications] of the settings file.
#pragma once

#include <w16/windows.h>
#include <module_protocol.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frame {

constexpr size_t kModuleKeyMax = 39;     // char[40] with its NUL
constexpr size_t kModuleTitleMax = 29;   // char[30]
constexpr size_t kStubClassMax = 9;      // char[10]

struct ModuleEntry {
  std::string key;          // library file name without extension
  std::string title;        // stub icon title
  SendAppProc send_app = nullptr;
  HINSTANCE library = 0;
  HWND window = 0;          // stub or the MDI child it created last
  bool loaded = false;
  bool has_window = false;
  WORD icon = 0;
  std::string stub_class;   // "mdiStub%d"
};

// Start value of [Info] module: bit 15 desktop mode, low 15 bits the number.
constexpr WORD kDesktopBit = 0x8000;
WORD make_start_value(int settings_value, int module_count);
inline bool desktop_mode(WORD start) { return (start & kDesktopBit) != 0; }
inline int start_number(WORD start) { return start & 0x7FFF; }

// A table entry's value "title, icon": title before the first comma (cut to 29 characters),
// the number after it and any white space; no comma gives an empty title and icon 0.
struct ModuleValue {
  std::string title;
  WORD icon = 0;
};
ModuleValue split_module_value(std::string_view value);

// Whether a key names a library file in the program directory and nothing else.
bool valid_module_key(std::string_view key);

struct ModuleTable {
  std::vector<ModuleEntry> entries;
  WORD start = 0;
  int count() const { return static_cast<int>(entries.size()); }
  bool valid(int i) const { return i >= 0 && i < count(); }
  ModuleEntry* at(int i) { return valid(i) ? &entries[i] : nullptr; }
};

// Reads the table through the settings file; false on an empty section, a missing
// [Info] module, a key without value, or a key that does not fit or names no plain file.
bool read_module_table(ModuleTable& table);

// Splits a NUL-separated key list (ending with an empty name) into names.
std::vector<std::string> split_key_list(const char* list, size_t size);

}  // namespace frame
