/*
 * Runs the two modal dialogs for picking and titling a report, working on the one definition held
 * in the shared database context. A list choice sets the current slot, reads that slot's
 * definition into the context and rebuilds the designer fonts from it, in that order. Buttons for
 * work done elsewhere close the dialog with an action number, which runReportDialog returns to its
 * caller. While a new report's name is being typed, a flag in the module state makes OK and Cancel
 * act on the name instead of closing the dialog.
 */
#include "report_dialog.h"

#include <kvutil.h>
#include <module_protocol.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "db_context.h"
#include "db_lifecycle.h"
#include "module_boxes.h"
#include "module_state.h"
#include "report_designer.h"
#include "report_designer_ids.h"
#include "report_file.h"

namespace kvdbmn {

namespace {

constexpr DWORD kHelpReport = 5034;
constexpr DWORD kHelpCharacter = 5037;
constexpr int kMaxTitle = 127;
constexpr int kMaxNameCharacters = 10;


void enable(HWND dialog, int control, bool on) { EnableWindow(GetDlgItem(dialog, control), on ? TRUE : FALSE); }

// Body and Delete need a named report, New room for one more.
void enableForSlot(HWND dialog) {
  const DBCONTEXT& c = dbContext();
  enable(dialog, IDC_REPORT_BODY, c.currentReport != 0);
  enable(dialog, IDC_REPORT_DELETE, c.currentReport != 0);
  enable(dialog, IDC_REPORT_NEW, c.reports < kMaxReportSlot);
}

// currentReport must be set before this call. The fonts come last because they are made from the
// report's font, which the read has just replaced.
void readCurrent() {
  DBCONTEXT& c = dbContext();
  readReportDef(&c, &c.report, c.currentReport);
  makeDesignerFonts();
}

// The name edit and the list take turns, so one is hidden before the other appears. The focus set
// here is why WM_INITDIALOG answers FALSE.
void showList(HWND dialog) {
  ShowWindow(GetDlgItem(dialog, IDC_REPORT_NAME), SW_HIDE);
  ShowWindow(GetDlgItem(dialog, IDC_REPORT_LIST), SW_SHOW);
  SetFocus(GetDlgItem(dialog, IDC_REPORT_LIST));
}

// Keeps list position equal to slot number: the default report at 0, then slot n from
// reportNames[n - 1]. choiceChanged uses the position directly as the slot, so the list must keep
// the order in which the strings are added.
void fillList(HWND dialog) {
  const DBCONTEXT& c = dbContext();
  HWND list = GetDlgItem(dialog, IDC_REPORT_LIST);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  SendMessage(list, LB_ADDSTRING, 0, LPARAM(moduleText(IDS_DEFAULT_REPORT).c_str()));
  for (int slot = 1; slot <= c.reports; ++slot) {
    // The extra zero byte ends a name that fills its whole field.
    char name[kReportNameBytes + 1] = {};
    std::memcpy(name, c.reportNames[slot - 1], kReportNameBytes);
    SendMessage(list, LB_ADDSTRING, 0, LPARAM(name));
  }
  SendMessage(list, LB_SETCURSEL, WPARAM(c.currentReport), 0);
}

void initDialog(HWND dialog) {
  CENTERDLG(dialog);
  moduleState().reportDialog.newReport = false;
  SendDlgItemMessage(dialog, IDC_REPORT_NAME, EM_LIMITTEXT, kMaxNameCharacters, 0);
  fillList(dialog);
  showList(dialog);
  enableForSlot(dialog);
  readCurrent();
}

// Ignores the slot rules, so enabling everything must be followed by enableForSlot, which turns
// Body, Delete and New off again where they don't apply.
void enableAll(HWND dialog, bool on) {
  for (int control : {IDC_REPORT_BODY, IDC_REPORT_LAYOUT, IDC_REPORT_TITLE, IDC_REPORT_CRITERIA, IDC_REPORT_CHARACTER,
                      IDC_REPORT_VIEW, IDC_REPORT_NEW, IDC_REPORT_PRINT, IDC_REPORT_DELETE})
    enable(dialog, control, on);
}

void newPressed(HWND dialog) {
  if (dbContext().reports >= kMaxReportSlot) return;
  // From here OK goes to createNamed and Cancel to cancelNew, until one of them clears the flag.
  moduleState().reportDialog.newReport = true;
  ShowWindow(GetDlgItem(dialog, IDC_REPORT_LIST), SW_HIDE);
  HWND name = GetDlgItem(dialog, IDC_REPORT_NAME);
  SetWindowText(name, "");
  ShowWindow(name, SW_SHOW);
  enableAll(dialog, false);
  SetFocus(name);
}

// OK while a name is typed: the new report, written to its slot and made current.
void createNamed(HWND dialog) {
  DBCONTEXT& c = dbContext();
  char name[kMaxNameCharacters + 1] = {};
  GetDlgItemText(dialog, IDC_REPORT_NAME, name, sizeof name);
  if (!name[0]) {
    showList(dialog);
    return;
  }
  // This overwrites the definition in memory, so the failure branch below has to read the current
  // report back.
  initReportDef(&c.report);
  const int before = c.reports;
  storeReport(1);
  moduleState().reportDialog.newReport = false;
  // Success is judged by the count. With 4 reports before, a stored one makes 5, and its name goes
  // into reportNames[4], the entry of slot 5.
  if (c.reports == before + 1) {
    // Clearing the whole field first pads a short name with zeros and leaves nothing of an earlier
    // name behind it.
    std::memset(c.reportNames[c.reports - 1], 0, kReportNameBytes);
    std::memcpy(c.reportNames[c.reports - 1], name, std::strlen(name));
    if (!saveReportList(&c)) moduleError(IDS_WRITING_DEFINITION);
  } else {
    moduleError(IDS_WRITING_DEFINITION);  // the report file could not be written
    readReportDef(&c, &c.report, c.currentReport);
  }
  makeDesignerFonts();
  fillList(dialog);
  showList(dialog);
  enableAll(dialog, true);
  enableForSlot(dialog);
}

// Nothing was loaded or stored while the name was typed, so the definition in memory still belongs
// to the current report and only the controls are put back.
void cancelNew(HWND dialog) {
  moduleState().reportDialog.newReport = false;
  showList(dialog);
  for (int control : {IDC_REPORT_LAYOUT, IDC_REPORT_TITLE, IDC_REPORT_CRITERIA, IDC_REPORT_CHARACTER, IDC_REPORT_VIEW,
                      IDC_REPORT_PRINT})
    enable(dialog, control, true);
  enableForSlot(dialog);
}

void choiceChanged(HWND dialog) {
  DBCONTEXT& c = dbContext();
  const int slot = int(SendDlgItemMessage(dialog, IDC_REPORT_LIST, LB_GETCURSEL, 0, 0));
  // Without a selection the list answers -1. A slot equal to the count is valid, because named
  // reports are numbered from 1.
  if (slot < 0 || slot > c.reports) return;
  c.currentReport = int16_t(slot);
  enableForSlot(dialog);
  readCurrent();
}

void deletePressed(HWND dialog) {
  DBCONTEXT& c = dbContext();
  const int slot = c.currentReport;
  // Slot 0, the default report, can't be deleted.
  if (slot < 1 || slot > c.reports) return;
  char name[kReportNameBytes + 1] = {};
  std::memcpy(name, c.reportNames[slot - 1], kReportNameBytes);
  const std::string question = moduleText(IDS_DELETE_REPORT_QUESTION) + name;
  if (MessageBox(dialog, question.c_str(), moduleText(IDS_DELETE_REPORT_CAPTION).c_str(),
                 MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
    return;
  // A failure to save the list is reported, but the dialog still closes with the deleted action,
  // since the slot is already gone from memory.
  deleteReportSlot(slot);
  if (!saveReportList(&c)) moduleError(IDS_WRITING_DEFINITION);
  makeDesignerFonts();
  EndDialog(dialog, kReportActionDeleted);
}

void helpPressed() {
  const ModuleState& m = moduleState();
  if (m.frame_window) SendMessage(m.frame_window, FM_HELP, 1, LPARAM(m.help_context));
}

}  // namespace

int& printChoice() { return moduleState().reportDialog.printChoice; }

// Title, Character and New do their work with the dialog open; Body, Criteria, Layout, View and
// Print only close it with their action number.
BOOL SELECTREPORTDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DBCONTEXT& c = dbContext();
  switch (message) {
    case WM_INITDIALOG:
      initDialog(dialog);
      return FALSE;  // the focus is set
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          if (moduleState().reportDialog.newReport) {
            createNamed(dialog);
            return TRUE;
          }
          // Stores the existing report; createNamed passes 1 for a new one.
          storeReport(0);
          EndDialog(dialog, kReportActionNone);
          return TRUE;
        case IDCANCEL:
          // The first Cancel during naming returns to the list and a second one closes the dialog.
          // Changes already stored, such as a new title, are not undone.
          if (moduleState().reportDialog.newReport) cancelNew(dialog);
          else EndDialog(dialog, kReportActionNone);
          return TRUE;
        case IDC_REPORT_LIST:
          if (HIWORD(lParam) == LBN_SELCHANGE) choiceChanged(dialog);
          return TRUE;
        case IDC_REPORT_NEW:
          newPressed(dialog);
          return TRUE;
        case IDC_REPORT_BODY:
          useReportScreenFont();
          EndDialog(dialog, kReportActionBody);
          return TRUE;
        case IDC_REPORT_CRITERIA:
          EndDialog(dialog, kReportActionCriteria);
          return TRUE;
        case IDC_REPORT_LAYOUT:
          EndDialog(dialog, kReportActionLayout);
          return TRUE;
        case IDC_REPORT_TITLE:
          // The title dialog changes the definition in memory only, so it is stored here after OK.
          if (runTitleDialog(dialog)) storeReport(0);
          return TRUE;
        case IDC_REPORT_VIEW:
          if (c.report.columnCount > 0) {
            EndDialog(dialog, kReportActionView);
          } else {
            MessageBox(dialog, moduleText(IDS_NO_REPORT_FIELDS).c_str(), moduleState().caption,
                       MB_OK | MB_ICONEXCLAMATION);
          }
          return TRUE;
        case IDC_REPORT_CHARACTER: {
          HelpContext help(kHelpCharacter);
          if (reportOutput().chooseFont && reportOutput().chooseFont(dialog)) {
            storeReport(0);
            makeDesignerFonts();
          }
          return TRUE;
        }
        case IDC_REPORT_PRINT:
          // Read as signed, a count with its top bit set is also treated as no records: 0xFFFFFFFF
          // becomes -1.
          if (int32_t(c.active) <= 0) {
            MessageBox(dialog, moduleText(IDS_NO_ACTIVE_RECORDS).c_str(), moduleState().caption,
                       MB_OK | MB_ICONEXCLAMATION);
            return TRUE;
          }
          // Set before closing, so that whoever handles the print action can read it through
          // printChoice().
          moduleState().reportDialog.printChoice = kPrintChoiceReport;
          EndDialog(dialog, kReportActionPrint);
          return TRUE;
        case IDC_REPORT_DELETE:
          deletePressed(dialog);
          return TRUE;
        case IDC_REPORT_HELP:
          helpPressed();
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

int runReportDialog(HWND owner) {
  moduleState().reportDialog.newReport = false;
  HelpContext help(kHelpReport);
  const int action = DialogBox(moduleState().module_instance, "REPORTDLG", owner, SELECTREPORTDLG);
  moduleState().help_context = 5000;
  // DialogBox answers -1 when the dialog can't be created, which the caller sees as a plain
  // Cancel.
  return action < 0 ? kReportActionNone : action;
}

BOOL TITLEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  REPORTDEF& report = dbContext().report;
  switch (message) {
    case WM_INITDIALOG: {
      CENTERDLG(dialog);
      SendDlgItemMessage(dialog, IDC_TITLE_EDIT, EM_LIMITTEXT, kMaxTitle, 0);
      const std::string title(reportTitle(&report));
      SetDlgItemText(dialog, IDC_TITLE_EDIT, title.c_str());
      SendDlgItemMessage(dialog, IDC_TITLE_EDIT, EM_SETSEL, 0, MAKELPARAM(0, 32767));
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case IDOK: {
          char text[kMaxTitle + 1] = {};
          // The length excludes the terminating zero, so at most 127 characters fit the 128-byte
          // buffer; an empty title is passed on with length 0.
          const int length = GetDlgItemText(dialog, IDC_TITLE_EDIT, text, sizeof text);
          // Without memory for the title the dialog stays, its text kept.
          if (setReportTitle(&report, text, uint16_t(length)) == 0) EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// Cancel and a dialog that could not be created both count as 0, so the caller stores nothing.
int runTitleDialog(HWND owner) {
  return DialogBox(moduleState().module_instance, "TITLEDLG", owner, TITLEDLGPROC) == 1 ? 1 : 0;
}

}  // namespace kvdbmn
