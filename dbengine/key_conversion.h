// Dates as Julian day numbers (proleptic Gregorian calendar, 1900-01-01 is 2415021),
// the form date keys take.
#pragma once

#include <cstdint>

namespace kvdbw {

constexpr int32_t kFirstDateKey = 1721426;  // 0001-01-01
constexpr int32_t kLastDateKey = 5373484;   // 9999-12-31

bool valid_date(int year, int month, int day);
int32_t julian_day(int year, int month, int day);
void civil_date(int32_t julian, int& year, int& month, int& day);

}  // namespace kvdbw
