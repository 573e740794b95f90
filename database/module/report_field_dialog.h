// "Define Report Field": creates, changes and deletes the columns of the current report.
#pragma once

#include <w16/windows.h>

#include "report_def.h"

namespace kvdbmn {

// Runs the dialog on column (none for a new column at the layout's placing rectangle, with
// footer the kind of field): 1 after OK or Delete, 0 after Cancel. A new column becomes
// the layout editing state's target.
int runReportFieldDialog(HWND owner, COLUMNOBJ* column, bool footer);

// The dialog as the layout editing calls it for kinds 5 and 9: the column is the editing
// state's target when it edits one.
int reportFieldFromLayout(HWND owner, int kind);

W16EXPORT BOOL RPTFIELDDEFDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kvdbmn
