#include <w16/host.h>
#include <w16/winuser.h>

#include "user/host_backend.h"

namespace {
int g_beeps = 0;
}  // namespace

// The host sounds its bell; the headless host stays silent, and tests read the count.
void MessageBeep(UINT) {
  ++g_beeps;
  w16::host::backend().beep();
}

int w16_host_beep_count(void) { return g_beeps; }
void w16_host_reset_beep_count(void) { g_beeps = 0; }
