// DOS file stamps: packing the current time, unpacking a stamp, and a file's stamp.
#include "dates/dos_stamps.h"

#include <kvutil.h>
#include <w16/kernel.h>

namespace kvutil {

// 1994-04-21 17:30:10 packs to date 14 << 9 | 4 << 5 | 21 = 7317 and time 17 << 11 | 30 << 5 | 5 =
// 35781. The year is checked first because its field has seven bits, and 1979 would wrap round as
// a negative number.
DWORD dos_stamp(const std::tm& local) {
  const int year = local.tm_year + 1900;
  if (year < 1980) return static_cast<DWORD>((1u << 5 | 1u) << 16);
  if (year > 2107) {
    return static_cast<DWORD>((127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u));
  }
  const unsigned date = static_cast<unsigned>(year - 1980) << 9 |
                        static_cast<unsigned>(local.tm_mon + 1) << 5 |
                        static_cast<unsigned>(local.tm_mday);
  // A leap second (60) halves to 30, which the five-bit field still holds.
  const unsigned time = static_cast<unsigned>(local.tm_hour) << 11 |
                        static_cast<unsigned>(local.tm_min) << 5 |
                        static_cast<unsigned>(local.tm_sec / 2);
  return static_cast<DWORD>(date << 16 | time);
}

}  // namespace kvutil

// Reverses the packing without checking ranges, so a date word of 0 gives day 0 and month 0 of
// 1980. Seconds come back even: 59 was stored as 29 and returns as 58.
void _CVTFILETIME(WORD dos_time, WORD dos_date, DateRecord* date, TimeRecord* time) {
  date->day = dos_date & 0x1F;
  date->month = (dos_date >> 5) & 0x0F;
  date->year = static_cast<WORD>((dos_date >> 9) + 1980);
  time->hour = dos_time >> 11;
  time->minute = (dos_time >> 5) & 0x3F;
  time->second = static_cast<WORD>((dos_time & 0x1F) * 2);
}

DWORD _GETCURRENTTIME(void) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return 0;
  return kvutil::dos_stamp(local);
}

DWORD _GETFILETIME(LPCSTR path) {
  OFSTRUCT of{};
  HFILE file = OpenFile(path, &of, OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR) return 0xFFFFFFFFu;
  WORD time = 0;
  WORD date = 0;
  UINT error = DosGetFileTime(file, &time, &date);
  // The handle is closed before the error is looked at, so a failed time query does not leave it
  // open.
  _lclose(file);
  if (error != 0) return 0xFFFFFFFFu;
  return static_cast<DWORD>(date) << 16 | time;
}
