// Fill codes: hatches, greys and the pattern bitmaps of the symbol library. One brush made
// here exists at a time.
#include <kvutil.h>
#include <w16/windows.h>

#include "core/library_state.h"

namespace {

HBRUSH g_brush = 0;    // made by the last _GETBRUSH, 0 for stock brushes
HBITMAP g_pattern = 0;

constexpr int kHatches[6] = {HS_BDIAGONAL, HS_FDIAGONAL, HS_DIAGCROSS,
                             HS_HORIZONTAL, HS_VERTICAL, HS_CROSS};
constexpr COLORREF kGreys[6][2] = {
    {0x404040, 0x888888}, {0x606060, 0xA0A0A0}, {0x808080, 0xC0C0C0},
    {0xA0A0A0, 0xD0D0D0}, {0xC0C0C0, 0xE0E0E0}, {0xE0E0E0, 0xF0F0F0},
};
constexpr UINT kPatternBase = 1019;

}  // namespace

extern "C" {

W16EXPORT void _DELETEBRUSH(void) {
  if (g_brush) DeleteObject(g_brush);
  if (g_pattern) DeleteObject(g_pattern);
  g_brush = 0;
  g_pattern = 0;
}

W16EXPORT HBRUSH _GETBRUSH(WORD fill, BOOL alternate) {
  _DELETEBRUSH();
  if (fill == 0) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  if (fill == 12) return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  if (fill == 19) return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  if (fill <= 6) {
    g_brush = CreateHatchBrush(kHatches[fill - 1], GetSysColor(COLOR_WINDOWTEXT));
  } else if (fill >= 13 && fill <= 18) {
    g_brush = CreateSolidBrush(kGreys[fill - 13][alternate ? 1 : 0]);
  } else {
    // A code read from a document whose pattern does not exist draws no fill.
    const HINSTANCE symbols = kvutil::g_library.symbol_library;
    if (fill > 0xFFFF - kPatternBase) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    g_pattern = symbols ? LoadBitmap(symbols, MAKEINTRESOURCE(kPatternBase + fill)) : 0;
    if (!g_pattern) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    g_brush = CreatePatternBrush(g_pattern);
  }
  if (!g_brush) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  return g_brush;
}

}  // extern "C"
