// The design rulers: a window class of their own, ticks from the unit's tick table.
#include "rulers.h"

#include <kvutil.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "layout_objects.h"
#include "module_state.h"

namespace kvdbmn {

namespace {

// Creates, places and paints the horizontal and vertical rulers beside the designer window. Each
// ruler keeps its measures in a global block: createRuler has it filled, WM_SIZE and
// setRulerOffset update it, painting reads it and WM_CLOSE frees it. The two window handles are
// shared through the module state, where 0 means the ruler is absent. showRulers creates the
// rulers, arrangeRulers places them with the designer, and each paint computes its ticks anew from
// the unit, the resolution and the scroll offset.
constexpr char kRulerClass[] = "dbRulerClass";

// The ruler's own data, in a global block whose handle the window's extra bytes hold.
struct RulerBlock {
  // Along the ruler, labelY or labelX is added to the tick's position; across it, the other one is
  // the label's fixed coordinate.
  int16_t labelY;
  int16_t labelX;
  int16_t lineWidth;
  int16_t lastX;  // the client area's extent
  int16_t lastY;
  int16_t vertical;
  int16_t offset;  // scroll offset in pixels
  int16_t spare;
};
static_assert(sizeof(RulerBlock) == 16);

Rulers& rulers() { return moduleState().rulers; }

// The block of a ruler, locked; unlock with GlobalUnlock(handle).
struct LockedBlock {
  HGLOBAL handle = 0;
  RulerBlock* block = nullptr;
  // A window without a block has 0 in its extra bytes. block is then null, so test it before use.
  explicit LockedBlock(HWND window) : handle(HGLOBAL(GetWindowLong(window, 0))) {
    if (handle) block = static_cast<RulerBlock*>(GlobalLock(handle));
  }
  ~LockedBlock() {
    if (block) GlobalUnlock(handle);
  }
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;
};

// The display unit follows the user's measurement setting.
int unitNow() {
  const IntlSettings* intl = _ITGETSYSINTL();
  // iMeasure 1 means inches, and so does a missing settings pointer. The result is also stored in
  // the grid settings, so each paint of a ruler refreshes the unit there.
  gridSettings().unit = intl && intl->iMeasure != 1 ? kUnitCentimetre : kUnitInch;
  return gridSettings().unit;
}

void line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveTo(dc, x0, y0);
  LineTo(dc, x1, y1);
}

void paintRuler(HWND window) {
  PAINTSTRUCT ps;
  // BeginPaint comes before the block check, since returning without it would leave the window
  // invalid and WM_PAINT would keep coming.
  HDC dc = BeginPaint(window, &ps);
  LockedBlock b(window);
  if (!b.block) {
    EndPaint(window, &ps);
    return;
  }
  const RulerBlock& r = *b.block;
  const bool vertical = r.vertical != 0;
  const int along = vertical ? r.lastY : r.lastX;
  const int across = vertical ? r.lastX : r.lastY;
  HPEN black = CreatePen(PS_SOLID, r.lineWidth, RGB(0, 0, 0));
  HPEN grey = CreatePen(PS_SOLID, r.lineWidth, RGB(0x80, 0x80, 0x80));
  HPEN white = CreatePen(PS_SOLID, r.lineWidth, RGB(0xFF, 0xFF, 0xFF));
  HGDIOBJ oldPen = SelectObject(dc, black);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  SetBkMode(dc, TRANSPARENT);
  // Along a line of the ruler, in its own direction: a is along, c across.
  auto draw = [&](HPEN pen, int a0, int c0, int a1, int c1) {
    SelectObject(dc, pen);
    if (vertical) line(dc, c0, a0, c1, a1);
    else line(dc, a0, c0, a1, c1);
  };
  // The edges: white at the outer edge, grey and black at the edge next to the designer.
  draw(white, 0, 0, along, 0);
  draw(grey, 0, across - 2, along, across - 2);
  draw(black, 0, across - 1, along, across - 1);

  // The horizontal ruler spans the full width, including the column above the vertical one, so its
  // zero moves right by the vertical ruler's width to meet the designer's left edge.
  const int start = !vertical && rulers().vertical ? [] {
    RECT v{};
    GetWindowRect(rulers().vertical, &v);
    return v.right - v.left;
  }() : 0;
  HDC screen = GetDC(window);
  const int logPixels = GetDeviceCaps(screen, vertical ? LOGPIXELSY : LOGPIXELSX);
  ReleaseDC(window, screen);
  for (const RulerTick& t : rulerTicks(unitNow(), logPixels, across, r.offset, along - start)) {
    const int a = start + t.position;
    // Ticks grow from the designer's side outwards; a full tick of across - 1 ends at 0, the outer
    // edge.
    const int c0 = across - 1, c1 = across - 1 - t.length;
    draw(grey, a - 1, c0, a - 1, c1);
    draw(white, a + 1, c0, a + 1, c1);
    draw(black, a, c0, a, c1);
    // 0 is a real label at the origin; -1 means none.
    if (t.label >= 0) {
      char text[8];
      const int n = std::snprintf(text, sizeof text, "%d", t.label);
      if (vertical) TextOut(dc, r.labelX, a + r.labelY, text, n);
      else TextOut(dc, a + r.labelX, r.labelY, text, n);
    }
  }
  SelectObject(dc, oldFont);
  // The old pen goes back first, because a pen must not be deleted while it is selected.
  SelectObject(dc, oldPen);
  DeleteObject(black);
  DeleteObject(grey);
  DeleteObject(white);
  EndPaint(window, &ps);
}

void createBlock(HWND window, bool vertical) {
  // GHND zeroes the block, so the scroll offset starts at 0.
  HGLOBAL h = GlobalAlloc(GHND, sizeof(RulerBlock));
  SetWindowLong(window, 0, LONG(h));
  LockedBlock b(window);
  if (!b.block) return;
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  b.block->vertical = vertical ? 1 : 0;
  b.block->lineWidth = int16_t(std::max(1, GetSystemMetrics(SM_CXBORDER)));
  // A label a quarter of a character right of its tick (horizontal) or below it.
  b.block->labelX = int16_t(vertical ? 1 : tm.tmAveCharWidth / 4);
  b.block->labelY = int16_t(vertical ? tm.tmHeight / 4 : 0);
  RECT c{};
  // The size is read here because a WM_SIZE arriving while CreateWindow ran found no block to
  // store it in.
  GetClientRect(window, &c);
  b.block->lastX = c.right;
  b.block->lastY = c.bottom;
}

HINSTANCE rulerInstance() {
  const ModuleState& m = moduleState();
  return m.module_instance ? m.module_instance : m.frame_instance;
}

}  // namespace

std::vector<RulerTick> rulerTicks(int unit, int logPixels, int thickness, int offset, int extent) {
  std::vector<RulerTick> ticks;
  // This also keeps a resolution of 0 from becoming a divisor below.
  if (logPixels <= 0 || extent <= 0) return ticks;
  const bool inch = unit == kUnitInch;
  // Ticks per inch as a fraction: 16 / 1, or 254 / 10 (ten to the centimetre).
  const long perInchTimes10 = inch ? 160 : 254;
  // Each position is computed from n itself, so rounding errors do not add up. At 96 pixels per
  // inch, inch tick 1 is at 96 * 10 / 160 = 6 and tick 16 at 96; centimetre tick 10 is at 37.8,
  // rounded to 38.
  auto position = [&](long n) { return long(std::floor(double(n) * logPixels * 10 / perInchTimes10 + 0.5)); };
  // Starts near the first visible tick instead of at 0. With offset 100 at 96 pixels per inch, n
  // is 16; its position 96 gives p = -4 and is skipped, then tick 17 at 102 gives p = 2.
  long n = long(double(std::max(0, offset)) * perInchTimes10 / (10.0 * logPixels));
  while (n > 0 && position(n) > offset) --n;
  for (;; ++n) {
    const long p = position(n) - offset;
    if (p >= extent) break;
    if (p < 0) continue;
    int length, label = -1;
    if (inch) {
      // With thickness 24 the lengths are 23 for a whole inch, 12 for a half, 6 for other even
      // sixteenths and 3 for the odd ones.
      if (n % 16 == 0) length = thickness - 1, label = int(n / 16);
      else if (n % 8 == 0) length = thickness / 2;
      else if (n % 2 == 0) length = thickness / 4;
      else length = thickness / 8;
    } else {
      if (n % 10 == 0) length = thickness - 1, label = int(n / 10);
      else if (n % 5 == 0) length = thickness / 2;
      else length = thickness / 4;
    }
    ticks.push_back({int(p), length, label});
  }
  return ticks;
}

LRESULT RULERWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paintRuler(window);
      return 0;
    case WM_SIZE: {
      LockedBlock b(window);
      if (b.block) {
        b.block->lastX = int16_t(LOWORD(lParam));
        b.block->lastY = int16_t(HIWORD(lParam));
      }
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    }
    case WM_CLOSE: {
      // The block is freed here and not in WM_DESTROY, so close a ruler with WM_CLOSE, as
      // closeRulers does.
      if (HGLOBAL h = HGLOBAL(GetWindowLong(window, 0))) GlobalFree(h);
      SetWindowLong(window, 0, 0);
      if (window == rulers().horizontal) rulers().horizontal = 0;
      if (window == rulers().vertical) rulers().vertical = 0;
      DestroyWindow(window);
      return 0;
    }
    case WM_DESTROY:
      // Clears the handle also when the ruler is destroyed without WM_CLOSE, for example along
      // with its parent.
      if (window == rulers().horizontal) rulers().horizontal = 0;
      if (window == rulers().vertical) rulers().vertical = 0;
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

BOOL registerRulerClass(HINSTANCE instance) {
  WNDCLASS existing{};
  if (moduleState().classes.rulersRegisteredFor == instance && GetClassInfo(instance, kRulerClass, &existing)) return TRUE;
  WNDCLASS wc{};
  wc.lpfnWndProc = RULERWNDPROC;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_CROSS);
  wc.hbrBackground = HBRUSH(GetStockObject(LTGRAY_BRUSH));
  // Room for one LONG at offset 0, the block's handle.
  wc.cbWndExtra = 4;
  wc.lpszClassName = kRulerClass;
  UnregisterClass(kRulerClass, instance);  // a class left by an earlier load of the module
  if (!RegisterClass(&wc)) return FALSE;
  moduleState().classes.rulersRegisteredFor = instance;
  return TRUE;
}

HWND createRuler(HWND parent, int width, int height, int vertical) {
  if (!registerRulerClass(rulerInstance())) return 0;
  HWND w = CreateWindow(kRulerClass, "", WS_CHILD | WS_VISIBLE, 0, 0, width, height, parent,
                        HMENU(vertical ? kVerticalRulerId : kHorizontalRulerId), rulerInstance(), nullptr);
  if (!w) return 0;
  // If the block can't be allocated, the window is still returned and shows only its background.
  createBlock(w, vertical != 0);
  if (vertical) rulers().vertical = w;
  else rulers().horizontal = w;
  return w;
}

HWND horizontalRuler() { return rulers().horizontal; }
HWND verticalRuler() { return rulers().vertical; }

int rulerThickness() {
  HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  if (!dc) return 24;
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  const int h = HIWORD(GetTextExtent(dc, "0123456789", 10));
  SelectObject(dc, old);
  DeleteDC(dc);
  // One and a half text heights: a font 16 pixels high gives 24.
  return h * 3 / 2;
}

void showRulers(HWND parent) {
  const GridSettings& g = gridSettings();
  RECT c{};
  GetClientRect(parent, &c);
  const int t = rulerThickness();
  // Only a missing ruler is created, so a repeated call adds none. One that is switched off is not
  // closed here.
  if (g.horizontalRuler && !rulers().horizontal) createRuler(parent, c.right, t, 0);
  if (g.verticalRuler && !rulers().vertical) createRuler(parent, t, c.bottom, 1);
  // Sends the parent its unchanged size, so that its WM_SIZE handling runs with the new rulers
  // present.
  SendMessage(parent, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
}

void closeRulers() {
  // WM_CLOSE clears the stored handle, so a second call finds 0 and does nothing.
  if (rulers().horizontal) SendMessage(rulers().horizontal, WM_CLOSE, 0, 0);
  if (rulers().vertical) SendMessage(rulers().vertical, WM_CLOSE, 0, 0);
}

void setRulerOffset(bool vertical, int pixels) {
  HWND w = vertical ? rulers().vertical : rulers().horizontal;
  if (!w) return;
  {
    // The inner scope unlocks the block before UpdateWindow, which paints at once and locks it
    // again.
    LockedBlock b(w);
    if (b.block) b.block->offset = int16_t(pixels);
  }
  InvalidateRect(w, nullptr, TRUE);
  UpdateWindow(w);
}

void arrangeRulers(HWND parent, HWND designer) {
  RECT c{};
  GetClientRect(parent, &c);
  const int t = rulerThickness();
  // An absent ruler takes no room. With a 640 by 480 client area, t = 24 and both rulers, the
  // horizontal one gets 640 by 24, the vertical one 24 by 456 from y = 24, and the designer 616 by
  // 456 at (24, 24).
  const int top = rulers().horizontal ? t : 0;
  const int left = rulers().vertical ? t : 0;
  if (rulers().horizontal) MoveWindow(rulers().horizontal, 0, 0, c.right, t, TRUE);
  if (rulers().vertical) MoveWindow(rulers().vertical, 0, top, t, std::max(0, c.bottom - top), TRUE);
  if (designer) MoveWindow(designer, left, top, std::max(0, c.right - left), std::max(0, c.bottom - top), TRUE);
}

}  // namespace kvdbmn
