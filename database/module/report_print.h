// Report preview and printing: the Print dialog, printing the current report, the list and
// the current record through the utility library's banded printing, the preview window,
// and the report font.
#pragma once

#include <w16/print.h>
#include <w16/windows.h>

#include <kvutil.h>

#include <cstdint>

#include <string>

#include "report_def.h"

namespace kvdbmn {

// What a print job prints: the Print dialog's radio buttons.
enum PrintMode : int { kPrintReport = 101, kPrintList = 102, kPrintCurrentRecord = 103 };

// The preview window's place in the job's pages.
struct Preview {
  HWND window = 0;
  int16_t savedIndex = 0;
  bool empty = true;
  int dpiX = 96, dpiY = 96;
  int clientWidth = 0, clientHeight = 0;  // pixels
  int64_t top = 0;   // twips from the first page's top to the window's top
  int left = 0;      // twips from the page's left to the window's left
  int gap = 720;     // twips between pages
  int scale = 1;     // lines per scroll bar unit
  int32_t topPage = 0;
};

// Printing's choices: the printer's faces and the default report font, the Print dialog's
// mode and the report its list remembers.
struct ReportPrinting {
  struct Fonts {
    HLOCAL faces = 0;
    int16_t count = 0;
    FontSpec spec{0, 10, 0};
  } fonts;
  int mode = kPrintReport;
  int dialogReport = 0;
};

// The mode the next printReport prints in (the Print dialog sets it; 101 until then).
int& printMode();

// Dialog 21 "Print": 1 Print (printMode() set, for a report the chosen slot read as the
// current report), 0 Cancel.
int runPrintDialog(HWND owner);

// Prints the current report (mode 101), the list (102) or the current record (103).
// The result of _PRINT (0 done), 1 when a check stopped it, 0 when no record was selected
// (which is said).
int printReport(HWND owner);
// Prints the current record with the current report: the result of _PRINT.
int printCurrentRecord(HWND owner);

// The Print command of the database window (its checks, the dialog, the job, and the
// record and index put back afterwards).
void printCommand(HWND window);

// The current report's name: string 25 "Default" for slot 0.
std::string currentReportName();

// The preview of the current report in the database window: report mode 8, the title
// "View Report -- name"; false (after string 26) when no record is active.
bool beginReportPreview();
// Closes the preview: the record entry again on the first record. Does not post the
// Report dialog's command (the caller decides).
void endReportPreview();
// The preview window: class dbviewwin, child id 1, as large as parent's client area.
HWND createPreviewWindow(HWND parent);
// The page shown and the number of pages of the open preview, counted from 1; 0, 0 without.
void previewPage(int* page, int* pages);

// The page callback of every print job of the module (report, list, current record).
W16EXPORT int _SENDTOPRINTER(int page, HDC dc, BANDINFOSTRUCT* band, int pass, int copy);

// The report's font for the screen, from the printer's faces (KVUTIL keeps it).
HFONT reportScreenFont(const REPORTDEF& report);

// Gives the report designer's Report dialog its View, Print and Character commands.
void installReportOutput();

// The printer's faces and the default report font for the printer context ic (the frame's
// information context, borrowed); run at creation and on every printer change.
void resetPrinterFont(HDC ic);
// The Character dialog on the printer's faces: 1 when a font was chosen (and stored into
// report when one is given).
int chooseReportFont(HWND owner, REPORTDEF* report);

}  // namespace kvdbmn
