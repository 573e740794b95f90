// The text of a chart value: general notation, fixed notation without trailing zeros below
// 1, exponent notation when the text grows past 10 characters.
#include "chart_block.h"

#include <kvutil.h>

#include <cmath>
#include <cstring>

namespace kvchrt {

namespace {

char decimal_sign() {
  const IntlSettings* intl = _ITGETSYSINTL();
  return intl && intl->sDecimal[0] ? intl->sDecimal[0] : '.';
}

}  // namespace

void formatChartValue(double value, int digits, char* buffer) {
  if (digits > 12) digits = 12;
  if (digits < 1) digits = 1;
  // Nothing outside a chart's own code makes a value that is not finite, but a cell read
  // from elsewhere might hold one; it is shown as 0.
  if (!std::isfinite(value)) value = 0.0;
  if (std::fabs(value) < 1.0) {
    _FPCVT(value, buffer, digits, 9, KV_FPCVT_FIXED);
    size_t n = std::strlen(buffer);
    while (n > 0 && buffer[n - 1] == '0') buffer[--n] = '\0';
  } else {
    _FPCVT(value, buffer, digits, 9, KV_FPCVT_GENERAL);
  }
  size_t n = std::strlen(buffer);
  if (n > 0 && buffer[n - 1] == decimal_sign()) buffer[--n] = '\0';
  if (n == 0 || (n == 1 && buffer[0] == '-')) std::strcpy(buffer, "0");
  if (std::strlen(buffer) > 10) _FPCVT(value, buffer, digits, 4, KV_FPCVT_EXPONENT);
}

std::string chart_value_text(double value) {
  char buffer[64];
  formatChartValue(value, 12, buffer);
  return buffer;
}

}  // namespace kvchrt
