// The "Report" dialog, which picks, creates and deletes the database's reports and hands
// the chosen one to the designer, the criteria, layout, preview and printing; and the
// "Report Title" dialog.
#pragma once

#include <w16/windows.h>

namespace kvdbmn {

struct ReportDialogState {
  bool newReport = false;  // the user is typing the name of a new report
  int printChoice = 0;
};

// What the Report dialog asks the database window to do.
constexpr int kReportActionNone = 0;      // OK or Cancel
constexpr int kReportActionDeleted = 7;   // a report was deleted
constexpr int kReportActionBody = 100;
constexpr int kReportActionCriteria = 101;
constexpr int kReportActionLayout = 102;
constexpr int kReportActionView = 104;
constexpr int kReportActionPrint = 109;

// The module's print choice that the Report dialog's Print sets (a report).
constexpr int kPrintChoiceReport = 101;
int& printChoice();

int runReportDialog(HWND owner);
// 1 when OK took the title into the current report, 0 for Cancel.
int runTitleDialog(HWND owner);

W16EXPORT BOOL SELECTREPORTDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL TITLEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kvdbmn
