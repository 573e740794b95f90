// The allocation-failure messages of a module, captioned with the module's own caption.
// Each module library compiles modules_common/allocate_error_reports.cpp in and defines
// moduleErrorCaption() for it.
#pragma once

#include <w16/wintypes.h>

#ifdef __cplusplus
// The caption of the module's failure messages.
LPCSTR moduleErrorCaption();
// A Windows object (a class, window, cursor or icon) could not be had: code names where.
void reportWindowsAllocateError(WORD code);
// A local memory block could not be had.
void reportLocalAllocateError(WORD code);
#endif
