// Number conversions shared inside the library.
#pragma once

#include "library_internal.h"

namespace kvutil {

// strtod's reading of a text in the C locale ("." decimal point), whatever the locale
// of the process: leading blanks, a sign, then as much of a number as there is.
KVUTIL_INTERNAL double parse_c_double(const char* text);

}  // namespace kvutil
