// Preview and printing of the job: the print dialogs, the paper and margin checks, the
// preview in the window and in the New File dialog's box, and the print run.
#include <kvutil.h>
#include <module_protocol.h>
#include <w16/windows.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>

#include "database_calls.h"
#include "label_exports.h"
#include "label_ids.h"
#include "label_merge.h"
#include "label_module.h"

namespace labels {
namespace {

// Takes the job to the printer and to the screen, with PrintState shared by both paths. Printing
// goes from a dialog, whose procedure fills in copies, range and merge kind, to printLabels, which
// checks paper and margins, opens the data and leaves the pages to _PRINT and its callback
// _SENDTOPRINTER. Previewing starts with enterPreview, which sets the state and invalidates the
// window; the drawing happens in paintPreviewWindow. Both paths end in drawLabelPage. A source
// that was opened must be closed with closeSource, which also frees the record list.
StripItem g_preview_items[] = {
    {0, STRIP_GAP, 0, {0, 0, 0}, 1, 4, 12, nullptr},
    {0, STRIP_PUSH, CMD_PRINT, {0, 0, 0}, 1, 24, 12, nullptr},
    {0, STRIP_GAP, 0, {0, 0, 0}, 1, 4, 12, nullptr},
    {0, STRIP_PICTURE, CMD_ZOOM_IN, {7001, 7006, 7004}, 1, 24, 12, nullptr},
    {0, STRIP_GAP, 0, {0, 0, 0}, 1, 4, 12, nullptr},
    {0, STRIP_PICTURE, CMD_ZOOM_OUT, {7002, 7007, 7005}, 1, 24, 12, nullptr},
    {0, STRIP_GAP, 0, {0, 0, 0}, 1, 4, 12, nullptr},
    {0, STRIP_PUSH, CMD_EDIT, {0, 0, 0}, 1, 24, 12, nullptr},
};
char g_preview_texts[2][12];
StripCreateRecord g_preview_strip = {WORD(std::size(g_preview_items)), g_preview_items, 0};

// What a paper or margin warning shows.
struct Warning {
  int across = 0, down = 0;
};
// The dialogs are started without a parameter, so the checks leave the values here for warningProc
// to show.
Warning g_warning;

int unit() { return _ITGETSYSINTL()->iMeasure != 0 ? 1 : 2; }

// The printer's page size or printing offset in twips; false when the escape fails.
bool printerPoint(HDC printer, int escape, POINT& out) {
  if (!printer) return false;
  POINT device{};
  if (Escape(printer, escape, 0, nullptr, &device) <= 0) return false;
  const int px = GetDeviceCaps(printer, LOGPIXELSX), py = GetDeviceCaps(printer, LOGPIXELSY);
  if (px <= 0 || py <= 0) return false;
  // Pixels to twips: 2550 pixels at 300 to the inch become 2550 * 1440 / 300 = 12240, which is 8.5
  // inches.
  out = {s16(MulDiv(device.x, 1440, px)), s16(MulDiv(device.y, 1440, py))};
  return true;
}

void showWarningValue(HWND dialog, int control, int twips) {
  char text[64] = {};
  _FLOGICALSTRING(twips, 2, unit(), text);
  SetDlgItemText(dialog, control, text);
}

BOOL warningProc(HWND dialog, UINT msg, WPARAM wParam) {
  switch (msg) {
    case WM_INITDIALOG:
      CENTERDLG(dialog);
      showWarningValue(dialog, 230, g_warning.across);
      showWarningValue(dialog, 231, g_warning.down);
      return TRUE;
    case WM_COMMAND:
      // The callers tell the three buttons apart: OK goes on despite the warning, Cancel gives up,
      // and 232 opens the layout dialog and checks again.
      if (wParam == IDOK || wParam == IDCANCEL || wParam == 232) {
        EndDialog(dialog, int(wParam));
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

// Hands back the page size as well as the verdict; paintPreview uses it as the sheet to draw. The
// needed size is worked out afresh on each turn, since the layout dialog may have changed the job.
bool checkPaperSize(HWND owner, HDC printer, POINT& page, int view) {
  ModuleState& m = state();
  for (;;) {
    const LabelJobRecord& j = m.job;
    int64_t width, height;
    if (!j.envelope()) {
      // Gaps lie between labels, so there is one fewer than columns: 3 columns of 3600 with gaps
      // of 180 and a left margin of 270 need 10800 + 360 + 270 = 11430. No right margin is
      // counted.
      width = int64_t(j.columns) * j.width + int64_t(j.columns - 1) * j.gap_x + j.page_left;
      height = int64_t(j.rows) * j.height + int64_t(j.rows - 1) * j.gap_y + j.page_top;
    } else {
      // An envelope's gaps and page margins hold the places of its two addresses, so they add
      // nothing to its size.
      width = int64_t(j.columns) * j.width;
      height = int64_t(j.rows) * j.height;
    }
    // A printer that cannot say its page size passes, as the margin check does.
    if (!printerPoint(printer, GETPHYSPAGESIZE, page)) {
      page = {kMaxLength, kMaxLength};
      return true;
    }
    if (page.y >= height && page.x >= width) return true;
    // The template box does not refuse: it warns while the shared flag is unset, then draws
    // anyway.
    if (view == kTemplatePreview) {
      bool& warned = templatePaperWarned();
      if (!warned) {
        warned = true;
        MessageBox(owner, text(IDS_PAPER_TOO_SMALL).c_str(), m.title, MB_OK | MB_TASKMODAL | MB_ICONEXCLAMATION);
      }
      return true;
    }
    g_warning = {page.x, page.y};
    const int answer = DialogBox(m.module_instance, "PAPERSIZE", owner, PAPERERRORDLGPROC);
    if (answer == IDOK) return true;
    if (answer != 232) return false;
    runLabelLayoutDialog(owner);
  }
}

bool checkMargins(HWND owner, HDC printer) {
  ModuleState& m = state();
  for (;;) {
    const LabelJobRecord& j = m.job;
    POINT offset{};
    if (!printerPoint(printer, GETPRINTINGOFFSET, offset)) return true;
    // The first text position must lie inside the printer's offset at the left and top; the right
    // and bottom edges are not checked here.
    if (j.page_left + j.text_left >= offset.x && j.page_top + j.text_top >= offset.y) return true;
    g_warning = {offset.x, offset.y};
    const int answer = DialogBox(m.module_instance, "MARGINS", owner, MARGINERRORDLGPROC);
    if (answer == IDOK) return true;
    if (answer != 232) return false;
    runLabelLayoutDialog(owner);
  }
}

// Counts below 1 are taken as 1, so the result can be divided by.
int64_t labelsPerPage() {
  const LabelJobRecord& j = state().job;
  return int64_t(std::max<int16_t>(j.rows, 1)) * std::max<int16_t>(j.columns, 1);
}

void tellFrame(WPARAM word) {
  ModuleState& m = state();
  SendMessage(m.frame_window, FM_FILEINUSE, word, reinterpret_cast<LPARAM>(printState().data_file));
}

// The list goes back through the database's own routine when there is one, because that side made
// it. The handle is cleared, so a second call does nothing.
void destroyList() {
  PrintState& p = printState();
  if (p.list) {
    if (auto destroy = databaseCalls().destroy) destroy(p.list);
    else GlobalFree(p.list);
  }
  p.list = 0;
}

// The record list of a database source; false (and a message for an empty selection)
// when there is nothing to merge.
bool makeRecordList(HWND window) {
  ModuleState& m = state();
  PrintState& p = printState();
  DWORD count = 0;
  auto process = databaseCalls().process;
  // Without a process routine, or when it gives no list, the answer is false with no message.
  p.list = process ? process(m.job.source, &m.job.criteria, &count) : 0;
  if (!p.list) return false;
  p.records = count;
  if (count < 1) {
    destroyList();
    message(window, IDS_NO_MERGE_RECORDS, MB_OK, m.title);
    return false;
  }
  return true;
}

// Needs the file name from prepareMerge. On failure it takes its own steps back and drops the
// record list, so the caller need not call closeSource.
bool openSource() {
  tellFrame(0);
  if (_DATABASE(state().job.merge.type, printState().data_file, 1) > 0) return true;
  tellFrame(1);
  destroyList();
  _FILEOPENERROR(state().caption);
  return false;
}

void closeSource() {
  _DATABASE(state().job.merge.type, printState().data_file, 0);
  tellFrame(1);
  destroyList();
}

// Draws the preview of the view into the DC, whose area is w by h pixels.
bool paintPreview(HWND window, HDC dc, int w, int h, int view) {
  ModuleState& m = state();
  PrintState& p = printState();
  const bool merging = p.merge_kind != kNoMerge && view != kTemplatePreview;
  if (merging && p.merge_kind == kSourceRecords && p.records < 1) {
    message(window, IDS_NO_MERGE_RECORDS, MB_OK, m.title);
    return false;
  }
  POINT page{kMaxLength, kMaxLength};
  if (view == kEnteringPreview || view == kTemplatePreview) {
    const int saved = m.view;
    // The warning dialogs can let paint messages through. With kChecking set, paintPreviewWindow
    // returns before it draws, so no second preview starts inside this one.
    m.view = kChecking;
    bool ok = checkPaperSize(window, m.printer, page, view);
    if (ok && view == kEnteringPreview) ok = checkMargins(window, m.printer);
    m.view = saved;
    if (!ok) return false;
  } else if (!printerPoint(m.printer, GETPHYSPAGESIZE, page)) {
    page = {kMaxLength, kMaxLength};
  }
  const DWORD kept_records = p.records;
  if (merging && p.merge_kind == kRecordList && !makeRecordList(window)) return false;
  const int64_t N = labelsPerPage();
  const int saved_first = p.first_label;
  if (view == kTemplatePreview) {
    p.labels = N;
    // With no records the lines are not merged, so the template's field names are drawn as they
    // stand.
    p.records = 0;
    p.first_label = 1;
  } else {
    p.labels = view == kPage ? N : 1;
    if (merging) {
      // One page needs no more records than labels: of 500 records, a page of 30 labels uses 30
      // and the single label uses 1.
      p.records = static_cast<DWORD>(std::min<int64_t>(p.records, p.labels));
      if (!openSource()) {
        p.records = kept_records;
        return false;
      }
    } else {
      p.records = 0;
    }
    readJobLines();
  }
  if (view != kTemplatePreview) {
    // In pixels, so it has to come before the mapping mode is changed.
    RECT all{0, 0, s16(w), s16(h)};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  }
  const int saved_dc = SaveDC(dc);
  SetMapMode(dc, MM_ANISOTROPIC);
  // 1440 units to the inch of the screen makes one logical unit a twip, the measure the page size
  // is in.
  SetWindowExt(dc, 1440, 1440);
  SetViewportExt(dc, GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY));
  const LabelJobRecord& j = m.job;
  const POINT content = view == kOneLabel || view == kEnteringPreview ? POINT{j.width, j.height} : page;
  const int margin = view == kOneLabel || view == kEnteringPreview ? 720 : 144;
  // Gives the space between the margins in logical units under the mapping in force, which is why
  // it is asked again after the extent changes. Window sizes arrive with frame and caption, which
  // are taken off first; the template box has none.
  auto area = [&](POINT& offset, POINT& size) {
    POINT corner{s16(w), s16(h)};
    if (view != kTemplatePreview) {
      corner.x = s16(corner.x - 2 * GetSystemMetrics(SM_CXFRAME));
      corner.y = s16(corner.y - 2 * GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION));
    }
    DPtoLP(dc, &corner, 1);
    offset = {s16(margin), s16(margin)};
    size = {s16(corner.x - 2 * margin), s16(corner.y - 2 * margin)};
  };
  POINT offset, size;
  area(offset, size);
  // With no room between the margins nothing is drawn, yet the answer stays true, so a very small
  // window does not end the preview.
  bool drawn = size.x > 0 && size.y > 0 && content.x > 0 && content.y > 0;
  if (drawn) {
    double scale_x = 1.0, scale_y = 1.0;
    if (content.x < size.x) offset.x = s16(offset.x + (size.x - content.x) / 2);
    else scale_x = double(content.x) / size.x;
    if (content.y < size.y) offset.y = s16(offset.y + (size.y - content.y) / 2);
    else scale_y = double(content.y) / size.y;
    if (scale_x != 1.0 || scale_y != 1.0) {
      // The larger factor goes to both axes, so the shape is kept: a page 12240 wide in 6120 units
      // of space gives 2, an extent of 2880 and a drawing at half size. 32767 is the most a 16-bit
      // extent holds.
      const double extent = std::clamp(1440.0 * std::max(scale_x, scale_y), 1.0, 32767.0);
      SetWindowExt(dc, int(extent), int(extent));
      area(offset, size);
      offset.x = s16(offset.x + (size.x - content.x) / 2);
      offset.y = s16(offset.y + (size.y - content.y) / 2);
    }
    if (view == kPage || view == kTemplatePreview) {
      const RECT sheet{offset.x, offset.y, s16(offset.x + content.x), s16(offset.y + content.y)};
      if (view == kPage) {
        const HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_BRUSH));
        Rectangle(dc, sheet.left, sheet.top, sheet.right, sheet.bottom);
        SelectObject(dc, old);
      } else {
        FillRect(dc, &sheet, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
      }
      // drawLabelFrame tests against these edges in the template box, so they must be set before
      // the page is drawn.
      setPageBounds(sheet.right, sheet.bottom);
    }
    _UTINITPRINT(0, 1, static_cast<int>(std::min<int64_t>(N, INT_MAX)));
    // The page's corner is the offset: the labels count from the paper's edge.
    drawLabelPage(0, dc, view, offset.x, offset.y);
    _UTINITPRINT(0, 0, 0);
  }
  RestoreDC(dc, saved_dc);
  // Field values are fetched while the labels are drawn, so the source is closed only now.
  if (merging) closeSource();
  p.records = kept_records;
  p.first_label = saved_first;
  return true;
}

void setZoomItems() {
  ModuleState& m = state();
  const bool page = m.view == kPage;
  // An envelope is not offered the page view, so zooming out stays off for it.
  const bool zoom_out = !page && !m.job.envelope();
  EnableMenuItem(m.menu, CMD_ZOOM_IN, MF_BYCOMMAND | (page ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(m.menu, CMD_ZOOM_OUT, MF_BYCOMMAND | (zoom_out ? MF_ENABLED : MF_GRAYED));
  if (m.strip) {
    SendMessage(m.strip, WM_COMMAND, CMD_ZOOM_IN, MAKELONG(page ? 1 : 0, STRIP_ENABLE));
    SendMessage(m.strip, WM_COMMAND, CMD_ZOOM_OUT, MAKELONG(zoom_out ? 1 : 0, STRIP_ENABLE));
  }
}

// The line fields and their labels: hidden while the preview draws over the window.
void showLines(bool shown) {
  for (int k = 0; k < kLines; ++k)
    if (HWND f = lineField(k)) ShowWindow(f, shown ? SW_SHOW : SW_HIDE);
  // The labels share one ID, so GetDlgItem would find just one of them; the children are walked
  // instead.
  for (HWND c = GetWindow(state().window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (GetDlgCtrlID(c) == IDC_LINE_LABEL) ShowWindow(c, shown ? SW_SHOW : SW_HIDE);
}

// A record number typed into a range field, read as _GETDLGITEMINT reads a whole number
// (empty gives the default; KVUTIL's complaints, the focus back on the field), but in 32
// bits, so that records past 32,767 can be chosen.
bool readRecordNumber(HWND dialog, int control, int default_value, int minimum, int maximum, int& out) {
  const HINSTANCE util = GetModuleHandle("KVUTIL");
  const HWND item = GetDlgItem(dialog, control);
  char typed[20] = {};
  GetWindowText(item, typed, sizeof typed);
  auto complain = [&](const std::string& text) {
    MessageBox(dialog, text.c_str(), state().caption, MB_OK | MB_ICONEXCLAMATION);
    SetFocus(item);
    SendMessage(item, EM_SETSEL, 0, MAKELONG(0, -1));
    return false;
  };
  if (std::strspn(typed, " ") == std::strlen(typed)) {
    out = default_value;
    return true;
  }
  double value = 0;
  if (!_PARSENUMERIC(typed, &value)) {
    char invalid[64] = {};
    LoadString(util, 1013, invalid, sizeof invalid);
    return complain(invalid);
  }
  const double whole = std::trunc(value);
  // Compared as a double, so a number too large for an int is turned down before the cast.
  // Fractions are dropped: 12.7 counts as 12.
  if (whole < minimum || whole > maximum) {
    char start[64] = {}, join[16] = {};
    LoadString(util, 1001, start, sizeof start);
    LoadString(util, 1002, join, sizeof join);
    return complain(std::string(start) + std::to_string(minimum) + join + std::to_string(maximum));
  }
  out = static_cast<int>(whole);
  return true;
}

// Radio buttons and range fields of PRNTMERG.
void enableMergeChoices(HWND dialog, bool on) {
  for (int id : {107, 100, 101, 102, 103, 104}) EnableWindow(GetDlgItem(dialog, id), on);
}

void showChoice(HWND dialog, int choice) {
  PrintState& p = printState();
  p.choice = choice;
  CheckRadioButton(dialog, 100, 102, 100 + choice);
  const bool range = choice == 1;
  EnableWindow(GetDlgItem(dialog, 103), range);
  EnableWindow(GetDlgItem(dialog, 104), range);
  EnableWindow(GetDlgItem(dialog, 102), p.book);
  if (range) {
    // 0 means no end was chosen yet (printDialog clears it), so the range opens with the last
    // record.
    if (p.to == 0) p.to = p.source_records;
    SetDlgItemInt(dialog, 103, UINT(p.from), FALSE);
    SetDlgItemInt(dialog, 104, UINT(p.to), FALSE);
  }
}

void startCopiesAndLabel(HWND dialog) {
  PrintState& p = printState();
  _SETDLGITEMINT(dialog, 105, p.copies, 0);
  if (state().job.envelope()) {
    EnableWindow(GetDlgItem(dialog, 111), FALSE);
    EnableWindow(GetDlgItem(dialog, 109), FALSE);
  } else {
    _SETDLGITEMINT(dialog, 109, p.first_label, 0);
  }
}

bool readCopiesAndLabel(HWND dialog) {
  PrintState& p = printState();
  const char* caption = state().caption;
  int copies = 1, first = 1;
  if (!_GETDLGITEMINT(caption, dialog, 105, &copies, 0, 1, 1, 99)) return false;
  const int64_t N = labelsPerPage();
  if (!state().job.envelope() &&
      !_GETDLGITEMINT(caption, dialog, 109, &first, 0, 1, 1, static_cast<int>(std::min<int64_t>(N, INT_MAX))))
    return false;
  // Stored together after both fields were accepted, so a refused entry leaves the old values in
  // place.
  p.copies = copies;
  p.first_label = state().job.envelope() ? 1 : first;
  return true;
}

bool printDialog(HWND owner) {
  ModuleState& m = state();
  PrintState& p = printState();
  p.merge_kind = kNoMerge;
  p.to = 0;
  p.source_records = 0;
  p.from = 1;
  p.first_label = 1;
  p.copies = 1;
  const DWORD saved = m.help_context;
  m.help_context = HELP_PRINT;
  int result;
  if (m.job.source_type == kSourceDatabase && m.job.hasSource()) {
    result = DialogBox(m.module_instance, "PRNTCRIT", owner, LBLPRINTCRITPROC);
    if (result == 1) {
      // For a record list this count is provisional; makeRecordList puts in the real one.
      p.records = p.source_records;
      p.first_record = 1;
    }
  } else {
    p.book = m.job.source_type == kSourceBook;
    result = DialogBox(m.module_instance, "PRNTMERG", owner, LBLPRINTMERGEPROC);
    if (result == 1) {
      p.first_record = 1;
      if (p.choice == 0) p.records = p.source_records;
      else if (p.choice == 1) {
        // Records 5 to 9 give 9 - 5 + 1 = 5 records, starting at 5. The dialog has made sure that
        // from is not above to.
        p.records = p.to - p.from + 1;
        p.first_record = p.from;
      } else {
        // prepareMerge passed the addresses of this flag and of p.selected to SETMERGEINFO.
        // commandPrint clears the flag once the run is over.
        p.only_selected = 1;
        p.records = p.selected;
        if (p.selected == 0) {
          message(m.window, IDS_NO_BOOK_SELECTED, MB_OK, m.title);
          result = 0;
        }
      }
    }
  }
  m.help_context = saved;
  return result == 1;
}

int printLabels(HWND window) {
  ModuleState& m = state();
  PrintState& p = printState();
  const bool merging = p.merge_kind != kNoMerge;
  if (merging && p.merge_kind == kSourceRecords && p.records < 1) {
    message(window, IDS_NO_MERGE_RECORDS, MB_OK, m.title);
    return 0;
  }
  POINT page{};
  // Both checks come before anything is opened, so a cancelled warning has nothing to undo.
  if (!checkPaperSize(window, m.printer, page, 1) || !checkMargins(window, m.printer)) return 0;
  if (merging && p.merge_kind == kRecordList && !makeRecordList(window)) return 0;
  if (merging) {
    p.labels = int64_t(p.records) * p.copies;
    if (!openSource()) return 0;
  } else {
    p.labels = p.copies;
    p.records = 0;
  }
  readJobLines();
  const int64_t N = labelsPerPage();
  // Rounded up over the places, the skipped ones included: first label 4, 20 labels and N = 10
  // give (3 + 20 + 9) / 10 - 1 = 2, so pages 0 to 2 hold 7, 10 and 3 labels.
  p.last_page = (p.first_label - 1 + p.labels + N - 1) / N - 1;
  _UTINITPRINT(0, 1, static_cast<int>(std::min<int64_t>(N, INT_MAX)));
  BANDINFOSTRUCT band{0, 1, {0, 0, 0, 0}};
  // The window takes no input while the pages go out, since they are drawn from its live job.
  EnableWindow(window, FALSE);
  const std::string detail = text(m.job.envelope() ? IDS_ENVELOPES : IDS_LABELS);
  // The page callback numbers pages in 16 bits.
  const int last = static_cast<int>(std::min<int64_t>(p.last_page, 32767));
  const int result = _PRINT(window, detail.c_str(), m.title, _SENDTOPRINTER, &band, 0, last, 0, 0, 1);
  EnableWindow(window, TRUE);
  if (merging) closeSource();
  _UTINITPRINT(0, 0, 0);
  return result;
}

}  // namespace

void commandPrint() {
  ModuleState& m = state();
  if (printDialog(m.window)) printLabels(m.window);
  // Runs after a cancelled dialog too, as the dialog may already have read the merge fields.
  printState().only_selected = 0;
  releaseMergeFields();
}

namespace {

// The frame releases the strip it shows when it is handed another: AM_STRIPRELEASED clears
// the module's handle during the call and the frame destroys the old strip, so the new handle
// is kept only after the call. A strip the frame did not show is ours to destroy.
void replaceStrip(HWND fresh) {
  ModuleState& m = state();
  const HWND old = m.strip;
  SendMessage(m.frame_window, FM_SETCONTROLSTRIP, WPARAM(fresh), MAKELONG(14, m.module_index));
  m.strip = fresh;
  if (old && old != fresh && IsWindow(old)) DestroyWindow(old);
}

}  // namespace

void showPreviewStrip() {
  ModuleState& m = state();
  LoadString(m.module_instance, IDS_STRIP_PRINT, g_preview_texts[0], sizeof g_preview_texts[0]);
  LoadString(m.module_instance, IDS_STRIP_EDIT, g_preview_texts[1], sizeof g_preview_texts[1]);
  // The indexes are those of the Print and Edit buttons in g_preview_items. The texts are static
  // because the items keep pointers to them, and they must be in place before CreateWindow is
  // given the record.
  g_preview_items[1].text = g_preview_texts[0];
  g_preview_items[7].text = g_preview_texts[1];
  replaceStrip(CreateWindow("buttonStrip", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m.frame_window, 0,
                            m.frame_instance, &g_preview_strip));
  setZoomItems();
}

// Resets what an earlier print left in PrintState. The view stays kEnteringPreview until the first
// successful paint, so the paper and margin checks run on entering and not at each repaint.
void enterPreview() {
  ModuleState& m = state();
  PrintState& p = printState();
  p.copies = 1;
  p.merge_kind = kNoMerge;
  p.source_records = 0;
  p.first_label = 1;
  p.records = 0;
  if (m.job.hasSource() && hasMergeFields() && prepareMerge()) {
    p.merge_kind = m.job.source_type == kSourceDatabase ? kRecordList : kSourceRecords;
    p.records = p.source_records;
    p.first_record = 1;
  }
  showLines(false);
  setViewMenuState(false);
  m.view = kEnteringPreview;
  showPreviewStrip();
  InvalidateRect(m.window, nullptr, TRUE);
  repaintStatus();
}

void leavePreview() {
  ModuleState& m = state();
  releaseMergeFields();
  showLines(true);
  setViewMenuState(true);
  m.view = kEditing;
  replaceStrip(CreateWindow("buttonStrip", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m.frame_window, 0,
                            m.frame_instance, editStripRecord()));
  updateFontCombos();
  repaintStatus();
  InvalidateRect(m.window, nullptr, TRUE);
  if (m.last_edit) SetFocus(m.last_edit);
}

void zoom(int view) {
  ModuleState& m = state();
  if (m.view == kEditing) return;
  m.view = view;
  showPreviewStrip();
  InvalidateRect(m.window, nullptr, TRUE);
}

void paintPreviewWindow() {
  ModuleState& m = state();
  PAINTSTRUCT ps;
  // Empties the update region before anything else, even when the view is kChecking, so the same
  // paint message does not keep coming back. The drawing then uses GetDC, which is not clipped to
  // that region.
  BeginPaint(m.window, &ps);
  EndPaint(m.window, &ps);
  if (m.view == kChecking) return;
  RECT outer;
  GetWindowRect(m.window, &outer);
  const HDC dc = GetDC(m.window);
  const int view = m.view;
  const bool shown = paintPreview(m.window, dc, outer.right - outer.left, outer.bottom - outer.top, view);
  ReleaseDC(m.window, dc);
  if (!shown) {
    leavePreview();
  } else if (view == kEnteringPreview) {
    m.view = kOneLabel;
    repaintStatus();
  }
}

void drawTemplateBox(HDC dc, const RECT& box, bool with_template) {
  const HBRUSH window_brush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  FillRect(dc, &box, window_brush);
  DeleteObject(window_brush);
  const HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, box.left, box.top, box.right, box.bottom);
  SelectObject(dc, old);
  if (!with_template) return;
  PrintState& p = printState();
  // paintPreview writes to PrintState, which a preview in the window may be using, so the whole of
  // it is put back afterwards. The list handle is set to 0 just for the drawing and is not freed.
  const PrintState saved = p;
  p.merge_kind = kNoMerge;
  p.list = 0;
  const int saved_dc = SaveDC(dc);
  // paintPreview lays things out from 0, 0, so the origin is moved to the corner of the box.
  SetViewportOrg(dc, box.left, box.top);
  paintPreview(state().window, dc, box.right - box.left, box.bottom - box.top, kTemplatePreview);
  RestoreDC(dc, saved_dc);
  p = saved;
}

}  // namespace labels

using namespace labels;

int _SENDTOPRINTER(int page, HDC dc, BANDINFOSTRUCT*, int, int) {
  // View 1 is printing: no frames, no offsets, and the copies are counted. A page number outside
  // the run draws nothing.
  if (page >= 0 && page <= printState().last_page) drawLabelPage(page, dc, 1, 0, 0);
  return 0;
}

BOOL LBLPRINTCRITPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  ModuleState& m = state();
  PrintState& p = printState();
  switch (msg) {
    case WM_INITDIALOG: {
      CENTERDLG(dialog);
      // The tests run from left to right, so the data file is not read unless the lines hold a
      // brace pair.
      const bool merge = m.job.hasSource() && hasMergeFields() && prepareMerge();
      p.merge_kind = merge ? kRecordList : kNoMerge;
      EnableWindow(GetDlgItem(dialog, 106), merge);
      startCopiesAndLabel(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case 106:
          if (auto get = databaseCalls().get) {
            const DWORD saved = m.help_context;
            m.help_context = HELP_CRITERIA;
            get(dialog, m.job.source, &m.job.criteria);
            m.help_context = saved;
          }
          return TRUE;
        case 110: SendMessage(m.frame_window, FM_HELP, 1, HELP_PRINT); return TRUE;
        case IDOK:
          if (readCopiesAndLabel(dialog)) EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

BOOL LBLPRINTMERGEPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  ModuleState& m = state();
  PrintState& p = printState();
  switch (msg) {
    case WM_INITDIALOG:
      CENTERDLG(dialog);
      p.choice = 0;
      CheckRadioButton(dialog, 100, 102, 100);
      if (!m.job.hasSource() || !hasMergeFields()) {
        enableMergeChoices(dialog, false);
        p.source_records = 1;
      } else if (prepareMerge()) {
        p.merge_kind = kSourceRecords;
        // showChoice must come after this: it turns the range fields off again, and the
        // selected-records button too unless the source is an address book.
        enableMergeChoices(dialog, true);
        showChoice(dialog, 0);
      } else {
        p.merge_kind = kNoMerge;
        enableMergeChoices(dialog, false);
      }
      startCopiesAndLabel(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case 100: case 101: case 102: showChoice(dialog, int(wParam) - 100); return TRUE;
        case 110: SendMessage(m.frame_window, FM_HELP, 1, HELP_PRINT); return TRUE;
        case IDOK: {
          if (!readCopiesAndLabel(dialog)) return TRUE;
          if (p.merge_kind != kNoMerge && p.choice == 1) {
            int to = 1, from = 1;
            const int most = static_cast<int>(std::min<DWORD>(std::max<DWORD>(p.source_records, 1), INT_MAX));
            // The end is read first because it is the upper limit for the start: an end of 9
            // allows 1 to 9, so the range holds at least one record.
            if (!readRecordNumber(dialog, 104, 1, 1, most, to)) return TRUE;
            if (!readRecordNumber(dialog, 103, 1, 1, to, from)) return TRUE;
            p.to = DWORD(to);
            p.from = DWORD(from);
          }
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

BOOL PAPERERRORDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM) { return warningProc(dialog, msg, wParam); }
BOOL MARGINERRORDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM) { return warningProc(dialog, msg, wParam); }
