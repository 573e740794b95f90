/*
 * Paints the parts that chart types share from coordinates already stored in the block; little is
 * computed here beyond right-aligning value labels and centring upright title characters. The
 * context must already carry the mapping of chartMapping, since the stored numbers go to GDI
 * unconverted. Horizontal bar charts get titles, axes and labels from one call to drawHBarAxes,
 * while the vertical form is split between drawVerticalAxes and drawAxisLabels, which brings the
 * titles. The module's metafile and device flags decide how fonts, clipping and markers are
 * handled, and SelectedFont limits each font to a scope.
 */
#include "chart_drawing.h"

#include "chart_module.h"

#include <kvutil.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace kvchrt {

namespace {

bool is_pie(int type) { return type == CHART_PIE || type == CHART_EXPLODED_PIE; }

// A horizontal bar chart swaps its axis titles: title 1 stands upright and title 2 runs across,
// the reverse of the other types. The two functions must stay opposites, or one title is drawn
// twice.
int upright_title(int type) { return type == CHART_HBAR ? 1 : 2; }
int across_title(int type) { return type == CHART_HBAR ? 2 : 1; }

void line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveTo(dc, x0, y0);
  LineTo(dc, x1, y1);
}

// The field is a byte offset into the scale part, not an index, and the word is signed.
int scale_word(std::span<const uint8_t> b, size_t field) { return get_i16(b, kScaleOffset + field); }

// The printer font measured last for a title, whose widths place the title's characters.
struct TitleFont {
  bool valid = false;
  uint8_t attr[6] = {};
  PrinterFontRecord record{};
};

// One record serves every chart and title in the process, so titles with different attributes
// displace each other's widths and are measured again.
TitleFont& title_font() {
  static TitleFont font;
  return font;
}

}  // namespace

void chartMapping(HDC dc) {
  const ChartModule& m = chart_module();
  // The mode comes first, because extents are ignored in the fixed mapping modes. 1440 units then
  // span one inch: at 96 dots per inch a pixel is 15 units.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExt(dc, 1440, 1440);
  SetViewportExt(dc, m.dpi_x, m.dpi_y);
}

HFONT chartFont(std::span<const uint8_t> b, size_t attr_offset) {
  const TextAttr a = get_attr(b, attr_offset);
  // With the device flag the height is the size in twentieths, so size 12 asks for 240 units;
  // otherwise the stored height is passed negated.
  const int height = chart_module().device_flag ? a.size * 20 : -a.height;
  return _MAKESCREENFONT(static_cast<HLOCAL>(get_u16(b, CB_FACE_TABLE)), get_u16(b, CB_FACE_COUNT), a.face, height,
                         a.style);
}

int chartTextExtent(HDC dc, std::string_view text) {
  if (text.empty()) return 0;
  const ChartModule& m = chart_module();
  HDC on = m.metafile && m.printer ? m.printer : dc;
  // The low word of the extent is the width, the high word the height.
  return LOWORD(GetTextExtent(on, text.data(), static_cast<int>(text.size())));
}

COLORREF chartBkColor(HDC dc) { return chart_module().metafile ? 0 : GetBkColor(dc); }

bool chart_rect_visible(HDC dc, const RECT& r) { return chart_module().metafile || RectVisible(dc, &r); }

// A null font selects nothing and leaves old_ at 0, so that outside a metafile the destructor has
// nothing to put back.
SelectedFont::SelectedFont(HDC dc, HFONT font) : dc_(dc), old_(font ? SelectObject(dc, font) : 0) {}

// The metafile branch does not look at old_, so there the system font is selected even if the
// constructor was given no font.
SelectedFont::~SelectedFont() {
  if (chart_module().metafile)
    SelectObject(dc_, GetStockObject(SYSTEM_FONT));
  else if (old_)
    SelectObject(dc_, old_);
}

RECT rect_at(std::span<const uint8_t> b, size_t at) {
  return {get_i16(b, at), get_i16(b, at + 2), get_i16(b, at + 4), get_i16(b, at + 6)};
}

void drawVerticalAxes(HDC dc, std::span<const uint8_t> b, bool bar_flag) {
  const int top = scale_word(b, 0), axis_bottom = scale_word(b, 2), axis_x = scale_word(b, 4);
  // The spacing is a loop step below: 0 or a negative value would never reach the end, hence the
  // minimum of 1. The pitch is held the same way.
  const int spacing = std::max(1, scale_word(b, 8));
  const int start = scale_word(b, 42), right = scale_word(b, 44), crossing = scale_word(b, 48);
  const int pitch = std::max(1, scale_word(b, 52)), divider = scale_word(b, 54);
  const bool grid = get_u16(b, kOptionsOffset + kOptGrid) != 0;
  line(dc, axis_x, top, axis_x, axis_bottom);
  if (grid) {
    line(dc, right, top, right, axis_bottom);
    line(dc, axis_x, top, right, top);
  }
  // Half a spacing of slack keeps a last tick that rounding has pushed past the bottom. With top
  // 100, bottom 1000 and spacing 301, the tick at 1003 is still drawn and 1304 is not.
  for (long y = top; y <= axis_bottom + spacing / 2; y += spacing) {
    if (std::abs(y - crossing) <= 20) continue;  // the category axis is drawn there
    line(dc, axis_x - 60, static_cast<int>(y), grid ? right : axis_x + 60, static_cast<int>(y));
  }
  const LayoutDirectory dir = layout_directory(b);
  // Everything after this belongs to the category axis, so the value axis and grid are drawn even
  // when the category label strip needs no painting.
  if (!chart_rect_visible(dc, rect_at(b, dir.category_labels + 2))) return;
  line(dc, start, crossing, right, crossing);
  // Regular ticks stay more than e away from the right end, which gets its own tick last. For a
  // line chart with pitch 300 and right 1500, e is 100: a tick at 1390 is drawn, one at 1400 is
  // not.
  const int e = bar_flag ? pitch : pitch / 3;
  for (long x = divider; x < right - e; x += pitch)
    line(dc, static_cast<int>(x), crossing - 60, static_cast<int>(x), crossing + 60);
  line(dc, right, crossing - 60, right, crossing + 60);
}

void drawHBarAxes(HDC dc, std::span<const uint8_t> b) {
  drawTitles(dc, b);
  const int top = scale_word(b, 0), axis_bottom = scale_word(b, 2), axis_x = scale_word(b, 4);
  // The scale words change roles in this chart type: word 8 steps the categories up the vertical
  // axis, and word 52 steps the value ticks along the bottom.
  const int category_pitch = std::max(1, scale_word(b, 8));
  const int start = scale_word(b, 42), right = scale_word(b, 44);
  const int tick_spacing = std::max(1, scale_word(b, 52)), divider = scale_word(b, 54);
  const int p = chart_module().pixel_width;
  const bool grid = get_u16(b, kOptionsOffset + kOptGrid) != 0;
  line(dc, axis_x, top, axis_x, axis_bottom);
  if (grid) {
    // Pulled in by one pixel width, so that the line falls inside the right edge rather than on
    // it.
    line(dc, right - p, top, right - p, axis_bottom);
    line(dc, start, top, right, top);
  }
  // Ticks climb from the lowest divider and stop half a pitch short of the top, which has its own
  // tick below; a rounded last step cannot double it.
  for (long y = divider; y > top + category_pitch / 2; y -= category_pitch)
    line(dc, axis_x - 60, static_cast<int>(y), axis_x + 60, static_cast<int>(y));
  line(dc, axis_x - 60, top, axis_x + 60, top);
  const LayoutDirectory dir = layout_directory(b);
  SetBkMode(dc, TRANSPARENT);
  {
    SelectedFont font(dc, chartFont(b, CB_CATEGORY_ATTR));
    const int count = get_i16(b, dir.category_labels);
    for (int i = 0; i < count; ++i) {
      // Category entries have a fixed size and hold x, y, length and a text offset counted from
      // the start of the block. The text is drawn by its length, so no terminator is needed.
      const size_t e = dir.category_labels + kLabelHeaderSize + kCategoryEntrySize * i;
      const char* text = reinterpret_cast<const char*>(b.data() + get_u16(b, e + 6));
      TextOut(dc, get_i16(b, e), get_i16(b, e + 2), text, get_i16(b, e + 4));
    }
  }
  if (!chart_rect_visible(dc, rect_at(b, dir.value_labels + 2))) return;
  line(dc, start, axis_bottom - 60, right, axis_bottom - 60);
  // Ticks less than 60 units from the right end are dropped in favour of the closing tick. With
  // the grid on, each tick is carried up to the top as a grid line.
  for (long x = start; x < right - 60; x += tick_spacing)
    line(dc, static_cast<int>(x), axis_bottom, static_cast<int>(x), grid ? top : axis_bottom - 120);
  line(dc, right - p, axis_bottom - 120, right - p, axis_bottom);
  SelectedFont font(dc, chartFont(b, CB_VALUE_ATTR));
  const int count = get_i16(b, dir.value_labels);
  // Value labels carry their text right behind a fixed head, so each one is found only by stepping
  // over the length of the one before.
  size_t at = dir.value_labels + kLabelHeaderSize;
  for (int i = 0; i < count; ++i) {
    const int length = get_i16(b, at + 4);
    TextOut(dc, get_i16(b, at), get_i16(b, at + 2), reinterpret_cast<const char*>(b.data() + at + kValueLabelHead),
            length);
    at += kValueLabelHead + length;
  }
}

void drawAxisLabels(HDC dc, std::span<const uint8_t> b) {
  drawTitles(dc, b);
  const LayoutDirectory dir = layout_directory(b);
  SetBkMode(dc, TRANSPARENT);
  const int axis_x = scale_word(b, 4);
  {
    SelectedFont font(dc, chartFont(b, CB_VALUE_ATTR));
    const int count = get_i16(b, dir.value_labels);
    size_t at = dir.value_labels + kLabelHeaderSize;
    for (int i = 0; i < count; ++i) {
      const int length = get_i16(b, at + 4);
      const std::string_view text(reinterpret_cast<const char*>(b.data() + at + kValueLabelHead), length);
      // The stored x is passed over: the text is measured again and ends 60 units left of the
      // axis. With the axis at 1000 and a text 240 wide it starts at 700.
      TextOut(dc, axis_x - 60 - chartTextExtent(dc, text), get_i16(b, at + 2), text.data(), length);
      at += kValueLabelHead + length;
    }
  }
  if (!chart_rect_visible(dc, rect_at(b, dir.category_labels + 2))) return;
  SelectedFont font(dc, chartFont(b, CB_CATEGORY_ATTR));
  const int count = get_i16(b, dir.category_labels);
  for (int i = 0; i < count; ++i) {
    const size_t e = dir.category_labels + kLabelHeaderSize + kCategoryEntrySize * i;
    TextOut(dc, get_i16(b, e), get_i16(b, e + 2), reinterpret_cast<const char*>(b.data() + get_u16(b, e + 6)),
            get_i16(b, e + 4));
  }
}

void drawLegend(HDC dc, std::span<const uint8_t> b) {
  const size_t at = layout_directory(b).legend;
  // The first word says whether there is a legend at all; the number of entries to draw is a
  // separate word at 12.
  if (get_i16(b, at) == 0) return;
  SelectedFont font(dc, chartFont(b, CB_LEGEND_ATTR));
  if (!chart_rect_visible(dc, rect_at(b, at + 2))) return;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  const int type = get_u16(b, CB_TYPE);
  const bool markers = type == CHART_LINE || type == CHART_POINT;
  const int placed = get_i16(b, at + 12);
  for (int i = 0; i < placed; ++i) {
    const size_t e = at + kLegendHeaderSize + kLegendEntrySize * i;
    const RECT swatch = rect_at(b, e);
    // Line and point charts show the series' marker at the middle of the swatch, with the entry
    // number choosing its shape; other types fill the swatch with the entry's stored shade.
    if (markers)
      drawPointMarker(dc, swatch.left + (swatch.right - swatch.left) / 2, swatch.top + (swatch.bottom - swatch.top) / 2,
                      i);
    else
      _FRAMERECT(&swatch, dc, 1, 12, get_u16(b, e + 8), chart_module().device_flag);
    TextOut(dc, get_i16(b, e + 10), get_i16(b, e + 12), reinterpret_cast<const char*>(b.data() + get_u16(b, e + 16)),
            get_i16(b, e + 14));
  }
}

void drawHorizontalTitle(HDC dc, std::span<const uint8_t> b, int title) {
  const size_t t = title_offset(title);
  const std::string_view text = title_text(b, title);
  if (text.empty()) return;
  ChartModule& m = chart_module();
  TitleFont& cache = title_font();
  // The printer font's widths place the characters, so that screen and paper agree. The
  // font that measuring made is deleted by this call only.
  HFONT measured = 0;
  // The six attribute bytes are the key of the cached widths, so repainting a title measures
  // nothing. Without a printer no measuring takes place.
  if (m.printer && (!cache.valid || std::memcmp(cache.attr, b.data() + t + kTitleAttr, 6) != 0)) {
    const TextAttr a = get_attr(b, t + kTitleAttr);
    const FontSpec spec{a.face, a.size, a.style};
    PrinterFontRecord record{};
    if (_GETFONTMETRICS(m.printer, static_cast<HLOCAL>(get_u16(b, CB_FACE_TABLE)), get_u16(b, CB_FACE_COUNT), &spec,
                        &record)) {
      std::memcpy(cache.attr, b.data() + t + kTitleAttr, 6);
      cache.record = record;
      cache.valid = true;
      measured = static_cast<HFONT>(record.font);
    }
  }
  RECT r = rect_at(b, t + kTitleRect);
  SelectedFont font(dc, chartFont(b, t + kTitleAttr));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  std::vector<int> advances;
  if (cache.valid) {
    // The width table starts at character 32, so "A" (65) uses entry 33; control characters
    // advance by 0. Without widths the advances stay empty and GDI spaces the text itself.
    for (unsigned char c : text) advances.push_back(c >= 32 ? cache.record.widths[c - 32] : 0);
  }
  ExtTextOut(dc, r.left, r.top + tm.tmAscent, m.metafile ? 0 : ETO_CLIPPED, &r, text.data(),
             static_cast<UINT>(text.size()), advances.empty() ? nullptr : advances.data());
  // GDI does not delete a font that is still selected, so the printer context gets the system font
  // first.
  if (measured) {
    SelectObject(m.printer, GetStockObject(SYSTEM_FONT));
    DeleteObject(measured);
  }
}

void drawTitles(HDC dc, std::span<const uint8_t> b) {
  SetBkMode(dc, TRANSPARENT);
  drawHorizontalTitle(dc, b, 0);
  const int type = get_u16(b, CB_TYPE);
  // Pies have no axes, so their main title is the only one.
  if (is_pie(type)) return;
  const int upright = upright_title(type);
  const std::string_view text = title_text(b, upright);
  if (!text.empty()) {
    const size_t t = title_offset(upright);
    const RECT r = rect_at(b, t + kTitleRect);
    SelectedFont font(dc, chartFont(b, t + kTitleAttr));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    const int width = get_i16(b, t + kTitleCharWidth), height = std::max<int>(1, get_i16(b, t + kTitleCharHeight));
    long y = r.top + tm.tmAscent;
    for (char c : text) {
      // y less the ascent is the top of the character's cell, so the sum is its bottom. With top
      // 100, ascent 150, height 200 and bottom 480, the first cell ends at 300 and is drawn, the
      // second would end at 500.
      if ((height - tm.tmAscent) + y > r.bottom) break;  // characters that do not fit are left out
      int w = 0;
      // The width centres each character in the column. The cast keeps codes above 127 from
      // turning negative.
      GetCharWidth(dc, static_cast<unsigned char>(c), static_cast<unsigned char>(c), &w);
      ExtTextOut(dc, r.left + (width - w) / 2, static_cast<int>(y), chart_module().metafile ? 0 : ETO_CLIPPED, &r, &c,
                 1, nullptr);
      y += height;
    }
  }
  drawHorizontalTitle(dc, b, across_title(type));
}

void drawPointMarker(HDC dc, int x, int y, int series) {
  const ChartModule& m = chart_module();
  struct {
    int left, top, right, bottom;
  } box{x - 72, y - 72, x + 72, y + 72};
  const HGDIOBJ old_pen = SelectObject(dc, GetStockObject(WHITE_PEN));
  const HGDIOBJ old_brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  // The white box blanks the lines and grid beneath the marker; outside a metafile it is one pixel
  // larger on each side, which leaves a thin halo.
  if (m.metafile)
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
  else
    Rectangle(dc, box.left - m.pixel_width, box.top - m.pixel_height, box.right + m.pixel_width,
              box.bottom + m.pixel_height);
  SelectObject(dc, GetStockObject(GRAY_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  if (!m.metafile && !m.device_flag) {
    // Polygon markers look even on a display when the box has an even pixel size.
    const int px = std::max(1, m.pixel_width), py = std::max(1, m.pixel_height);
    // Clearing the lowest bit rounds the pixel count down to even: 144 units at 15 a pixel are 9
    // pixels, cut to 8, so the box becomes 120 wide.
    const int wp = (box.right - box.left) / px, hp = (box.bottom - box.top) / py;
    box.right = box.left + (wp & ~1) * px;
    box.bottom = box.top + (hp & ~1) * py;
  }
  // The middle is taken after the box was trimmed, so that the points of the polygons sit on its
  // true centre.
  const int mx = box.left + (box.right - box.left) / 2, my = box.top + (box.bottom - box.top) / 2;
  switch (series) {
    case 0:
      Rectangle(dc, box.left, box.top, box.right, box.bottom);
      break;
    case 1: {
      const POINT p[4] = {pt(mx, box.top), pt(box.right, my), pt(mx, box.bottom), pt(box.left, my)};
      Polygon(dc, p, 4);
      break;
    }
    case 2: {
      const POINT p[3] = {pt(mx, box.top), pt(box.right, box.bottom), pt(box.left, box.bottom)};
      Polygon(dc, p, 3);
      break;
    }
    case 3: {
      const POINT p[3] = {pt(box.left, box.top), pt(box.right, box.top), pt(mx, box.bottom)};
      Polygon(dc, p, 3);
      break;
    }
    case 4:
      line(dc, mx, box.top, mx, box.bottom);
      line(dc, box.left, my, box.right, my);
      break;
    case 5:
      Ellipse(dc, box.left, box.top, box.right, box.bottom);
      break;
    default:
      break;  // the white box only
  }
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
}

void draw_value_text(HDC dc, int x, int y, double value) {
  const std::string text = chart_value_text(value);
  TextOut(dc, x, y, text.data(), static_cast<int>(text.size()));
}

}  // namespace kvchrt
