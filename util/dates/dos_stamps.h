// DOS date and time words: date bits 0-4 day, 5-8 month, 9-15 year - 1980; time bits
// 0-4 seconds / 2, 5-10 minute, 11-15 hour. A stamp holds the time word low and the date
// word high.
#pragma once

#include "core/library_internal.h"

#include <w16/wintypes.h>

#include <ctime>

namespace kvutil {

// The stamp of a broken-down local time. The date word holds the years 1980 to 2107: an
// earlier time gives 1980-01-01 00:00:00 and a later one 2107-12-31 23:59:58.
KVUTIL_INTERNAL DWORD dos_stamp(const std::tm& local);

}  // namespace kvutil
