// The form design window: paints the form, scrolls it by cells, and feeds the mouse into
// the layout editing.
#include "design_window.h"

#include <kvutil.h>

#include <algorithm>

#include "db_context.h"
#include "layout_editing.h"
#include "module_state.h"
#include "rulers.h"
#include "window_procs.h"

namespace kvdbmn {

namespace {


// The farthest edges of the form's objects: the canvas grows to show an object that lies
// beyond it (a converted form, or one dragged past the window's edge).
POINT farthestCorner() {
  // Starting from the standard canvas means the result can grow beyond 11520 x 14400 twips but not
  // fall below it.
  POINT p{kFormWidth, kFormHeight};
  auto reach = [&p](const RECT r) {
    p.x = std::max(p.x, r.right);
    p.y = std::max(p.y, r.bottom);
  };
  for (FIELDOBJ* f = firstFieldObject(); f; f = nextFieldObject(f)) reach(f->rect);
  for (TEXTOBJ* t = firstTextObject(formTextHead()); t; t = nextTextObject(t)) reach(t->rect);
  return p;
}

// Brings ranges and positions into line with the counts. With 96 columns of which 60 are visible
// the range is 0 to 36, and an old position of 40 is pulled back to 36. The ranges are set without
// redrawing, and before the positions, because Windows keeps a position inside the current range.
void setRanges(HWND window) {
  const DesignCounts& n = designCounts();
  SetScrollRange(window, SB_HORZ, 0, std::max(0, n.totalColumns - n.visibleColumns), FALSE);
  SetScrollRange(window, SB_VERT, 0, std::max(0, n.totalLines - n.visibleLines), FALSE);
  LayoutEditState& s = layoutState();
  s.hScroll = std::clamp(s.hScroll, 0, std::max(0, n.totalColumns - n.visibleColumns));
  s.vScroll = std::clamp(s.vScroll, 0, std::max(0, n.totalLines - n.visibleLines));
  SetScrollPos(window, SB_HORZ, s.hScroll, TRUE);
  SetScrollPos(window, SB_VERT, s.vScroll, TRUE);
}

// Visible counts divide pixels by the pixel cell, while totals divide twips by the twips cell, so
// the two kinds must not be mixed. The less argument takes that many cells off both visible
// counts. The divisors are held at 1 or more in case the font has not been measured.
void computeCounts(HWND window, int less) {
  const LayoutEditState& s = layoutState();
  RECT c{};
  GetClientRect(window, &c);
  const POINT far = farthestCorner();
  designCounts().visibleColumns = std::max(0, c.right / std::max(1, s.charWidthPixels) - less);
  designCounts().visibleLines = std::max(0, c.bottom / std::max(1, s.lineHeightPixels) - less);
  // Rounds up so that a partly covered column can be reached: with cells of 120 twips, 11520 gives
  // 96 columns and 11521 gives 97.
  designCounts().totalColumns = (far.x + s.charWidth - 1) / std::max(1, s.charWidth);
  designCounts().totalLines = (far.y + s.lineHeight - 1) / std::max(1, s.lineHeight);
  setRanges(window);
}

void paint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  setTwipsMapping(dc);
  SetBkMode(dc, TRANSPARENT);
  const LayoutEditState& s = layoutState();
  for (FIELDOBJ* f = firstFieldObject(); f; f = nextFieldObject(f)) {
    drawFieldObjectOn(dc, f);
    // Of the fields, just a selected memo shows handles, and not while it is being moved. Texts
    // below show them whatever their kind.
    if (f->typeCode == kMemo && objectField(s.selected) == f && s.dragState != kDragMoving)
      drawHandles(window, dc, toWindow(RECT(f->rect), true), nullptr);
  }
  // Texts are drawn after the fields and so appear on top where they overlap.
  for (TEXTOBJ* t = firstTextObject(formTextHead()); t; t = nextTextObject(t)) {
    drawTextObjectOn(dc, t->rect, textOf(t), true);
    if (objectText(s.selected) == t && s.dragState != kDragMoving)
      drawHandles(window, dc, toWindow(t->rect, true), nullptr);
  }
  EndPaint(window, &ps);
}

// One scroll request on one bar; answers whether the position moved.
bool scroll(HWND window, bool vertical, int code, int thumb) {
  LayoutEditState& s = layoutState();
  // A reference, so the changes below go straight into the layout state that painting and mouse
  // handling share.
  int& pos = vertical ? s.vScroll : s.hScroll;
  const int visible = vertical ? designCounts().visibleLines : designCounts().visibleColumns;
  const int total = vertical ? designCounts().totalLines : designCounts().totalColumns;
  const int last = std::max(0, total - visible);
  const int cell = vertical ? s.lineHeightPixels : s.charWidthPixels;
  const int was = pos;
  switch (code) {
    case SB_LINEUP:
      if (pos <= 0) return false;
      --pos;
      // A single step shifts the pixels already on screen by one cell and leaves just the
      // uncovered strip to be painted. Larger jumps invalidate the whole window instead.
      ScrollWindow(window, vertical ? 0 : cell, vertical ? cell : 0, nullptr, nullptr);
      break;
    case SB_LINEDOWN:
      if (pos >= last) return false;
      ++pos;
      ScrollWindow(window, vertical ? 0 : -cell, vertical ? -cell : 0, nullptr, nullptr);
      break;
    case SB_PAGEUP:
      pos = std::max(0, pos - visible);
      InvalidateRect(window, nullptr, TRUE);
      break;
    case SB_PAGEDOWN:
      // With 96 lines and 40 visible, last is 56: from 10 the page goes to 50, since 16 > 10, but
      // from 20 it stops at 56.
      pos = total - 2 * visible > pos ? pos + visible : last;
      InvalidateRect(window, nullptr, TRUE);
      break;
    case SB_THUMBPOSITION:
      pos = std::clamp(thumb, 0, last);
      InvalidateRect(window, nullptr, TRUE);
      break;
    default:
      // Other codes, SB_THUMBTRACK among them, change nothing, so dragging the thumb takes effect
      // when it is released.
      return false;
  }
  if (pos == was) return false;
  SetScrollPos(window, vertical ? SB_VERT : SB_HORZ, pos, TRUE);
  // The ruler takes its offset in pixels, hence the multiplication by the pixel cell.
  setRulerOffset(vertical, pos * cell);
  // Paints at once, so that the next ScrollWindow shifts finished contents.
  UpdateWindow(window);
  return true;
}

}  // namespace

PrinterCell& printerCell() { return moduleState().printerCell; }
DesignCounts& designCounts() { return moduleState().designCounts; }

// A null font measures the system fixed font. If no device context can be had, the outputs and the
// stored cells stay as they were. Either output pointer may be null, but the pixel cell in the
// layout state is replaced all the same.
void measureFontCell(HWND window, HFONT font, int* charWidth, int* lineHeight) {
  HDC dc = getTwipsDC(window);
  if (!dc) return;
  HGDIOBJ old = SelectObject(dc, font ? HGDIOBJ(font) : GetStockObject(SYSTEM_FIXED_FONT));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  const int extra = GetTextCharacterExtra(dc);
  SelectObject(dc, old);
  // At least 1 each, because callers divide by these sizes.
  const int w = std::max(1, int(tm.tmMaxCharWidth) + extra);
  const int h = std::max(1, int(tm.tmHeight));
  if (charWidth) *charWidth = w;
  if (lineHeight) *lineHeight = h;
  // The same cell in pixels, for scrolling.
  POINT cell{int16_t(w), int16_t(h)};
  // Turns the cell from twips into device pixels; at 96 pixels to the inch, 120 twips become 8.
  LPtoDP(dc, &cell, 1);
  ReleaseDC(window, dc);
  LayoutEditState& s = layoutState();
  s.charWidthPixels = std::max<int>(1, cell.x);
  s.lineHeightPixels = std::max<int>(1, cell.y);

  // Without a printer the previous printer cell remains. The context is deleted here, so each call
  // fetches its own. Unlike the window's cell, this one takes the average character width.
  if (HDC printer = _GETPRINTERIC()) {
    setTwipsMapping(printer);
    TEXTMETRIC ptm{};
    if (GetTextMetrics(printer, &ptm)) printerCell() = {ptm.tmAveCharWidth, ptm.tmHeight};
    DeleteDC(printer);
  }
}

HWND createDefinitionWindow(HWND parent) {
  RECT c{};
  GetClientRect(parent, &c);
  const ModuleState& m = moduleState();
  // WM_CREATE is handled inside this call, so the font is measured and the scroll ranges are set
  // by the time it returns. For a child window the menu argument carries its id.
  HWND window = CreateWindow("dbdefwin", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, c.right,
                             c.bottom, parent, HMENU(kDesignWindowId), m.frame_instance, nullptr);
  if (window) showRulers(parent);  // the rulers that are switched on come with it
  return window;
}

LRESULT DEFALTERWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LayoutEditState& s = layoutState();
  switch (message) {
    case WM_CREATE:
      s.designer = window;
      s.font = HFONT(GetStockObject(SYSTEM_FIXED_FONT));
      // Must come before computeCounts, which divides by the cells measured here.
      measureFontCell(window, s.font, &s.charWidth, &s.lineHeight);
      s.selected = {};
      s.dragState = kDragIdle;
      s.hScroll = s.vScroll = 0;
      s.pane = kKindFormText;
      // Counts one cell less each way during creation; the later calls use the full client area.
      computeCounts(window, 1);
      return 0;
    case WM_SIZE:
      computeCounts(window, 0);
      return 0;
    case WM_PAINT:
      paint(window);
      return 0;
    case WM_KEYDOWN:
      switch (wParam) {
        // Keys are posted as scroll messages, so they follow the same path as the scroll bars,
        // including the recount.
        case VK_PRIOR: PostMessage(window, WM_VSCROLL, SB_PAGEUP, 0); break;
        case VK_NEXT: PostMessage(window, WM_VSCROLL, SB_PAGEDOWN, 0); break;
        case VK_UP: PostMessage(window, WM_VSCROLL, SB_LINEUP, 0); break;
        case VK_DOWN: PostMessage(window, WM_VSCROLL, SB_LINEDOWN, 0); break;
        case VK_LEFT: PostMessage(window, WM_HSCROLL, SB_LINEUP, 0); break;
        case VK_RIGHT: PostMessage(window, WM_HSCROLL, SB_LINEDOWN, 0); break;
        default: break;
      }
      return 0;
    case WM_CHAR:
      // Escape, like the right button below, cancels a pending placement until the placing itself
      // has begun.
      if (wParam == VK_ESCAPE && s.placingKind && !s.placementStarted) cancelPlacement();
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      computeCounts(window, 0);  // an object may have moved past the canvas
      // In this message layout wParam is the scroll code and the low word of lParam the thumb
      // position.
      scroll(window, message == WM_VSCROLL, int(wParam), int16_t(LOWORD(lParam)));
      return 0;
    case WM_LBUTTONDOWN:
      if (!insideClient(window, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)))) {
        MessageBeep(MB_ICONHAND);
        return 0;
      }
      s.pane = kKindFormText;
      // The int16_t casts keep the sign, so that points left of or above the client area, which
      // occur while the mouse is captured, do not turn into large positive numbers.
      layoutButtonDown(window, pixelsToTwips(window, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))));
      return 0;
    case WM_MOUSEMOVE: {
      // With the mouse captured, moves over a ruler do not count.
      POINT screen{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
      ClientToScreen(window, &screen);
      const HWND under = WindowFromPoint(screen);
      if (under && (under == horizontalRuler() || under == verticalRuler())) return 0;
      layoutMouseMove(window, pixelsToTwips(window, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))));
      return 0;
    }
    case WM_LBUTTONUP:
      layoutButtonUp(window, pixelsToTwips(window, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))));
      // The finished drag may have changed how far the form reaches, so the ranges are worked out
      // again.
      computeCounts(window, 0);
      return 0;
    case WM_LBUTTONDBLCLK:
      s.pane = kKindFormText;
      layoutDoubleClick(window, pixelsToTwips(window, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))));
      computeCounts(window, 0);
      return 0;
    case WM_RBUTTONDOWN:
      if (s.placingKind && !s.placementStarted) cancelPlacement();
      return 0;
    case WM_DESTROY:
      closeRulers();
      // Cleared just if it still names this window, so that a designer set since then is not lost.
      if (s.designer == window) s.designer = 0;
      s.selected = {};
      s.placingKind = 0;
      return 0;
    case WM_SETFOCUS:
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace kvdbmn
