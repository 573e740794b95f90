#include <w16/kernel_misc.h>

#include "user/host_backend.h"

#include <time.h>

// The host's clock once a host runs, so that under the headless host's own clock the
// tick count and the timers agree; the monotonic clock before (a program without a
// screen never starts a host for it).
W16API DWORD GetTickCount(void) {
  if (w16::host::started()) return w16::host::backend().now();
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return DWORD(uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000);
}

W16API DWORD GetCurrentTime(void) { return GetTickCount(); }

W16API void Yield(void) {}
