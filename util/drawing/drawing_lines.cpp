// Lines in a line style, in twips, and plain outlines.
#include "drawing/drawing_context.h"

#include <algorithm>
#include <cstdlib>

namespace kvutil {

// In metafile mode the point comes back in the caller's own units, which fits DeviceUnits leaving
// the mapping alone in that mode.
POINT to_device(HDC dc, int x, int y) {
  POINT point{static_cast<int16_t>(x), static_cast<int16_t>(y)};
  if (!g_drawing.metafile) LPtoDP(dc, &point, 1);
  return point;
}

int device_width(HDC dc, int twips) {
  if (g_drawing.metafile) return twips;
  // Two points are converted and subtracted so that the origins of the mapping cancel out; the
  // absolute value covers an axis that runs the other way. At 96 pixels to 1440 twips, 30 twips
  // make 2 pixels.
  POINT points[2] = {{0, 0}, {static_cast<int16_t>(twips), 0}};
  LPtoDP(dc, points, 2);
  return std::abs(points[1].x - points[0].x);
}

int device_height(HDC dc, int twips) {
  if (g_drawing.metafile) return twips;
  POINT points[2] = {{0, 0}, {0, static_cast<int16_t>(twips)}};
  LPtoDP(dc, points, 2);
  return std::abs(points[1].y - points[0].y);
}

namespace {

RECT make_rect(int left, int top, int right, int bottom) {
  return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
              static_cast<int16_t>(bottom)};
}

// A line of a style across from `from` to `to` at `at`; `across` says which axis the line
// runs along. Thicknesses are measured on the other axis.
void draw_styled_line(HDC dc, int style_number, int from, int to, int at, int alignment,
                      bool across) {
  if (style_number == 0) return;
  const LineStyle& style = line_style(style_number);
  auto thickness_px = [&](int twips) {
    return across ? device_height(dc, twips) : device_width(dc, twips);
  };
  const int first = thickness_px(style.first_width);
  // A single line thinner than two pixels is drawn with the pen currently selected, in the
  // caller's coordinates and without applying the alignment.
  if (style.second_width == 0 && first < 2) {
    if (across) {
      MoveTo(dc, from, at);
      LineTo(dc, to, at);
    } else {
      MoveTo(dc, at, from);
      LineTo(dc, at, to);
    }
    return;
  }
  // Everything from here to the strip widths is converted before DeviceUnits exists: once it has
  // set MM_TEXT, a length in twips would come back unchanged as pixels.
  const POINT start = across ? to_device(dc, from, at) : to_device(dc, at, from);
  const POINT end = across ? to_device(dc, to, at) : to_device(dc, at, to);
  const int low = across ? std::min(start.x, end.x) : std::min(start.y, end.y);
  const int high = across ? std::max(start.x, end.x) : std::max(start.y, end.y);
  const int position = across ? start.y : start.x;  // snapped to the device grid
  // For a double line this reaches from the near edge of the first strip to the far edge of the
  // second. With an offset of 40 twips and a second width of 20 at 96 pixels per inch it is 4
  // pixels, so alignment 1 moves the line back by 2 and alignment 2 by 4.
  const int thickness = thickness_px(style.second_width + style.second_offset);
  const int offset = alignment == 1 ? thickness / 2 : alignment == 2 ? thickness : 0;
  const int first_strip = std::max(first, 1);
  const int second_at = thickness_px(style.second_offset);
  const int second_strip = std::max(thickness_px(style.second_width), 1);

  DeviceUnits device(dc);
  const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  auto strip = [&](int begin, int width) {
    const RECT rect = across ? make_rect(low, begin, high, begin + width)
                             : make_rect(begin, low, begin + width, high);
    fill_rect(dc, rect, black);
  };
  strip(position - offset, first_strip);
  if (style.second_width != 0) {
    strip(position - offset + second_at, second_strip);
  }
}

}  // namespace

}  // namespace kvutil

extern "C" {

W16EXPORT void _DRAWCHARTHORZLINE(HDC dc, int style, int x1, int x2, int y, int alignment) {
  kvutil::WhiteBackground background(dc);
  kvutil::draw_styled_line(dc, style, x1, x2, y, alignment, true);
}

W16EXPORT void _DRAWCHARTVERTLINE(HDC dc, int style, int x, int y1, int y2, int alignment) {
  kvutil::WhiteBackground background(dc);
  kvutil::draw_styled_line(dc, style, y1, y2, x, alignment, false);
}

W16EXPORT void _DRAWRECT(HDC dc, const RECT* rect) {
  if (!rect) return;
  // The first corner is repeated to close the outline. Polyline leaves the inside untouched and
  // uses the pen currently selected.
  const POINT corners[5] = {{rect->left, rect->top},
                            {rect->right, rect->top},
                            {rect->right, rect->bottom},
                            {rect->left, rect->bottom},
                            {rect->left, rect->top}};
  kvutil::WhiteBackground background(dc);
  Polyline(dc, corners, 5);
}

// The mode is shared by the drawing helpers and stays as set until the next call; turning it off
// also drops the reference context.
W16EXPORT void _UTSETMETAFILE(BOOL on, HDC reference) {
  kvutil::g_drawing.metafile = on != 0;
  kvutil::g_drawing.reference = on ? reference : 0;
}

}  // extern "C"
