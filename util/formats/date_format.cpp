// Date and time parts of serial-day values, and the tokens that show them.
#include "core/library_strings.h"
#include "core/library_text.h"
#include "formats/format_engine.h"

#include <kvutil.h>

#include <cmath>

namespace kvutil {

namespace {

// Above this serial day the engine shows the date of serial day 0.
constexpr double kLastSerialDay = 80000.0;
constexpr int kTokenSize = 5;  // at most 4 characters and a NUL

struct TokenSlots {
  char text[kDateTokenCount][kTokenSize] = {};
  bool loaded = false;
};
TokenSlots g_tokens;

}  // namespace

const char* date_token(int index) {
  if (!g_tokens.loaded) {
    for (int i = 0; i < kDateTokenCount; ++i) {
      load_library_string(IDS_DATE_TOKEN_FIRST + i, g_tokens.text[i], kTokenSize);
    }
    // Loaded once, as the engine promises; a library without its strings matches none.
    g_tokens.loaded = g_tokens.text[0][0] != '\0';
  }
  if (index < 0 || index >= kDateTokenCount) return "";
  return g_tokens.text[index];
}

SerialParts split_serial_day(double value) {
  SerialParts parts{};
  if (!std::isfinite(value) || value > kLastSerialDay || value < -kLastSerialDay) value = 0.0;
  double whole = std::floor(value);
  double fraction = value - whole;
  DateRecord date{};
  LONG julian = static_cast<LONG>(whole) + KV_SERIAL_DAY_BASE;
  _JULIANTODATE(&date, julian);
  parts.year = date.year;
  parts.month = date.month;
  parts.day = date.day;
  parts.weekday = static_cast<int>((julian + 1) % 7);
  // The fraction of the day to the nearest millisecond, so that 12:01 stored as a double
  // slightly below it does not show as 12:00:59; then hours, minutes and seconds
  // truncated.
  long ms = static_cast<long>(std::floor(fraction * 86400000.0 + 0.5));
  if (ms >= 86400000L) ms = 86399999L;
  long seconds = ms / 1000;
  parts.hour = static_cast<int>(seconds / 3600);
  parts.minute = static_cast<int>(seconds / 60 % 60);
  parts.second = static_cast<int>(seconds % 60);
  return parts;
}

}  // namespace kvutil

LPSTR _NFDATEFORMATTOKEN(int n) {
  return const_cast<LPSTR>(kvutil::date_token(n));
}
