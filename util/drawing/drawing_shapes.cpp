// Polygons, pie slices, framed rectangles, ellipses and rounded rectangles in a line style
// and a fill code.
#include "drawing/drawing_context.h"

#include <algorithm>

namespace {

using kvutil::line_style;
using kvutil::Selected;
using kvutil::WhiteBackground;

// Puts the edges in ascending order. shrunk adds to left and top and subtracts from right and
// bottom, so it would enlarge a reversed rectangle.
RECT normalised(const RECT& rect) {
  RECT out = rect;
  if (out.left > out.right) std::swap(out.left, out.right);
  if (out.top > out.bottom) std::swap(out.top, out.bottom);
  return out;
}

RECT shrunk(const RECT& rect, int by) {
  return RECT{static_cast<int16_t>(rect.left + by), static_cast<int16_t>(rect.top + by),
              static_cast<int16_t>(rect.right - by), static_cast<int16_t>(rect.bottom - by)};
}

RECT shrunk(const RECT& rect, int across, int down) {
  return RECT{static_cast<int16_t>(rect.left + across), static_cast<int16_t>(rect.top + down),
              static_cast<int16_t>(rect.right - across), static_cast<int16_t>(rect.bottom - down)};
}

RECT device_rect(HDC dc, const RECT& rect) {
  const POINT a = kvutil::to_device(dc, rect.left, rect.top);
  const POINT b = kvutil::to_device(dc, rect.right, rect.bottom);
  // Sorted after the conversion, since a mapping whose y axis points up swaps top and bottom.
  return normalised(RECT{a.x, a.y, b.x, b.y});
}

// A frame `across` × `down` pixels thick just inside the rectangle.
void frame(HDC dc, const RECT& r, int across, int down, HBRUSH brush) {
  // The top and bottom strips take the full width and the side strips fit between them: in a
  // rectangle 8 high with down 1, the sides run from 1 to 7.
  const RECT strips[4] = {
      {r.left, r.top, r.right, static_cast<int16_t>(r.top + down)},
      {r.left, static_cast<int16_t>(r.bottom - down), r.right, r.bottom},
      {r.left, static_cast<int16_t>(r.top + down), static_cast<int16_t>(r.left + across),
       static_cast<int16_t>(r.bottom - down)},
      {static_cast<int16_t>(r.right - across), static_cast<int16_t>(r.top + down), r.right,
       static_cast<int16_t>(r.bottom - down)},
  };
  for (const RECT& strip : strips) {
    if (strip.left < strip.right && strip.top < strip.bottom) kvutil::fill_rect(dc, strip, brush);
  }
}

void fill_inside(HDC dc, const RECT& r, WORD fill, BOOL alternate) {
  if (fill == 0 || r.left >= r.right || r.top >= r.bottom) return;
  kvutil::fill_rect(dc, r, _GETBRUSH(fill, alternate));
  _DELETEBRUSH();
}

// Styles 0 and 1 of ellipses and rounded rectangles, and the lines of the other styles.
template <typename Draw>
void framed_shape(HDC dc, const RECT* rect, int style_number, WORD fill, BOOL alternate,
                  Draw draw) {
  if (!rect) return;
  WhiteBackground background(dc);
  const int checked = kvutil::checked_line_style(style_number);
  const RECT outer = normalised(*rect);
  if (checked <= 1) {
    Selected pen(dc, GetStockObject(checked == 0 ? NULL_PEN : BLACK_PEN), true);
    Selected brush(dc, _GETBRUSH(fill, alternate), false);
    draw(outer);
    _DELETEBRUSH();
    return;
  }
  const LineStyle& style = line_style(checked);
  const bool double_line = style.second_width != 0;
  {
    const HPEN first = CreatePen(PS_SOLID, style.first_width, RGB(0, 0, 0));
    Selected pen(dc, first, true);
    // With a double line the outer outline is left hollow; the fill comes with the inner one, so
    // that it does not show between the two lines.
    Selected brush(dc, double_line ? GetStockObject(NULL_BRUSH) : _GETBRUSH(fill, alternate), false);
    // A pen is centred on the outline it draws, so moving in by half its width keeps the line
    // within the rectangle: a width of 40 moves it by 20.
    draw(shrunk(outer, style.first_width / 2));
    if (!double_line) _DELETEBRUSH();
    // A pen must not be deleted while it is selected, so the stock pen takes its place first; the
    // destructor of Selected does its usual restoring afterwards.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(first);
  }
  if (double_line) {
    const HPEN second = CreatePen(PS_SOLID, style.second_width, RGB(0, 0, 0));
    Selected pen(dc, second, true);
    Selected brush(dc, _GETBRUSH(fill, alternate), false);
    // An offset of 40 and a width of 20 give 50, so the second line covers 40 to 60 in from the
    // edge.
    draw(shrunk(outer, style.second_width / 2 + style.second_offset));
    _DELETEBRUSH();
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(second);
  }
}

}  // namespace

extern "C" {

W16EXPORT BOOL _DRAWPOLYGON(HDC dc, const POINT* points, int count, WORD fill, BOOL alternate) {
  if (!points || count < 2) return FALSE;
  WhiteBackground background(dc);
  Selected brush(dc, _GETBRUSH(fill, alternate), false);
  const BOOL drawn = Polygon(dc, points, count);
  return drawn;
}

W16EXPORT BOOL _DRAWPIE(HDC dc, int left, int top, int right, int bottom, int x1, int y1,
                        int x2, int y2, WORD fill, BOOL alternate) {
  WhiteBackground background(dc);
  Selected brush(dc, _GETBRUSH(fill, alternate), false);
  return Pie(dc, left, top, right, bottom, x1, y1, x2, y2);
}

W16EXPORT void _FRAMERECT(const RECT* rect, HDC dc, int style_number, WORD line_fill, WORD fill,
                          BOOL alternate) {
  if (!rect) return;
  WhiteBackground background(dc);
  const int checked = kvutil::checked_line_style(style_number);
  if (checked == 0) {
    if (fill != 0) {
      kvutil::fill_rect(dc, *rect, _GETBRUSH(fill, alternate));
      _DELETEBRUSH();
    }
    return;
  }
  // Style 1 draws its outline with the current pen and ignores line_fill. Without a fill the
  // outline alone is drawn, so whatever is inside the rectangle stays.
  if (checked == 1) {
    if (fill != 0) {
      Selected brush(dc, _GETBRUSH(fill, alternate), false);
      Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
      _DELETEBRUSH();
    } else {
      _DRAWRECT(dc, rect);
    }
    return;
  }
  const LineStyle& style = line_style(checked);
  // The widths are measured per axis, as pixels need not be square, and are at least 1 so that a
  // thin line still shows. These lines and device_rect must come before DeviceUnits, which changes
  // the mapping they convert with.
  const int first_x = std::max(kvutil::device_width(dc, style.first_width), 1);
  const int first_y = std::max(kvutil::device_height(dc, style.first_width), 1);
  const int second_x = std::max(kvutil::device_width(dc, style.second_width), 1);
  const int second_y = std::max(kvutil::device_height(dc, style.second_width), 1);
  const int offset_x = kvutil::device_width(dc, style.second_offset);
  const int offset_y = kvutil::device_height(dc, style.second_offset);
  const RECT outer = device_rect(dc, *rect);
  kvutil::DeviceUnits device(dc);
  // Only one made brush exists at a time, so the line brush and the fill brush are each fetched
  // right before use and deleted after.
  frame(dc, outer, first_x, first_y, _GETBRUSH(line_fill, FALSE));
  _DELETEBRUSH();
  RECT inside = shrunk(outer, first_x, first_y);
  if (style.second_width != 0) {
    const RECT inner = shrunk(outer, offset_x, offset_y);
    frame(dc, inner, second_x, second_y, _GETBRUSH(line_fill, FALSE));
    _DELETEBRUSH();
    // The fill starts within the inner frame and the gap between the frames stays unpainted. With
    // a first width of 2 pixels, an offset of 4 and a second width of 1, the lines cover 0 to 2
    // and 4 to 5, and the fill starts at 5.
    inside = shrunk(inner, second_x, second_y);
  }
  fill_inside(dc, inside, fill, alternate);
}

W16EXPORT void _FRAMEELLIPSE(HDC dc, const RECT* rect, int style, int, WORD fill,
                             BOOL alternate) {
  framed_shape(dc, rect, style, fill, alternate, [dc](const RECT& r) {
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
  });
}

W16EXPORT void _FRAMEROUNDRECT(HDC dc, const RECT* rect, int corner_width, int corner_height,
                               int style, int, WORD fill, BOOL alternate) {
  // framed_shape calls this once per outline with the rectangle already shrunk; the corner size
  // stays the same for both lines of a double style.
  framed_shape(dc, rect, style, fill, alternate, [=](const RECT& r) {
    RoundRect(dc, r.left, r.top, r.right, r.bottom, corner_width, corner_height);
  });
}

}  // extern "C"
