// The rulers beside the design windows (class "dbRulerClass"): inch or centimetre ticks
// that follow the designer's scroll position.
#pragma once

#include <w16/windows.h>

#include <vector>

namespace kvdbmn {

// The design window's two rulers while they are shown.
struct Rulers {
  HWND horizontal = 0;
  HWND vertical = 0;
};

// The Grid and Ruler dialog's ruler switches as its boxes show them, taken on OK.
struct RulerCopies {
  bool horizontal = true;
  bool vertical = true;
};

constexpr int kHorizontalRulerId = 13;
constexpr int kVerticalRulerId = 14;

// Registers the ruler class for instance; nonzero when it is (or already was) registered.
BOOL registerRulerClass(HINSTANCE instance);
HWND createRuler(HWND parent, int width, int height, int vertical);
// Creates each ruler that is switched on and missing, then sends the parent WM_SIZE again.
void showRulers(HWND parent);
void closeRulers();
// The ruler windows, or 0.
HWND horizontalRuler();
HWND verticalRuler();
// The ruler's thickness: one and a half times the height of the digits.
int rulerThickness();
// A designer scrolled: the ruler's offset in pixels, and the ruler repainted.
void setRulerOffset(bool vertical, int pixels);
// Puts the rulers along the top and left of the parent's client area and the designer in
// the rest.
void arrangeRulers(HWND parent, HWND designer);

// One tick: its pixel position on the ruler, its length in pixels, and its label (the
// inch or centimetre number) or -1.
struct RulerTick {
  int position;
  int length;
  int label;
};
// The ticks of a ruler of the unit (1 inch, 2 centimetre) from offset pixels on, up to
// extent pixels; positions come from each tick's number, so that they never drift.
std::vector<RulerTick> rulerTicks(int unit, int logPixels, int thickness, int offset, int extent);

W16EXPORT LRESULT RULERWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kvdbmn
