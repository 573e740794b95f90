// The help viewer's windows, one for each help file in use.
#pragma once

#include <w16/wintypes.h>

#include "shell/help_file.h"

#pragma GCC visibility push(default)

namespace w16::shell {

// The topic a viewer window shows; null when the window is not a viewer.
const HelpTopic* shown_topic(HWND viewer);

}  // namespace w16::shell

#pragma GCC visibility pop
