// The current date and time. Local time comes from the C library, which follows TZ in
// every form it takes ("EST5EDT", "Europe/Paris") with the zone's own daylight rules,
// and the host's zone when TZ is not set.
#include <kvutil.h>

#include <ctime>

namespace {

bool local_time(std::time_t seconds, DateRecord* date, TimeRecord* time) {
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return false;
  const int year = local.tm_year + 1900;
  if (year < 1 || year > 9999) return false;
  date->month = static_cast<WORD>(local.tm_mon + 1);
  date->day = static_cast<WORD>(local.tm_mday);
  date->year = static_cast<WORD>(year);
  time->hour = static_cast<WORD>(local.tm_hour);
  time->minute = static_cast<WORD>(local.tm_min);
  time->second = static_cast<WORD>(local.tm_sec);
  return true;
}

// Seconds since 1970 as the unsigned 32-bit count the suite keeps (valid to 2106).
DWORD seconds_now() { return static_cast<DWORD>(std::time(nullptr)); }

}  // namespace

BOOL _GETNOW(DateRecord* date, TimeRecord* time) {
  return local_time(std::time(nullptr), date, time) ? TRUE : FALSE;
}

DWORD _GETSYSTEMNOW(DWORD* result) {
  DWORD now = seconds_now();
  if (result) *result = now;
  return now;
}

BOOL _GETDATETIMESTR(DWORD seconds, DateRecord* date, TimeRecord* time) {
  *date = DateRecord{};
  *time = TimeRecord{};
  return local_time(static_cast<std::time_t>(seconds), date, time) ? TRUE : FALSE;
}

void _WFTIME(WfTimeRecord* record) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  record->seconds = static_cast<DWORD>(now.tv_sec);
  record->milliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
  // tm_gmtoff is east of UTC and includes daylight saving; the record holds the zone's
  // standard offset west of UTC and the flag.
  long east = local.tm_gmtoff - (local.tm_isdst > 0 ? 3600 : 0);
  record->minutes_west = static_cast<int16_t>(-east / 60);
  record->daylight = local.tm_isdst > 0 ? 1 : 0;
}
