// Dates as the user sees and types them, and as the table stores them ("yyyymmdd").
#pragma once

#include <string>
#include <string_view>

namespace kvdbmn {

// The international date settings: order 0 month-day-year, 1 day-month-year, 2
// year-month-day, and the separator.
struct IntlDate {
  int order = 0;
  char separator = '/';
  char decimal = '.';  // the decimal sign of numbers
};
IntlDate& intlDate();

// The display form of a stored date: two-digit parts in the user's order, the year in
// four digits when it lies outside 1900 to 1999; blank for a blank or "19000000" date.
std::string dateToDisplay(std::string_view stored);
// The stored form of a typed date, or "yyyymmdd" when the text does not parse.
std::string displayToDate(std::string_view text);
// Whether a stored date names a real day of 1900 to 2099.
bool checkStoredDate(std::string_view stored);
// A typed number cleaned for storing: blanks removed, "0" before a leading decimal sign
// and between a minus sign and a decimal sign.
std::string cleanNumberText(std::string_view text, char decimal);

}  // namespace kvdbmn
