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

// What the palette window receives as its creation data.
typedef struct QuickButtonCreateRecord {
  HINSTANCE module_instance;  // the button names are its strings
  LPCSTR module_caption;      // names the palette's settings section
  QuickButtonEntry* table;
} QuickButtonCreateRecord;

// Where the palette lives: a child of the frame window, under the frame's instance.
typedef struct QuickButtonOwner {
  HWND frame_window;
  HINSTANCE frame_instance;
} QuickButtonOwner;

// Creates the module's palette (class "quickButton", hidden, at (200, 200), 24 x 24) and
// returns it; 0 when it cannot be made.
HWND createQBPalette(const QuickButtonOwner& owner, HINSTANCE module_instance,
                     LPCSTR module_caption, QuickButtonEntry* table);
