// Compiles a preprocessed resource script into the module's resources.
//
// The script subset: STRINGTABLE; MENU (POPUP, MENUITEM, SEPARATOR and the options
// GRAYED, INACTIVE, CHECKED, MENUBARBREAK, MENUBREAK, HELP); ACCELERATORS ("a", "^C" or
// a key code, with VIRTKEY, ASCII, SHIFT, CONTROL, ALT, NOINVERT); DIALOG with STYLE,
// CAPTION, FONT, CLASS, MENU and the control statements; BITMAP, ICON and CURSOR from
// XPM files; RCDATA and types of the script's own, inline (numbers as WORDs, or DWORDs
// with L; strings as their bytes without a NUL) or from a file. Names and types are
// numbers or names (kept in upper case). Numbers are expressions of | + - ~ NOT and
// parentheses over numbers and the names of rc_constants.h.
#pragma once

#include "rc_error.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace w16rc {

enum ResourceType : uint16_t {
  kRtCursor = 1,
  kRtBitmap = 2,
  kRtIcon = 3,
  kRtMenu = 4,
  kRtDialog = 5,
  kRtString = 6,
  kRtAccelerator = 9,
  kRtRcdata = 10,
};

struct CompiledResource {
  uint16_t type_id = 0;   // 0 when the type has a name
  std::string type_name;
  uint16_t id = 0;        // 0 when the resource has a name
  std::string id_name;
  std::vector<uint8_t> data;
};

// Files the script names are read relative to base_dir. Throws RcError.
std::vector<CompiledResource> compile_script(std::string_view text, const std::string& file_name,
                                             const std::string& base_dir);

}  // namespace w16rc
