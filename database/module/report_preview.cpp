// The report preview: the pages of the current report stacked one below the other with a
// grey gap between them, each drawn with its edges and dotted margins from the same page
// items the printer draws, scrolled by lines and pages.
#include "report_print.h"

#include <kvutil.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "database_window.h"
#include "db_lifecycle.h"
#include "module_boxes.h"
#include "module_ids.h"
#include "module_state.h"
#include "record_access.h"
#include "record_entry.h"
#include "record_selection.h"
#include "report_pages.h"
#include "window_procs.h"

namespace kvdbmn {

namespace {

constexpr int kTwipsPerInch = 1440;
constexpr int kScrollLimit = 32767;  // the layer's scroll bars take 16-bit positions
constexpr COLORREF kMarginColour = RGB(0xC0, 0xC0, 0xC0);

Preview& preview() { return moduleState().preview; }

DBCONTEXT* context() { return &dbContext(); }

// The distance from one page's top to the next, in 64 bits because it is multiplied by page
// numbers.
int64_t pageSpan() { return int64_t(pageGeometry().height) + preview().gap; }
int32_t pageCount() { return pageJob().lastPage + 1; }
// The last page has no gap below it: three pages of 15840 with a gap of 960 make 3 * 16800 - 960 =
// 49440 twips.
int64_t totalHeight() { return pageCount() * pageSpan() - preview().gap; }
// Client pixels as twips: 480 pixels at 96 dots per inch are 7200.
int clientHeightTwips() { return MulDiv(preview().clientHeight, kTwipsPerInch, preview().dpiY); }
int clientWidthTwips() { return MulDiv(preview().clientWidth, kTwipsPerInch, preview().dpiX); }
int lineTwips() { return std::max(1, pageJob().lineHeight); }
// 0 when the pages fit the window, which keeps the clamp in scrollTo valid.
int64_t maxTop() { return std::max<int64_t>(0, totalHeight() - clientHeightTwips()); }
int maxLeft() { return std::max(0, pageGeometry().width - clientWidthTwips()); }

// 1440 logical units cover the pixels of one inch, with y growing downwards as in the page items;
// MM_TWIPS would count upwards. The mode has to come first, since the extents have no effect in
// the fixed modes.
void mapToTwips(HDC dc) {
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExt(dc, kTwipsPerInch, kTwipsPerInch);
  SetViewportExt(dc, preview().dpiX, preview().dpiY);
}

void selectFont(HDC dc) {
  if (HFONT font = reportScreenFont(context()->report)) SelectObject(dc, font);
  else SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
}

// The job holds the items of one page, so the page laid out last is reused and another one is laid
// out anew. While firstPage is set there is no plan yet, and the items do not count.
void layOut(HDC dc, int32_t page) {
  if (pageJob().itemsPage == page && !pageJob().firstPage) return;
  layoutReportPage(page, dc);
}

void setScrollBars() {
  Preview& p = preview();
  const int64_t lines = (maxTop() + lineTwips() - 1) / lineTwips();
  // A thumb step stands for scale lines, so that the range fits: 70000 lines give 70000 / 32767 +
  // 1 = 3 and a range of 23333.
  p.scale = int(lines / kScrollLimit + 1);
  // The range goes first because Windows limits the position to it; the redraw waits for the
  // position.
  SetScrollRange(p.window, SB_VERT, 0, int(lines / p.scale), FALSE);
  // At the end the thumb is at the end, however the scale rounds.
  const int range = int(lines / p.scale);
  SetScrollPos(p.window, SB_VERT, p.top >= maxTop() ? range : int(p.top / lineTwips() / p.scale), TRUE);
  // Rounded up, so a remainder narrower than a character still gets a step.
  const int columns = (maxLeft() + pageJob().charWidth - 1) / std::max(1, pageJob().charWidth);
  SetScrollRange(p.window, SB_HORZ, 0, std::min(columns, kScrollLimit), FALSE);
  SetScrollPos(p.window, SB_HORZ, p.left / std::max(1, pageJob().charWidth), TRUE);
}

void measureClient() {
  Preview& p = preview();
  RECT r{};
  GetClientRect(p.window, &r);
  p.clientWidth = r.right;
  p.clientHeight = r.bottom;
  const PageGeometry& g = pageGeometry();
  // Gap and margins together fill the client height, so the printable areas of two pages do not
  // show at once: a client of 7200 twips and margins of 720 give 5760. A low window still gets one
  // line. A new gap moves the pages, so the view and the scroll bars have to be brought up to date
  // afterwards.
  p.gap = std::max(clientHeightTwips() - g.top - g.bottom, lineTwips());
}

void repaintStatus() {
  if (HWND status = moduleState().status_window) InvalidateRect(status, nullptr, TRUE);
}

// Moves the view; the page under its top is laid out again when it changes.
void scrollTo(int64_t top, int left) {
  Preview& p = preview();
  top = std::clamp<int64_t>(top, 0, maxTop());
  left = std::clamp(left, 0, maxLeft());
  // Nothing moved, so there is no repaint; this is why WM_SIZE sets the scroll bars itself.
  if (top == p.top && left == p.left) return;
  p.top = top;
  p.left = left;
  // The gap below a page counts as part of that page.
  const int32_t page = int32_t(std::min<int64_t>(top / pageSpan(), pageCount() - 1));
  if (page != p.topPage) {
    p.topPage = page;
    repaintStatus();
  }
  setScrollBars();
  InvalidateRect(p.window, nullptr, TRUE);
}

// Answers a position in twips that may lie outside the pages; the caller and scrollTo bring it
// back into range. The horizontal scroll codes have the same values as the vertical ones, so one
// switch serves both bars.
int64_t scrollTarget(int code, int thumb, bool vertical) {
  Preview& p = preview();
  const int64_t unit = vertical ? lineTwips() : std::max(1, pageJob().charWidth);
  const int64_t here = vertical ? p.top : p.left;
  // A vertical page step is a whole number of lines, at least one: 7200 twips with lines of 250
  // give 28 lines, or 7000 twips.
  const int64_t pageStep = vertical ? std::max<int64_t>(1, clientHeightTwips() / unit) * unit : clientWidthTwips();
  switch (code) {
    case SB_LINEUP: return here - unit;
    case SB_LINEDOWN: return here + unit;
    case SB_PAGEUP: return here - pageStep;
    case SB_PAGEDOWN: return here + pageStep;
    case SB_TOP: return 0;
    case SB_BOTTOM: return vertical ? maxTop() : maxLeft();
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      // Undoes the division by unit and scale in setScrollBars.
      const int64_t at = int64_t(thumb) * (vertical ? p.scale : 1) * unit;
      // The last thumb position is the end, however the scale rounded.
      int low = 0, high = 0;
      GetScrollRange(p.window, vertical ? SB_VERT : SB_HORZ, &low, &high);
      if (thumb >= high) return vertical ? maxTop() : maxLeft();
      return at;
    }
    // SB_ENDSCROLL lands here and asks for no move, so scrollTo returns at once.
    default: return here;
  }
}

void paint(HWND window) {
  Preview& p = preview();
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client{0, 0, int16_t(p.clientWidth), int16_t(p.clientHeight)};
  HBRUSH workspace = CreateSolidBrush(GetSysColor(COLOR_APPWORKSPACE));
  if (p.empty) {
    EndPaint(window, &ps);
    DeleteObject(workspace);
    return;
  }
  const PageGeometry& g = pageGeometry();
  // The product is formed in 64 bits before the division, so positions far down the stack do not
  // overflow.
  auto px = [&](int64_t twips, int dpi) { return int(twips * dpi / kTwipsPerInch); };
  const int pageLeft = -px(p.left, p.dpiX);
  const int pageRight = pageLeft + px(g.width, p.dpiX);
  // The workspace colour everywhere but on the pages.
  FillRect(dc, &client, workspace);
  HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
  HPEN margin = CreatePen(PS_DOT, 1, kMarginColour);
  for (int32_t page = p.topPage; page < pageCount(); ++page) {
    // With a span of 16800 and the view at 14400, page 1 starts 2400 twips down, which is 160
    // pixels at 96 dots per inch. The top page gives 0 or a negative value.
    const int top = px(page * pageSpan() - p.top, p.dpiY);
    if (top >= p.clientHeight) break;
    const int bottom = top + px(g.height, p.dpiY);
    // Top and bottom are trimmed to one pixel beyond the client, as the rest of the sheet would
    // not show.
    RECT sheet{int16_t(pageLeft), int16_t(std::max(top, -1)), int16_t(pageRight), int16_t(std::min(bottom, p.clientHeight + 1))};
    FillRect(dc, &sheet, HBRUSH(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ oldPen = SelectObject(dc, margin);
    const int marginLeft = pageLeft + px(g.left, p.dpiX), marginRight = pageRight - px(g.right, p.dpiX);
    const int marginTop = top + px(g.top, p.dpiY), marginBottom = bottom - px(g.bottom, p.dpiY);
    MoveTo(dc, marginLeft, top), LineTo(dc, marginLeft, bottom);
    MoveTo(dc, marginRight, top), LineTo(dc, marginRight, bottom);
    MoveTo(dc, pageLeft, marginTop), LineTo(dc, pageRight, marginTop);
    MoveTo(dc, pageLeft, marginBottom), LineTo(dc, pageRight, marginBottom);
    // The dotted pen has to leave the DC before it can be deleted below.
    SelectObject(dc, oldPen);
    // The edges: two pixels wide, inside the page.
    const RECT edges[] = {{int16_t(pageLeft), int16_t(top), int16_t(pageLeft + 2), int16_t(bottom)},
                          {int16_t(pageRight - 2), int16_t(top), int16_t(pageRight), int16_t(bottom)},
                          {int16_t(pageLeft), int16_t(top), int16_t(pageRight), int16_t(top + 2)},
                          {int16_t(pageLeft), int16_t(bottom - 2), int16_t(pageRight), int16_t(bottom)}};
    for (const RECT& e : edges) FillRect(dc, &e, black);

    // The page's texts, in twips from its corner.
    const int saved = SaveDC(dc);
    mapToTwips(dc);
    // The origin is given in device pixels and puts (0, 0) of the items on the page's corner.
    SetViewportOrg(dc, pageLeft, top);
    selectFont(dc);
    // Mapping and font are in place before this, because the layout measures its text on this DC.
    layOut(dc, page);
    RECT clip{};
    // GetClipBox answers in logical units, twips here, the same as the items it is compared with.
    GetClipBox(dc, &clip);
    drawPageItems(dc, &clip, 0, 0);
    RestoreDC(dc, saved);
  }
  DeleteObject(margin);
  DeleteObject(workspace);
  EndPaint(window, &ps);
}

// Runs during WM_CREATE, before CreateWindow returns. The order counts: startPageJob clears the
// job, the records go in next, laying out page 0 makes the plan, and measureClient and
// setScrollBars then use its line height and page count.
void create(HWND window) {
  Preview& p = preview();
  DBCONTEXT* c = context();
  p = Preview{};
  p.window = window;
  // Kept for WM_DESTROY, which makes this index current again.
  p.savedIndex = c->currentIndex;
  HDC screen = GetDC(window);
  // The resolutions serve as divisors, so they are kept at 1 or more.
  p.dpiX = std::max(1, GetDeviceCaps(screen, LOGPIXELSX));
  p.dpiY = std::max(1, GetDeviceCaps(screen, LOGPIXELSY));
  startPageJob(kPrintReport, true);
  std::vector<uint32_t> list(size_t(c->total) + 1);
  uint32_t count = 0;
  const REPORTDEF& r = c->report;
  if (selectRecords(c, list, readSelectionRange(std::span<const uint8_t, kSelectionBlockBytes>(r.criteria, kSelectionBlockBytes)), 1,
                    &count) == 1 &&
      count > 0) {
    sortRecordList(c, list, r.sortFields, r.sortDirections, count);
    list.resize(count);
    pageJob().records = std::move(list);
    uint8_t removed = 0;
    gotoRecord(c, pageJob().records.front(), &removed);
    p.empty = false;
  } else {
    moduleError(305);
  }
  if (!p.empty) {
    // The plan measures text on this DC, so it needs the same mapping and font as the painting.
    mapToTwips(screen);
    selectFont(screen);
    if (layoutReportPage(0, screen) == kStopJob) p.empty = true;
  }
  ReleaseDC(window, screen);
  measureClient();
  if (!p.empty) setScrollBars();
}

}  // namespace

// The wait cursor covers the selection, the sort and the first layout, which run while the window
// is being created.
HWND createPreviewWindow(HWND parent) {
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  RECT r{};
  GetClientRect(parent, &r);
  HWND window = CreateWindow("dbviewwin", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, r.right, r.bottom,
                             parent, HMENU(1), moduleState().frame_instance, nullptr);
  SetCursor(old);
  return window;
}

// Counts pages from 1; 0 of 0 means that no preview is on show.
void previewPage(int* page, int* pages) {
  const bool shown = preview().window && IsWindow(preview().window) && !preview().empty;
  *page = shown ? int(preview().topPage) + 1 : 0;
  *pages = shown ? int(pageCount()) : 0;
}

bool beginReportPreview() {
  ModuleState& m = moduleState();
  DBCONTEXT* c = context();
  if (!databaseOpen() || m.report_mode) return false;
  if (c->active == 0) {
    moduleStringBox(26, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // 8 marks the preview; endReportPreview does nothing in another mode.
  m.report_mode = 8;
  showRecordEntry(false, m.database_window);
  HWND preview = createPreviewWindow(m.database_window);
  setDatabaseTitle();
  repaintStatus();
  if (preview) SetFocus(preview);
  return preview != 0;
}

void endReportPreview() {
  ModuleState& m = moduleState();
  if (m.report_mode != 8) return;
  // DestroyWindow sends WM_DESTROY before it returns, so the saved index is current again when
  // firstRecord is called below.
  if (preview().window && IsWindow(preview().window)) DestroyWindow(preview().window);
  preview().window = 0;
  m.report_mode = 0;
  setDatabaseTitle();
  showRecordEntry(true, m.database_window);
  DBCONTEXT* c = context();
  if (c->active > 0) firstRecord(c);
  showRecord();
  focusFirstEditable();
  updateNavigationBits();
  repaintStatus();
}

LRESULT VIEWWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Preview& p = preview();
  switch (message) {
    case WM_CREATE:
      create(window);
      return 0;
    case WM_SIZE:
      if (p.window == window) {
        measureClient();
        if (!p.empty) {
          // A new client size changes the limits, so the old position is clamped again.
          scrollTo(p.top, p.left);
          setScrollBars();
        }
      }
      return 0;
    case WM_PAINT:
      paint(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers the whole window
    case WM_VSCROLL:
    case WM_HSCROLL:
      if (!p.empty) {
        const bool vertical = message == WM_VSCROLL;
        // 16-bit packing: wParam is the scroll code and the low word of lParam the thumb position.
        const int64_t target = scrollTarget(int(wParam), int(int16_t(LOWORD(lParam))), vertical);
        if (vertical) scrollTo(target, p.left);
        else scrollTo(p.top, int(std::clamp<int64_t>(target, 0, maxLeft())));
      }
      return 0;
    case WM_KEYDOWN:
      // The arrow and page keys go through the scroll messages and so share the steps and limits
      // of the bars.
      switch (wParam) {
        case VK_PRIOR: SendMessage(window, WM_VSCROLL, SB_PAGEUP, 0); break;
        case VK_NEXT: SendMessage(window, WM_VSCROLL, SB_PAGEDOWN, 0); break;
        case VK_UP: SendMessage(window, WM_VSCROLL, SB_LINEUP, 0); break;
        case VK_DOWN: SendMessage(window, WM_VSCROLL, SB_LINEDOWN, 0); break;
        case VK_LEFT: SendMessage(window, WM_HSCROLL, SB_LINEUP, 0); break;
        case VK_RIGHT: SendMessage(window, WM_HSCROLL, SB_LINEDOWN, 0); break;
        // Posted rather than sent, so that this procedure has returned before the parent acts on
        // the command.
        case VK_ESCAPE: PostMessage(GetParent(window), WM_COMMAND, CMD_CLOSE_PREVIEW, 0); break;
        default: break;
      }
      return 0;
    case WM_DESTROY:
      // A window that is not the current preview leaves the shared job and the index alone.
      if (p.window == window) {
        pageJob().records.clear();
        pageJob().items.clear();
        setCurrentIndex(context(), p.savedIndex);
        p.window = 0;
      }
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace kvdbmn
