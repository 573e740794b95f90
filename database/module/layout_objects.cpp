// Layout objects: drawing, handles, resizing, snapping and clamping.
#include "layout_objects.h"

#include <kvutil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "formula/formula.h"
#include "layout_design_ids.h"
#include "module_state.h"
#include "object_list.h"
#include "report_file.h"

namespace kvdbmn {

namespace {

constexpr int kMaxCoordinate = 32700;
constexpr UINT kStringOutsideVisible = IDS_OUTSIDE_VISIBLE;
constexpr DWORD kInvertWithSource = 0x990066;  // dest XNOR source: twice restores


// Width of one pixel in twips. A stored 0 falls back to 15, which is 1440 / 96, so margins
// computed from it never collapse.
int twipsX() { return std::max<int>(1, moduleState().twips_per_pixel_x ? moduleState().twips_per_pixel_x : 15); }

HFONT designerFont() {
  return layoutState().font ? layoutState().font : HFONT(GetStockObject(SYSTEM_FIXED_FONT));
}

ListHead columnHead() { return {dbContext().report.anchor, 1}; }

// Draws "<name>" as a text object and the object's frame.
void drawNamedObject(HDC dc, const RECT& rect, std::string_view name, bool scrolls) {
  std::string shown = "<" + std::string(name) + ">";
  drawTextObjectOn(dc, rect, shown, scrolls);
  RECT w = toWindow(rect, scrolls);
  // The fifth point repeats the first to close the outline. Polyline leaves the interior alone, so
  // the text drawn just before stays visible.
  const POINT outline[5] = {{w.left, w.top},
                            {w.right, w.top},
                            {w.right, w.bottom},
                            {w.left, w.bottom},
                            {w.left, w.top}};
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  Polyline(dc, outline, 5);
  SelectObject(dc, old);
}

void polylineFrame(HDC dc, POINT start, POINT end) {
  const POINT outline[5] = {{start.x, start.y}, {end.x, start.y}, {end.x, end.y}, {start.x, end.y},
                            {start.x, start.y}};
  Polyline(dc, outline, 5);
}

// Edges that only touch do not count: 0..10 and 10..20 are apart.
bool intersects(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// nearest(v) = floor(v / g + 0.5) x g; halves go up.
int nearestStep(int value, int grid) {
  // Floor rather than a cast keeps the rule the same below zero: with grid 360, 540 gives 720,
  // -180 gives 0 and -181 gives -360. The grid must not be 0.
  return int(std::floor(double(value) / grid + 0.5)) * grid;
}

}  // namespace

LayoutEditState& layoutState() { return moduleState().layout; }
GridSettings& gridSettings() { return moduleState().grid; }

int pixelTwips() {
  const WORD t = moduleState().twips_per_pixel_y;
  return t ? t : 15;
}

void setTwipsMapping(HDC dc) {
  // The mode comes first because the extents are ignored in the fixed mapping modes. Both extents
  // are positive, so y grows downwards; at 96 dots per inch one pixel is 15 twips.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExt(dc, 1440, 1440);
  SetViewportExt(dc, GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY));
}

HDC getTwipsDC(HWND window) {
  HDC dc = GetDC(window);
  if (dc) setTwipsMapping(dc);
  return dc;
}

// ---- Objects ---------------------------------------------------------------------------------

TEXTOBJ* objectText(const LayoutObject& o) {
  // The kind decides which record type the handle is cast to, here and in the two functions below,
  // so a reference with the wrong kind would read one record as another. A kind outside the set
  // gives null without touching the pool.
  return isTextKind(o.kind) ? poolObject<TEXTOBJ>(o.handle) : nullptr;
}
FIELDOBJ* objectField(const LayoutObject& o) {
  return isFormFieldKind(o.kind) ? poolObject<FIELDOBJ>(o.handle) : nullptr;
}
COLUMNOBJ* objectColumn(const LayoutObject& o) {
  return isColumnKind(o.kind) ? poolObject<COLUMNOBJ>(o.handle) : nullptr;
}

std::optional<RECT> objectRect(const LayoutObject& o) {
  // The three kind sets do not overlap, so at most one of these lookups can succeed. Kind 0 falls
  // through to none.
  if (TEXTOBJ* t = objectText(o)) return RECT(t->rect);
  if (FIELDOBJ* f = objectField(o)) return RECT(f->rect);
  if (COLUMNOBJ* c = objectColumn(o)) return RECT(c->rect);
  return std::nullopt;
}

MEMHANDLE textHeadOf(int kind) {
  // Body, header and footer texts share one list in the report; just the form text has a list of
  // its own.
  return kind == kKindFormText ? formTextHead() : reportTextHead(&dbContext().report);
}

LayoutObject textObjectRef(int kind, const TEXTOBJ* text) {
  // Turns a short-lived pointer back into a handle that can be kept. A text that is not in the
  // list of its kind gives the empty reference, kind 0.
  MEMHANDLE h = handleInList(ListHead{textHeadOf(kind), 0}, text);
  return h ? LayoutObject{kind, h} : LayoutObject{};
}

LayoutObject fieldObjectRef(const FIELDOBJ* field) {
  MEMHANDLE h = fieldObjectHandle(field);
  if (!h) return {};
  // The memo kind is told apart here because isResizable grants handles to memo fields but not to
  // other form fields.
  return {field->typeCode == kMemo ? kKindMemoField : kKindFormField, h};
}

LayoutObject columnObjectRef(const COLUMNOBJ* column) {
  MEMHANDLE h = handleInList(columnHead(), column);
  if (!h) return {};
  return {column->footer ? kKindFooterField : kKindReportField, h};
}

bool isResizable(const LayoutObject& o) {
  // Texts and memo fields are judged by kind alone, so true does not prove that the object still
  // exists; selectObject and clearSelection ask objectRect as well.
  if (isTextKind(o.kind)) return true;
  if (o.kind == kKindMemoField) return true;
  if (COLUMNOBJ* c = objectColumn(o)) return c->format == kFormatMemo;
  return false;
}

void storeObjectRect(const LayoutObject& o, const RECT& rect) {
  if (TEXTOBJ* t = objectText(o)) {
    moveTextObject(textHeadOf(o.kind), t, rect);
  } else if (FIELDOBJ* f = objectField(o)) {
    moveFieldObject(f, rect);
  } else if (COLUMNOBJ* c = objectColumn(o)) {
    // The new rectangle is in the record before the list is re-sorted. An object that is gone
    // matches no branch and nothing is stored.
    c->rect = rect;
    resortReportColumn(&dbContext().report, c);
  }
}

RECT toWindow(const RECT& r, bool vertical) {
  const int dx = layoutState().hScroll * layoutState().charWidth;
  const int dy = vertical ? layoutState().vScroll * layoutState().lineHeight : 0;
  return RECT{int16_t(r.left - dx), int16_t(r.top - dy), int16_t(r.right - dx), int16_t(r.bottom - dy)};
}

RECT toDocument(const RECT& r, bool vertical) {
  const int dx = layoutState().hScroll * layoutState().charWidth;
  const int dy = vertical ? layoutState().vScroll * layoutState().lineHeight : 0;
  return RECT{int16_t(r.left + dx), int16_t(r.top + dy), int16_t(r.right + dx), int16_t(r.bottom + dy)};
}

RECT windowRect(const LayoutObject& o) {
  const std::optional<RECT> r = objectRect(o);
  return r ? toWindow(*r, scrollsVertically(o.kind)) : RECT{};
}

// ---- Drawing ---------------------------------------------------------------------------------

std::vector<TextLine> breakTextLines(std::string_view text, int width, int maxLines,
                                     const std::function<int(std::string_view)>& measure) {
  std::vector<TextLine> lines;
  size_t p = 0;
  while (p < text.size() && int(lines.size()) < maxLines) {
    // Only lines after the first lose their leading spaces, so an indent at the start of the text
    // survives. If nothing but spaces is left, no further line is made.
    if (!lines.empty())
      while (p < text.size() && text[p] == ' ') ++p;
    if (p >= text.size()) break;
    size_t end = p;
    size_t next = p;
    size_t lastSpace = std::string_view::npos;
    for (;;) {
      if (end >= text.size()) {
        next = end;
        break;
      }
      // A carriage return ends the line even when it is empty, so two in a row give a line of
      // length 0. A line feed on its own is treated as an ordinary character.
      if (text[end] == '\r') {
        next = end + 1;
        if (next < text.size() && text[next] == '\n') ++next;
        break;
      }
      // The whole piece from the line start is measured again for each character. With one unit
      // per character and width 4, "ab cd ef" overflows at "d", goes back to the space and gives
      // "ab", then "cd", then "ef".
      if (measure(text.substr(p, end - p + 1)) > width) {
        if (text[end] == ' ') {
          next = end + 1;  // the words before the overflowing space fit whole
        } else if (lastSpace != std::string_view::npos) {
          end = lastSpace;
          next = lastSpace + 1;
        } else {
          // Taking at least one character keeps p moving; otherwise the same empty line would
          // repeat until maxLines is reached.
          if (end == p) ++end;  // not even one character fits: show it cut
          next = end;
        }
        while (end > p && text[end - 1] == ' ') --end;  // no trailing spaces at a wrap
        break;
      }
      // A space is remembered only after it has been found to fit, so going back to it gives a
      // line within the width.
      if (text[end] == ' ') lastSpace = end;
      ++end;
    }
    lines.push_back({p, end - p});
    p = next;
  }
  return lines;
}

void drawTextObjectOn(HDC dc, const RECT& rect, std::string_view text, bool scrolls) {
  const RECT w = toWindow(rect, scrolls);
  // The font must be selected before breakTextLines runs, because measure asks the DC for widths
  // in its current font. Font and background mode are put back at the end, as the DC may belong to
  // the caller.
  HGDIOBJ oldFont = SelectObject(dc, designerFont());
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const int x = w.left + 2 * twipsX();
  int y = w.top + 4 * pixelTwips();
  // Only whole line heights count: a height of 700 with lines of 240 gives two lines, and a
  // rectangle lower than one line shows no text. The 4 pixel top margin is not deducted, so the
  // last line may be clipped at the bottom edge.
  const int maxLines = (w.bottom - w.top) / std::max(1, layoutState().lineHeight);
  // The low word of the extent is the width, in twips under this mapping, and so comparable with
  // w.right - x.
  auto measure = [dc](std::string_view s) { return int(LOWORD(GetTextExtent(dc, s.data(), int(s.size())))); };
  for (const TextLine& line : breakTextLines(text, w.right - x, maxLines, measure)) {
    ExtTextOut(dc, x, y, ETO_CLIPPED, &w, text.data() + line.start, UINT(line.length), nullptr);
    y += layoutState().lineHeight;
  }
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

void drawFieldObjectOn(HDC dc, const FIELDOBJ* field) {
  if (!field) return;
  drawNamedObject(dc, RECT(field->rect), fieldName(fieldDef(field->fieldNumber)), true);
}

void drawColumnObjectOn(HDC dc, const COLUMNOBJ* column) {
  if (!column) return;
  char names[kFormulaBytes] = {};
  // One zeroed byte more than the record's field, so that a formula filling the field completely
  // still ends in a null.
  char stored[sizeof column->formula + 1] = {};
  std::copy(std::begin(column->formula), std::end(column->formula), stored);
  detokenizeFormula(names, stored);
  // Footer columns stay put when the report body scrolls vertically, hence the test on footer.
  drawNamedObject(dc, RECT(column->rect), names, column->footer == 0);
}

void drawTextObject(HWND window, const RECT& rect, std::string_view text, bool scrolls) {
  if (HDC dc = getTwipsDC(window)) {
    drawTextObjectOn(dc, rect, text, scrolls);
    ReleaseDC(window, dc);
  }
}

void drawFieldObject(HWND window, const FIELDOBJ* field) {
  if (HDC dc = getTwipsDC(window)) {
    drawFieldObjectOn(dc, field);
    ReleaseDC(window, dc);
  }
}

void drawColumnObject(HWND window, const COLUMNOBJ* column) {
  if (HDC dc = getTwipsDC(window)) {
    drawColumnObjectOn(dc, column);
    ReleaseDC(window, dc);
  }
}

void drawDragFrame(HWND window, POINT oldStart, POINT oldEnd, POINT newStart, POINT newEnd, int keep) {
  HDC dc = getTwipsDC(window);
  if (!dc) return;
  // Inverting lets a drag step erase and draw in one call: the first step passes no old frame and
  // shows A, the next passes A and B, which removes A and shows B. With keep set, an old frame is
  // painted black too, not erased.
  const int oldRop = SetROP2(dc, keep ? R2_COPYPEN : R2_NOT);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  // A frame with no extent stands for "none" (the first and the last step of a drag).
  if (oldStart.x != oldEnd.x || oldStart.y != oldEnd.y) polylineFrame(dc, oldStart, oldEnd);
  if (newStart.x != newEnd.x || newStart.y != newEnd.y) polylineFrame(dc, newStart, newEnd);
  SelectObject(dc, oldPen);
  SetROP2(dc, oldRop);
  ReleaseDC(window, dc);
}

std::vector<POINT> handleCentres(const RECT& r) {
  // The right and bottom edges lie outside the rectangle, so the last unit inside is used. For 0,
  // 0, 100, 60 the centres are at x 0, 49, 99 and y 0, 29, 59. Entry i belongs to handle code i +
  // 2.
  const int midX = (r.left + r.right - 1) / 2, midY = (r.top + r.bottom - 1) / 2;
  const int right = r.right - 1, bottom = r.bottom - 1;
  auto p = [](int x, int y) { return POINT{int16_t(x), int16_t(y)}; };
  return {p(r.left, r.top), p(midX, r.top),     p(right, r.top),  p(r.left, midY),
          p(right, midY),   p(r.left, bottom), p(midX, bottom), p(right, bottom)};
}

void drawHandles(HWND window, HDC dc, const RECT& rect, const RECT* clip) {
  const ModuleState& m = moduleState();
  if (!m.handle_bitmap) return;
  HDC target = dc ? dc : getTwipsDC(window);
  if (!target) return;
  HDC memory = CreateCompatibleDC(target);
  if (memory) {
    // A new memory DC counts in pixels. It needs the twips mapping too, so that the handle width
    // and height mean the same area in the source bitmap as on the target.
    setTwipsMapping(memory);
    HGDIOBJ old = SelectObject(memory, m.handle_bitmap);
    for (POINT c : handleCentres(rect)) {
      const RECT square = {int16_t(c.x - m.handle_half_width), int16_t(c.y - m.handle_half_height),
                           int16_t(c.x - m.handle_half_width + m.handle_width),
                           int16_t(c.y - m.handle_half_height + m.handle_height)};
      // A handle that overlaps clip even partly is left out whole, not trimmed.
      if (clip && intersects(square, *clip)) continue;
      // Black bitmap pixels invert the target and white ones leave it. Removing handles therefore
      // takes a second call with exactly the same rectangle and scroll position; any difference
      // leaves marks behind.
      BitBlt(target, square.left, square.top, m.handle_width, m.handle_height, memory, 0, 0,
             kInvertWithSource);
    }
    // The shared bitmap must be out of this DC before it is deleted, since a bitmap can be
    // selected into only one memory DC at a time and the next call needs it again.
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  // Only a DC obtained here is released; one passed in stays with the caller.
  if (!dc) ReleaseDC(window, target);
}

// ---- Editing ---------------------------------------------------------------------------------

int hitTestHandle(HWND, const RECT& r, POINT p) {
  // The hit zones are bands one handle wide inside the edges. For x from 0 to 1000 with width 100
  // and half width 50, 99 is left, 901 right, 451 to 549 middle, and 300 counts as inside. Points
  // beyond an edge fall into its band too, so whether the object was hit at all has to be settled
  // before the call. In a very small rectangle, top and left win.
  const ModuleState& m = moduleState();
  const int hw = m.handle_width, hh = m.handle_height;
  const int hw2 = m.handle_half_width, hh2 = m.handle_half_height;
  const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
  auto column = [&](int left, int middle, int right) {
    if (p.x < r.left + hw) return left;
    if (p.x > r.right - hw) return right;
    if (p.x > midX - hw2 && p.x < midX + hw2) return middle;
    return kHandleInside;
  };
  if (p.y < r.top + hh) return column(kHandleTopLeft, kHandleTop, kHandleTopRight);
  if (p.y > r.bottom - hh) return column(kHandleBottomLeft, kHandleBottom, kHandleBottomRight);
  if (p.y > midY - hh2 && p.y < midY + hh2) {
    if (p.x < r.left + hw) return kHandleLeft;
    if (p.x > r.right - hw) return kHandleRight;
  }
  return kHandleInside;
}

RECT resizedRect(int code, const RECT& rect, POINT p, int minWidth, int minHeight) {
  RECT r = rect;
  // Each edge stops at the minimum distance from the opposite one, which stays fixed, so the
  // rectangle cannot flip over. With right 1000 and minWidth 120, dragging the left edge to 950
  // leaves it at 880.
  auto left = [&] { r.left = int16_t(std::min<int>(p.x, r.right - minWidth)); };
  auto right = [&] { r.right = int16_t(std::max<int>(p.x, r.left + minWidth)); };
  auto top = [&] { r.top = int16_t(std::min<int>(p.y, r.bottom - minHeight)); };
  auto bottom = [&] { r.bottom = int16_t(std::max<int>(p.y, r.top + minHeight)); };
  switch (code) {
    case kHandleTopLeft: left(); top(); break;
    case kHandleTop: top(); break;
    case kHandleTopRight: top(); right(); break;
    case kHandleLeft: left(); break;
    case kHandleRight: right(); break;
    case kHandleBottomLeft: bottom(); left(); break;
    case kHandleBottom: bottom(); break;
    case kHandleBottomRight: bottom(); right(); break;
    default: break;
  }
  return r;
}

void resizeByHandle(HWND window, const LayoutObject& object, RECT* rect, POINT point) {
  if (!rect || !objectRect(object)) return;
  // One and a half lines plus a pixel, for example 240 + 120 + 15 = 375, so drawTextObjectOn still
  // has room for at least one line.
  const int minHeight = layoutState().lineHeight + layoutState().lineHeight / 2 + pixelTwips();
  const RECT old = *rect;
  // The handle code comes from the shared state and must have been set when the drag began.
  const RECT next = resizedRect(layoutState().handleCode, old, point, layoutState().charWidth, minHeight);
  // The old handles are inverted away while their rectangle is still known; the new ones are drawn
  // last, over the new frame.
  drawHandles(window, 0, old, nullptr);
  *rect = next;
  storeObjectRect(object, toDocument(next, scrollsVertically(object.kind)));
  // The first step has no frame on the screen yet.
  const RECT shown = layoutState().frameShown ? layoutState().frame : RECT{};
  drawDragFrame(window, POINT{shown.left, shown.top}, POINT{shown.right, shown.bottom},
                POINT{next.left, next.top}, POINT{next.right, next.bottom}, 0);
  // The next step erases exactly this rectangle, so it must be the one just drawn. The frame is
  // still on the screen on return, and ending the drag has to remove it.
  layoutState().frame = next;
  layoutState().frameShown = true;
  drawHandles(window, 0, next, nullptr);
}

void snapToGrid(RECT* rect, int flags) {
  if (!rect) return;
  RECT& r = *rect;
  if (const int g = gridSettings().horizontal) {
    // The size is taken before the left edge moves. With grid 360, 500..1100 snaps to 360..1080
    // with kSnapWidth and to 360..960 without it. A snapped size is at least one grid step, so a
    // small object does not vanish; grid 0 leaves its axis untouched.
    int width = r.right - r.left;
    if (flags & kSnapWidth) width = std::max(1, int(std::floor(double(width) / g + 0.5))) * g;
    r.left = int16_t(nearestStep(r.left, g));
    r.right = int16_t(r.left + width);
  }
  if (const int g = gridSettings().vertical) {
    int height = r.bottom - r.top;
    if (flags & kSnapHeight) height = std::max(1, int(std::floor(double(height) / g + 0.5))) * g;
    r.top = int16_t(nearestStep(r.top, g));
    r.bottom = int16_t(r.top + height);
  }
}

int clampObjectRect(HWND owner, POINT* topLeft, POINT* bottomRight) {
  if (!topLeft || !bottomRight) return 1;
  bool moved = false;
  auto shift = [&](int16_t& low, int16_t& high) {
    // The negative end is dealt with first and the size is kept: -500..-100 becomes 0..400. After
    // that a negative high can only be a sum that ran past 32767, which the unsigned comparison
    // below relies on.
    if (low < 0) {
      high = int16_t(high - low);
      low = 0;
      moved = true;
    }
    if (uint16_t(high) > kMaxCoordinate) {
      // An edge of 33000 is stored as -32536 and reads as 33000 again when unsigned; both ends
      // then move back by 300, so 32000..33000 becomes 31700..32700.
      const int by = uint16_t(high) - kMaxCoordinate;
      low = int16_t(low - by);
      high = kMaxCoordinate;
      moved = true;
    }
  };
  shift(topLeft->x, bottomRight->x);
  shift(topLeft->y, bottomRight->y);
  // Both axes are corrected before this test, so one message covers both. Without an owner the
  // correction is silent and shows only in the result.
  if (moved && owner) {
    char text[160] = {};
    LoadString(moduleState().module_instance, kStringOutsideVisible, text, sizeof text);
    MessageBox(owner, text, moduleState().caption, MB_OK | MB_ICONEXCLAMATION);
  }
  return moved ? 0 : 1;
}

int clampObjectRect(HWND owner, RECT* rect) {
  if (!rect) return 1;
  POINT tl{rect->left, rect->top}, br{rect->right, rect->bottom};
  const int result = clampObjectRect(owner, &tl, &br);
  *rect = RECT{tl.x, tl.y, br.x, br.y};
  return result;
}

// ---- Selection -------------------------------------------------------------------------------

void selectObject(HWND window, const LayoutObject& object) {
  // The former selection is overwritten without being erased, so clearSelection has to run first
  // if its handles are on the screen.
  layoutState().selected = object;
  if (!objectRect(object)) {
    layoutState().selected = {};
    return;
  }
  const RECT w = windowRect(object);
  layoutState().frame = w;
  if (isResizable(object)) {
    drawHandles(window, 0, w, nullptr);
    layoutState().dragState = kDragSelected;
  } else {
    // An object without handles can only be moved, so it goes straight into the moving state with
    // its frame shown; the empty old frame means there is nothing to erase.
    drawDragFrame(window, POINT{}, POINT{}, POINT{w.left, w.top}, POINT{w.right, w.bottom}, 0);
    layoutState().frameShown = true;
    layoutState().dragState = kDragMoving;
  }
}

void clearSelection(HWND window) {
  // The handles are found again through the current scroll positions, so this has to run before
  // scrolling or moving the object, or the inversion lands elsewhere.
  const LayoutObject was = layoutState().selected;
  // A moving frame belongs to the drag, not to the selection: only handles are removed.
  if (window && objectRect(was) && isResizable(was) && layoutState().dragState != kDragMoving)
    drawHandles(window, 0, windowRect(was), nullptr);
  // The selection is forgotten even without a window or when the object is gone. The drag state
  // and the frame are left as they are.
  layoutState().selected = {};
}

}  // namespace kvdbmn
