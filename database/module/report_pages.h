// The pages of a print job or of the preview: the page plan of the current report or of
// the list, each page laid out into a list of placed texts, and that list drawn on a
// device context mapped to twips.
#pragma once

#include <w16/windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "db_context.h"

namespace kvdbmn {

// One placed text: its rectangle in twips on the page and its alignment (TA_LEFT,
// TA_CENTER or TA_RIGHT).
struct PageItem {
  RECT rect;
  std::string text;
  UINT align;
};

// A footer column's sums: the page being laid out and the whole selection.
struct ColumnTotals {
  double page = 0;
  double report = 0;
  bool started = false;
};

// The page results of the layouts.
enum PageResult : int { kMorePages = 1, kStopJob = 2, kLastPage = 4 };

// What a job (or the preview) keeps between pages.
struct PageJob {
  int mode = 101;          // 101 report, 102 list, 103 current record
  bool quiet = false;      // the preview: no messages
  bool firstPage = true;
  int highestPage = -1;    // report totals are added once per page
  bool marginAnswered = false;
  bool stopped = false;    // the previous page answered kStopJob
  std::vector<uint32_t> records;  // the selection, in print order
  // The page plan.
  int lineHeight = 240, charWidth = 120;
  RECT body{};             // left, top, right, bottom of the body on the layout
  bool bodyEmpty = true;
  int columns = 1;
  int32_t perPage = 1;
  int32_t lastPage = 0;
  bool titlePage = false;
  int headerBand = 0, footerBand = 0;
  int listLines = 0;       // lines per list page
  std::vector<ColumnTotals> totals;  // one per column of the report, in list order
  bool grandTotalsKnown = false;
  std::vector<PageItem> items;  // the page laid out last
  int32_t itemsPage = -1;
};

PageJob& pageJob();
// A new job of mode, its records still to be given: state as at its first page, and the
// page geometry of the current report (of the default report for the list, read beside
// the current one).
void startPageJob(int mode, bool quiet);

// The page of the job in twips.
struct PageGeometry {
  int width, height, left, top, right, bottom;
  int printableWidth() const { return width - left - right; }
  int printableHeight() const { return height - top - bottom; }
};
PageGeometry& pageGeometry();

// A column's formula compiled once per job.
struct CompiledColumn {
  const COLUMNOBJ* column;
  std::vector<uint8_t> code;
  bool ok;
};

// The page job under way, its compiled columns and its page.
struct ReportRun {
  PageJob job;
  std::vector<CompiledColumn> code;
  PageGeometry geometry{12240, 15840, 720, 720, 720, 720};  // Letter, half-inch margins
};

// The page plan's parts, in twips.
int columnsAcross(int printableWidth, int bodyWidth, int spacing, bool multiple);
// The title split into lines at the blanks nearest to even division points; extent
// measures a text's width.
template <typename Extent>
std::vector<std::string> titleLines(const std::string& title, int printableWidth, Extent extent);

// Measures the body and works out columns, records per page and the last page for the
// DC's font. With messages (not quiet): 374 when the body starts below the printable
// height (kStopJob), 351 when one column may not fit (Cancel: kStopJob).
int planReportPages(HDC dc);
// Lays page out into the job's items: kMorePages, kLastPage or kStopJob.
int layoutReportPage(int32_t page, HDC dc);
int layoutListPage(int32_t page, HDC dc);
// Draws the job's items shifted by (dx, dy); clip (or none) limits the short items.
void drawPageItems(HDC dc, const RECT* clip, int dx, int dy);
// The printed page number of page (counted from 1, the title page not counted).
int32_t pageNumberOf(int32_t page);

template <typename Extent>
std::vector<std::string> titleLines(const std::string& title, int printableWidth, Extent extent) {
  std::vector<std::string> lines;
  if (title.empty()) return lines;
  const int width = std::max(1, printableWidth);
  const long total = extent(title);
  int n = int((total + width - 1) / width);
  if (n < 1) n = 1;
  if (n > 1 && total - long(n - 1) * width > long(width) * 3 / 4) ++n;
  size_t from = 0;
  for (int i = 1; i < n && from < title.size(); ++i) {
    const size_t target = title.size() * size_t(i) / size_t(n);
    size_t best = std::string::npos;
    for (size_t k = from; k < title.size(); ++k) {
      if (title[k] != ' ') continue;
      if (best == std::string::npos || (k > target ? k - target : target - k) < (best > target ? best - target : target - best))
        best = k;
    }
    if (best == std::string::npos) break;
    lines.push_back(title.substr(from, best - from));
    from = best + 1;
  }
  lines.push_back(title.substr(from));
  return lines;
}

}  // namespace kvdbmn
