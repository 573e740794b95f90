// A chart's link to its spreadsheet source: refreshing it through the frame, and dropping
// it.
#pragma once

#include "chart_app.h"

#include <cstddef>

namespace kvchrt {

// Asks the link's source for its data (CR_REFRESH through the frame) and takes the answer:
// 0 the source could not be read (the chart as it was; the link switched to manual
// update), 1 new data (checked, transposed when needed, selection checked), anything else
// the data as it was. A block the source gives that fails the check is taken as 0. The
// window's chart is not laid out here.
int refresh_link(ChartDocument& d);
// The same for any holder of a link: `block` is replaced by the source's on success.
int refresh_from_source(ChartReference& link, HGLOBAL& block);
// A chart window's automatic link brought up to date before the chart is handed to
// another module: laid out again at the window's size, not marked changed; 2015 when the
// source could not be read.
void refresh_window_link(ChartDocument& d);
// Update Link: the refresh, then the chart laid out again at the window's size with the
// chart type it had; 2015 when the source could not be read.
void update_link(ChartDocument& d);
// The text of string 2015 for the link: its path, or its name without one.
void link_failed_text(const ChartDocument& d, char* text, size_t size);
void show_link_failed(const ChartDocument& d);
// Tells the source the link is gone (CR_FREE for a spreadsheet link) and clears it; the
// window keeps its own chart.
void drop_link(ChartDocument& d);

}  // namespace kvchrt
