// Julian day numbers in the proleptic Gregorian calendar (1900-01-01 is 2415021), for
// every year from 1 to 9999.
#include <kvutil.h>

// Years are counted from March, so a leap day comes last: 2000-02-29 becomes month 11 of 1999, and
// 693960 + 36159 + 337 + 29 + 1721119 = 2451604.
LONG _DATETOJULIAN(const DateRecord* date) {
  int32_t m = date->month;
  int32_t y = date->year;
  int32_t d = date->day;
  if (m <= 2) {
    m += 9;
    y -= 1;
  } else {
    m -= 3;
  }
  int32_t c = y / 100;
  int32_t ya = y - 100 * c;
  return 146097 * c / 4 + 1461 * ya / 4 + (153 * m + 2) / 5 + d + 1721119;
}

// Undoes the sum above from the largest unit down: century, year, month, day.
void _JULIANTODATE(DateRecord* result, LONG julian_day) {
  int32_t j = 4 * (julian_day - 1721119) - 1;
  int32_t y = j / 146097;
  j -= 146097 * y;
  int32_t d = j / 4;
  j = (4 * d + 3) / 1461;
  d = 4 * d + 3 - 1461 * j;
  d = (d + 4) / 4;
  int32_t m = (5 * d - 3) / 153;
  d = 5 * d - 3 - 153 * m;
  d = (d + 5) / 5;
  y = 100 * y + j;
  // Months still count from March as 0, so 10 and 11 are January and February of the next year.
  if (m < 10) {
    m += 3;
  } else {
    m -= 9;
    y += 1;
  }
  result->month = static_cast<WORD>(m);
  result->day = static_cast<WORD>(d);
  result->year = static_cast<WORD>(y);
}

int _DAYSINMONTH(const DateRecord* date) {
  switch (date->month) {
    case 4: case 6: case 9: case 11:
      return 30;
    case 2: {
      unsigned y = date->year;
      bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
      return leap ? 29 : 28;
    }
    default:
      return 31;
  }
}
