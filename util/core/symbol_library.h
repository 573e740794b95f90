// The symbol library: one of four resource-only libraries holding the suite's pictures,
// chosen by the display's aspect ratio and colours.
#pragma once

#include "core/library_internal.h"

#include <w16/wintypes.h>

namespace kvutil {

struct SymbolChoice {
  UINT name_string;   // the string that names the file
  int display_class;  // 0 colour, 1 fewer than three colours, 2 medium, 3 high aspect ratio
};

// From the display's logical pixels per inch across and down and its number of colours.
KVUTIL_INTERNAL SymbolChoice choose_symbol_library(int pixels_x, int pixels_y, int colours);

// Loads the chosen library from the program directory and adds it as a font resource.
void load_symbol_library(const SymbolChoice& choice);
void remove_symbol_font();
void free_symbol_library();

}  // namespace kvutil
