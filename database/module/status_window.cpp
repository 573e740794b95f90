// The status strip at the bottom of the frame while the module is active: the open
// database, the mode, the position among the records and the current index, or the report.
#include <w16/windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "db_lifecycle.h"
#include "index_table.h"
#include "module_boxes.h"
#include "module_ids.h"
#include "module_state.h"
#include "record_entry.h"
#include "report_print.h"
#include "window_procs.h"

namespace kvdbmn {

namespace {

constexpr int kTextInset = 5;   // pixels from a cell's start to its text
constexpr int kLineGap = 11;    // pixels from a text's end to the cell's line

}  // namespace

// The status cells' texts, in order.
std::vector<std::string> statusCells() {
  ModuleState& m = moduleState();
  DBCONTEXT& c = dbContext();
  std::vector<std::string> cells;
  const bool open = databaseOpen();
  cells.push_back(open && m.file_name[0] ? std::string(m.file_name) : moduleText(IDS_NO_DATABASE));
  UINT mode = 0;
  if (open || m.define_mode) {
    if (recordEntryShown()) mode = 10;
    if (m.list_view) mode = 41;
    if (m.define_mode) mode = 9;
    if (m.report_mode == 8) mode = 12;
    else if (m.report_mode) mode = 11;
  }
  if (mode) cells.push_back(moduleText(mode));
  if (open && (recordEntryShown() || m.list_view) && m.report_mode != 8) {
    char text[128];
    std::snprintf(text, sizeof text, "Record:%3lu, Active:%3lu, Total:%3lu", static_cast<unsigned long>(c.currentRecord),
                  static_cast<unsigned long>(c.active), static_cast<unsigned long>(c.total));
    cells.push_back(text);
    INDEXDESC* d = c.currentIndex ? indexDesc(c.currentIndex) : nullptr;
    if (d) cells.push_back("Index: " + fieldName(fieldDef(d->fieldNumber)));
    else cells.push_back(moduleText(15));
  }
  if (open && m.report_mode) {
    cells.push_back(moduleText(13) + " " + currentReportName());
    int page = 0, pages = 0;
    if (m.report_mode == 8) previewPage(&page, &pages);
    if (pages > 0) {
      char text[64];
      std::snprintf(text, sizeof text, moduleText(369).c_str(), page, pages);
      cells.push_back(text);
    }
  }
  return cells;
}

LRESULT WSTATUSPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
      SetBkMode(dc, TRANSPARENT);
      RECT r{};
      GetClientRect(window, &r);
      int x = 0;
      for (const std::string& cell : statusCells()) {
        x += kTextInset;
        TextOut(dc, x, 1, cell.c_str(), int(cell.size()));
        x += LOWORD(GetTextExtent(dc, cell.c_str(), int(cell.size()))) + kLineGap;
        MoveTo(dc, x, 0);
        LineTo(dc, x, r.bottom);
      }
      SelectObject(dc, old);
      EndPaint(window, &ps);
      ModuleState& m = moduleState();
      if (m.database_window && !databaseOpen() && !m.define_mode && !IsIconic(m.database_window))
        InvalidateRect(m.database_window, nullptr, FALSE);
      return 0;
    }
    default: return DefMDIChildProc(window, message, wParam, lParam);
  }
}

}  // namespace kvdbmn
