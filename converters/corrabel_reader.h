// KVRVK's import: a Corrabel document described to the host.
#pragma once

#include <kvconverter.h>

namespace kvrvk {

// CV_DONE when read to the end; CV_UNREADABLE when it is no Corrabel file (after the
// library's message box) or ends inside its header.
int16_t import_corrabel(HINSTANCE instance, WORD context, HFILE file, void* host_data,
                        ConverterHostProc host);

}  // namespace kvrvk
