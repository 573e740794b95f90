// DOS date and time words against host time, in local time as DOS keeps it.
//
// Date word: bits 0-4 day, 5-8 month, 9-15 year - 1980. Time word: bits 0-4 seconds / 2,
// 5-10 minute, 11-15 hour. Times outside 1980 to 2107 are clamped to those years.
#pragma once

#include <cstdint>
#include <ctime>

// Seams of the layer, callable from its tests and other areas.
#pragma GCC visibility push(default)

namespace w16::dos {

struct DosStamp {
  uint16_t time;
  uint16_t date;
};

DosStamp dos_stamp(time_t t);
// -1 for a stamp that names no real date.
time_t host_time(DosStamp stamp);

}  // namespace w16::dos

#pragma GCC visibility pop
