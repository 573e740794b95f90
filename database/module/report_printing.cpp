// Printing the current report, the list and the current record: the Print dialog, the
// checks before a job, the selection a job prints, the page callback, and the report font.
#include "report_print.h"

#include <kvutil.h>
#include <module_protocol.h>
#include <w16/print.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "db_lifecycle.h"
#include "list_lines.h"
#include "list_view.h"
#include "list_view_file.h"
#include "module_boxes.h"
#include "module_state.h"
#include "record_access.h"
#include "record_entry.h"
#include "record_selection.h"
#include "report_designer.h"
#include "report_file.h"
#include "report_pages.h"
#include "report_print_ids.h"
#include "window_procs.h"

namespace kvdbmn {

namespace {

// Prints the current report, the list or one record by collecting record numbers in pageJob() and
// handing _PRINT a callback that lays out and draws one page at a time. The Print dialog leaves
// its choice in the module's printing state, which printReport reads; the designer's print command
// sets the mode itself. A job starts with startPageJob, passes the paper check and, for a list,
// the width check, and the current record is put back after it. The report fonts rest on a table
// of printer faces that is built on first need and rebuilt by resetPrinterFont.
constexpr DWORD kHelpPrint = 5014;
constexpr int kLowestPoints = 4, kHighestPoints = 127;
// Upper page bound handed to _PRINT; a job normally ends earlier, when the callback returns 1.
constexpr int kLastPageOfRun = 30000;

ReportPrinting& printing() { return moduleState().reportPrinting; }

DBCONTEXT* context() { return &dbContext(); }

// The printer context to measure with: the frame's, else one made for the call.
struct PrinterContext {
  HDC dc = 0;
  // True only for a context made here. The frame's context is borrowed, so the destructor must
  // leave it alone. dc stays 0 when neither source gives one.
  bool owned = false;
  PrinterContext() {
    dc = moduleState().printer_ic;
    if (!dc) {
      dc = _GETPRINTERIC();
      owned = dc != 0;
    }
  }
  ~PrinterContext() {
    if (owned) DeleteDC(dc);
  }
  // A copy would carry the same dc and owned flag, and the context would be deleted twice.
  PrinterContext(const PrinterContext&) = delete;
  PrinterContext& operator=(const PrinterContext&) = delete;
};

// Builds the face table on first use. A handle of 0 means there is no table, so a failed build is
// tried again at the next call.
void ensureFaces() {
  if (printing().fonts.faces) return;
  PrinterContext ic;
  resetPrinterFont(ic.dc);
}

// The report's font as a FontSpec on the printer's faces.
FontSpec reportSpec(const REPORTDEF& r) {
  ensureFaces();
  // Starting from the default spec keeps its face when the report names none.
  FontSpec spec = printing().fonts.spec;
  if (r.faceName[0]) {
    char face[kFaceBytes + 1] = {};
    // A stored name may fill all kFaceBytes without a terminator; the extra zeroed byte ends it.
    std::memcpy(face, r.faceName, kFaceBytes);
    spec.face = BYTE(_ADDFACE(&printing().fonts.faces, &printing().fonts.count, face, r.pitchAndFamily, 0));
  }
  // Size 0 stands for 10 points, and the clamp keeps the value within a BYTE.
  spec.size = BYTE(std::clamp<int>(r.pointSize ? r.pointSize : 10, 1, 255));
  spec.style = r.styleBits;
  return spec;
}

// The selection of a criteria block (selection part, sort fields, directions), sorted.
std::vector<uint32_t> selectionOf(std::span<const uint8_t, kSelectionBlockBytes> block, const uint8_t sort[3],
                                  uint8_t directions) {
  DBCONTEXT* c = context();
  std::vector<uint32_t> list(size_t(c->total) + 1);
  uint32_t count = 0;
  // A failed selection and one without matches both come back empty, which printReport answers
  // with error 305.
  if (selectRecords(c, list, readSelectionRange(block), 1, &count) != 1 || count == 0) return {};
  sortRecordList(c, list, sort, directions, count);
  list.resize(count);
  return list;
}

std::vector<uint32_t> reportSelection() {
  const REPORTDEF& r = context()->report;
  return selectionOf(std::span<const uint8_t, kSelectionBlockBytes>(r.criteria, kSelectionBlockBytes), r.sortFields,
                     r.sortDirections);
}

std::vector<uint32_t> listSelection() {
  // The criteria hold the selection part first, then three sort field bytes, then the directions
  // byte at offset 3 after it.
  const uint8_t* criteria = listViewCriteria();
  return selectionOf(std::span<const uint8_t, kSelectionBlockBytes>(criteria, kSelectionBlockBytes),
                     criteria + kSelectionBlockBytes, criteria[kSelectionBlockBytes + 3]);
}

std::string documentName(const char* extension) {
  DBCONTEXT* c = context();
  // Nothing is put between the parts, so directory must end in its own separator and extension
  // must bring its dot.
  return std::string(c->directory) + c->baseName + extension;
}

// The printer's paper is at least the job's page, or the user goes on anyway.
bool paperFits() {
  PrinterContext ic;
  if (!ic.dc) return true;
  POINT size{};
  // Without a usable page size the check passes, so a driver that does not answer the escape does
  // not stop printing.
  if (Escape(ic.dc, GETPHYSPAGESIZE, 0, nullptr, &size) <= 0 || size.x <= 0 || size.y <= 0) return true;
  // Device pixels become twips, 1440 to the inch, to compare with the page geometry: 2550 pixels
  // at 300 per inch give 2550 * 1440 / 300 = 12240 twips, or 8.5 inches. The max keeps the divisor
  // from being 0.
  const int width = MulDiv(size.x, 1440, std::max(1, GetDeviceCaps(ic.dc, LOGPIXELSX)));
  const int height = MulDiv(size.y, 1440, std::max(1, GetDeviceCaps(ic.dc, LOGPIXELSY)));
  const PageGeometry& g = pageGeometry();
  if (width >= g.width && height >= g.height) return true;
  return moduleStringBox(IDS_PAPER_MISMATCH, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

// Bold and fixed pitch (0x31 is FIXED_PITCH | FF_MODERN). listFits measures with the font that
// _SENDTOPRINTER draws with, so a change here affects both. The caller deletes the font.
HFONT makeListFont() { return CreateFont(-200, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0x31, ""); }

// The list line of the first record fits the printable width, or the user goes on anyway.
bool listFits() {
  PrinterContext ic;
  if (!ic.dc || pageJob().records.empty()) return true;
  uint8_t removed = 0;
  // This moves the current record; printReport puts the old one back. A nonzero result skips the
  // width check and lets the job go on.
  if (gotoRecord(context(), pageJob().records.front(), &removed) != 0) return true;
  const std::string line = listRecordLine(context());
  const HFONT font = makeListFont();
  const HGDIOBJ old = SelectObject(ic.dc, font);
  const int width = LOWORD(GetTextExtent(ic.dc, line.c_str(), int(line.size())));
  // The font has to leave the context before DeleteObject, since a selected object must not be
  // deleted.
  SelectObject(ic.dc, old);
  DeleteObject(font);
  if (width <= pageGeometry().printableWidth()) return true;
  return moduleStringBox(IDS_LIST_TOO_WIDE, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
}

// Cancels the running job through its box, so that it ends without a document.
void cancelRunningJob() {
  const std::string name = moduleState().title;
  // Searches the top-level windows for a visible one that has a child with id 100 and carries the
  // module's title, which runJob also gives to _PRINT, and sends it a Cancel command. Only the
  // first match gets it; without a match nothing happens.
  for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    char text[80] = {};
    GetWindowText(w, text, sizeof text);
    if (IsWindowVisible(w) && GetDlgItem(w, 100) && name == text) {
      SendMessage(w, WM_COMMAND, IDCANCEL, 0);
      return;
    }
  }
}

int runJob(HWND owner, const std::string& document) {
  BANDINFOSTRUCT band{};
  band.fText = 1;
  // The callback takes its records from pageJob(), so they must be in place before this call.
  return _PRINT(owner, document.c_str(), moduleState().title, _SENDTOPRINTER, &band, 0, kLastPageOfRun, 0, 0, 1);
}

void fillReportList(HWND dialog) {
  DBCONTEXT* c = context();
  HWND list = GetDlgItem(dialog, IDC_PRINT_REPORTS);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  // The default report goes in first, so a list index equals a slot number: index 3 is slot 3,
  // whose name is reportNames[2]. This needs a list box that does not sort.
  SendMessage(list, LB_ADDSTRING, 0, LPARAM(moduleText(25).c_str()));
  for (int slot = 1; slot <= std::min<int>(c->reports, kMaxReportSlot); ++slot) {
    char name[kReportNameBytes + 1] = {};
    std::memcpy(name, c->reportNames[slot - 1], kReportNameBytes);
    SendMessage(list, LB_ADDSTRING, 0, LPARAM(name));
  }
}

void choosePrintButton(HWND dialog, int button) {
  CheckRadioButton(dialog, IDC_PRINT_REPORT, IDC_PRINT_RECORD, button);
  HWND list = GetDlgItem(dialog, IDC_PRINT_REPORTS);
  if (button == IDC_PRINT_LIST) {
    // Index -1 clears the selection, since a list prints without a report. dialogReport keeps its
    // slot, so switching back selects it again.
    SendMessage(list, LB_SETCURSEL, WPARAM(-1), 0);
    EnableWindow(list, FALSE);
  } else {
    EnableWindow(list, TRUE);
    SendMessage(list, LB_SETCURSEL, WPARAM(printing().dialogReport), 0);
  }
}

}  // namespace

int& printMode() { return moduleState().reportPrinting.mode; }

std::string currentReportName() {
  DBCONTEXT* c = context();
  // Any slot outside 1 to kMaxReportSlot gets the default name, which also keeps the index slot -
  // 1 in range.
  if (c->currentReport <= 0 || c->currentReport > kMaxReportSlot) return moduleText(25);
  char name[kReportNameBytes + 1] = {};
  std::memcpy(name, c->reportNames[c->currentReport - 1], kReportNameBytes);
  return name;
}

BOOL PRINTREPORTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ModuleState& m = moduleState();
  switch (message) {
    case WM_INITDIALOG: {
      CENTERDLG(dialog);
      fillReportList(dialog);
      // Set before the buttons, because choosePrintButton selects this slot in the list box.
      printing().dialogReport = std::clamp<int>(context()->currentReport, 0, context()->reports);
      HWND list = GetDlgItem(dialog, IDC_PRINT_REPORTS);
      if (m.list_view) {
        choosePrintButton(dialog, IDC_PRINT_LIST);
      } else if (recordEntryShown()) {
        // Done by hand, because choosePrintButton would enable the list box. Here the current
        // report is shown but can't be changed until a button is clicked.
        CheckRadioButton(dialog, IDC_PRINT_REPORT, IDC_PRINT_RECORD, IDC_PRINT_RECORD);
        SendMessage(list, LB_SETCURSEL, WPARAM(printing().dialogReport), 0);
        EnableWindow(list, FALSE);
      } else {
        choosePrintButton(dialog, IDC_PRINT_REPORT);
      }
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_PRINT_REPORT:
        case IDC_PRINT_LIST:
        case IDC_PRINT_RECORD:
          choosePrintButton(dialog, LOWORD(wParam));
          return TRUE;
        case IDC_PRINT_REPORTS:
          // In 16-bit Windows the notification code is the high word of lParam, while wParam is
          // the control id.
          if (HIWORD(lParam) == LBN_SELCHANGE || HIWORD(lParam) == LBN_DBLCLK) {
            const LRESULT at = SendDlgItemMessage(dialog, IDC_PRINT_REPORTS, LB_GETCURSEL, 0, 0);
            // LB_ERR is negative, so a missing selection keeps the last slot.
            if (at >= 0) printing().dialogReport = int(at);
          }
          return TRUE;
        case IDOK: {
          int mode = kPrintReport;
          if (IsDlgButtonChecked(dialog, IDC_PRINT_LIST)) mode = kPrintList;
          else if (IsDlgButtonChecked(dialog, IDC_PRINT_RECORD)) mode = kPrintCurrentRecord;
          printing().mode = mode;
          // A list leaves the current report alone; the other two modes load the chosen slot. As
          // this happens only on OK, Cancel leaves the mode and the current report as they were.
          if (mode != kPrintList) {
            DBCONTEXT* c = context();
            c->currentReport = int16_t(printing().dialogReport);
            readReportDef(c, &c->report, printing().dialogReport);
          }
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case IDC_PRINT_HELP:
          if (m.frame_window) SendMessage(m.frame_window, FM_HELP, 1, LPARAM(m.help_context));
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

int runPrintDialog(HWND owner) {
  HelpContext help(kHelpPrint);
  return int(DialogBox(moduleState().module_instance, MAKEINTRESOURCE(IDD_PRINT_REPORT), owner,
                       DLGPROC(PRINTREPORTDLGPROC)));
}

int printReport(HWND owner) {
  const int mode = printing().mode;
  if (mode == kPrintCurrentRecord) return printCurrentRecord(owner);
  DBCONTEXT* c = context();
  // Kept because listFits and the start of the job move the current record.
  const uint32_t remembered = c->currentRecord;
  startPageJob(mode, false);
  if (!paperFits()) return 1;
  // The list view shown prints its own list; otherwise the list's criteria choose.
  std::vector<uint32_t> records = mode != kPrintList        ? reportSelection()
                                  : moduleState().list_view ? listView().records
                                                            : listSelection();
  uint8_t removed = 0;
  if (records.empty()) {
    moduleError(305);
    gotoRecord(c, remembered, &removed);
    return 0;
  }
  pageJob().records = std::move(records);
  int result = 1;
  // Declining the width warning skips the job but still reaches the cleanup below, with result 1.
  if (mode != kPrintList || listFits()) {
    gotoRecord(c, pageJob().records.front(), &removed);
    char extension[8];
    // Slot 3 gives ".RP3" and slot 10 gives ".RPA"; the clamp keeps the index within the eleven
    // characters.
    if (mode == kPrintList) std::snprintf(extension, sizeof extension, ".LV0");
    else std::snprintf(extension, sizeof extension, ".RP%c", "0123456789A"[std::clamp<int>(c->currentReport, 0, 10)]);
    HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
    result = runJob(owner, documentName(extension));
    SetCursor(old);
  }
  pageJob().records.clear();
  gotoRecord(c, remembered, &removed);
  return result;
}

int printCurrentRecord(HWND owner) {
  DBCONTEXT* c = context();
  if (!c->currentRecord) return 1;
  // Read again from its slot, so whatever c->report held is replaced. In report mode printReport
  // uses the definition already in memory.
  readReportDef(c, &c->report, c->currentReport);
  startPageJob(kPrintCurrentRecord, false);
  pageJob().records = {c->currentRecord};
  const uint32_t remembered = c->currentRecord;
  int result = 1;
  if (paperFits()) result = runJob(owner, documentName(".DBW"));
  pageJob().records.clear();
  uint8_t removed = 0;
  gotoRecord(c, remembered, &removed);
  return result;
}

// Handles one page for _PRINT: 1 ends the job, 0 goes on to the next page. What to print comes
// from pageJob() and the context's report, not from the band arguments.
int _SENDTOPRINTER(int page, HDC dc, BANDINFOSTRUCT*, int, int) {
  PageJob& job = pageJob();
  // Once a layout has stopped the job, further calls lay out nothing and only repeat the cancel.
  if (job.stopped) {
    cancelRunningJob();
    return 1;
  }
  HFONT listFont = 0;
  HGDIOBJ old = 0;
  if (job.mode == kPrintList) {
    // The list font must stay selected through both layout and drawing, so it is released only
    // after drawPageItems.
    listFont = makeListFont();
    old = SelectObject(dc, listFont);
  } else {
    const FontSpec spec = reportSpec(context()->report);
    _MAKEPRINTERFONT(printing().fonts.faces, printing().fonts.count, dc, &spec, nullptr);
  }
  const int result = job.mode == kPrintList ? layoutListPage(page, dc) : layoutReportPage(page, dc);
  // The last page is still drawn before 1 is returned; only a stopped page is left undrawn.
  if (result != kStopJob) {
    RECT clip{};
    GetClipBox(dc, &clip);
    drawPageItems(dc, &clip, 0, 0);
  }
  if (listFont) {
    SelectObject(dc, old);
    DeleteObject(listFont);
  }
  if (result == kStopJob) {
    job.stopped = true;
    cancelRunningJob();
    return 1;
  }
  return result == kLastPage ? 1 : 0;
}

void printCommand(HWND window) {
  ModuleState& m = moduleState();
  DBCONTEXT* c = context();
  if (!databaseOpen() || m.define_mode || m.report_mode) return;
  if (c->active == 0) {
    moduleStringBox(26, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // A false result ends the command before the selection, the mode or the index is touched.
  if (!saveIfChanged()) return;
  const int16_t index = c->currentIndex;
  if (m.list_view) selectListItem();  // the current record is the list's selected one
  // The status strip names the report while the Print dialog and the job run.
  auto repaint_status = [&] {
    if (m.status_window) InvalidateRect(m.status_window, nullptr, TRUE);
  };
  // A nonzero mode also makes a second printCommand return at once, so every path from here on
  // must set it back to 0.
  m.report_mode = 8;
  repaint_status();
  if (runPrintDialog(window) == 1) printReport(window);
  m.report_mode = 0;
  repaint_status();
  setCurrentIndex(c, index);
  if (recordEntryShown()) showRecord();
}

void resetPrinterFont(HDC ic) {
  PrinterContext own;
  // own has to live to the end of the function, because ic may be its context.
  if (!ic) ic = own.dc;
  if (printing().fonts.faces) _DESTROYFACES(printing().fonts.faces);
  // The reset drops the destroyed table's handle and count. The face number in spec belonged to
  // that table, so it is looked up anew below.
  printing().fonts = ReportPrinting::Fonts{};
  printing().fonts.faces = _CREATEFACES(0, &printing().fonts.count);
  char face[kFaceBytes + 1] = {};
  _GETDEFAULTFACE(ic, face, FIXED_PITCH, FF_MODERN);
  if (!face[0]) std::snprintf(face, sizeof face, "Courier");
  printing().fonts.spec.face = BYTE(_ADDFACE(&printing().fonts.faces, &printing().fonts.count, face, FIXED_PITCH | FF_MODERN, 0));
  const int size = ic ? _GETDEFAULTFACESIZE(ic, face) : 0;
  // Only 1 to 255 fits the BYTE as a size; anything else, including the 0 used without a context,
  // becomes 10.
  printing().fonts.spec.size = BYTE(size > 0 && size < 256 ? size : 10);
  printing().fonts.spec.style = 0;
}

int chooseReportFont(HWND owner, REPORTDEF* report) {
  // The comma expression makes sure the face table exists before the default spec is read;
  // reportSpec does so itself.
  FontSpec spec = report ? reportSpec(*report) : (ensureFaces(), printing().fonts.spec);
  CharStyle style{};
  _EXTRACTSTYLEBITS(spec.style, &style);
  PrinterContext ic;
  // Cancel returns before the report or the default spec is changed.
  if (!_DOCHRDLG(owner, ic.dc, &style, &spec, &printing().fonts.faces, kLowestPoints, kHighestPoints, &printing().fonts.count))
    return 0;
  spec.style = _COMBINESTYLEBITS(&style);
  // Points become twips, 20 to the point: 10 points give -200, where the minus sign asks for
  // character height instead of cell height.
  _MAKESCREENFONT(printing().fonts.faces, printing().fonts.count, spec.face, -20 * spec.size, spec.style);
  if (report) {
    char face[kFaceBytes + 1] = {};
    const WORD bytes = _GETFACE(printing().fonts.faces, printing().fonts.count, spec.face, face);
    // Clearing first and copying at most kFaceBytes - 1 bytes leaves the stored name padded with
    // zeros and terminated.
    std::memset(report->faceName, 0, sizeof report->faceName);
    std::memcpy(report->faceName, face, std::min<size_t>(std::strlen(face), kFaceBytes - 1));
    report->pitchAndFamily = BYTE(bytes & 0xFF);
    report->pointSize = spec.size;
    report->styleBits = spec.style;
  } else {
    // Without a report the choice becomes the default spec, whose face serves reports that name
    // none.
    printing().fonts.spec = spec;
  }
  return 1;
}

void installReportOutput() {
  ReportOutput& out = reportOutput();
  out.preview = [](HWND) { return beginReportPreview() ? 1 : 0; };
  out.print = [](HWND window) {
    // The mode may still be the one from the last Print dialog, so it is set to the report before
    // printing.
    printMode() = kPrintReport;
    return printReport(window);
  };
  out.chooseFont = [](HWND owner) { return chooseReportFont(owner, &dbContext().report); };
}

HFONT reportScreenFont(const REPORTDEF& report) {
  const FontSpec spec = reportSpec(report);
  return _MAKESCREENFONT(printing().fonts.faces, printing().fonts.count, spec.face, -20 * spec.size, spec.style);
}

}  // namespace kvdbmn
