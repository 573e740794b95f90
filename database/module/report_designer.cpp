// The report designer. A container window over the database window holds the header,
// body and footer panes (each a dbreportwin, told apart by child id) and the label panes
// beside them. The objects are laid out with the same machinery as the form; what is
// particular to reports is which pane an object belongs to, and that the report file is
// copied aside when a design starts, so that the design can be dropped.
#include "report_designer.h"

#include <kvutil.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db_context.h"
#include "design_window.h"
#include "file_access.h"
#include "layout_editing.h"
#include "module_boxes.h"
#include "module_ids.h"
#include "module_state.h"
#include "record_entry.h"
#include "report_designer_ids.h"
#include "report_dialog.h"
#include "report_field_dialog.h"
#include "report_file.h"
#include "report_layout.h"
#include "rulers.h"
#include "selection_dialog.h"
#include "window_procs.h"

namespace kvdbmn {

namespace {

// Shows a report's layout in child panes and lets the user edit it there. One window procedure
// serves the container and the three panes, telling them apart by child id; mouse input is
// resolved to a pane and an object kind and then handed to the shared layout code, while scrolling
// changes offsets held in layoutState. The handles, pane visibility, counts and copy path sit in
// one Designer record, and its container handle doubles as the sign that a design runs. The font
// must be chosen before the panes are created, because the body measures it in WM_CREATE. Ending a
// design stores the report or writes the copy back first, and destroys the windows only if that
// worked.
constexpr DWORD kHelpCriteria = 5033;
constexpr DWORD kHelpLayout = 5036;
constexpr BYTE kBitTextTool = 0x20, kBitFieldTool = 0x40;
// A point is 1/72 inch and a twip 1/1440 inch, so a 12-point font is 240 twips high.
constexpr int kPointTwips = 20;

ReportDesigner& designerState() { return moduleState().reportDesigner; }

// Height of the header and footer panes. A 96 dpi screen gives 48 pixels, which is also the value
// used when no screen DC can be had.
int halfInchPixels() {
  HDC screen = GetDC(0);
  const int p = screen ? GetDeviceCaps(screen, LOGPIXELSY) / 2 : 48;
  if (screen) ReleaseDC(0, screen);
  return std::max(1, p);
}

// Also the width of the column in which the header and footer labels sit, above and below the
// body's scroll bar.
int scrollBarWidth() { return std::max(1, GetSystemMetrics(SM_CXVSCROLL)); }

// The pane kind of a pane window: the text kind objects placed in it take.
int paneKind(HWND pane) {
  // Any window other than the header and footer counts as the body, so callers pass one of the
  // three panes.
  if (pane == designerState().designer.header) return kKindHeaderText;
  if (pane == designerState().designer.footer) return kKindFooterText;
  return kKindReportText;
}

// Kind 0 means that nothing is selected and gives no pane.
HWND paneOf(const LayoutObject& o) { return o.kind ? paneOfKind(o.kind) : 0; }

// ---- The temporary copy --------------------------------------------------------------

std::string makeCopy() {
  // An empty result stands for no copy, whichever step failed.
  DBCONTEXT& c = dbContext();
  std::vector<uint8_t> bytes;
  if (!readWholeFile(reportPath(&c, c.currentReport), bytes)) return {};
  char name[160] = {};
  // With 0 as its number argument this call also creates the file, so a failed write below has to
  // delete it.
  if (!GetTempFileName(0, "dbrp", 0, name)) return {};
  if (!writeWholeFile(name, bytes)) {
    deleteFile(name);
    return {};
  }
  return name;
}

// Puts the report file back as it was when the design began; false when it could not
// be written (the copy is then kept).
bool restoreFromCopy() {
  DBCONTEXT& c = dbContext();
  Designer& d = designerState().designer;
  // Without a copy the file is left alone and only the definition in memory is read again.
  if (!d.copyPath.empty()) {
    std::vector<uint8_t> bytes;
    // The copy is deleted only after the report file has been written, so after a failure its path
    // still stands and the user can try again.
    if (!readWholeFile(d.copyPath, bytes) || !writeWholeFile(reportPath(&c, c.currentReport), bytes)) return false;
    deleteFile(d.copyPath);
    d.copyPath.clear();
  }
  readReportDef(&c, &c.report, c.currentReport);
  return true;
}

// ---- Counts and scrolling --------------------------------------------------------------

void computeCounts() {
  // Visible counts come from the body's client area in pixels, total counts from the page in
  // layout units, each divided by the cell size in its own unit. A page 12000 wide with margins of
  // 1000 on both sides and a cell of 100 has 100 columns; a body 480 pixels wide with 8-pixel
  // cells shows 60 of them.
  Designer& d = designerState().designer;
  if (!d.body) return;
  const LayoutEditState& s = layoutState();
  const REPORTDEF& r = dbContext().report;
  const PageDefaults& page = pageDefaults();
  // A page size of 0 in the report means the default page.
  const int width = (r.pageWidth ? r.pageWidth : page.width) - r.leftMargin - r.rightMargin;
  const int height = (r.pageHeight ? r.pageHeight : page.height) - r.topMargin - r.bottomMargin;
  RECT c{};
  GetClientRect(d.body, &c);
  d.counts.visibleColumns = std::max(0, int(c.right) / std::max(1, s.charWidthPixels));
  d.counts.visibleLines = std::max(0, int(c.bottom) / std::max(1, s.lineHeightPixels));
  // Margins wider than the page would give a negative size, which counts as no columns or lines.
  d.counts.totalColumns = std::max(0, width) / std::max(1, s.charWidth);
  d.counts.totalLines = std::max(0, height) / std::max(1, s.lineHeight);
}

void setRanges() {
  Designer& d = designerState().designer;
  LayoutEditState& s = layoutState();
  // The last position puts the final column at the right edge: 100 columns with 60 visible scroll
  // from 0 to 40. A page that fits gives the range 0 to 0.
  const int lastColumn = std::max(0, d.counts.totalColumns - d.counts.visibleColumns);
  const int lastLine = std::max(0, d.counts.totalLines - d.counts.visibleLines);
  // A larger window shortens the range, so the offset has to follow: at offset 30, a range that
  // shrinks to 20 pulls it back to 20.
  s.hScroll = std::clamp(s.hScroll, 0, lastColumn);
  s.vScroll = std::clamp(s.vScroll, 0, lastLine);
  if (d.container) {
    SetScrollRange(d.container, SB_HORZ, 0, lastColumn, FALSE);
    SetScrollPos(d.container, SB_HORZ, s.hScroll, TRUE);
  }
  if (d.body) {
    SetScrollRange(d.body, SB_VERT, 0, lastLine, FALSE);
    SetScrollPos(d.body, SB_VERT, s.vScroll, TRUE);
  }
}

// One scroll request: horizontal moves all three panes, vertical the body only.
void scroll(bool vertical, int code, int thumb) {
  Designer& d = designerState().designer;
  LayoutEditState& s = layoutState();
  // A reference into the shared layout state, so painting and hit testing see the new offset as
  // soon as it is set.
  int& pos = vertical ? s.vScroll : s.hScroll;
  const int visible = vertical ? d.counts.visibleLines : d.counts.visibleColumns;
  const int total = vertical ? d.counts.totalLines : d.counts.totalColumns;
  const int last = std::max(0, total - visible);
  const int cell = vertical ? s.lineHeightPixels : s.charWidthPixels;
  const int was = pos;
  switch (code) {
    case SB_LINEUP: pos = std::max(0, pos - 1); break;
    case SB_LINEDOWN: pos = std::min(last, pos + 1); break;
    case SB_PAGEUP: pos = std::max(0, pos - visible); break;
    case SB_PAGEDOWN: pos = total - 2 * visible > pos ? pos + visible : last; break;
    case SB_THUMBPOSITION: pos = std::clamp(thumb, 0, last); break;
    // Other codes, among them tracking of the thumb while it is dragged, change nothing; the pane
    // moves when the thumb is released.
    default: return;
  }
  if (pos == was) return;
  // Contents move against the offset: one column to the right with 8-pixel cells shifts them by
  // -8.
  const int moved = (was - pos) * cell;
  const bool line = code == SB_LINEUP || code == SB_LINEDOWN;
  // The header and footer follow sideways so that their columns stay in line with the body's.
  std::vector<HWND> panes{d.body};
  if (!vertical) panes = {d.header, d.body, d.footer};
  for (HWND pane : panes) {
    if (!pane) continue;
    // A single step shifts the pixels and repaints only the strip laid bare; larger jumps repaint
    // the whole pane.
    if (line) ScrollWindow(pane, vertical ? 0 : moved, vertical ? moved : 0, nullptr, nullptr);
    else InvalidateRect(pane, nullptr, TRUE);
  }
  if (vertical) SetScrollPos(d.body, SB_VERT, pos, TRUE);
  else SetScrollPos(d.container, SB_HORZ, pos, TRUE);
  // The ruler takes its offset in pixels, not in columns or lines.
  setRulerOffset(vertical, pos * cell);
  for (HWND pane : panes)
    if (pane) UpdateWindow(pane);
}

// ---- Painting --------------------------------------------------------------------------

void paintPane(HWND pane) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(pane, &ps);
  setTwipsMapping(dc);
  SetBkMode(dc, TRANSPARENT);
  const LayoutEditState& s = layoutState();
  const REPORTDEF& r = dbContext().report;
  const int kind = paneKind(pane);
  // Handles are left out while the object is being moved, and drawn only in the pane that holds
  // the selection.
  const bool selectedHere = paneOf(s.selected) == pane && s.dragState != kDragMoving;
  // The header pane holds texts only, so the column list is skipped for it.
  if (kind != kKindHeaderText) {
    const uint16_t footer = kind == kKindFooterText ? 1 : 0;
    for (COLUMNOBJ* c = firstReportColumn(&r); c; c = nextReportColumn(c)) {
      if (c->footer != footer) continue;
      drawColumnObjectOn(dc, c);
      // Among columns only memo fields show handles. The flag given to toWindow is true for the
      // body alone, the one pane with a vertical offset.
      if (selectedHere && objectColumn(s.selected) == c && c->format == kFormatMemo)
        drawHandles(pane, dc, toWindow(RECT(c->rect), footer == 0), nullptr);
    }
  }
  for (TEXTOBJ* t = firstTextObject(reportTextHead(&r)); t; t = nextTextObject(t)) {
    const int textKind = t->header ? kKindHeaderText : t->footer ? kKindFooterText : kKindReportText;
    if (textKind != kind) continue;
    drawTextObjectOn(dc, t->rect, textOf(t), scrollsVertically(kind));
    if (selectedHere && objectText(s.selected) == t)
      drawHandles(pane, dc, toWindow(RECT(t->rect), scrollsVertically(kind)), nullptr);
  }
  EndPaint(pane, &ps);
}

void paintLabel(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  const Designer& d = designerState().designer;
  if (window == d.headerLabel || window == d.footerLabel) {
    // The labels are told apart by handle because all four side windows share the child id -1.
    const std::string text = moduleText(window == d.headerLabel ? IDS_HEADER_LABEL : IDS_FOOTER_LABEL);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SetBkMode(dc, TRANSPARENT);
    // The pane is narrow, so at most three letters are written one below the other. With an ascent
    // of 12 they start at 2, 16 and 30 pixels.
    for (size_t i = 0; i < text.size() && i < 3; ++i)
      TextOut(dc, 3, 2 + int(i) * (tm.tmAscent + 2), &text[i], 1);
    SelectObject(dc, old);
  } else {
    // The two spacers beside the vertical ruler are plain grey.
    RECT r{};
    GetClientRect(window, &r);
    FillRect(dc, &r, HBRUSH(GetStockObject(LTGRAY_BRUSH)));
  }
  EndPaint(window, &ps);
}

// ---- Layout ------------------------------------------------------------------------------

void layOutPanes() {
  Designer& d = designerState().designer;
  // The container's first WM_SIZE can arrive while CreateWindow is still running and the handle is
  // not yet stored.
  if (!d.container) return;
  RECT c{};
  GetClientRect(d.container, &c);
  const int w = c.right, h = c.bottom;
  const int thickness = rulerThickness();
  // A ruler that is not shown takes no room, so the panes move up to the edge.
  const int t = horizontalRuler() ? thickness : 0;
  const int l = verticalRuler() ? thickness : 0;
  const int p = halfInchPixels();
  const int s = scrollBarWidth();
  const int header = d.headerShown ? p : 0;
  const int footer = d.footerShown ? p : 0;
  if (HWND ruler = horizontalRuler()) MoveWindow(ruler, 0, 0, w, t, TRUE);
  // A hidden window keeps its old place and gets the right one when it is shown again.
  auto place = [](HWND window, bool shown, int x, int y, int width, int height) {
    if (!window) return;
    ShowWindow(window, shown ? SW_SHOWNA : SW_HIDE);
    if (shown) MoveWindow(window, x, y, std::max(0, width), std::max(0, height), TRUE);
  };
  place(d.headerSpacer, d.headerShown, 0, t, l, p);
  // The pane ends where its label begins. With a width of 600, a scroll bar of 17 and a ruler of
  // 20, the header starts at 20 and is 564 wide, and the label covers 584 to 600.
  place(d.header, d.headerShown, l, t, w - s + 1 - l, p);
  place(d.headerLabel, d.headerShown, w - s + 1, t, s - 1, p);
  const int bodyTop = t + header;
  // The body gets what the others leave. In a height of 400 with a ruler of 20 and two panes of 48
  // it starts at 68 and is 284 high, so the footer begins at 352. A window too low for all gives
  // it no height.
  const int bodyHeight = std::max(0, h - bodyTop - footer);
  if (HWND ruler = verticalRuler()) MoveWindow(ruler, 0, bodyTop, l, bodyHeight, TRUE);
  place(d.body, true, l, bodyTop, w - l, bodyHeight);
  const int footerTop = bodyTop + bodyHeight;
  place(d.footerSpacer, d.footerShown, 0, footerTop, l, p);
  place(d.footer, d.footerShown, l, footerTop, w - s + 1 - l, p);
  place(d.footerLabel, d.footerShown, w - s + 1, footerTop, s - 1, p);
}

void setPaneMenuText(bool header) {
  const ModuleState& m = moduleState();
  if (!m.menu) return;
  // The item names what the command will do next, so a shown pane offers to hide it.
  const bool shown = header ? designerState().designer.headerShown : designerState().designer.footerShown;
  const UINT command = header ? CMD_HIDE_REPORT_HEADER : CMD_HIDE_REPORT_FOOTER;
  const UINT text = header ? (shown ? IDS_HIDE_HEADER : IDS_SHOW_HEADER) : (shown ? IDS_HIDE_FOOTER : IDS_SHOW_FOOTER);
  ModifyMenu(m.menu, command, MF_BYCOMMAND | MF_STRING, command, moduleText(text).c_str());
}

// ---- The mouse -------------------------------------------------------------------------

// The pane under a point of the container or of a pane (client pixels), and the point in
// that pane's client pixels; 0 outside the three panes.
HWND paneAt(HWND window, POINT* point) {
  POINT screen = *point;
  ClientToScreen(window, &screen);
  for (HWND pane : {designerState().designer.header, designerState().designer.body, designerState().designer.footer}) {
    // A hidden pane keeps its rectangle and must not take the press.
    if (!pane || !IsWindowVisible(pane)) continue;
    POINT local = screen;
    ScreenToClient(pane, &local);
    if (insideClient(pane, local.x, local.y)) {
      *point = local;
      return pane;
    }
  }
  return 0;
}

// The words are read as signed because a captured mouse can lie left of or above the pane: 0xFFFB
// is -5, not 65531.
POINT clientPoint(LPARAM lParam) { return POINT{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))}; }

// The selection lives in one pane: a press elsewhere removes its handles there first.
void clearSelectionElsewhere(HWND pane) {
  const LayoutEditState& s = layoutState();
  // An empty selection has no pane, so nothing is cleared then.
  if (HWND was = paneOf(s.selected); was && was != pane) clearSelection(was);
}

void buttonDown(HWND window, LPARAM lParam) {
  LayoutEditState& s = layoutState();
  POINT p = clientPoint(lParam);
  HWND pane = paneAt(window, &p);
  if (!pane) {
    MessageBeep(MB_ICONHAND);
    return;
  }
  const int kind = paneKind(pane);
  const POINT twips = pixelsToTwips(pane, p.x, p.y);
  // The tool only knows text or field; the pane pressed decides the final kind. The text tool used
  // in the footer thus becomes kKindFooterText. After a refusal in the header the tool stays
  // active for another press.
  if (s.placingKind) {
    if (kind == kKindHeaderText && isColumnKind(s.placingKind)) {
      MessageBeep(MB_ICONHAND);  // no field in the header
      return;
    }
    if (kind == kKindHeaderText && s.placingKind == kKindReportText) s.placingKind = kKindHeaderText;
    if (kind == kKindFooterText) {
      if (s.placingKind == kKindReportText) s.placingKind = kKindFooterText;
      if (s.placingKind == kKindReportField) s.placingKind = kKindFooterField;
    }
    // From here on Escape and the right button no longer cancel the placement; the release of the
    // button ends it.
    s.placementStarted = true;
    s.placingStart = s.placingEnd = twips;
    // The capture sends the release to this pane even when the mouse has left it, and buttonUp
    // places the object here.
    s.pressPane = pane;
    SetCapture(pane);
    return;
  }
  clearSelectionElsewhere(pane);
  // The kind has to be set before the layout code handles the press, since it now works on this
  // pane.
  s.pane = kind;
  layoutButtonDown(pane, twips);
  s.pressPane = pane;
}

void mouseMove(HWND window, LPARAM lParam) {
  LayoutEditState& s = layoutState();
  // A drag belongs to the pane where it began and needs its capture. During a placement moves have
  // no effect, as the press alone fixes the position.
  if (s.placingKind || window != s.pressPane || GetCapture() != window) return;
  POINT screen = clientPoint(lParam);
  ClientToScreen(window, &screen);
  if (WindowFromPoint(screen) != window) return;  // moves count only over the pane of the press
  const POINT p = clientPoint(lParam);
  layoutMouseMove(window, pixelsToTwips(window, p.x, p.y));
}

void buttonUp(HWND window, LPARAM lParam) {
  LayoutEditState& s = layoutState();
  if (s.placingKind) {
    // A release with no press in a pane before it leaves the tool active.
    if (!s.placementStarted) return;
    HWND pane = s.pressPane ? s.pressPane : window;
    s.placingEnd = s.placingStart;  // a report object goes where the press was
    finishPlacement(pane);
    return;
  }
  if (window != s.pressPane) return;
  const POINT p = clientPoint(lParam);
  layoutButtonUp(window, pixelsToTwips(window, p.x, p.y));
}

void doubleClick(HWND window, LPARAM lParam) {
  LayoutEditState& s = layoutState();
  // While a tool is active a double click opens nothing.
  if (s.placingKind) return;
  POINT p = clientPoint(lParam);
  HWND pane = paneAt(window, &p);
  if (!pane) return;
  clearSelectionElsewhere(pane);
  s.pane = paneKind(pane);
  layoutDoubleClick(pane, pixelsToTwips(pane, p.x, p.y));
}

// Called from WM_DESTROY so that paneOfKind and the layout code do not hand out the handle of a
// destroyed window.
void forgetPane(HWND window) {
  Designer& d = designerState().designer;
  for (HWND* w : {&d.container, &d.body, &d.header, &d.footer, &d.headerLabel, &d.footerLabel, &d.headerSpacer,
                  &d.footerSpacer})
    if (*w == window) *w = 0;
}

// Sizes computed from a very small parent can be negative and are raised to 0. The id travels in
// the menu argument, as is usual for child windows.
HWND makePane(LPCSTR cls, int id, DWORD style, int x, int y, int width, int height, HWND parent) {
  return CreateWindow(cls, "", WS_CHILD | WS_VISIBLE | style, x, y, std::max(0, width), std::max(0, height), parent,
                      HMENU(intptr_t(id)), moduleState().frame_instance, nullptr);
}

// Changes only the two tool bits and keeps the others in the first byte.
void setStripTools(bool on) {
  ModuleState& m = moduleState();
  const BYTE before = m.strip_bits[0];
  m.strip_bits[0] = on ? BYTE(before | kBitTextTool | kBitFieldTool) : BYTE(before & ~(kBitTextTool | kBitFieldTool));
  if (m.strip_bits[0] != before) applyStripBits();
}

std::string reportName() {
  const DBCONTEXT& c = dbContext();
  // Report numbers start at 1; a number outside the list gives an empty name, which the title
  // shows as untitled.
  if (c.currentReport < 1 || c.currentReport > c.reports) return {};
  // A name may fill its field without a closing zero, so the buffer has one byte more.
  char name[kReportNameBytes + 1] = {};
  std::memcpy(name, c.reportNames[c.currentReport - 1], kReportNameBytes);
  return name;
}

}  // namespace

// ---- Fonts -------------------------------------------------------------------------------

void makeDesignerFonts() {
  const REPORTDEF& r = dbContext().report;
  // Cleared first, so a report without a face name ends up with the system's fixed font in
  // useReportScreenFont.
  designerState().fonts.twips = designerState().fonts.points = 0;
  if (!r.faceName[0]) return;
  // The face list is built once and kept for later designs.
  if (!designerState().fonts.faces) designerState().fonts.faces = _CREATEFACES(0, &designerState().fonts.count);
  char face[kFaceBytes + 1] = {};
  std::memcpy(face, r.faceName, kFaceBytes);
  const int index = _ADDFACE(&designerState().fonts.faces, &designerState().fonts.count, face, r.pitchAndFamily, 0);
  // The font cache owns the fonts: they are never deleted here.
  designerState().fonts.twips = _MAKESCREENFONT(designerState().fonts.faces, designerState().fonts.count, index, r.pointSize * kPointTwips, r.styleBits);
  // The same face sized in points: 12 here where the font above was asked for 240.
  designerState().fonts.points = _MAKESCREENFONT(designerState().fonts.faces, designerState().fonts.count, index, r.pointSize, r.styleBits);
}

HFONT reportScreenFont() { return designerState().fonts.twips; }
HFONT reportPointFont() { return designerState().fonts.points; }

void useReportScreenFont() {
  layoutState().font = designerState().fonts.twips ? designerState().fonts.twips : HFONT(GetStockObject(SYSTEM_FIXED_FONT));
}

ReportOutput& reportOutput() { return moduleState().reportDesigner.output; }

// ---- Starting and ending -------------------------------------------------------------------

HWND createReportPanes(HWND databaseWindow) {
  Designer& d = designerState().designer;
  RECT c{};
  GetClientRect(databaseWindow, &c);
  const int w = c.right, h = c.bottom;
  const int p = halfInchPixels();
  const int v = scrollBarWidth();
  // Set before any pane can take a press, so that field placement finds its dialog.
  reportFieldDialog() = reportFieldFromLayout;
  d.headerShown = d.footerShown = true;
  d.container = makePane("dbreportwin", kReportContainerId, WS_HSCROLL, 0, 0, w, h, databaseWindow);
  if (!d.container) return 0;
  // The layout state needs the container before the children are created, since the body's
  // WM_CREATE already uses that state.
  layoutState().designer = d.container;
  HWND parent = d.container;
  RECT inner{};
  GetClientRect(parent, &inner);
  const int iw = inner.right, ih = inner.bottom;
  d.header = makePane("dbreportwin", kReportHeaderId, WS_BORDER, 0, 0, iw - v + 1, p, parent);
  d.headerLabel = makePane("dbboguswin", -1, WS_BORDER, iw - v + 1, 0, v - 1, p, parent);
  d.footer = makePane("dbreportwin", kReportFooterId, WS_BORDER, 0, ih - p, iw - v + 1, p, parent);
  d.footerLabel = makePane("dbboguswin", -1, WS_BORDER, iw - v + 1, ih - p, v - 1, p, parent);
  // The spacers have no width until layOutPanes gives them the thickness of the vertical ruler.
  d.headerSpacer = makePane("dbboguswin", -1, WS_BORDER, 0, 0, 0, p, parent);
  d.footerSpacer = makePane("dbboguswin", -1, WS_BORDER, 0, ih - p, 0, p, parent);
  // The body last: its creation measures the designer font and sets the scroll ranges.
  d.body = makePane("dbreportwin", kReportBodyId, WS_BORDER | WS_VSCROLL, 0, p, iw, ih - 2 * p, parent);
  // Only the three working panes are required, as missing labels and spacers are skipped when
  // laying out. Destroying the container takes its children along, and its WM_DESTROY clears the
  // layout state's handle.
  if (!d.body || !d.header || !d.footer) {
    DestroyWindow(d.container);
    d = Designer{};
    return 0;
  }
  // The rulers come first because layOutPanes reads which of them exist.
  showRulers(d.container);
  layOutPanes();
  return d.container;
}

// Criteria and layout run one dialog and return 1 once it was confirmed, 0 when cancelled. For the
// body, 1 means that the designer is open and stays open after the return; 0 leaves the caller's
// dialog loop running.
int beginReportDesign(HWND databaseWindow, int action, int newFlag) {
  ModuleState& m = moduleState();
  DBCONTEXT& c = dbContext();
  if (action == kReportActionCriteria) {
    HelpContext help(kHelpCriteria);
    if (!runSelectionDialog(databaseWindow, c.report.criteria, c.report.sortFields, &c.report.sortDirections, nullptr))
      return 0;
    storeReport(newFlag);
    return 1;
  }
  if (action == kReportActionLayout) {
    HelpContext help(kHelpLayout);
    if (!runLayoutDialog(databaseWindow)) return 0;
    storeReport(newFlag);
    return 1;
  }
  if (action != kReportActionBody) return 0;
  m.report_mode = kReportDesignMode;
  // Both font calls must precede createReportPanes, because the body measures layoutState().font
  // as it is created.
  makeDesignerFonts();
  useReportScreenFont();
  if (!createReportPanes(databaseWindow)) {
    m.report_mode = 0;
    return 0;
  }
  SetWindowText(databaseWindow, reportDesignTitle().c_str());
  showRecordEntry(false, databaseWindow);
  setStripTools(true);
  DrawMenuBar(m.frame_window);
  SetFocus(designerState().designer.container);
  SetCursor(LoadCursor(0, IDC_WAIT));
  // Taken before the message loop runs again, so no edit in the panes can come first. Criteria or
  // layout changes stored earlier are already in the file and therefore survive a dropped design.
  designerState().designer.copyPath = makeCopy();
  SetCursor(LoadCursor(0, IDC_ARROW));
  return 1;
}

bool endReportDesign(int answer) {
  ModuleState& m = moduleState();
  Designer& d = designerState().designer;
  // An answer of 1 stores the report, and any other puts the old file back. A failure returns
  // before anything is taken down, so the design goes on with its objects intact.
  if (answer == 1) {
    if (storeReport(0) != 0) {
      moduleError(IDS_WRITING_DEFINITION);
      return false;
    }
    if (!d.copyPath.empty()) deleteFile(d.copyPath);
    d.copyPath.clear();
  } else if (!restoreFromCopy()) {
    moduleError(IDS_WRITING_DEFINITION);
    return false;
  }
  // A placement in progress is ended while its pane still exists.
  cancelPlacement();
  m.report_mode = 0;
  layoutState().selected = {};
  if (d.container) DestroyWindow(d.container);
  // WM_DESTROY has already cleared the window handles; this also resets the counts and the pane
  // visibility for the next design.
  d = Designer{};
  layoutState().designer = 0;
  layoutState().font = 0;
  setStripTools(false);
  return true;
}

std::string reportDesignTitle() {
  const std::string name = reportName();
  return moduleText(IDS_DEFINE_REPORT) + " -- " + (name.empty() ? moduleText(IDS_UNTITLED) : name);
}

// True from the creation of the container until its WM_DESTROY.
bool reportDesignRuns() { return designerState().designer.container != 0; }
HWND reportContainer() { return designerState().designer.container; }

HWND reportPane(int id) {
  switch (id) {
    case kReportContainerId: return designerState().designer.container;
    case kReportBodyId: return designerState().designer.body;
    case kReportHeaderId: return designerState().designer.header;
    case kReportFooterId: return designerState().designer.footer;
    default: return 0;
  }
}

// Texts and fields of the footer share one pane, as do those of the body. Kind 0 or an unknown
// kind gives no window.
HWND paneOfKind(int kind) {
  switch (kind) {
    case kKindHeaderText: return designerState().designer.header;
    case kKindFooterText:
    case kKindFooterField: return designerState().designer.footer;
    case kKindReportText:
    case kKindReportField: return designerState().designer.body;
    default: return 0;
  }
}

void layOutReportDesign(HWND databaseWindow) {
  if (!designerState().designer.container) return;
  RECT c{};
  GetClientRect(databaseWindow, &c);
  MoveWindow(designerState().designer.container, 0, 0, c.right, c.bottom, TRUE);
  // MoveWindow sends WM_SIZE only when the size changes, so this call is needed after a change of
  // the rulers alone.
  layOutPanes();
}

void toggleReportPane(bool header) {
  Designer& d = designerState().designer;
  if (!d.container) return;
  bool& shown = header ? d.headerShown : d.footerShown;
  shown = !shown;
  const LayoutEditState& s = layoutState();
  // A selection in a pane that disappears is dropped, or later input would act on an object the
  // user cannot see.
  if (!shown && paneOf(s.selected) == (header ? d.header : d.footer)) clearSelection(paneOf(s.selected));
  setPaneMenuText(header);
  layOutPanes();
}

bool reportPaneShown(bool header) { return header ? designerState().designer.headerShown : designerState().designer.footerShown; }

const std::string& reportCopyPath() { return designerState().designer.copyPath; }

// ---- The window procedures -------------------------------------------------------------------

LRESULT REPORTWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LayoutEditState& s = layoutState();
  // The child id is known from the first message on, while the handles in the Designer record are
  // stored only later.
  const int id = GetDlgCtrlID(window);
  const bool container = id == kReportContainerId;
  switch (message) {
    case WM_CREATE:
      if (id == kReportBodyId) {
        // Stored here because computeCounts and setRanges need the handle before CreateWindow has
        // returned it.
        designerState().designer.body = window;
        s.selected = {};
        s.dragState = kDragIdle;
        measureFontCell(window, s.font, &s.charWidth, &s.lineHeight);
        s.hScroll = s.vScroll = 0;
        computeCounts();
        setRanges();
        designerState().designer.headerShown = designerState().designer.footerShown = true;
        // The last design may have ended with a pane hidden and its menu item offering to show it.
        setPaneMenuText(true);
        setPaneMenuText(false);
      }
      return 0;
    case WM_SIZE:
      // Sizing the container moves the body, whose own WM_SIZE then renews the counts and scroll
      // ranges.
      if (container) layOutPanes();
      if (id == kReportBodyId) {
        computeCounts();
        setRanges();
      }
      return 0;
    case WM_PAINT:
      if (container) {
        for (HWND ruler : {horizontalRuler(), verticalRuler()})
          if (ruler) InvalidateRect(ruler, nullptr, TRUE);
        // The container draws nothing itself, but without this pair its area would stay invalid
        // and WM_PAINT would keep coming.
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
      }
      paintPane(window);
      return 0;
    // Keys can reach any of these windows. They are passed on to the window that owns the bar: the
    // body for vertical moves, the container for horizontal ones.
    case WM_KEYDOWN: {
      HWND body = designerState().designer.body;
      HWND across = designerState().designer.container;
      switch (wParam) {
        case VK_PRIOR: PostMessage(body, WM_VSCROLL, SB_PAGEUP, 0); break;
        case VK_NEXT: PostMessage(body, WM_VSCROLL, SB_PAGEDOWN, 0); break;
        case VK_UP: PostMessage(body, WM_VSCROLL, SB_LINEUP, 0); break;
        case VK_DOWN: PostMessage(body, WM_VSCROLL, SB_LINEDOWN, 0); break;
        case VK_LEFT: PostMessage(across, WM_HSCROLL, SB_LINEUP, 0); break;
        case VK_RIGHT: PostMessage(across, WM_HSCROLL, SB_LINEDOWN, 0); break;
        default: break;
      }
      return 0;
    }
    case WM_CHAR:
      // Once the button is down the placement can no longer be cancelled by key.
      if (wParam == VK_ESCAPE && s.placingKind && !s.placementStarted) cancelPlacement();
      return 0;
    case WM_HSCROLL:
      // The scroll code is the whole wParam and the thumb position the low word of lParam, the
      // 16-bit form of this message.
      if (container) scroll(false, int(wParam), int16_t(LOWORD(lParam)));
      return 0;
    case WM_VSCROLL:
      if (id == kReportBodyId) scroll(true, int(wParam), int16_t(LOWORD(lParam)));
      return 0;
    case WM_LBUTTONDOWN:
      buttonDown(window, lParam);
      return 0;
    case WM_MOUSEMOVE:
      mouseMove(window, lParam);
      return 0;
    case WM_LBUTTONUP:
      buttonUp(window, lParam);
      return 0;
    case WM_LBUTTONDBLCLK:
      doubleClick(window, lParam);
      return 0;
    case WM_RBUTTONDOWN:
      if (s.placingKind && !s.placementStarted) cancelPlacement();
      return 0;
    case WM_DESTROY:
      // Whatever way the container goes, the rulers, the selection and an active tool end with it.
      if (container) {
        closeRulers();
        if (s.designer == window) s.designer = 0;
        s.selected = {};
        s.placingKind = 0;
      }
      // Each window clears itself as press pane, so a later release is not matched against a dead
      // handle.
      if (s.pressPane == window) s.pressPane = 0;
      forgetPane(window);
      return 0;
    case WM_SETFOCUS:
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

// Serves the labels and spacers, which only paint. They take no part in editing, but still remove
// their handles when destroyed.
LRESULT BOGUSWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paintLabel(window);
      return 0;
    case WM_DESTROY:
      forgetPane(window);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace kvdbmn
