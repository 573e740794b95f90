// The QuickButton palette of a module: every module keeps a table of its buttons in its
// own data and creates its palette from it once, when it starts.
#pragma once

#include <w16/wintypes.h>

#pragma pack(push, 1)
// One button of a module's palette. The table ends with an entry whose number is 0; the
// palette sorts it in place, so a module's table is writable data.
typedef struct QuickButtonEntry {
  WORD number;   // the picture in the symbol library, and the button's name string
  WORD flags;    // QB_SHOWN: on the palette by default
  WORD command;  // posted to the frame when the button is clicked
} QuickButtonEntry;
#pragma pack(pop)

#define QB_SHOWN 0x4000

#ifdef __cplusplus
// Creates the module's palette from its table and returns it (0 when it cannot be made).
// The palette's settings section is named after the caption.
HWND createQBPalette(HINSTANCE module_instance, LPCSTR module_caption, QuickButtonEntry* table);
#endif
