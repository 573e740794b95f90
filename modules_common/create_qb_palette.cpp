// A module's QuickButton palette. Each module library compiles this file in and calls it
// once, when it starts, with its own instance, name and button table.
#include <create_qb_palette.h>
#include <kvutil.h>

HWND createQBPalette(HINSTANCE module_instance, LPCSTR module_caption, QuickButtonEntry* table) {
  return _CREATEQUICKBUTTONWINDOW(module_instance, module_caption, table);
}
