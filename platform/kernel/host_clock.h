// The clock GetTickCount reads. The host installs its own when it starts, so that under
// the headless host's clock (which moves only when told) the tick count and the timers
// agree; until then, and in a program without a screen, the monotonic clock.
#pragma once

#include <w16/wintypes.h>

namespace w16::kernel {

using HostClock = DWORD (*)();
void set_host_clock(HostClock clock);

}  // namespace w16::kernel
