// Printing address records through the utility library's banded printing: the range
// dialog, the page bookkeeping of the page callback, and the drawing of one record.
//
// Geometry, in the printer context's twips: a one-inch margin at the left and the top, a
// usable height of the page less two inches, values at two and a half inches, records of
// 15 lines, as many records a page as fit (at least one: a taller record is clipped).
#include <kvutil.h>
#include <w16/windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "addr_ids.h"
#include "addr_module.h"
#include "address_book.h"

namespace addrbook {
namespace {

// Prints the current, the selected or all records, as chosen in a dialog. printCommand saves
// pending edits and calls runJob, which starts _PRINT; that calls back into _SENDTOPRINTER, which
// measures the font and draws one page through drawPage and drawRecord. The callback is handed no
// data of the job, so the geometry and the page bookkeeping live in g_job, reset at the start of
// each job. Printing several records moves the book's current position, so printCommand keeps it
// and puts it back.
constexpr int kInch = 1440;
constexpr int kRecordLines = 15;

struct PrintJob {
  bool nothing_printed = true;
  int usable_height = 0;
  int value_column = 0;
  int line_height = 0;
  int record_height = 0;
  LONG records_per_page = 1;
  // Tells a repeated call for the same page from the first call for a new one.
  int32_t last_page_seen = -1;
  DWORD page_first = 0;       // first record of the page being drawn
  DWORD next_page_first = 0;  // first record of the page after it
};

PrintJob g_job;

void textAt(HDC dc, int x, int y, const char* text) {
  if (*text) TextOut(dc, x, y, text, int(std::strlen(text)));
}

void drawRecord(HDC dc, const ADDRRECORD& r, int x, int y) {
  const WindowState& w = windowState();
  const int h = g_job.line_height, v = g_job.value_column;
  // The salutation brings its own trailing blank, so "Ms." gives "Ms. Jane Doe" and an empty one
  // leaves no gap in front.
  char name[160] = {};
  if (r.salut[0]) std::snprintf(name, sizeof name, "%s ", r.salut);
  std::snprintf(name + std::strlen(name), sizeof name - std::strlen(name), "%s %s", r.fname, r.lname);
  textAt(dc, x, y, name);
  struct Line {
    int line;
    const char* label;
    const char* value;
  };
  char city_state[100];
  // The comma appears only between two filled parts: "Austin, TX", but "Austin" or "TX" alone.
  if (r.city[0] && r.state[0]) std::snprintf(city_state, sizeof city_state, "%s, %s", r.city, r.state);
  else std::snprintf(city_state, sizeof city_state, "%s", r.city[0] ? r.city : r.state);
  // The first number is the line within the record, and label_text is indexed by edit position. A
  // label is printed even if its value is empty.
  const Line lines[] = {
      {2, w.label_text[10], r.wkphone}, {3, w.label_text[11], r.hmphone}, {4, w.label_text[12], r.fax},
      {5, w.label_text[4], r.company},  {6, w.label_text[3], r.title},    {7, w.label_text[5], r.address},
      {8, w.city_state, city_state},    {9, w.label_text[8], r.zip},      {10, w.label_text[9], r.country},
      {11, w.label_text[13], ""},
  };
  for (const Line& line : lines) {
    textAt(dc, x, y + line.line * h, line.label);
    textAt(dc, v, y + line.line * h, line.value);
  }
  textAt(dc, x, y + 12 * h, r.note);
  g_job.nothing_printed = false;
}

// Brings the view and its focus back after a job. The list is filled anew, which also selects the
// current record's line again.
WORD restoreView() {
  WindowState& w = windowState();
  if (w.card_view) {
    focusFirstField();
    return DB_OK;
  }
  WORD rc = fillList();
  ShowWindow(w.list, SW_SHOW);
  SetFocus(w.list);
  return rc;
}

void runJob(int range) {
  const ModuleState& m = moduleState();
  WindowState& w = windowState();
  Book& b = book();
  g_job = PrintJob{};
  const HDC ic = m.printer_ic ? m.printer_ic : _GETPRINTERIC();
  const int dpi_y = std::max(1, ic ? GetDeviceCaps(ic, LOGPIXELSY) : 96);
  // Pixels become twips: 3300 at 300 per inch give 15840, the same as the 11 inches assumed
  // without a printer.
  const int page_height = ic ? MulDiv(GetDeviceCaps(ic, VERTRES), kInch, dpi_y) : 11 * kInch;
  // Only a context obtained here is deleted; the one in ModuleState stays in use.
  if (ic && ic != m.printer_ic) DeleteDC(ic);
  g_job.usable_height = page_height - kInch - kInch;
  g_job.value_column = 2 * kInch + kInch / 2;

  int last_page = 0;
  if (range == 1) {
    // In list view the selected line is read first, as _SENDTOPRINTER prints from book().record.
    if (!w.card_view && takeSelectedLine() != DB_OK) return showFailure(IDS_ACCESS_FAILED);
  } else {
    if (moveFirst() != DB_OK) return showFailure(IDS_ACCESS_FAILED);
    // An upper bound for the page number: with at least one record a page there cannot be more
    // pages than records. Ten records at three a page end on page 3 of a possible 9. It needs
    // b.active above 0, which printCommand checks.
    last_page = int(std::min<DWORD>(b.active, 0x7FFFFFFF) - 1);
    g_job.page_first = g_job.next_page_first = b.current;
  }
  char detail[40] = {};
  if (LoadString(m.module_instance, IDS_MODULE_CAPTION, detail, sizeof detail) <= 0) return;
  // Keeps the user out of the window while the callback moves through the book.
  EnableWindow(w.child, FALSE);
  BANDINFOSTRUCT band{};
  _PRINT(w.child, detail, m.title, _SENDTOPRINTER, &band, 0, last_page, 0, 0, 1);
  EnableWindow(w.child, TRUE);
  if (g_job.nothing_printed) showFailure(IDS_NO_RECORDS_TO_PRINT);
}

// Draws the records of one page and returns 0 if another page is to follow, 1 at the end of the
// book or after a failure.
int drawPage(HDC dc, int32_t page) {
  ModuleState& m = moduleState();
  Book& b = book();
  // When the same page is asked for again, page_first stays and the same records are drawn. Page 0
  // keeps the start that runJob set.
  if (page != g_job.last_page_seen) {
    g_job.last_page_seen = page;
    if (page != 0) g_job.page_first = g_job.next_page_first;
  }
  ADDRRECORD record;
  b.current = g_job.page_first;
  // The index must stand on the page's first record too, since moveNext goes on from there.
  if (readRecord(b.current, record) != DB_OK || positionAtCurrent() != DB_OK) {
    showFailure(IDS_ACCESS_FAILED);
    return 1;
  }
  LONG drawn = 0;
  for (;;) {
    if (m.print_range == 3 || record.mark == kSelectedMark) {
      drawRecord(dc, record, kInch, kInch + int(drawn) * g_job.record_height);
      ++drawn;
    }
    WORD rc = moveNext();
    if (rc == kReadFailed) {
      showFailure(IDS_ACCESS_FAILED);
      return 1;
    }
    if (rc != DB_OK) return 1;  // the end of the book
    if (readRecord(b.current, record) != DB_OK) {
      showFailure(IDS_ACCESS_FAILED);
      return 1;
    }
    // A full page ends at the next record that will be printed, not at once. With three a page and
    // marks on records 1, 2, 3 and 6, the walk passes 4 and 5 and page 1 starts at 6. Without a
    // mark on 6 it runs to the end, and no empty page follows.
    if (drawn >= g_job.records_per_page && (m.print_range == 3 || record.mark == kSelectedMark)) break;
  }
  g_job.next_page_first = b.current;
  return 0;
}

}  // namespace

void printCommand() {
  ModuleState& m = moduleState();
  WindowState& w = windowState();
  Book& b = book();
  if (b.active == 0) return;
  // Cancel and a dialog that cannot be opened both give something other than 1.
  if (DialogBox(m.module_instance, "ADDRPRNT", w.child, DLGPROC(ADDRPRINTDLGPROC)) != 1) return;
  if (m.print_range == 1) {
    if (saveEdits() != DB_OK) return showFailure(IDS_UPDATE_FAILED);
    runJob(1);
    restoreView();
    return;
  }
  if (m.print_range == 2) {
    if (saveEdits() != DB_OK) return showFailure(IDS_UPDATE_FAILED);
    bool found = false;
    // Looks for a marked record before the job starts, so that an empty selection does not reach
    // the printer.
    if (firstSelected(found) != DB_OK || !found) return showFailure(IDS_NO_RECORDS_TO_PRINT);
  }
  if (saveEdits() != DB_OK) return showFailure(IDS_UPDATE_FAILED);
  b.display_suspended = true;
  const DWORD kept = b.current;
  const Key kept_key = b.key;
  runJob(m.print_range);
  // Runs after runJob's early returns as well. Number and key go back before positionAtCurrent
  // uses them, and readCurrent then loads the record again.
  b.current = kept;
  b.key = kept_key;
  b.display_suspended = false;
  if (positionAtCurrent() != DB_OK || readCurrent() != DB_OK) showFailure(IDS_ACCESS_FAILED);
  if (restoreView() != DB_OK) showFailure(IDS_ACCESS_FAILED);
}

}  // namespace addrbook

using namespace addrbook;

int _SENDTOPRINTER(int page, HDC dc, BANDINFOSTRUCT* /*band*/, int /*pass*/, int /*copy*/) {
  ModuleState& m = moduleState();
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  g_job.line_height = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
  g_job.record_height = kRecordLines * g_job.line_height;
  // Lines of 240 twips make records of 3600; a usable height of 12960 then holds 3.
  g_job.records_per_page = std::max<LONG>(1, g_job.usable_height / g_job.record_height);
  if (m.print_range == 1) {
    // Works on a copy, so that takeCard fills this record and not the book's.
    ADDRRECORD record = book().record;
    takeCard(record);
    drawRecord(dc, record, kInch, kInch);
    return 0;
  }
  return drawPage(dc, page);
}

BOOL ADDRPRINTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  ModuleState& m = moduleState();
  switch (message) {
    case WM_INITDIALOG: {
      CENTERDLG(dialog);
      // The choice of the last job comes up again; a value other than 2 or 3 shows as the current
      // record.
      const int checked = m.print_range == 2 ? IDC_RANGE_SELECTED : m.print_range == 3 ? IDC_RANGE_ALL : IDC_RANGE_CURRENT;
      CheckRadioButton(dialog, IDC_RANGE_CURRENT, IDC_RANGE_ALL, checked);
      return TRUE;
    }
    case WM_COMMAND:
      switch (WORD(wParam)) {
        case IDC_RANGE_CURRENT:
        case IDC_RANGE_SELECTED:
        case IDC_RANGE_ALL:
          CheckRadioButton(dialog, IDC_RANGE_CURRENT, IDC_RANGE_ALL, int(WORD(wParam)));
          return TRUE;
        case IDOK:
          // print_range changes only on OK, so Cancel leaves the earlier choice.
          m.print_range = IsDlgButtonChecked(dialog, IDC_RANGE_SELECTED) ? 2
                          : IsDlgButtonChecked(dialog, IDC_RANGE_ALL)    ? 3
                                                                         : 1;
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return FALSE;
}
