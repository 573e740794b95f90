#include <w16/winuser.h>

#include "host/host_backend.h"

// The host sounds its bell; the headless host stays silent.
void MessageBeep(UINT) { w16::host::backend().beep(); }
