// Names of weekdays and months, and dates as text in the built-in date formats.
#include "core/library_strings.h"
#include "core/library_text.h"
#include "formats/builtin_formats.h"

#include <kvutil.h>

#include <cstring>

namespace {

constexpr int kNameSize = 20;  // at most 19 characters and a NUL
constexpr int kDateTextWidth = 50;
constexpr int kDateFormatCount = 16;

// Each routine keeps its own buffer, valid until its next call.
LPSTR load_name(char (&buffer)[kNameSize], UINT first, int index, int count) {
  if (index < 0 || index >= count) return nullptr;
  kvutil::load_library_string(first + static_cast<UINT>(index), buffer, kNameSize);
  return buffer;
}

char g_weekday[kNameSize];
char g_weekday_abbrev[kNameSize];
char g_month[kNameSize];
char g_month_abbrev[kNameSize];

}  // namespace

LPSTR _ITGETDOWSTRING(int n) { return load_name(g_weekday, IDS_WEEKDAY_FIRST, n, 7); }
LPSTR _ITGETDOWABBREVSTRING(int n) { return load_name(g_weekday_abbrev, IDS_WEEKDAY_ABBREV_FIRST, n, 7); }
LPSTR _ITGETMONTHSTRING(int n) { return load_name(g_month, IDS_MONTH_FIRST, n, 12); }
LPSTR _ITGETMONTHABBREVSTRING(int n) { return load_name(g_month_abbrev, IDS_MONTH_ABBREV_FIRST, n, 12); }

LPSTR _DATETOSTR(const DateRecord* date, LPSTR buffer, int format_number) {
  if (format_number < 0 || format_number >= kDateFormatCount) {
    buffer[0] = '\0';
    return buffer;
  }
  double serial = static_cast<double>(_DATETOJULIAN(date) - KV_SERIAL_DAY_BASE);
  LPSTR text = _NFPARSENUMBERTYPE(kvutil::kFirstDateTag + format_number, 0, &serial,
                                  kDateTextWidth, 0, 0);
  std::strncpy(buffer, text, kDateTextWidth);
  buffer[kDateTextWidth] = '\0';
  return buffer;
}
