/*
 * Converts dates between the stored eight digits and the typed form, checks stored dates and
 * tidies typed numbers. Both conversions place year, month and day through partOrder and take
 * order and separator from the shared IntlDate. displayToDate checks only the shape of the text
 * and the range of the year; whether the day exists is left to checkStoredDate.
 */
#include "date_display.h"

#include <cctype>

#include "database_state.h"

namespace kvdbmn {

namespace {

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char ch : s)
    if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
  return true;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The positions of year, month and day among the three typed parts.
struct PartOrder { int year, month, day; };
PartOrder partOrder(int order) {
  switch (order) {
    case 1: return {2, 1, 0};
    case 2: return {0, 1, 2};
    default: return {2, 0, 1};
  }
}

}  // namespace

IntlDate& intlDate() { return databaseState().intlDate; }

std::string dateToDisplay(std::string_view stored) {
  std::string_view s = trimmed(stored.substr(0, 8));
  if (s.empty() || s == "19000000") return {};
  if (s.size() != 8 || !allDigits(s)) return std::string(s);
  std::string year(s.substr(0, 4));
  // Two digits only where the typed form reads them back as the same year.
  if (year[0] == '1' && year[1] == '9') year = year.substr(2);
  // With order 0 and a slash, 19991231 becomes 12/31/99 and 20050107 becomes 01/07/2005.
  std::string parts[3];
  PartOrder at = partOrder(intlDate().order);
  parts[at.year] = year;
  parts[at.month] = std::string(s.substr(4, 2));
  parts[at.day] = std::string(s.substr(6, 2));
  return parts[0] + intlDate().separator + parts[1] + intlDate().separator + parts[2];
}

std::string displayToDate(std::string_view text) {
  const std::string kUnparsed = "yyyymmdd";
  std::string_view s = trimmed(text);
  std::string parts[3];
  int count = 0;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    // The pass with i equal to s.size() closes the last part, as no separator follows it.
    if (i < s.size() && s[i] != '/' && s[i] != '-' && s[i] != intlDate().separator) continue;
    if (count == 3) return kUnparsed;
    parts[count++] = std::string(s.substr(start, i - start));
    start = i + 1;
  }
  if (count != 3) return kUnparsed;
  PartOrder at = partOrder(intlDate().order);
  for (int i = 0; i < 3; ++i) {
    if (!allDigits(parts[i])) return kUnparsed;
    // Only the year's place may hold four digits. With order 0, 1/5/99 gives 01, 05 and 99, and in
    // the end 19990105.
    bool fourDigitYear = i == at.year && parts[i].size() == 4;
    if (parts[i].size() > 2 && !fourDigitYear) return kUnparsed;
    if (parts[i].size() == 1) parts[i] = "0" + parts[i];
  }
  std::string year = parts[at.year];
  if (year.size() == 2) {
    // A one-digit year was padded above, so 5 becomes 05 and then 1905.
    year = "19" + year;
  } else if (year < "1900" || year > "2099") {
    return kUnparsed;
  }
  return year + parts[at.month] + parts[at.day];
}

bool checkStoredDate(std::string_view stored) {
  if (stored.size() < 8 || !allDigits(stored.substr(0, 8))) return false;
  // stoi cannot throw here, since the first eight characters were found to be digits.
  int year = std::stoi(std::string(stored.substr(0, 4)));
  int month = std::stoi(std::string(stored.substr(4, 2)));
  int day = std::stoi(std::string(stored.substr(6, 2)));
  // The month is tested before daysInMonth, which indexes its table with it.
  return year >= 1900 && year <= 2099 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

std::string cleanNumberText(std::string_view text, char decimal) {
  // Blanks go first, so "- .5" is seen as "-.5" and becomes "-0.5"; text with nothing left becomes
  // "0".
  std::string out;
  for (char ch : text)
    if (ch != ' ') out += ch;
  if (out.empty()) return "0";
  if (out[0] == decimal) out.insert(out.begin(), '0');
  else if (out.size() > 1 && out[0] == '-' && out[1] == decimal) out.insert(out.begin() + 1, '0');
  return out;
}

}  // namespace kvdbmn
