/*
 * Turns a selection of records into pages of placed texts and draws them. A job begins with
 * startPageJob; the first call of layoutReportPage then compiles the column formulas and measures
 * the layout through planReportPages, while layoutListPage makes a simpler plan of fixed lines.
 * Both fill the job's single item list, which drawPageItems paints, so a page has to be drawn
 * before another is laid out. The job, the compiled columns and the page geometry are kept
 * together in the module state.
 */
#include "report_pages.h"

#include "module_state.h"

#include <kvutil.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "formula.h"
#include "list_lines.h"
#include "list_view_file.h"
#include "module_boxes.h"
#include "record_access.h"
#include "report_file.h"
#include "report_print_ids.h"

namespace kvdbmn {

namespace {

constexpr int kBandHeight = 720;  // half an inch
constexpr uint8_t kFormatYesNo = 31;
constexpr int kDefaultColumnWidth = 20;

ReportRun& run() { return moduleState().reportRun; }

// Makes one entry per column even when its formula fails, so that an index into code is also the
// index into job.totals. The entries point into the report's own column list, which must therefore
// stay as it is while the job runs.
void compileColumns() {
  run().code.clear();
  for (COLUMNOBJ* col = firstReportColumn(&dbContext().report); col; col = nextReportColumn(col)) {
    CompiledColumn cc{col, std::vector<uint8_t>(300), false};
    // The field may be filled to its last byte without a terminator; the zeroed copy is one byte
    // longer and so ends in one.
    char formula[sizeof col->formula + 1] = {};
    std::memcpy(formula, col->formula, sizeof col->formula);
    char tokens[300] = {};
    if (tokenizeFormula(tokens, formula) == 0 && compileFormula(tokens, cc.code) >= 0) cc.ok = true;
    run().code.push_back(std::move(cc));
  }
}

UINT alignmentOf(uint16_t justification) {
  return justification == 1 ? TA_CENTER : justification == 2 ? TA_RIGHT : TA_LEFT;
}

// A width of 0 falls back to 20 characters, and the cap of 200 stays below the 256-byte buffer. A
// value padded to "     12.50" comes back as "12.50"; a blank one comes back empty, and addItem
// then drops it.
std::string formatted(double value, uint8_t format, int width) {
  char out[256] = {};
  formatValue(value, format, out, width > 0 ? std::min(width, 200) : kDefaultColumnWidth);
  std::string text = out;
  // The format pads to the width; the item's alignment places the text.
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// A column's value on the current record: false when the formula does not evaluate.
// number receives a numeric result (footer sums).
bool columnText(const CompiledColumn& cc, std::string* text, double* number, bool* isNumber) {
  *isNumber = false;
  if (!cc.ok) return false;
  // One static buffer serves all calls, so the value is copied out before the next evaluation
  // overwrites it.
  static char result[kMemoBufferBytes + 1];
  const int type = evaluateFormula(&dbContext(), cc.code, std::span<char>(result, kMemoBufferBytes));
  if (type < 0) return false;
  const COLUMNOBJ* col = cc.column;
  switch (type) {
    case kTypeNumber:
    case kTypeDate: {
      // Copied bytewise, because a char buffer need not be aligned for a double.
      double value = 0;
      std::memcpy(&value, result, sizeof value);
      // A date leaves isNumber false, so a date in a footer column is not summed. In a body column
      // the date value 0 gives an empty text.
      if (type == kTypeNumber) {
        *isNumber = true;
        *number = value;
      }
      // A footer column's value is formatted once, as its sum.
      if (col->footer) text->clear();
      else *text = type == kTypeDate && value == 0 ? std::string() : formatted(value, col->format, col->width);
      return true;
    }
    case kTypeLogical: {
      const bool yes = result[0] != 0;
      *text = col->format == kFormatYesNo ? (yes ? "Y" : "N") : (yes ? "T" : "F");
      return true;
    }
    default:
      // The buffer has one byte more than the evaluation is given, so this terminator bounds the
      // string even when the result fills it.
      result[kMemoBufferBytes] = '\0';
      *text = result;
      return true;
  }
}

// RECT has 16-bit members here, so the shifted corners have to stay within 32767.
RECT shifted(RECT r, int dx, int dy) {
  return RECT{int16_t(r.left + dx), int16_t(r.top + dy), int16_t(r.right + dx), int16_t(r.bottom + dy)};
}

void addItem(const RECT& r, std::string text, UINT align) {
  if (text.empty()) return;
  run().job.items.push_back(PageItem{r, std::move(text), align});
}

// Both measures come in the DC's logical units, so the caller must have selected the font and the
// twips mapping. They are kept at 1 or more because they serve as divisors later.
void takeMetrics(HDC dc) {
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  run().job.lineHeight = std::max(1, int(tm.tmHeight) + int(tm.tmExternalLeading));
  run().job.charWidth = std::max(1, int(tm.tmMaxCharWidth) + GetTextCharacterExtra(dc));
}

// A report without a page size (its file missing) takes the Letter page.
PageGeometry geometryOf(const REPORTDEF& r) {
  if (r.pageHeight == 0 || r.pageWidth == 0) {
    const PageDefaults& p = pageDefaults();
    return PageGeometry{p.width, p.height, p.left, p.top, p.right, p.bottom};
  }
  return PageGeometry{r.pageWidth, r.pageHeight, r.leftMargin, r.topMargin, r.rightMargin, r.bottomMargin};
}

int askBox(UINT id, UINT flags) { return moduleStringBox(id, flags); }

// The sums of the footer columns over every selected record.
void computeGrandTotals() {
  // The pass goes through the whole selection, so its result is kept for the job and a last page
  // laid out again reuses it.
  if (run().job.grandTotalsKnown) return;
  DBCONTEXT* c = &dbContext();
  for (ColumnTotals& t : run().job.totals) {
    t.report = 0;
  }
  std::vector<bool> any(run().code.size(), false);
  for (uint32_t n : run().job.records) {
    uint8_t removed = 0;
    // A record that cannot be reached is left out of the sums, as layoutReportPage leaves it out
    // of the rows.
    if (gotoRecord(c, n, &removed) != 0) continue;
    for (size_t i = 0; i < run().code.size(); ++i) {
      if (!run().code[i].column->footer) continue;
      std::string text;
      double value = 0;
      bool number = false;
      if (columnText(run().code[i], &text, &value, &number) && number) {
        run().job.totals[i].report += value;
        any[i] = true;
      }
    }
  }
  for (size_t i = 0; i < any.size(); ++i)
    if (!any[i]) run().job.totals[i].report = 0;
  run().job.grandTotalsKnown = true;
}

}  // namespace

// There is one job at a time: another startPageJob replaces the plan, the records and the items of
// the one before.
PageJob& pageJob() { return moduleState().reportRun.job; }

PageGeometry& pageGeometry() { return moduleState().reportRun.geometry; }

// Clears the job, so records given before this call would be lost. The compiled columns go too;
// planReportPages makes them again on the first page.
void startPageJob(int mode, bool quiet) {
  run().job = PageJob{};
  run().job.mode = mode;
  run().job.quiet = quiet;
  run().code.clear();
  if (mode == 102) {
    // The list takes its paper from the default report, read beside the current one.
    DBCONTEXT* c = &dbContext();
    // The count of footer texts is held outside the REPORTDEF, so it is saved and put back around
    // the reading of the second report.
    const int16_t footerTexts = footerTextCount();
    REPORTDEF page;
    readReportDef(c, &page, 0);
    run().geometry = geometryOf(page);
    freeReportObjects(&page);
    footerTextCount() = footerTexts;
  } else {
    run().geometry = geometryOf(dbContext().report);
  }
}

// The last column needs no spacing after it, so one more may fit than the division gives. With
// 10800 twips, a body of 2000 and a spacing of 900 the division gives 3; four bodies and three
// gaps take 10700, which leaves 100, so the answer is 4. A body wider than the page still gets one
// column.
int columnsAcross(int printableWidth, int bodyWidth, int spacing, bool multiple) {
  if (!multiple || bodyWidth + spacing <= 0) return 1;
  int c = printableWidth / (bodyWidth + spacing);
  if (long(printableWidth) - long(c) * spacing - long(c + 1) * bodyWidth > 0) ++c;
  return std::max(1, c);
}

// Without a title page, page 0 prints as 1; with one, page 0 is the title and page 1 prints as 1.
int32_t pageNumberOf(int32_t page) { return run().job.titlePage ? page : page + 1; }

int planReportPages(HDC dc) {
  takeMetrics(dc);
  const REPORTDEF& r = dbContext().report;
  const PageGeometry& g = run().geometry;
  compileColumns();
  run().job.totals.assign(run().code.size(), ColumnTotals{});

  // The body: the body columns and the texts that are neither header nor footer texts.
  bool any = false;
  RECT box{};
  // The first rectangle starts the box; growing it from zeroes would pull its corner to the origin
  // of the layout.
  auto take = [&](RECT rect) {
    if (!any) box = rect;
    box.left = std::min(box.left, rect.left);
    box.top = std::min(box.top, rect.top);
    box.right = std::max(box.right, rect.right);
    box.bottom = std::max(box.bottom, rect.bottom);
    any = true;
  };
  bool headerTexts = false, footerItems = false;
  for (COLUMNOBJ* col = firstReportColumn(&r); col; col = nextReportColumn(col)) {
    if (col->footer) footerItems = true;
    else take(col->rect);
  }
  for (TEXTOBJ* t = firstTextObject(reportTextHead(&r)); t; t = nextTextObject(t)) {
    if (t->header) headerTexts = true;
    else if (t->footer) footerItems = true;
    else take(t->rect);
  }
  run().job.body = box;
  run().job.bodyEmpty = !any;

  if (!run().job.quiet && g.printableHeight() < box.top) {
    askBox(IDS_OUTSIDE_MARGINS, MB_OK | MB_ICONSTOP);
    return kStopJob;
  }
  const int bodyWidth = box.right - box.left, bodyHeight = box.bottom - box.top;
  run().job.columns = any ? columnsAcross(g.printableWidth(), bodyWidth, r.hSpacing, (r.layoutFlags & kMultipleColumns) != 0) : 1;
  // Concerns a single column whose right edge passes the printable width. The answer is kept, so a
  // plan made again in the same job does not ask twice.
  if (run().job.columns == 1 && any && g.printableWidth() < box.left + bodyWidth && !run().job.marginAnswered && !run().job.quiet) {
    if (askBox(IDS_MAY_FALL_OUTSIDE, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return kStopJob;
    run().job.marginAnswered = true;
  }
  run().job.titlePage = r.titleLength > 0 && r.title;
  run().job.headerBand = headerTexts ? kBandHeight : 0;
  run().job.footerBand = footerItems ? kBandHeight : 0;
  const int32_t n = int32_t(run().job.records.size());
  if (!any || bodyHeight + r.vSpacing <= 0) {
    // No body to repeat: the whole selection on one page.
    run().job.columns = 1;
    run().job.perPage = std::max<int32_t>(1, n);
  } else {
    // Rows come from the height left after margins, bands and the body's own offset. With a page
    // of 15840, margins and both bands of 720 each and the body at 0, 12960 remain; a body of 240
    // with a spacing of 120 gives 36 rows, and two columns make that 72 records a page. A body too
    // tall for the page still gets one record.
    const int rows = (g.height - run().job.headerBand - g.top - g.bottom - run().job.footerBand - box.top) / (bodyHeight + r.vSpacing);
    run().job.perPage = std::max<int32_t>(1, int32_t(rows) * run().job.columns);
  }
  // Rounds the number of pages up and counts from 0: 100 records at 36 a page make 3 pages, so the
  // last is 2, or 3 behind a title page. An empty selection still has page 0.
  run().job.lastPage = std::max<int32_t>(0, (n + run().job.perPage - 1) / run().job.perPage - 1) + (run().job.titlePage ? 1 : 0);
  return kMorePages;
}

int layoutReportPage(int32_t page, HDC dc) {
  run().job.items.clear();
  run().job.itemsPage = page;
  // The plan is made once, on the first page's DC. After kStopJob firstPage stays set, so another
  // call would plan again.
  if (run().job.firstPage) {
    if (planReportPages(dc) == kStopJob) return kStopJob;
    run().job.firstPage = false;
  } else {
    // A later page can come with another DC, so the font is measured anew while the plan stays.
    takeMetrics(dc);
  }
  DBCONTEXT* c = &dbContext();
  const REPORTDEF& r = c->report;
  const PageGeometry& g = run().geometry;
  const int lh = run().job.lineHeight;

  if (run().job.titlePage && page == 0) {
    const std::string title(reportTitle(&r));
    const auto extent = [&](const std::string& s) { return long(LOWORD(GetTextExtent(dc, s.c_str(), int(s.size())))); };
    const std::vector<std::string> lines = titleLines(title, g.printableWidth(), extent);
    int y = g.top + (g.printableHeight() - int(lines.size()) * lh) / 2;
    for (const std::string& line : lines) {
      addItem(RECT{int16_t(g.left), int16_t(y), int16_t(g.width - g.right), int16_t(y + lh)}, line, TA_CENTER);
      y += lh;
    }
    return run().job.lastPage == 0 ? kLastPage : kMorePages;
  }

  // A title page takes page 0, so the records then start on page 1.
  const int32_t recordPage = run().job.titlePage ? page - 1 : page;
  const int64_t first = int64_t(recordPage) * run().job.perPage;
  const int64_t n = int64_t(run().job.records.size());
  // Limited to what the page holds and to what is left, so a page behind the end gets 0 rows
  // instead of a negative count.
  const int64_t count = std::clamp<int64_t>(n - first, 0, run().job.perPage);
  for (ColumnTotals& t : run().job.totals) {
    t.page = 0;  // page sums restart on every page
    t.started = false;
  }

  const RECT& body = run().job.body;
  const int bodyWidth = body.right - body.left, bodyHeight = body.bottom - body.top;
  // Several columns start at the margin, as columnsAcross reckons with the body's width alone; a
  // single column keeps its distance from the margin.
  const int rowStart = run().job.columns > 1 ? g.left : g.left + body.left;
  int x = rowStart, y = g.top + run().job.headerBand + body.top, column = 0;
  for (int64_t i = 0; i < count; ++i) {
    uint8_t removed = 0;
    // The place in the grid is not used up, so the next record moves into it.
    if (gotoRecord(c, run().job.records[size_t(first + i)], &removed) != 0) continue;
    // Moves layout coordinates so that the body's corner lands on (x, y).
    const int dx = x - body.left, dy = y - body.top;
    for (size_t k = 0; k < run().code.size(); ++k) {
      const COLUMNOBJ* col = run().code[k].column;
      std::string text;
      double value = 0;
      bool number = false;
      if (!columnText(run().code[k], &text, &value, &number)) continue;
      // Footer columns add to the page's sum here and are placed after the rows, when the sum is
      // complete.
      if (col->footer) {
        if (number) {
          ColumnTotals& t = run().job.totals[k];
          if (!t.started) t.page = 0;
          t.started = true;
          t.page += value;
        }
        continue;
      }
      addItem(shifted(col->rect, dx, dy), text, alignmentOf(col->justification));
    }
    for (TEXTOBJ* t = firstTextObject(reportTextHead(&r)); t; t = nextTextObject(t))
      if (!t->header && !t->footer) addItem(shifted(t->rect, dx, dy), std::string(textOf(t)), TA_LEFT);
    // Records run from left to right and then down.
    if (++column >= run().job.columns) {
      column = 0;
      x = rowStart;
      y += bodyHeight + r.vSpacing;
    } else {
      x += bodyWidth + r.hSpacing;
    }
  }

  // The header texts once a page, above the rows; the footer band at the bottom.
  for (TEXTOBJ* t = firstTextObject(reportTextHead(&r)); t; t = nextTextObject(t))
    if (t->header) addItem(shifted(t->rect, g.left, g.top), std::string(textOf(t)), TA_LEFT);
  const int footerTop = g.height - g.bottom - run().job.footerBand;
  for (TEXTOBJ* t = firstTextObject(reportTextHead(&r)); t; t = nextTextObject(t))
    if (t->footer) addItem(shifted(t->rect, g.left, footerTop), std::string(textOf(t)), TA_LEFT);
  // Besides the planned last page, a page that is not full also ends the job.
  const bool last = page >= run().job.lastPage || count < run().job.perPage;
  if (page > run().job.highestPage) run().job.highestPage = page;
  // Has to come before the footer columns, which on the last page print the sum of the report in
  // place of the page's.
  if (last) computeGrandTotals();
  for (size_t k = 0; k < run().code.size(); ++k) {
    const COLUMNOBJ* col = run().code[k].column;
    if (!col->footer) continue;
    const ColumnTotals& t = run().job.totals[k];
    // On an earlier page a column that met no number there prints nothing; the last page prints
    // the report's sum even when it is 0.
    if (!last && !t.started) continue;
    addItem(shifted(col->rect, g.left, footerTop), formatted(last ? t.report : t.page, col->format, col->width),
            alignmentOf(col->justification));
  }
  if (r.pageNumbers) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", int(pageNumberOf(page)));
    addItem(RECT{int16_t(g.left), int16_t(g.height - g.bottom - lh), int16_t(g.width - g.right), int16_t(g.height - g.bottom)},
            number, TA_CENTER);
  }
  return last ? kLastPage : kMorePages;
}

int layoutListPage(int32_t page, HDC dc) {
  run().job.items.clear();
  run().job.itemsPage = page;
  takeMetrics(dc);
  const PageGeometry& g = run().geometry;
  const int lh = run().job.lineHeight;
  if (run().job.firstPage) {
    buildListOrder();
    run().job.listLines = g.printableHeight() / lh;
    if (run().job.listLines <= 2) {
      // No room for a record below the header: nothing but header pages would come.
      if (!run().job.quiet) askBox(IDS_OUTSIDE_MARGINS, MB_OK | MB_ICONSTOP);
      return kStopJob;
    }
    // Two lines go to the header and its separator. A printable height of 14400 with lines of 240
    // gives 60 lines and 58 records; 116 records fill pages 0 and 1, and page 2 carries the header
    // alone and answers kLastPage.
    run().job.perPage = run().job.listLines - 2;
    const int32_t n = int32_t(run().job.records.size());
    run().job.lastPage = n / run().job.perPage;  // a full last page is followed by a header-only one
    run().job.firstPage = false;
  }
  DBCONTEXT* c = &dbContext();
  const std::string header = listHeaderLine();
  const int extent = LOWORD(GetTextExtent(dc, header.c_str(), int(header.size())));
  // The header sets the width of the list, so the part of a record line that goes past it is not
  // shown.
  const int width = std::min(g.printableWidth(), extent);
  auto line = [&](int y, std::string text) {
    addItem(RECT{int16_t(g.left), int16_t(y), int16_t(g.left + width), int16_t(y + lh)}, std::move(text), TA_LEFT);
  };
  line(g.top, header);
  line(g.top + lh, listSeparatorLine(header));
  const int64_t first = int64_t(page) * run().job.perPage;
  const int64_t n = int64_t(run().job.records.size());
  const int64_t count = std::clamp<int64_t>(n - first, 0, run().job.perPage);
  for (int64_t i = 0; i < count; ++i) {
    uint8_t removed = 0;
    if (gotoRecord(c, run().job.records[size_t(first + i)], &removed) != 0) continue;
    line(g.top + int(2 + i) * lh, listRecordLine(c));
  }
  return count < run().job.perPage ? kLastPage : kMorePages;
}

void drawPageItems(HDC dc, const RECT* clip, int dx, int dy) {
  SetBkMode(dc, TRANSPARENT);
  const int lh = run().job.lineHeight;
  const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
  for (const PageItem& item : run().job.items) {
    RECT r = shifted(item.rect, dx, dy);
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) continue;
    // The clip is compared with the shifted rectangle, so it has to be in the same units. Items
    // higher than about one and a half lines are drawn without this test.
    if (clip && height <= lh * 3 / 2 + 1) {
      RECT visible{};
      if (!IntersectRect(&visible, &r, clip)) continue;
    }
    // For TA_CENTER and TA_RIGHT, ExtTextOut takes x as the middle or the right end of the text,
    // so x moves there.
    int x = r.left;
    if (item.align == TA_CENTER) x += width / 2;
    else if (item.align == TA_RIGHT) x += width;
    SetTextAlign(dc, item.align | TA_TOP);
    // One line more than fits whole, so that a partly visible one is drawn too: a height of 600
    // with lines of 240 gives 3, and ETO_CLIPPED cuts the third at the rectangle.
    const int lines = height / lh + 1;
    const char* text = item.text.c_str();
    size_t left = item.text.size();
    for (int i = 0; i < lines && left > 0; ++i) {
      // Blanks at the start of a following line are dropped, after a wrap as well as after a line
      // break.
      if (i > 0)
        while (left > 0 && *text == ' ') ++text, --left;
      size_t end = left;
      // A CR and LF pair ends the line early; a CR alone does not.
      if (const char* crlf = static_cast<const char*>(std::memchr(text, '\r', left)); crlf && size_t(crlf - text) + 1 < left && crlf[1] == '\n')
        end = size_t(crlf - text);
      size_t take = end;
      // The last line is not wrapped; it runs on and is clipped.
      if (i + 1 < lines && LOWORD(GetTextExtent(dc, text, int(take))) > width) {
        // As many characters as fit, broken after the last blank among them.
        size_t fit = 0;
        while (fit < end && LOWORD(GetTextExtent(dc, text, int(fit + 1))) <= width) ++fit;
        size_t blank = fit;
        while (blank > 0 && text[blank - 1] != ' ') --blank;
        // A word wider than the line has no blank to break at and is split. Taking at least one
        // character keeps the loop moving even in a very narrow rectangle.
        take = blank > 0 ? blank : std::max<size_t>(fit, 1);
      }
      ExtTextOut(dc, x, r.top + i * lh, ETO_CLIPPED, &r, text, int(take), nullptr);
      text += take;
      left -= take;
      // The line break is skipped once the piece before it is fully drawn; after a wrap, text
      // still stands in front of it.
      if (take == end && left >= 2 && text[0] == '\r' && text[1] == '\n') text += 2, left -= 2;
    }
  }
  SetTextAlign(dc, oldAlign);
}

}  // namespace kvdbmn
