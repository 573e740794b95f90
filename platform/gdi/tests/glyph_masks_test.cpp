// Text drawn on a screen surface makes exactly the pixels cairo makes showing the same
// glyphs of the same face at the same pens, whatever the face, size, colour and clip.
#include <w16/windows.h>

#include "gdi/gdi_internal.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320, kHeight = 120;

// How drawing is limited: not at all, by a region selected into the DC, or by the rectangle of an
// ETO_CLIPPED call.
enum class Clip { None, TwoRects, Clipped };

struct Scene {
  const char* name;
  const char* face;    // what the program asks for
  const char* family;  // the host face the layer shows it in
  // Em size in pixels, used as a negative font height on one side and as cairo's scale on the
  // other.
  int em;
  bool bold, italic;
  COLORREF color;
  // Top left of the first character cell; cairo's baseline lies tm.tmAscent below it.
  int x, y;
  Clip clip;
};

void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

// Negative positions and ones near the far corner push glyphs over the surface edge, so partly cut
// masks are compared too.
const Scene kScenes[] = {
    {"arial_13", "Arial", "Liberation Sans", 13, false, false, RGB(0, 0, 0), 10, 10, Clip::None},
    {"times_bold_italic_20", "Times New Roman", "Liberation Serif", 20, true, true, RGB(200, 0, 0), 4, 30, Clip::None},
    {"courier_new_10", "Courier New", "Liberation Mono", 10, false, false, RGB(0, 0, 128), 20, 50, Clip::None},
    {"arial_bold_48", "Arial", "Liberation Sans", 48, true, false, RGB(0, 128, 0), 2, 40, Clip::None},
    {"past_the_top_left", "Arial", "Liberation Sans", 24, false, true, RGB(0, 0, 0), -7, -9, Clip::None},
    {"past_the_bottom_right", "Times New Roman", "Liberation Serif", 30, false, false, RGB(0, 0, 0), 170, 95, Clip::None},
    {"clip_of_two_rects", "Arial", "Liberation Sans", 28, false, false, RGB(0, 0, 255), 3, 20, Clip::TwoRects},
    {"clipped_to_a_box", "Times New Roman", "Liberation Serif", 26, true, false, RGB(90, 0, 90), 3, 20, Clip::Clipped},
};

// Windows-1252 text with letters above 0x9F, so the code maps to Unicode one to one.
const char kText[] = "Wavy Quilt fjord, 1994! \xC5g\xE9 \xDF\xFF";

// Two bytes are enough for a code up to 0xFF: 0xC5 gives 0xC0 | 3 and 0x80 | 5, that is C3 85.
// Codes 0x80..0x9F don't fit this rule, since Windows-1252 has other characters there.
std::string utf8_of(unsigned char c) {
  if (c < 0x80) return std::string(1, char(c));
  return {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
}

// The host face opened as a plain cairo program opens it: unantialiased, outline glyphs.
cairo_scaled_font_t* open_face(const Scene& s) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(s.family));
  FcPatternAddInteger(pattern, FC_WEIGHT, s.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, s.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_ANTIALIAS, FcFalse);
  FcPatternAddBool(pattern, FC_EMBEDDED_BITMAP, FcFalse);
  // Both substitutions must run before FcFontMatch, which expects a completed pattern.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
  // The font face holds its own reference to the match, and further down the scaled font does the
  // same for the face, so both can be released here. The caller owns the returned font.
  FcPatternDestroy(match);
  cairo_matrix_t size, ctm;
  cairo_matrix_init_scale(&size, s.em, s.em);
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_scaled_font_t* font = cairo_scaled_font_create(face, &size, &ctm, options);
  cairo_font_options_destroy(options);
  cairo_font_face_destroy(face);
  return font;
}

// A new image surface starts zeroed, which is black in RGB24, so it is painted white first. The
// caller destroys it.
cairo_surface_t* white_surface() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  return s;
}

// Columns 60..89 lie between the two and must stay white in both pictures.
const RECT kTwoRects[] = {{0, 0, 60, 70}, {90, 30, 200, 100}};
const RECT kBox = {25, 28, 140, 45};

class GlyphMasks : public testing::TestWithParam<Scene> {};

TEST_P(GlyphMasks, DrawWhatCairoDraws) {
  const Scene& s = GetParam();
  // Leaves out the terminating zero.
  const int n = int(sizeof kText - 1);

  cairo_surface_t* ours = white_surface();
  HDC dc = w16::gdi::create_surface_dc(ours, POINT{0, 0}, 0);
  HFONT font = CreateFont(-s.em, 0, 0, 0, s.bold ? FW_BOLD : FW_NORMAL, s.italic, 0, 0, 0, 0, 0, 0, 0, s.face);
  SelectObject(dc, font);
  // cairo_show_glyphs paints no background, so none may be drawn here.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, s.color);
  HRGN region = 0;
  if (s.clip == Clip::TwoRects) {
    region = CreateRectRgnIndirect(&kTwoRects[0]);
    HRGN second = CreateRectRgnIndirect(&kTwoRects[1]);
    // region is both a source and the target, so second is finished with after this.
    CombineRgn(region, region, second, RGN_OR);
    DeleteObject(second);
    SelectClipRgn(dc, region);
  }
  if (s.clip == Clip::Clipped)
    ExtTextOut(dc, s.x, s.y, ETO_CLIPPED, &kBox, kText, n, nullptr);
  else
    TextOut(dc, s.x, s.y, kText, n);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  // One entry for each byte value, so a character code indexes it directly.
  std::vector<int> widths(256);
  GetCharWidth(dc, 0, 255, widths.data());

  // The same glyphs shown by cairo at the layer's pens: its widths, its ascent.
  cairo_surface_t* peer = white_surface();
  cairo_t* cr = cairo_create(peer);
  cairo_scaled_font_t* face = open_face(s);
  cairo_set_scaled_font(cr, face);
  cairo_set_source_rgb(cr, GetRValue(s.color) / 255.0, GetGValue(s.color) / 255.0, GetBValue(s.color) / 255.0);
  if (s.clip == Clip::TwoRects) {
    for (const RECT& r : kTwoRects) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(cr);
  }
  if (s.clip == Clip::Clipped) {
    cairo_rectangle(cr, kBox.left, kBox.top, kBox.right - kBox.left, kBox.bottom - kBox.top);
    cairo_clip(cr);
  }
  std::vector<cairo_glyph_t> glyphs;
  int pen = s.x;
  for (int i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(kText[i]);
    // A space gets no glyph but still moves the pen by its width.
    if (c != ' ') {
      const std::string u = utf8_of(c);
      cairo_glyph_t* one = nullptr;
      int count = 0;
      // Used for the glyph index alone; the position comes from the layer's pen. The array is
      // allocated by cairo and released after each character.
      cairo_scaled_font_text_to_glyphs(face, 0, 0, u.data(), int(u.size()), &one, &count, nullptr, nullptr, nullptr);
      ASSERT_EQ(count, 1);
      glyphs.push_back({one[0].index, double(pen), double(s.y + tm.tmAscent)});
      cairo_glyph_free(one);
    }
    pen += widths[c];
  }
  cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
  cairo_destroy(cr);
  cairo_scaled_font_destroy(face);

  // Drawing may be pending until the flush, so it must come before the bytes are read.
  cairo_surface_flush(ours);
  cairo_surface_flush(peer);
  // Both surfaces have the same format and width, so one stride serves for both.
  const int stride = cairo_image_surface_get_stride(ours);
  const unsigned char* a = cairo_image_surface_get_data(ours);
  const unsigned char* b = cairo_image_surface_get_data(peer);
  int differing = 0, inked = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint32_t pa, pb;
      std::memcpy(&pa, a + y * stride + x * 4, 4);
      std::memcpy(&pb, b + y * stride + x * 4, 4);
      differing += pa != pb;
      // Counts cairo's pixels, so two blank pictures can't pass. The mask drops the top byte,
      // which RGB24 doesn't use.
      inked += (pb & 0xFFFFFF) != 0xFFFFFF;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(inked, 20);  // the scene shows text at all

  // Deselects the font so that it can be deleted.
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
  if (region) DeleteObject(region);
  // The DC draws on ours, so it goes before the surface.
  w16::gdi::delete_surface_dc(dc);
  cairo_surface_destroy(ours);
  cairo_surface_destroy(peer);
}

INSTANTIATE_TEST_SUITE_P(Scenes, GlyphMasks, testing::ValuesIn(kScenes),
                         [](const testing::TestParamInfo<Scene>& i) { return std::string(i.param.name); });

}  // namespace
