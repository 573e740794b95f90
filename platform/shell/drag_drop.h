// The HDROP block of WM_DROPFILES, as this layer lays it out:
//
//   offset  size  field
//   0       2     offset of the names (8)
//   2       2     x of the drop point, client coordinates of the receiver
//   4       2     y
//   6       2     nonzero when the point lies outside the client area
//   8       ...   the names, each a DOS path (ANSI) ending in NUL, then one more NUL
#pragma once

#include <w16/shellapi.h>

#include <string>
#include <vector>

#pragma GCC visibility push(default)

namespace w16::shell {

// A block for DragQueryFile and friends; 0 when memory runs out.
HDROP make_drop_block(POINT client_point, bool in_nonclient, const std::vector<std::string>& names);

// The window that takes files dropped at a screen point: the window there or its nearest
// ancestor with WS_EX_ACCEPTFILES; 0 when none.
HWND drop_target_at(POINT screen_point);

}  // namespace w16::shell

#pragma GCC visibility pop
