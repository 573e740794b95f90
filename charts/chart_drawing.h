// The drawing primitives the chart types share: the twips mapping, fonts for text
// attributes, the axes, axis labels, legend, titles and point markers, all drawn from the
// geometry layout stored in the block, so that a chart paints alike on a window, a printer
// and a metafile.
#pragma once

#include "chart_block.h"
#include "chart_layout.h"

#include <w16/windows.h>

#include <span>
#include <string_view>

namespace kvchrt {

// One logical unit is one twip, y downward.
void chartMapping(HDC dc);
// The screen or device font of a text attribute (from the suite's cache; never deleted).
HFONT chartFont(std::span<const uint8_t> b, size_t attr_offset);

// Text measured on the target, or on the reference context while a metafile is recorded.
int chartTextExtent(HDC dc, std::string_view text);
COLORREF chartBkColor(HDC dc);
// Whether a rectangle needs drawing (always while a metafile is recorded).
bool chart_rect_visible(HDC dc, const RECT& r);

// The font selected for a drawing step, the previous one (or the system font in metafile
// mode) selected back when it goes.
class SelectedFont {
 public:
  SelectedFont(HDC dc, HFONT font);
  ~SelectedFont();
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

RECT rect_at(std::span<const uint8_t> b, size_t at);  // four i16
// Points and rectangles in the layer's 16-bit coordinates, saturated.
inline POINT pt(long long x, long long y) { return {saturate16(x), saturate16(y)}; }
inline RECT rc(long long l, long long t, long long r, long long b) {
  return {saturate16(l), saturate16(t), saturate16(r), saturate16(b)};
}

void drawVerticalAxes(HDC dc, std::span<const uint8_t> b, bool bar_flag);
void drawHBarAxes(HDC dc, std::span<const uint8_t> b);
void drawAxisLabels(HDC dc, std::span<const uint8_t> b);
void drawLegend(HDC dc, std::span<const uint8_t> b);
void drawTitles(HDC dc, std::span<const uint8_t> b);
void drawHorizontalTitle(HDC dc, std::span<const uint8_t> b, int title);
void drawPointMarker(HDC dc, int x, int y, int series);

// The text of a value as bars, points and pies show it.
void draw_value_text(HDC dc, int x, int y, double value);

}  // namespace kvchrt
