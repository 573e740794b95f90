// Fonts: the faces the layer offers, LOGFONTs realised on host faces at a DC's scale, and
// their metrics in device pixels.
//
// Every face name maps through a fixed table to an installed host face (Liberation and
// DejaVu), so metrics and layout are the same on every machine. The stock system fonts
// have fixed metrics of their own.
#pragma once

#include "gdi/gdi_objects.h"
#include "gdi/glyph_masks.h"

#include <cairo.h>

#include <array>
#include <memory>
#include <string>

namespace w16::gdi {

struct RealFont {
  TEXTMETRIC tm{};  // device pixels
  std::array<int16_t, 256> widths{};  // advance of each character, device pixels
  std::array<unsigned long, 256> glyphs{};
  cairo_scaled_font_t* scaled = nullptr;
  std::string face;  // what GetTextFace answers
  int em = 0;        // pixels per em
  int underline_pos = 0, underline_thickness = 1, strike_pos = 0;
  int font_type = 0;  // RASTER_FONTTYPE, TRUETYPE_FONTTYPE, DEVICE_FONTTYPE or 0 (vector)
  // Each character's pixels, made when the font first draws on an image surface.
  mutable std::unique_ptr<std::array<GlyphMask, 256>> masks;
  RealFont() = default;
  RealFont(const RealFont&) = delete;
  RealFont& operator=(const RealFont&) = delete;
  ~RealFont();
};

// The DC's selected font realised at the DC's scale (the system font for a stale one).
// The DC's realised font, kept in the DC until its font or scale changes.
const std::shared_ptr<const RealFont>& realize_font(Dc& dc);
// A LOGFONT realised at a device height (for enumeration); a printer's faces when `printer`.
std::shared_ptr<const RealFont> realize_logfont(const LOGFONT& lf, int stock, int device_height,
                                                int device_width, bool printer = false);

LOGFONT stock_logfont(int index);

// Metrics in device pixels converted to the DC's logical units.
TEXTMETRIC logical_metrics(const DcAttrs& a, TEXTMETRIC tm);

// EnumFonts: the faces of the DC's device (or the sizes of one face), in a fixed order.
int enumerate_fonts(Dc& dc, const char* face, OLDFONTENUMPROC proc, LPARAM data);

// The advance of each character in device pixels, with the DC's character extra and
// justification; and their sum.
void advances(const Dc& dc, const RealFont& f, const char* text, int count, int* out);
int text_width(const Dc& dc, const RealFont& f, const char* text, int count);

}  // namespace w16::gdi
