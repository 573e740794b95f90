/*
 * Checks DOS stamps and local time against fixed values and against the host's own tools. Packing
 * and unpacking are first tried alone with worked bit patterns; then a file's stamp is compared
 * with what touch and stat say, and the current stamp with the output of date. The last test sets
 * TZ and calls tzset before it converts, so it changes state of the whole process and puts TZ back
 * at the end. DOS seconds are kept in steps of two, which is why some comparisons use even seconds
 * or allow a small difference.
 */
#include <kvutil.h>

#include "dates/dos_stamps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(DosStamps, UnpackAStamp) {
  // 13:45:58 on 1994-04-21.
  const WORD time = (13 << 11) | (45 << 5) | (58 / 2);
  // 14 years after 1980, month 4, day 21: 7168 + 128 + 21 = 7317.
  const WORD date = ((1994 - 1980) << 9) | (4 << 5) | 21;
  DateRecord d{};
  TimeRecord t{};
  _CVTFILETIME(time, date, &d, &t);
  EXPECT_EQ(d.year, 1994);
  EXPECT_EQ(d.month, 4);
  EXPECT_EQ(d.day, 21);
  EXPECT_EQ(t.hour, 13);
  EXPECT_EQ(t.minute, 45);
  EXPECT_EQ(t.second, 58);
}

TEST(DosStamps, PackALocalTime) {
  struct Case {
    int year, month, day, hour, minute, second;
    WORD date, time;
  };
  // The 2038 row lies one second past the range of a signed 32-bit count, and the odd second 59 is
  // stored as 29.
  const Case cases[] = {
      {1994, 4, 21, 17, 30, 10, (14 << 9) | (4 << 5) | 21, (17 << 11) | (30 << 5) | 5},
      {1980, 1, 1, 0, 0, 0, (0 << 9) | (1 << 5) | 1, 0},
      {2107, 12, 31, 23, 59, 59, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
      {2038, 1, 19, 3, 14, 8, (58 << 9) | (1 << 5) | 19, (3 << 11) | (14 << 5) | 4},
      // Outside what the date word holds: its first and last moments.
      {1979, 12, 31, 23, 59, 59, (0 << 9) | (1 << 5) | 1, 0},
      {2108, 1, 1, 0, 0, 0, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
  };
  for (const Case& c : cases) {
    // std::tm counts years from 1900 and months from 0, hence the two subtractions below.
    std::tm tm{};
    tm.tm_year = c.year - 1900;
    tm.tm_mon = c.month - 1;
    tm.tm_mday = c.day;
    tm.tm_hour = c.hour;
    tm.tm_min = c.minute;
    tm.tm_sec = c.second;
    DWORD stamp = kvutil::dos_stamp(tm);
    EXPECT_EQ(stamp >> 16, c.date) << c.year;
    EXPECT_EQ(stamp & 0xFFFF, c.time) << c.year;
  }
}

// The file's stamp against the time that touch set and stat reports.
TEST(DosStamps, FileStampAgreesWithTouchAndStat) {
  char folder[] = "/tmp/kvXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string host = std::string(folder) + "/stamp.txt";
  std::ofstream(host) << "x";
  // touch reads the time as local time. Its second, 6, is even, so it survives the halving and can
  // be compared exactly.
  std::string touch = "touch -d '2031-07-09 08:07:06' " + host;
  ASSERT_EQ(std::system(touch.c_str()), 0);
  std::string stat_cmd = "stat -c %Y " + host;
  FILE* p = popen(stat_cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  long long seconds = 0;
  ASSERT_EQ(std::fscanf(p, "%lld", &seconds), 1);
  pclose(p);
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);

  std::string dos = "Z:" + host;
  for (char& c : dos) c = c == '/' ? '\\' : c;
  DWORD stamp = _GETFILETIME(dos.c_str());
  EXPECT_EQ(stamp, kvutil::dos_stamp(local));
  DateRecord d{};
  TimeRecord tr{};
  _CVTFILETIME(WORD(stamp), WORD(stamp >> 16), &d, &tr);
  EXPECT_EQ(d.year, 2031);
  EXPECT_EQ(d.month, 7);
  EXPECT_EQ(d.day, 9);
  EXPECT_EQ(tr.hour, 8);
  EXPECT_EQ(tr.minute, 7);
  EXPECT_EQ(tr.second, 6);

  // stamp.txtx was not created, so the open fails and the call gives its error value.
  std::string missing = dos + "x";
  EXPECT_EQ(_GETFILETIME(missing.c_str()), 0xFFFFFFFFu);
  std::filesystem::remove_all(folder);
}

// The current stamp against the local time that date(1) reports.
TEST(DosStamps, CurrentTimeAgreesWithDate) {
  FILE* p = popen("date '+%Y %m %d %H %M %S'", "r");
  ASSERT_NE(p, nullptr);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  ASSERT_EQ(std::fscanf(p, "%d %d %d %d %d %d", &y, &mo, &d, &h, &mi, &sec), 6);
  pclose(p);
  DWORD stamp = _GETCURRENTTIME();
  DateRecord date{};
  TimeRecord time{};
  _CVTFILETIME(WORD(stamp), WORD(stamp >> 16), &date, &time);
  EXPECT_EQ(date.year, y);
  EXPECT_EQ(date.month, mo);
  EXPECT_EQ(date.day, d);
  // Seconds since midnight, so that a minute or hour changing between the two readings does not
  // matter: 10:59:59 and 11:00:00 differ by 1.
  const int ours = time.hour * 3600 + time.minute * 60 + time.second;
  const int theirs = h * 3600 + mi * 60 + sec;
  EXPECT_LE(ours - theirs, 4);  // seconds are kept in pairs, and a moment passed
  EXPECT_GE(ours - theirs, -1);
  DateRecord now{};
  ASSERT_TRUE(_GETNOW(&now, &time));
  EXPECT_EQ(now.year, y);
}

TEST(LocalTime, FollowsTheZoneInEveryForm) {
  struct Case {
    const char* tz;
    DWORD seconds;
    int year, month, day, hour;
  };
  const Case cases[] = {
      {"EST5EDT", 772218610u, 1994, 6, 21, 13},      // 17:10 UTC, daylight saving
      {"EST5EDT", 758466610u, 1994, 1, 13, 8},       // 13:10 UTC, standard time
      {"Europe/Paris", 772218610u, 1994, 6, 21, 19},
      {"UTC0", 4294967295u, 2106, 2, 7, 6},          // the last unsigned second
  };
  const char* saved = std::getenv("TZ");
  // A copy, because the setenv calls below may change the text that getenv points to.
  std::string keep = saved ? saved : "";
  for (const Case& c : cases) {
    setenv("TZ", c.tz, 1);
    // localtime_r need not look at TZ by itself, so tzset makes the new zone take effect.
    tzset();
    DateRecord d{};
    TimeRecord t{};
    ASSERT_TRUE(_GETDATETIMESTR(c.seconds, &d, &t)) << c.tz;
    EXPECT_EQ(d.year, c.year) << c.tz;
    EXPECT_EQ(d.month, c.month) << c.tz;
    EXPECT_EQ(d.day, c.day) << c.tz;
    EXPECT_EQ(t.hour, c.hour) << c.tz;
  }
  setenv("TZ", "EST5EDT", 1);
  tzset();
  WfTimeRecord record{};
  _WFTIME(&record);
  EXPECT_EQ(record.minutes_west, 300);  // the standard offset, daylight saving or not
  DWORD now = 0;
  EXPECT_EQ(_GETSYSTEMNOW(&now), now);
  EXPECT_LE(record.seconds - now, 2u);
  setenv("TZ", "UTC0", 1);
  tzset();
  _WFTIME(&record);
  EXPECT_EQ(record.minutes_west, 0);
  EXPECT_EQ(record.daylight, 0);
  if (saved) setenv("TZ", keep.c_str(), 1); else unsetenv("TZ");
  tzset();
}

}  // namespace
