// Direct access to a module's resource bytes, for the parts of the layer that build
// objects from them: menu and dialog templates (USER), bitmaps, icons and cursors (GDI,
// USER). The bytes are in the Windows 3.x resource formats that tools/w16rc writes
// (described in tools/w16rc/resource_formats.h and xpm_picture.h) and stay valid while
// the module stays loaded.
#pragma once

#include <w16/wintypes.h>

#include <cstdint>
#include <span>

namespace w16 {

// Empty when the module has no such resource. Name and type as FindResource takes them.
std::span<const uint8_t> find_resource_bytes(HINSTANCE instance, LPCSTR type, LPCSTR name);

}  // namespace w16
