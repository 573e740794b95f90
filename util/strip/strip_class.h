// The control strip class, registered at start-up under the frame's instance.
#pragma once

#include "core/library_internal.h"

#include <w16/wintypes.h>

namespace kvutil {

// What every strip shares, measured at start-up.
struct StripMetrics {
  int height = 0;          // the nominal strip height: vertical base unit x 14 / 8
  int frame_width = 0;     // bitmap 1250, the button frame
  int frame_height = 0;
  int glyph_width = 0;     // bitmap 1060, the glyph cell
  int glyph_height = 0;
  int glyph_x = 0;         // the glyph's offset inside the frame
  int glyph_y = 0;
};

KVUTIL_INTERNAL const StripMetrics& strip_metrics();

// Registers "buttonStrip" under the frame instance and measures the strip bitmaps.
void register_strip_class();

// The colours and picture of a framed picture button's glyph, by display class.
struct GlyphChoice {
  int picture;          // 0, 1 or 2: which of the item's three pictures
  COLORREF text;        // for the picture's 0 bits
  COLORREF background;  // for its 1 bits
};
KVUTIL_INTERNAL GlyphChoice choose_glyph(int display_class, bool enabled, bool pressed,
                                         int latch, bool has_picture2, bool has_picture3);

}  // namespace kvutil
