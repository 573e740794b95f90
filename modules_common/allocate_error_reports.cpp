// A module's allocation-failure messages, through the utility library's error boxes.
#include <allocate_error_reports.h>
#include <kvutil.h>

void reportWindowsAllocateError(WORD code) { _WINDOWSALLOCATEERROR(moduleErrorCaption(), code); }

void reportLocalAllocateError(WORD code) { _LOCALALLOCATEERROR(moduleErrorCaption(), code); }
