// KVRTY's import: a QZB:Tessaly 3.x document described to the host.
#pragma once

#include <kvconverter.h>

namespace kvrty {

// CV_DONE when read to the end; CV_UNREADABLE when it is no QZB:Tessaly 3.x file (after
// the library's message box), ends inside its header, or ends inside a line that cannot
// be read.
int16_t import_tessaly(HINSTANCE instance, WORD context, HFILE file, void* host_data,
                       ConverterHostProc host);

}  // namespace kvrty
