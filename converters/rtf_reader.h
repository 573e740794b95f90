// KVRTF's import: an RTF file described to the host through its callback.
#pragma once

#include <kvconverter.h>

namespace kvrtf {

// Reads the open file from its position to the end, or to the close of the document's
// outermost group. Results: CV_DONE (the file ended first), CV_GROUP_CLOSED, CV_NO_TOKENS
// or CV_NOT_RTF.
int16_t import_rtf(HINSTANCE instance, WORD context, HFILE file, void* host_data,
                   ConverterHostProc host);

}  // namespace kvrtf
