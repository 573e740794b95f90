// The chart module's OLE 1.0 server (class KVChart), as the rest of the module sees it.
#pragma once

#include "chart_app.h"

namespace kvchrt {

// Module start: the formats, the server registered with OLESVR (the frame told code 5).
void server_start();
// AM_REVOKESERVER: every window's document revoked with waiting, then the server; 1 while
// a container still holds a chart.
LPARAM server_revoke();
// The user closes an embedded window that is a server document: it is hidden and its
// document revoked; the container's release closes it later. False when the window is no
// such document, and closes as any other.
bool server_close_embedded(ChartDocument& d);
// The window no longer holds its document (it goes, or is emptied): a document it served
// is revoked, and its record goes.
void server_forget(ChartDocument& d);
// What a drawing-only start in a container's process made (object_drawing.cpp), undone.
void end_drawing_start();

// HIMETRIC extents of width x height twips, both scaled down, keeping the aspect, when the
// larger passes 32,767.
void himetric_extents(long width, long height, long& x, long& y);

}  // namespace kvchrt
