// "Create Indexes": up to three indexed fields, named when a definition is saved.
#pragma once

#include <w16/windows.h>

namespace kvdbmn {

// 1 after OK (the chosen indexes requested, none current), 0 after Cancel (the existing
// index fields requested again, as they were).
int runCreateIndexesDialog(HWND owner, const char* databaseName);

W16EXPORT BOOL DBSAVEFILEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kvdbmn
