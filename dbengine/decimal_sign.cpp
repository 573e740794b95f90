/*
 * Takes the first character of sDecimal, or '.' when there is none.
 */
#include "decimal_sign.h"

#include <kvutil.h>

namespace kvdbw {

char decimal_sign() {
  const IntlSettings* intl = _ITGETSYSINTL();
  return intl && intl->sDecimal[0] ? intl->sDecimal[0] : '.';
}

}  // namespace kvdbw
