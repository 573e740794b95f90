// What KVUTIL keeps for the whole suite: one copy, in the library's data.
#pragma once

#include <w16/wintypes.h>

namespace kvutil {

// The fixed sizes the library's paths keep to.
constexpr size_t kProgramDirectoryMax = 79;  // characters, ending in a backslash
constexpr size_t kSymbolPathMax = 79;        // program directory + symbol file name
constexpr size_t kSettingsPathMax = 95;      // program directory + settings file name
constexpr size_t kSymbolNameMax = 13;

struct LibraryState {
  HINSTANCE instance = 0;         // KVUTIL's own: its resources are loaded from it
  HINSTANCE frame_instance = 0;   // window classes are registered under it
  DWORD dialog_base_units = 0;    // low word horizontal, high word vertical
  char program_directory[kProgramDirectoryMax + 1] = {};
  char settings_path[kSettingsPathMax + 1] = {};  // empty: no settings file
  WORD windows_version = 0;       // low byte major, high byte minor
  WORD dos_version = 0;
  HFONT strip_font = 0;
  HINSTANCE symbol_library = 0;
  char symbol_file[kSymbolNameMax + 1] = {};
  int display_class = 0;          // 0 colour, 1 fewer than three colours, 2 medium, 3 high aspect
  HCURSOR wait_cursor = 0;
  HWND frame_window = 0;
  HWND mdi_client = 0;
  HWND mdi_child = 0;
  HWND control_strip = 0;
};

extern LibraryState g_library;

}  // namespace kvutil
