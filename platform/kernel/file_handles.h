// The open files behind HFILE numbers.
#pragma once

#include <w16/wintypes.h>

namespace w16::dos {

// The host file descriptor of an open HFILE, or -1.
int host_descriptor(HFILE file);

}  // namespace w16::dos
