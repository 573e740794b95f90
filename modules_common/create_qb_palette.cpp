// A module's QuickButton palette. Each module library compiles this file in and calls it
// once with its own instance, name and button table.
#include <create_qb_palette.h>

#include <w16/windows.h>

namespace {
// Kept for the life of the module: the palette reads it at its creation, and the palette
// window keeps the table pointer.
QuickButtonCreateRecord g_record;
}  // namespace

HWND createQBPalette(const QuickButtonOwner& owner, HINSTANCE module_instance,
                     LPCSTR module_caption, QuickButtonEntry* table) {
  g_record = {module_instance, module_caption, table};
  return CreateWindow("quickButton", "",
                      WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                      200, 200, 24, 24, owner.frame_window, 0, owner.frame_instance, &g_record);
}
