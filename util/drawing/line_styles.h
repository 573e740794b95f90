// The line-style table and the drawing state shared by the drawing helpers.
#pragma once

#include "core/library_internal.h"

#include <kvutil.h>

namespace kvutil {

// The style of a number read from a document: an unknown number is a hairline.
KVUTIL_INTERNAL const LineStyle& line_style(int style);
// A style number that the table knows; others become 1 (hairline).
KVUTIL_INTERNAL int checked_line_style(int style);

struct DrawingMode {
  bool metafile = false;
  HDC reference = 0;  // text extents while drawing into a metafile
};
extern DrawingMode g_drawing;

}  // namespace kvutil
