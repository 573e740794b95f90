/*
 * Checks the conversion between dates and Julian day numbers in both directions. Known dates and
 * month lengths come first, then Python prints four or five dates for each year from 1 to 9999 and
 * every row is converted both ways. Without Python's output that last test is skipped, not failed.
 */
#include <kvutil.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(JulianDays, KnownDatesAndSerialDays) {
  struct Case {
    WORD year, month, day;
    LONG julian;
  };
  const Case cases[] = {
      {1900, 1, 1, 2415021},   // serial day 1
      {1899, 12, 31, 2415020},  // serial day 0
      {2000, 2, 29, 2451604},
      {1, 1, 1, 1721426},
      {9999, 12, 31, 5373484},
      {1582, 10, 15, 2299161},  // proleptic: the Gregorian rule all the way back
  };
  for (const Case& c : cases) {
    // DateRecord takes month, day, year, while the table is written year first.
    DateRecord date{c.month, c.day, c.year};
    EXPECT_EQ(_DATETOJULIAN(&date), c.julian) << c.year << "-" << c.month << "-" << c.day;
    DateRecord back{};
    _JULIANTODATE(&back, c.julian);
    EXPECT_EQ(back.year, c.year);
    EXPECT_EQ(back.month, c.month);
    EXPECT_EQ(back.day, c.day);
  }
  DateRecord first{1, 1, 1900};
  EXPECT_EQ(_DATETOJULIAN(&first) - KV_SERIAL_DAY_BASE, 1);
}

TEST(JulianDays, DaysInMonth) {
  struct Case {
    WORD month, year;
    int days;
  };
  const Case cases[] = {
      {2, 1900, 28}, {2, 2000, 29}, {2, 2024, 29}, {2, 2023, 28}, {2, 4, 29}, {2, 9900, 28},
      {4, 2023, 30}, {6, 2023, 30}, {9, 2023, 30}, {11, 2023, 30}, {1, 2023, 31}, {12, 2023, 31},
      {13, 2023, 31},  // any other month number counts 31
  };
  for (const Case& c : cases) {
    DateRecord date{c.month, 1, c.year};
    EXPECT_EQ(_DAYSINMONTH(&date), c.days) << c.month << "/" << c.year;
  }
}

// Python's proleptic Gregorian ordinal is an independent count of the same days.
TEST(JulianDays, AgreeWithPythonForEveryYear) {
  // Python counts 0001-01-01 as day 1, and adding 1721425 gives its Julian number 1721426.
  FILE* p = popen(
      "/usr/bin/python3 -c \"\n"
      "import datetime,calendar\n"
      "for y in range(1,10000):\n"
      "  days=[(1,1),(2,28),(3,1),(12,31)]+([(2,29)] if calendar.isleap(y) else [])\n"
      "  for m,d in days:\n"
      "    t=datetime.date(y,m,d)\n"
      "    print(y,m,d,t.toordinal()+1721425,t.isoweekday()%7)\n"
      "\"",
      "r");
  if (!p) GTEST_SKIP() << "python3 is not available";
  int y, m, d, weekday;
  long julian;
  int rows = 0;
  int failures = 0;
  while (std::fscanf(p, "%d %d %d %ld %d", &y, &m, &d, &julian, &weekday) == 5) {
    ++rows;
    DateRecord date{WORD(m), WORD(d), WORD(y)};
    LONG ours = _DATETOJULIAN(&date);
    DateRecord back{};
    _JULIANTODATE(&back, julian);
    // Weekdays run from Sunday as 0: for 1900-01-01, 2415022 % 7 = 1, a Monday.
    bool ok = ours == julian && back.year == y && back.month == m && back.day == d &&
              (julian + 1) % 7 == weekday;
    // Counts all failures but prints just the first nine.
    if (!ok && ++failures < 10) {
      ADD_FAILURE() << y << "-" << m << "-" << d << ": " << ours << " against " << julian;
    }
  }
  pclose(p);
  if (rows == 0) GTEST_SKIP() << "python3 gave no dates";
  // A complete run has 9999 * 4 rows and 2424 leap days, 42420 in all, so output that stops well
  // short fails here.
  EXPECT_GT(rows, 40000);
  EXPECT_EQ(failures, 0);
}

}  // namespace
