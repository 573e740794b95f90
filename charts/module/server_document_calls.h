// What the chart windows tell the OLE server about their documents. Each call is made at
// the one place where its event happens; a window that holds no server document is left
// alone by all of them.
#pragma once

#include "chart_app.h"

namespace kvchrt {

// The chart of the window changed (after every change, and when its link's update mode
// changed): its container is told the object changed.
void server_object_changed(ChartDocument& d);
// The window was opened on a file in a window of its own: it becomes a server document.
void server_register_document(ChartDocument& d);
// The window's document has a new name (Open into the same window, Save As).
void server_rename_document(ChartDocument& d);
// The window's document was saved (Save, the save prompt's Yes on an embedded chart).
void server_document_saved(ChartDocument& d);
// Copy has put "Kaveldor Chart" on the open clipboard: the object's own formats follow.
void server_add_copy_formats(ChartDocument& d);

}  // namespace kvchrt
