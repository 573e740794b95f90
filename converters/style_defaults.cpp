/*
 * Builds the default style record, in place or as a returned value.
 */
#include "style_defaults.h"

#include <cstring>

namespace kvconv {

void default_style(StyleRecord& style) {
  // Clearing comes first: it would wipe the values set below.
  std::memset(&style, 0, sizeof style);
  style.next_style = -1;
  style.point_size = kDefaultPointSize;
  style.tab_set = 1;
  style.host_44 = 432;
  style.host_46 = 1;
  style.border_style = 2;
  style.line_spacing = kSingleSpacing;
  style.host_66 = 360;
}

StyleRecord default_style() {
  StyleRecord style;
  default_style(style);
  return style;
}

}  // namespace kvconv
