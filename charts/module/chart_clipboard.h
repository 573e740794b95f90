// The chart window and the clipboard: Copy as "Kaveldor Chart", Paste of a "Kaveldor
// Table", and the chart a spreadsheet makes from the table it put there.
#pragma once

#include "chart_app.h"

namespace kvchrt {

// The whole chart with its layout and faces, under "Kaveldor Chart"; false when memory is
// short (the command shows 2013).
bool copy_chart(ChartDocument& d);
// Paste: the table becomes the window's chart, linked to its source. A refused, damaged or
// missing table leaves the chart and link as they were.
void paste_table(ChartDocument& d);
// CR_MAKECHART: pastes the clipboard's table without the Data Link dialog into a new chart
// window, or into the current one when it is empty. The new window, 0 when an existing
// window was used.
LPARAM make_chart(LPARAM create);

}  // namespace kvchrt
