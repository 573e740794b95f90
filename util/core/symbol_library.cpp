// The symbol library and what KVUTIL serves from it.
#include "core/symbol_library.h"

#include "core/library_state.h"
#include "core/library_strings.h"
#include "core/library_text.h"

#include <kvutil.h>
#include <w16/windows.h>

#include <cstring>

namespace kvutil {

namespace {

// The full path of the symbol file: program directory + file name.
bool symbol_path(char (&path)[kSymbolPathMax + 1]) {
  const size_t dir = std::strlen(g_library.program_directory);
  const size_t name = std::strlen(g_library.symbol_file);
  if (!name || dir + name > kSymbolPathMax) return false;
  std::memcpy(path, g_library.program_directory, dir);
  std::memcpy(path + dir, g_library.symbol_file, name + 1);
  return true;
}

}  // namespace

SymbolChoice choose_symbol_library(int pixels_x, int pixels_y, int colours) {
  SymbolChoice choice{IDS_SYMBOLS_COLOUR, 0};
  if (colours < 3) choice = {IDS_SYMBOLS_MONOCHROME, 1};
  if (pixels_y <= 0) return choice;
  // Computed in 32 bits, compared as an unsigned 16-bit number.
  const auto ratio = static_cast<uint16_t>(static_cast<int32_t>(pixels_x) * 100 / pixels_y);
  if (ratio > 175) {
    choice = {IDS_SYMBOLS_HIGH_ASPECT, 3};
  } else if (ratio > 125) {
    choice = {IDS_SYMBOLS_MEDIUM_ASPECT, 2};
  }
  return choice;
}

void load_symbol_library(const SymbolChoice& choice) {
  if (!load_library_string(choice.name_string, g_library.symbol_file, sizeof g_library.symbol_file)) {
    return;
  }
  char path[kSymbolPathMax + 1];
  if (!symbol_path(path)) return;
  // The results are not tested: without the library its pictures are null handles.
  HINSTANCE library = LoadLibrary(path);
  g_library.symbol_library = library >= 32 ? library : 0;
  AddFontResource(path);
}

void remove_symbol_font() {
  char path[kSymbolPathMax + 1];
  if (symbol_path(path)) RemoveFontResource(path);
}

void free_symbol_library() {
  if (g_library.symbol_library) FreeLibrary(g_library.symbol_library);
  g_library.symbol_library = 0;
  g_library.symbol_file[0] = '\0';
}

}  // namespace kvutil

HINSTANCE _GETZELSYMLIB(void) { return kvutil::g_library.symbol_library; }

HICON _ULOADICON(WORD id) {
  if (!kvutil::g_library.symbol_library) return 0;
  return LoadIcon(kvutil::g_library.symbol_library, MAKEINTRESOURCE(id));
}
