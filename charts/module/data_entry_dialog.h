// The Chart Data Entry dialog: the user types a chart's table, ten rows a page, and OK
// builds a new chart from it.
#pragma once

#include "chart_app.h"
#include "entry_buffer.h"

#include <w16/windows.h>

namespace kvchrt {

// Runs the dialog on the window's chart (none yet: an empty table). 1 when a new chart was
// built into d.own.block, 0 on Cancel or failure (the chart as it was).
int runDataEntry(ChartDocument& d);

// The entry buffer from a chart: warns once (strings 2263, 2264) when a series name had
// to be cut to 29 characters.
void loadEntryBuffer(HGLOBAL block, EntryBuffer& buffer);
// A new chart from the buffer into *block (the old one freed); 0 with *block untouched
// when it cannot be built.
int buildBlockFromEntries(HGLOBAL* block, const EntryBuffer& buffer);
// The page's edits read into, or filled from, the buffer rows page start − 1 to + 8.
void savePage(HWND box, EntryBuffer& buffer, int page_start);
void fillPage(HWND box, const EntryBuffer& buffer, int page_start);

}  // namespace kvchrt

extern "C" {
BOOL CALLBACK DATAENTRYDLGPROC(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK MANUALEDITPROC(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
}
