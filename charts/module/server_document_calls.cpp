// The chart windows' calls into the OLE server. Until the server keeps documents of its
// own there is nothing to tell: each call does nothing.
#include "server_document_calls.h"

namespace kvchrt {

void server_object_changed(ChartDocument&) {}
void server_register_document(ChartDocument&) {}
void server_rename_document(ChartDocument&) {}
void server_document_saved(ChartDocument&) {}
void server_add_copy_formats(ChartDocument&) {}

}  // namespace kvchrt
