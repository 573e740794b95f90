/*
 * Supplies the tick count from an installed host clock, or else in milliseconds from the monotonic
 * clock.
 */
#include <w16/kernel_misc.h>

#include "kernel/host_clock.h"

#include <time.h>

namespace {

w16::kernel::HostClock g_host_clock = nullptr;

}  // namespace

void w16::kernel::set_host_clock(HostClock clock) { g_host_clock = clock; }

W16API DWORD GetTickCount(void) {
  if (g_host_clock) return g_host_clock();
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The cast to 32 bits wraps after about 49.7 days.
  return DWORD(uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000);
}

W16API DWORD GetCurrentTime(void) { return GetTickCount(); }

W16API void Yield(void) {}
