// The library's own copy of the international settings, exported as data.
#pragma once

#include <kvutil.h>

extern "C" IntlSettings _ITSYSINTL;
