// The formats a report column may take: their places in the format list of "Define
// Report Field", whether a format fits what the column's formula yields, and how wide a
// date format prints.
#pragma once

#include <array>
#include <cstdint>

#include "report_def.h"

namespace kvdbmn {

// How wide each date format prints, by tag, measured once: -1 while not yet.
struct DateFormatWidths {
  std::array<int, 256> byTag;
  DateFormatWidths() { byTag.fill(-1); }
};

// The format list offers the first 34 built-in formats in list order.
constexpr int kColumnFormatCount = 34;
constexpr uint8_t kFirstDateFormat = 14;
constexpr uint8_t kLastDateFormat = 29;

// The tag at a list position (0 to 33), or -1; and the position of a tag, or -1 for the
// tags the list does not offer (33 and 34, the times).
int columnFormatTag(int position);
int columnFormatPosition(int tag);
constexpr bool isDateFormat(int tag) { return tag >= kFirstDateFormat && tag <= kLastDateFormat; }

// Compiles and evaluates the column's formula on the current record: 0 when its format
// fits the result's type, -1 when it does not (or the result area cannot be had), 1 when
// the formula cannot be evaluated. A footer field needs a number.
int checkColumnFormat(const COLUMNOBJ* column);

// The width in characters a date format's text takes at its longest, with the longest
// month and day names of the international settings. Kept per format for the module's
// life.
int dateFormatWidth(int tag);

}  // namespace kvdbmn
