// DOS date and time words.
#include "kernel/dos_time.h"

namespace w16::dos {

DosStamp dos_stamp(time_t t) {
  tm local{};
  localtime_r(&t, &local);
  int year = local.tm_year + 1900;
  if (year < 1980) return {0, (1 << 5) | 1};
  if (year > 2107) return {(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};
  // For example, 13:45:30 packs to (13 << 11) | (45 << 5) | 15 = 28079; an odd second is rounded
  // down.
  return {uint16_t((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2)),
          uint16_t(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday)};
}

time_t host_time(DosStamp stamp) {
  tm local{};
  local.tm_year = 80 + (stamp.date >> 9);
  local.tm_mon = ((stamp.date >> 5) & 15) - 1;
  local.tm_mday = stamp.date & 31;
  local.tm_hour = stamp.time >> 11;
  local.tm_min = (stamp.time >> 5) & 63;
  local.tm_sec = (stamp.time & 31) * 2;
  local.tm_isdst = -1;
  // The seconds field can hold 30 and 31, which would mean 60 and 62 seconds, so the upper bound
  // is needed.
  if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday < 1 || local.tm_hour > 23 ||
      local.tm_min > 59 || local.tm_sec > 59)
    return -1;
  // mktime rolls an impossible day into the next month, so the fields are kept for comparison
  // afterwards.
  int month = local.tm_mon, day = local.tm_mday;
  time_t t = mktime(&local);
  if (local.tm_mon != month || local.tm_mday != day) return -1;  // such as 31 April
  return t;
}

}  // namespace w16::dos
