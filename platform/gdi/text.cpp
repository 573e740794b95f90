// Fonts and text through the API: creating fonts, their metrics and enumeration, text
// extents, and TextOut and ExtTextOut.
#include "gdi/metafile.h"
#include "gdi/text.h"

#include "gdi/gdi_internal.h"
#include "gdi/glyph_masks.h"
#include "gdi/mapping.h"
#include "gdi/printer.h"
#include "gdi/raster.h"
#include "kernel/codepage.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace w16::gdi {

namespace {

// Gives the DC's cached cairo context, made on first use and kept with its clip, font and colour.
// Code that changes the DC's clip must set cr_clip_dirty, or text goes on using the old one. A new
// context has neither our font nor our colour, so both caches are reset with it.
cairo_t* text_context(Dc& d) {
  if (!d.cr) {
    d.cr = cairo_create(d.surface);
    d.cr_clip_dirty = true;
    d.cr_font = nullptr;
    d.cr_color_set = false;
  }
  if (d.cr_clip_dirty) {
    const Region& clip = clip_of(d);
    // cairo_clip can only narrow the present clip, so it is reset first. A path left on the
    // context would join the new clip, so that is cleared too. An empty region gives an empty
    // path, which clips everything away.
    cairo_reset_clip(d.cr);
    cairo_new_path(d.cr);
    for (const Rect& r : clip.rects()) cairo_rectangle(d.cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(d.cr);
    d.cr_clip_dirty = false;
  }
  return d.cr;
}

// The run drawn by cairo (the printer, or a glyph cairo must draw itself); answers the pen
// after the last character.
int cairo_run(Dc& d, const RealFont& f, int sx, int sy, const char* text, int count, const int* adv,
              const Rect* clip, uint32_t color) {
  bool printer = d.kind == DcKind::Printer;
  if (printer) {
    // With no page to draw on, the pen is answered unmoved, so an underline computed from it has
    // no width.
    if (!printer_page(d)) return sx;
    printer_page_drawn(d);
  }
  // A run's glyphs: on the stack for the usual short run.
  constexpr int kShortRun = 256;
  cairo_glyph_t short_run[kShortRun];
  std::vector<cairo_glyph_t> long_run;
  cairo_glyph_t* glyphs = short_run;
  if (count > kShortRun) {
    long_run.resize(size_t(count));
    glyphs = long_run.data();
  }
  int n = 0;
  // On paper each glyph also carries its character, so the text can be selected and found.
  std::string utf8;
  // One cluster for each glyph, telling how many UTF-8 bytes belong to it. The clusters have to
  // cover the text and the glyphs exactly, so spaces are left out of all three and only move the
  // pen.
  std::vector<cairo_text_cluster_t> clusters;
  int pen = sx;
  for (int i = 0; i < count; ++i) {
    uint8_t c = uint8_t(text[i]);
    if (c != ' ') {
      glyphs[n++] = {f.glyphs[c], double(pen), double(sy)};
      if (printer) {
        std::string ch = w16::cp::ansi_to_utf8(std::string_view(text + i, 1));
        utf8 += ch;
        clusters.push_back({int(ch.size()), 1});
      }
    }
    pen += adv[i];
  }
  // A run of nothing but spaces needs no context, yet its pen has advanced and can still be
  // underlined.
  if (n > 0) {
    cairo_t* cr = text_context(d);
    // Colour and font go in before any save, so a clipped run's restore keeps them. The
    // printer's context is shared with its other drawing, so it is always given both.
    if (printer || !d.cr_color_set || d.cr_color != color) {
      // The colour is held as 0xRRGGBB: 0xFF8000 gives red 1.0, green 128/255 and blue 0.
      cairo_set_source_rgb(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                           (color & 0xFF) / 255.0);
      d.cr_color = color;
      d.cr_color_set = !printer;
    }
    if (printer || d.cr_font != f.scaled) {
      cairo_set_scaled_font(cr, f.scaled);
      d.cr_font = printer ? nullptr : f.scaled;
    }
    // The extra clip must end with this run, since the context is cached and its clip is not
    // rebuilt until marked dirty. Adding the origin turns device coordinates into surface ones.
    if (clip) {
      cairo_save(cr);
      cairo_rectangle(cr, clip->left + d.origin_x, clip->top + d.origin_y, clip->right - clip->left,
                      clip->bottom - clip->top);
      cairo_clip(cr);
    }
    if (printer)
      cairo_show_text_glyphs(cr, utf8.data(), int(utf8.size()), glyphs, n, clusters.data(),
                             int(clusters.size()), cairo_text_cluster_flags_t(0));
    else
      cairo_show_glyphs(cr, glyphs, n);
    if (clip) cairo_restore(cr);
    // No flush here: whatever touches the pixels directly next flushes first.
  }
  return pen;
}

// Whether the run can be drawn from its glyphs' masks: a screen or bitmap surface, whose
// pixels the layer reaches, and every glyph of the run rendered exactly.
bool masks_fit(const Dc& d, const RealFont& f, const char* text, int count) {
  if (d.kind == DcKind::Printer || cairo_surface_get_type(d.surface) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const cairo_format_t format = cairo_image_surface_get_format(d.surface);
  // fill_masks writes whole 32-bit pixels, so other formats go to cairo.
  if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return false;
  for (int i = 0; i < count; ++i) {
    const uint8_t c = uint8_t(text[i]);
    // One glyph without spans sends the whole run to cairo, so a run is never split between the
    // two ways of drawing. Spaces draw nothing and are not asked for.
    if (c != ' ' && glyph_mask(f, c).state != GlyphMask::State::Spans) return false;
  }
  return true;
}

// The run's glyphs filled in the text colour, the first pen at surface (sx, sy) on the
// baseline; within the DC's clip and `clip` (device coordinates) when given.
void fill_masks(Dc& d, const RealFont& f, int sx, int sy, const char* text, int count, const int* adv,
                const Rect* clip, uint32_t color) {
  Pixels px(d);
  if (!px.ok()) return;
  // The top byte is alpha: an ARGB32 surface needs it full for opaque text, and RGB24 ignores it.
  const uint32_t pixel = color | 0xFF000000u;
  Rect limit{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  if (clip) limit = {clip->left + d.origin_x, clip->top + d.origin_y, clip->right + d.origin_x, clip->bottom + d.origin_y};
  int pen = sx;
  // The step reads adv[i] before i moves on, and it runs after each continue as well, so skipped
  // glyphs still advance the pen.
  for (int i = 0; i < count; pen += adv[i], ++i) {
    const uint8_t c = uint8_t(text[i]);
    if (c == ' ') continue;
    const GlyphMask& m = glyph_mask(f, c);
    if (m.spans.empty()) continue;
    const Rect box{std::max(pen + m.left, limit.left), std::max(sy + m.top, limit.top),
                   std::min(pen + m.right, limit.right), std::min(sy + m.bottom, limit.bottom)};
    if (box.left >= box.right || box.top >= box.bottom) continue;
    // The clip's rectangles run top to bottom.
    for (const Rect& r : px.clip().rects()) {
      if (r.top >= box.bottom) break;
      const Rect cut{std::max(r.left, box.left), std::max(r.top, box.top), std::min(r.right, box.right),
                     std::min(r.bottom, box.bottom)};
      if (cut.left >= cut.right || cut.top >= cut.bottom) continue;
      // Spans must be ordered from top to bottom, since the loop stops at the first one below the
      // cut.
      for (const GlyphSpan& s : m.spans) {
        const int y = sy + s.y;
        if (y < cut.top) continue;
        if (y >= cut.bottom) break;
        // With the pen at 10, a span from 2 to 7 and a cut ending at 15, pixels 12 to 14 are
        // filled; the right end is exclusive.
        const int x0 = std::max(pen + s.left, cut.left), x1 = std::min(pen + s.right, cut.right);
        if (x0 < x1) std::fill(px.row(y) + x0, px.row(y) + x1, pixel);
      }
    }
  }
}

}  // namespace

// Tries the masks first and falls back to cairo, then draws the lines over or under the text as
// filled rectangles. x, baseline and clip are device coordinates; both ways of drawing glyphs take
// surface ones for the pen, hence the added origin.
void draw_run(Dc& d, const RealFont& f, int x, int baseline, const char* text, int count,
              const int* adv, const Rect* clip) {
  if (count <= 0 || !d.surface || d.kind == DcKind::Info) return;
  if (clip_of(d).empty()) return;
  const int sx = x + d.origin_x, sy = baseline + d.origin_y;
  const uint32_t color = device_pixel(d, d.a.text_color);
  const bool underlined = f.tm.tmUnderlined || f.tm.tmStruckOut;
  int pen = sx;
  if (masks_fit(d, f, text, count)) {
    fill_masks(d, f, sx, sy, text, count, adv, clip, color);
    // fill_masks answers no pen, so the end of the run is summed here, and only when a line needs
    // it.
    if (underlined)
      for (int i = 0; i < count; ++i) pen += adv[i];
  } else {
    pen = cairo_run(d, f, sx, sy, text, count, adv, clip, color);
  }
  if (underlined) {
    Paint p;
    p.none = false;
    p.color = color;
    auto line = [&](int y) {
      // fill_rect takes device coordinates, so the origin comes off the pen again: x 10, origin 5
      // and advances of 30 give a pen of 45 and a right end of 40. The line is unbroken under
      // spaces.
      Rect r{x, y, pen - d.origin_x, y + f.underline_thickness};
      if (clip) r = {std::max(r.left, clip->left), std::max(r.top, clip->top),
                     std::min(r.right, clip->right), std::min(r.bottom, clip->bottom)};
      fill_rect(d, r, p);
    };
    if (f.tm.tmUnderlined) line(baseline + f.underline_pos);
    if (f.tm.tmStruckOut) line(baseline - f.strike_pos);
  }
}

}  // namespace w16::gdi

using namespace w16::gdi;

namespace {

// Going through 16 bits keeps a negative x from spilling into the high word: pack(5, -1) is
// 0xFFFF0005.
DWORD pack(int x, int y) { return DWORD(WORD(int16_t(x))) | DWORD(WORD(int16_t(y))) << 16; }

// A negative count means the text ends at its zero byte; a null text has length 0 whatever the
// count.
int length_of(LPCSTR s, int count) {
  if (!s) return 0;
  return count < 0 ? int(std::strlen(s)) : count;
}

}  // namespace

HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) return 0;
  Font f;
  f.lf = *lf;
  // The caller's name may fill the whole array, so the copy is always given an end.
  f.lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return add_object(Kind::Font, f);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strike_out, BYTE char_set, BYTE out_precision,
                 BYTE clip_precision, BYTE quality, BYTE pitch_and_family, LPCSTR face) {
  // Zeroing the struct leaves the name empty when face is null, and supplies the terminator that
  // strncpy omits for a long name.
  LOGFONT lf{};
  lf.lfHeight = int16_t(height);
  lf.lfWidth = int16_t(width);
  lf.lfEscapement = int16_t(escapement);
  lf.lfOrientation = int16_t(orientation);
  lf.lfWeight = int16_t(weight);
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strike_out;
  lf.lfCharSet = char_set;
  lf.lfOutPrecision = out_precision;
  lf.lfClipPrecision = clip_precision;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitch_and_family;
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
  Dc* d = get_dc(dc);
  if (!d || !tm) return FALSE;
  auto f = realize_font(*d);
  *tm = logical_metrics(d->a, f->tm);
  return TRUE;
}

int GetTextFace(HDC dc, int size, LPSTR face) {
  Dc* d = get_dc(dc);
  if (!d || !face || size <= 0) return 0;
  auto f = realize_font(*d);
  // One byte is kept for the terminator, which the answer does not count: an 11-letter name in a
  // buffer of 8 gives 7 letters and the answer 7.
  size_t n = std::min(f->face.size(), size_t(size - 1));
  std::memcpy(face, f->face.data(), n);
  face[n] = 0;
  return int(n);
}

DWORD GetTextExtent(HDC dc, LPCSTR text, int count) {
  Dc* d = get_dc(dc);
  if (!d) return 0;
  auto f = realize_font(*d);
  int n = length_of(text, count);
  // Measuring is done in device pixels with the realised font and turned into logical units at the
  // end. The width is in the low word and the height in the high one; an empty text still has the
  // font's height.
  return pack(log_len_x(d->a, text_width(*d, *f, text, n)), log_len_y(d->a, f->tm.tmHeight));
}

BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, SIZE* size) {
  if (!get_dc(dc) || !size) return FALSE;
  DWORD e = GetTextExtent(dc, text, count);
  size->cx = int16_t(LOWORD(e));
  size->cy = int16_t(HIWORD(e));
  return TRUE;
}

BOOL GetCharWidth(HDC dc, UINT first, UINT last, int* widths) {
  Dc* d = get_dc(dc);
  // The caller's array must hold last - first + 1 entries; 'A' to 'C' fills indexes 0 to 2.
  if (!d || !widths || first > last || last > 255) return FALSE;
  auto f = realize_font(*d);
  for (UINT c = first; c <= last; ++c) widths[c - first] = log_len_x(d->a, f->widths[c]);
  return TRUE;
}

// Works in device pixels throughout: it settles the advances, finds the left end and baseline from
// the alignment, paints the backgrounds and hands the run to draw_run. The order matters, since a
// background painted later would cover the glyphs.
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                const int* widths) {
  Dc* d = get_dc(dc);
  if (!d) return FALSE;
  if (count > 0 && !text) return FALSE;
  if (recording(*d)) return meta_text(*d, x, y, options, rect, text, int(count), widths, true), TRUE;
  if (d->kind == DcKind::Info) return TRUE;
  const auto& f = realize_font(*d);  // held by the DC; nothing below realises another
  const TEXTMETRIC& tm = f->tm;
  int n = int(count);
  // Kept between calls to save allocations. draw_run reads it until the end, so nothing called
  // from here may start another ExtTextOut on the same thread.
  thread_local std::vector<int> adv;
  adv.resize(static_cast<size_t>(n));
  if (widths)
    for (int i = 0; i < n; ++i) adv[size_t(i)] = mul_div(widths[i], std::abs(d->a.vex), std::abs(d->a.wex));
  else
    advances(*d, *f, text, n, adv.data());
  int width = 0;
  for (int a : adv) width += a;

  UINT align = d->a.text_align;
  bool update_cp = align & TA_UPDATECP;
  int lx = update_cp ? d->a.cur_x : x, ly = update_cp ? d->a.cur_y : y;
  int dx = to_dev_x(d->a, lx), dy = to_dev_y(d->a, ly);
  int left = dx;
  // TA_CENTER contains the TA_RIGHT bit, so the masked value is compared whole. With dx 100 and
  // width 41, left is 80 when centred and 59 when right-aligned.
  switch (align & TA_CENTER) {
    case TA_CENTER: left = dx - width / 2; break;
    case TA_RIGHT: left = dx - width; break;
    default: break;
  }
  int baseline = dy + tm.tmAscent;
  // TA_BASELINE contains the TA_BOTTOM bit, so it must be tested first and in full. For dy 50,
  // ascent 12 and descent 3, the baseline is 62 from the top, 50 as given, or 47 from the bottom.
  if ((align & TA_BASELINE) == TA_BASELINE) baseline = dy;
  else if (align & TA_BOTTOM) baseline = dy - tm.tmDescent;
  if (update_cp) {
    int right = (align & TA_CENTER) == TA_RIGHT ? left : left + width;
    // The position moves to the far end of the text: the right end normally, the left end when
    // right-aligned. Centred text leaves it alone, and y never changes.
    if ((align & TA_CENTER) != TA_CENTER) d->a.cur_x = int16_t(to_log_x(d->a, right));
  }

  Rect box;
  bool have_box = rect && (options & (ETO_OPAQUE | ETO_CLIPPED));
  if (have_box) box = to_dev_rect(d->a, rect->left, rect->top, rect->right, rect->bottom);
  Paint bk;
  bk.none = false;
  bk.color = device_pixel(*d, d->a.bk_color);
  // This does not depend on the text, so a call with count 0 can be used to fill a rectangle.
  if (have_box && (options & ETO_OPAQUE)) fill_rect(*d, box, bk);
  if (d->a.bk_mode == OPAQUE && n > 0) {
    Rect cell{left, baseline - tm.tmAscent, left + width, baseline + tm.tmDescent};
    if (have_box && (options & ETO_CLIPPED))
      cell = {std::max(cell.left, box.left), std::max(cell.top, box.top),
              std::min(cell.right, box.right), std::min(cell.bottom, box.bottom)};
    // An opaque rectangle replaces the cell's own background, so text that runs past it unclipped
    // has none there.
    if (!(have_box && (options & ETO_OPAQUE))) fill_rect(*d, cell, bk);
  }
  draw_run(*d, *f, left, baseline, text, n, adv.data(),
           have_box && (options & ETO_CLIPPED) ? &box : nullptr);
  return TRUE;
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
  // A negative count is refused here, because the cast to UINT below would make it a huge length.
  if (count < 0) return FALSE;
  // Recording is handled before ExtTextOut is reached, as that would pass true as the last
  // argument of meta_text, where this call passes false.
  if (Dc* d = get_dc(dc); d && recording(*d)) {
    if (count > 0 && !text) return FALSE;
    return meta_text(*d, x, y, 0, nullptr, text, count, nullptr, false), TRUE;
  }
  return ExtTextOut(dc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

int EnumFonts(HDC dc, LPCSTR face, OLDFONTENUMPROC proc, LPARAM data) {
  Dc* d = get_dc(dc);
  if (!d || !proc) return 0;
  return enumerate_fonts(*d, face, proc, data);
}

// Font files cannot add faces: the layer's faces are fixed so that every machine lays out
// the same. The calls answer as for a file that holds no fonts.
int AddFontResource(LPCSTR) { return 0; }
BOOL RemoveFontResource(LPCSTR) { return FALSE; }
