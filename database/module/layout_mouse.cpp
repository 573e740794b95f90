// Placing, selecting, moving and resizing layout objects with the mouse, and creating
// them from the menu.
#include <kvutil.h>

#include <algorithm>

#include "field_def_dialog.h"
#include "layout_design_ids.h"
#include "layout_editing.h"
#include "module_state.h"
#include "report_file.h"

namespace kvdbmn {

namespace {

// The window whose class cursor shows the placing tool.
HWND placingWindow() { return layoutState().designer; }

void setClassCursor(HWND window, LPCSTR cursor) {
  HCURSOR c = LoadCursor(0, cursor);
  if (window) SetClassWord(window, GCW_HCURSOR, c);
  SetCursor(c);
}

// The object under a document point of a pane: texts first, then fields or columns.
LayoutObject objectAt(int pane, POINT p) {
  DBCONTEXT& c = dbContext();
  if (pane == kKindFormText) {
    if (TEXTOBJ* t = textObjectAt(formTextHead(), p, 0)) return textObjectRef(kKindFormText, t);
    if (FIELDOBJ* f = fieldObjectAt(p)) return fieldObjectRef(f);
    return {};
  }
  const MEMHANDLE head = reportTextHead(&c.report);
  const int textFlags = pane == kKindHeaderText ? 1 : pane == kKindFooterText ? 2 : 0;
  if (TEXTOBJ* t = textObjectAt(head, p, textFlags)) return textObjectRef(pane, t);
  if (pane == kKindHeaderText) return {};
  if (COLUMNOBJ* col = findReportColumnAt(&c.report, p, pane == kKindFooterText ? 1 : 0))
    return columnObjectRef(col);
  return {};
}

POINT toDocumentPoint(POINT p, int pane) {
  const RECT r = toDocument(RECT{p.x, p.y, p.x, p.y}, scrollsVertically(pane));
  return POINT{r.left, r.top};
}

bool samePlace(const LayoutObject& a, const LayoutObject& b) {
  return a.kind == b.kind && a.handle == b.handle && a.handle != 0;
}

void repaint(HWND window) {
  if (window) InvalidateRect(window, nullptr, TRUE);
}

// The height a new field's object gets: one line and a half, or the lines of a memo.
[[maybe_unused]] int fieldObjectHeight(bool memo, int lines) {
  const LayoutEditState& s = layoutState();
  if (memo) return s.lineHeight / 2 + lines * s.lineHeight + 2;
  return s.lineHeight + s.lineHeight / 2 + pixelTwips();
}

void snapNewObject(int flags) {
  const LayoutObject o = layoutState().target;
  if (std::optional<RECT> r = objectRect(o)) {
    RECT snapped = *r;
    snapToGrid(&snapped, flags);
    storeObjectRect(o, snapped);
  }
}

void drawObject(HWND window, const LayoutObject& o) {
  if (TEXTOBJ* t = objectText(o)) drawTextObject(window, t->rect, textOf(t), scrollsVertically(o.kind));
  else if (FIELDOBJ* f = objectField(o)) drawFieldObject(window, f);
  else if (COLUMNOBJ* c = objectColumn(o)) drawColumnObject(window, c);
}

bool refuseFieldAtLimit(HWND owner, int kind) {
  if (!isFormFieldKind(kind) || !fieldLimitReached()) return false;
  const ModuleState& m = moduleState();
  _PRINTERROR(owner, m.module_instance, m.caption, IDS_MAXIMUM_FIELDS, MB_ICONEXCLAMATION);
  return true;
}

}  // namespace

ReportFieldDialog& reportFieldDialog() { return moduleState().reportFieldDialog; }

POINT pixelsToTwips(HWND window, int x, int y) {
  POINT p{int16_t(x), int16_t(y)};
  if (HDC dc = getTwipsDC(window)) {
    DPtoLP(dc, &p, 1);
    ReleaseDC(window, dc);
  }
  return p;
}

bool insideClient(HWND window, int x, int y) {
  RECT r{};
  GetClientRect(window, &r);
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// ---- Placing -----------------------------------------------------------------------------------

void beginPlacement(int kind) {
  LayoutEditState& s = layoutState();
  HWND window = placingWindow();
  if (refuseFieldAtLimit(window, kind)) return;
  clearSelection(window);
  s.placingKind = kind;
  s.placementStarted = false;
  setClassCursor(window, isTextKind(kind) ? IDC_IBEAM : IDC_CROSS);
  if (window) {
    SetCapture(window);
    SetFocus(window);
  }
}

void cancelPlacement() {
  LayoutEditState& s = layoutState();
  if (!s.placingKind) return;
  s.placingKind = 0;
  s.placementStarted = false;
  setClassCursor(placingWindow(), IDC_ARROW);
  ReleaseCapture();
}

void finishPlacement(HWND window) {
  LayoutEditState& s = layoutState();
  const int kind = s.placingKind;
  s.placingKind = 0;
  s.placementStarted = false;
  setClassCursor(placingWindow(), IDC_ARROW);
  ReleaseCapture();
  if (!kind) return;

  const bool vertical = kind == kKindFormText || kind == kKindReportText || kind == kKindFormField ||
                        kind == kKindReportField || kind == kKindMemoField;
  RECT r = toDocument(RECT{std::min(s.placingStart.x, s.placingEnd.x), std::min(s.placingStart.y, s.placingEnd.y),
                           std::max(s.placingStart.x, s.placingEnd.x), std::max(s.placingStart.y, s.placingEnd.y)},
                      vertical);
  r.bottom = int16_t(std::max<int>(r.bottom, r.top + s.lineHeight));
  r.right = int16_t(std::max<int>(r.right, r.left + s.charWidth));
  s.placingRect = r;
  s.editing = false;
  s.target = {kind, 0};

  int done = 0;
  if (isTextKind(kind)) {
    done = runDefineTextDialog(window);
    if (done) snapNewObject(0);
  } else if (isFormFieldKind(kind)) {
    done = runFieldDefDialog(window);
    if (done) snapNewObject(0);
  } else if (isColumnKind(kind) && reportFieldDialog()) {
    done = reportFieldDialog()(window, kind);
  }
  if (done) drawObject(window, s.target);
  repaint(window);
}

int createObjectFromMenu(HWND window, int kind) {
  LayoutEditState& s = layoutState();
  if (refuseFieldAtLimit(window, kind)) return 0;
  clearSelection(window);
  s.editing = false;
  s.target = {kind, 0};
  s.placingRect = RECT{0, 0, 0, 0};
  int done = 0;
  if (isTextKind(kind)) {
    done = runDefineTextDialog(window);
  } else if (isFormFieldKind(kind)) {
    done = runFieldDefDialog(window);
  } else if (isColumnKind(kind) && reportFieldDialog()) {
    done = reportFieldDialog()(window, kind);
    if (COLUMNOBJ* c = done ? objectColumn(s.target) : nullptr) {
      c->rect = RECT{0, 0, int16_t((c->width + 1) * s.charWidth),
                     int16_t(s.lineHeight + s.lineHeight / 2 + 2)};
      resortReportColumn(&dbContext().report, c);
    }
  }
  repaint(window);
  if (!done || !objectRect(s.target)) return 0;
  s.fromMenu = true;
  runPositionDialog(window);
  s.fromMenu = false;
  return 1;
}

void editTextObject(HWND window, TEXTOBJ* text) {
  LayoutEditState& s = layoutState();
  if (!text) return;
  LayoutObject o = textObjectRef(kKindFormText, text);
  if (!o.handle) {
    const int kind = text->header ? kKindHeaderText : text->footer ? kKindFooterText : kKindReportText;
    o = textObjectRef(kind, text);
  }
  if (!o.handle) return;
  clearSelection(window);
  s.editing = true;
  s.target = o;
  runDefineTextDialog(window);
  s.editing = false;
  repaint(window);
}

void editFieldObject(HWND window, FIELDOBJ* field) {
  LayoutEditState& s = layoutState();
  const LayoutObject o = fieldObjectRef(field);
  if (!o.handle) return;
  clearSelection(window);
  s.editing = true;
  s.target = o;
  runFieldDefDialog(window);
  s.editing = false;
  repaint(window);
}

// ---- The mouse -----------------------------------------------------------------------------------

void layoutButtonDown(HWND window, POINT point) {
  LayoutEditState& s = layoutState();
  if (s.placingKind) {
    s.placementStarted = true;
    s.placingStart = point;
    return;
  }
  s.pressPane = window;
  const LayoutObject hit = objectAt(s.pane, toDocumentPoint(point, s.pane));
  if (!hit.kind) {
    clearSelection(window);
    s.dragState = kDragIdle;
    return;
  }
  const RECT w = toWindow(*objectRect(hit), scrollsVertically(hit.kind));
  s.handleCode = samePlace(hit, s.selected) && isResizable(hit) ? hitTestHandle(window, w, point) : kHandleInside;
  clearSelection(window);
  s.lastPoint = point;
  s.pressRect = w;
  s.frameShown = false;
  selectObject(window, hit);
  SetCapture(window);
}

void layoutMouseMove(HWND window, POINT point) {
  LayoutEditState& s = layoutState();
  if (s.placingKind) return;
  if (s.dragState == kDragSelected) {
    if (point.x == s.lastPoint.x && point.y == s.lastPoint.y) return;
    if (s.handleCode == kHandleInside) {
      // The press becomes a move: the handles give way to a frame.
      const LayoutObject moving = s.selected;
      clearSelection(window);
      s.selected = moving;  // still the object the frame belongs to
      s.dragState = kDragMoving;
      const RECT f = s.frame;
      drawDragFrame(window, POINT{}, POINT{}, POINT{f.left, f.top}, POINT{f.right, f.bottom}, 0);
      s.frameShown = true;
    } else {
      RECT r = windowRect(s.selected);
      resizeByHandle(window, s.selected, &r, point);
      s.lastPoint = point;
      return;
    }
  }
  if (s.dragState == kDragMoving) {
    const RECT old = s.frame;
    const int dx = point.x - s.lastPoint.x, dy = point.y - s.lastPoint.y;
    s.frame = RECT{int16_t(old.left + dx), int16_t(old.top + dy), int16_t(old.right + dx), int16_t(old.bottom + dy)};
    drawDragFrame(window, POINT{old.left, old.top}, POINT{old.right, old.bottom},
                  POINT{s.frame.left, s.frame.top}, POINT{s.frame.right, s.frame.bottom}, 0);
    s.lastPoint = point;
  }
}

void layoutButtonUp(HWND window, POINT point) {
  LayoutEditState& s = layoutState();
  if (s.placingKind) {
    if (!s.placementStarted) return;
    s.placingEnd = point;
    s.placingStart = point;  // the form places at the release point
    finishPlacement(window);
    return;
  }
  if (s.dragState == kDragMoving && objectRect(s.selected)) {
    const LayoutObject o = s.selected;
    const RECT f = s.frame;
    if (s.frameShown)
      drawDragFrame(window, POINT{f.left, f.top}, POINT{f.right, f.bottom}, POINT{}, POINT{}, 0);
    s.frameShown = false;
    s.selected = {};
    s.dragState = kDragIdle;
    RECT r = toDocument(f, scrollsVertically(o.kind));
    snapToGrid(&r, 0);
    clampObjectRect(window, &r);
    storeObjectRect(o, r);
    repaint(window);
  } else if (s.dragState == kDragSelected && s.handleCode > kHandleInside) {
    const LayoutObject o = s.selected;
    if (s.frameShown) {
      const RECT f = s.frame;
      drawDragFrame(window, POINT{f.left, f.top}, POINT{f.right, f.bottom}, POINT{}, POINT{}, 0);
    }
    s.frameShown = false;
    if (std::optional<RECT> current = objectRect(o)) {
      const RECT was = toDocument(s.pressRect, scrollsVertically(o.kind));
      RECT r = *current;
      int flags = 0;
      if (r.right != was.right) flags |= kSnapWidth;
      if (r.bottom != was.bottom) flags |= kSnapHeight;
      snapToGrid(&r, flags);
      storeObjectRect(o, r);
    }
    repaint(window);
  }
  s.dragState = kDragIdle;
  s.handleCode = 0;
  ReleaseCapture();
}

void layoutDoubleClick(HWND window, POINT point) {
  LayoutEditState& s = layoutState();
  if (s.placingKind) return;
  const LayoutObject hit = objectAt(s.pane, toDocumentPoint(point, s.pane));
  if (TEXTOBJ* t = objectText(hit)) {
    editTextObject(window, t);
  } else if (FIELDOBJ* f = objectField(hit)) {
    editFieldObject(window, f);
  } else if (objectColumn(hit) && reportFieldDialog()) {
    clearSelection(window);
    s.editing = true;
    s.target = hit;
    reportFieldDialog()(window, hit.kind);
    s.editing = false;
    repaint(window);
  }
}

}  // namespace kvdbmn
