// The one copy of the Windows international settings that the whole suite formats and
// parses with, read from section "Intl" of the Windows initialisation file.
#include "settings/intl_record.h"

#include <kvutil.h>
#include <w16/kernel.h>

#include <cstddef>
#include <cstring>

// Starts with the United States settings, which are also the defaults of every key.
IntlSettings _ITSYSINTL = {
    "United States", 1, 0, 0, 0, 0, 2, 0, 1, 2, 1,
    "AM", "PM", "$", ",", ".", "/", ":", ",", "M/d/yy", "dddd', 'MMMM' 'dd', 'yyyy",
};

namespace {

constexpr char kSection[] = "Intl";
char g_heading[] = "Intl";

struct TextKey {
  const char* key;
  size_t offset;
  size_t size;
  const char* fallback;
};

struct NumberKey {
  const char* key;
  size_t offset;
  int16_t fallback;
};

#define KV_TEXT(field, fallback) {#field, offsetof(IntlSettings, field), sizeof(IntlSettings::field), fallback}
#define KV_NUMBER(field, fallback) {#field, offsetof(IntlSettings, field), fallback}

constexpr TextKey kTextKeys[] = {
    KV_TEXT(sCountry, "United States"), KV_TEXT(s1159, "AM"), KV_TEXT(s2359, "PM"),
    KV_TEXT(sCurrency, "$"), KV_TEXT(sThousand, ","), KV_TEXT(sDecimal, "."),
    KV_TEXT(sDate, "/"), KV_TEXT(sTime, ":"), KV_TEXT(sList, ","),
    KV_TEXT(sShortDate, "M/d/yy"), KV_TEXT(sLongDate, "dddd', 'MMMM' 'dd', 'yyyy"),
};

constexpr NumberKey kNumberKeys[] = {
    KV_NUMBER(iCountry, 1), KV_NUMBER(iDate, 0), KV_NUMBER(iTime, 0),
    KV_NUMBER(iTLZero, 0), KV_NUMBER(iCurrency, 0), KV_NUMBER(iCurrDigits, 2),
    KV_NUMBER(iNegCurr, 0), KV_NUMBER(iLzero, 1), KV_NUMBER(iDigits, 2),
    KV_NUMBER(iMeasure, 1),
};

#undef KV_TEXT
#undef KV_NUMBER

}  // namespace

void _ITGETSYSINTLSETTINGS(void) {
  auto* record = reinterpret_cast<char*>(&_ITSYSINTL);
  for (const TextKey& k : kTextKeys) {
    GetProfileString(kSection, k.key, k.fallback, record + k.offset, static_cast<int>(k.size));
    record[k.offset + k.size - 1] = '\0';
  }
  for (const NumberKey& k : kNumberKeys) {
    int16_t value = static_cast<int16_t>(GetProfileInt(kSection, k.key, k.fallback));
    std::memcpy(record + k.offset, &value, sizeof value);
  }
}

IntlSettings* _ITGETSYSINTL(void) { return &_ITSYSINTL; }

LPSTR _ITINIHEADING(void) { return g_heading; }
