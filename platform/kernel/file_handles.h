// The open files behind HFILE numbers.
#pragma once

#include <w16/wintypes.h>

// Seams of the layer, callable from its tests and other areas.
#pragma GCC visibility push(default)

namespace w16::dos {

// The host file descriptor of an open HFILE, or -1.
int host_descriptor(HFILE file);

}  // namespace w16::dos

#pragma GCC visibility pop
