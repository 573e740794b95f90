// The report Layout dialog on the current report: paper, orientation, margins, multiple
// columns with their spacings, and page numbers. The Report dialog's Layout command calls
// it and stores the report after OK.
#pragma once

#include <w16/windows.h>

namespace kvdbmn {

// 1 when OK took the values into the current report, 0 for Cancel (the report unchanged).
int runLayoutDialog(HWND owner);

}  // namespace kvdbmn
