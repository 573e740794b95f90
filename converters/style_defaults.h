// The converters' default style record: every converter fills a record with these values
// before it sets the fields it knows.
#pragma once

#include <kvconverter.h>

namespace kvconv {

constexpr int kDefaultPointSize = 12;
constexpr int kSingleSpacing = 120;

void default_style(StyleRecord& style);
StyleRecord default_style();

// Clamps a product or parameter to what a 16-bit field or message word holds.
constexpr int16_t clamp16(long long v) {
  return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

}  // namespace kvconv
