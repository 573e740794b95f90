#include <w16/kernel_misc.h>

#include <time.h>

W16API DWORD GetTickCount(void) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return DWORD(uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000);
}

W16API DWORD GetCurrentTime(void) { return GetTickCount(); }

W16API void Yield(void) {}
