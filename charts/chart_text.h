// Text measured for layout: fonts made for a text attribute on the reference context, their
// width, height and ascent, and text extents in the selected font. Everything is twips.
#pragma once

#include "chart_block.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace kvchrt {

struct FontMeasure {
  int max_width = 0;
  int height = 0;
  int ascent = 0;
};

// Measures on the module's reference context with the block's face table.
class TextMeasurer {
 public:
  explicit TextMeasurer(std::span<uint8_t> block);
  // Selects the attribute's printer font, writes its height into the attribute and
  // answers its measures.
  FontMeasure measureText(size_t attr_offset);
  // The extent of a text in the font selected last.
  int extent(std::string_view text) const;

 private:
  std::span<uint8_t> block_;
  HDC printer_;
};

}  // namespace kvchrt
