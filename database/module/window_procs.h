// The window procedures of the database module's classes (exported).
#pragma once

#include <w16/wintypes.h>

namespace kvdbmn {

// The database window, the module's one MDI child.
W16EXPORT LRESULT DBWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The status strip shown at the bottom of the frame while the module is active.
W16EXPORT LRESULT WSTATUSPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The panes of the database window: form design, report, report backdrop, record entry,
// report preview.
W16EXPORT LRESULT DEFALTERWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT LRESULT REPORTWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT LRESULT BOGUSWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT LRESULT UPDATEWINPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT LRESULT VIEWWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The record entry's field edits and its dialogs.
W16EXPORT LRESULT FIELDCTRLPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL FINDRECDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL GOTORECDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL SETINDEXDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL RECSELECTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL DBMRGMATCHDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL DOYESNOCANCELDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The Define List View dialog.
W16EXPORT BOOL DEFINELISTORDERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The Print dialog of reports, the list and the current record.
W16EXPORT BOOL PRINTREPORTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kvdbmn
