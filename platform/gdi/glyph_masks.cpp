#include "gdi/glyph_masks.h"

#include "gdi/fonts.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace w16::gdi {

namespace {

// Larger glyphs (a font thousands of pixels high) stay with cairo.
constexpr int kLargestBox = 4096;

// Renders the glyph once on an alpha surface with room around its outline's box, and reads
// back the rows of fully covered pixels.
GlyphMask render(const RealFont& f, uint8_t c) {
  GlyphMask m;
  m.state = GlyphMask::State::NeedsCairo;
  if (!f.scaled || cairo_scaled_font_status(f.scaled) != CAIRO_STATUS_SUCCESS) return m;
  cairo_glyph_t g{f.glyphs[c], 0, 0};
  cairo_text_extents_t e;
  cairo_scaled_font_glyph_extents(f.scaled, &g, 1, &e);
  if (!std::isfinite(e.x_bearing) || !std::isfinite(e.y_bearing) || !std::isfinite(e.width) ||
      !std::isfinite(e.height) || e.width > kLargestBox || e.height > kLargestBox ||
      std::abs(e.x_bearing) > kLargestBox || std::abs(e.y_bearing) > kLargestBox)
    return m;
  // Hinting may move the ink a pixel or two past the outline's box.
  const int pad = 2 + f.em / 8;
  const int left = int(std::floor(e.x_bearing)) - pad, top = int(std::floor(e.y_bearing)) - pad;
  const int width = int(std::ceil(e.x_bearing + e.width)) + pad - left;
  const int height = int(std::ceil(e.y_bearing + e.height)) + pad - top;
  if (width <= 0 || height <= 0 || width > kLargestBox || height > kLargestBox) return m;

  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return m;
  }
  cairo_t* cr = cairo_create(s);
  cairo_set_scaled_font(cr, f.scaled);
  g.x = -left;
  g.y = -top;
  cairo_show_glyphs(cr, &g, 1);
  cairo_destroy(cr);
  cairo_surface_flush(s);

  const uint8_t* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  bool exact = true;
  int16_t min_x = INT16_MAX, min_y = INT16_MAX, max_x = INT16_MIN, max_y = INT16_MIN;
  for (int y = 0; y < height && exact; ++y) {
    const uint8_t* row = data + size_t(y) * size_t(stride);
    for (int x = 0; x < width;) {
      if (row[x] == 0) {
        ++x;
        continue;
      }
      const bool edge = x == 0 || y == 0 || y == height - 1;
      int end = x;
      while (end < width && row[end] == 0xFF) ++end;
      // Grey pixels, or ink that may have been cut off by the box: cairo draws this glyph.
      if (end == x || edge || end == width) {
        exact = false;
        break;
      }
      const GlyphSpan span{int16_t(y + top), int16_t(x + left), int16_t(end + left)};
      m.spans.push_back(span);
      min_x = std::min(min_x, span.left);
      max_x = std::max(max_x, span.right);
      min_y = std::min(min_y, span.y);
      max_y = std::max(max_y, int16_t(span.y + 1));
      x = end;
    }
  }
  cairo_surface_destroy(s);
  if (!exact) {
    m.spans.clear();
    return m;
  }
  if (!m.spans.empty()) {
    m.left = min_x;
    m.top = min_y;
    m.right = max_x;
    m.bottom = max_y;
  }
  m.state = GlyphMask::State::Spans;
  return m;
}

}  // namespace

const GlyphMask& glyph_mask(const RealFont& f, uint8_t c) {
  if (!f.masks) f.masks = std::make_unique<std::array<GlyphMask, 256>>();
  GlyphMask& m = (*f.masks)[c];
  if (m.state == GlyphMask::State::Unmade) m = render(f, c);
  return m;
}

}  // namespace w16::gdi
