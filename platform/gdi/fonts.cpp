#include "gdi/fonts.h"

#include "gdi/mapping.h"
#include "kernel/codepage.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <strings.h>
#include <tuple>
#include <vector>

namespace w16::gdi {

namespace {

// The faces the layer knows. `host` is the installed family drawn for it; `screen` the
// face a display DC reports for it when the face itself is a printer's.
struct FaceEntry {
  const char* name;
  const char* host;
  bool italic;
  BYTE pitch_family;
  int type;  // RASTER_FONTTYPE, TRUETYPE_FONTTYPE, DEVICE_FONTTYPE, 0 for vector
  BYTE charset;
  const char* screen;
  std::array<int, 6> raster_heights;  // cell heights of a raster face, 0-terminated
};

constexpr BYTE kVarSwiss = VARIABLE_PITCH | FF_SWISS;
constexpr BYTE kVarRoman = VARIABLE_PITCH | FF_ROMAN;
constexpr BYTE kFixModern = FIXED_PITCH | FF_MODERN;

const FaceEntry kFaces[] = {
    {"System", "Liberation Sans", false, kVarSwiss, RASTER_FONTTYPE, ANSI_CHARSET, nullptr, {16}},
    {"Fixedsys", "Liberation Mono", false, kFixModern, RASTER_FONTTYPE, ANSI_CHARSET, nullptr, {16}},
    {"Terminal", "Liberation Mono", false, kFixModern, RASTER_FONTTYPE, OEM_CHARSET, nullptr, {12, 16}},
    {"MS Sans Serif", "Liberation Sans", false, kVarSwiss, RASTER_FONTTYPE, ANSI_CHARSET, nullptr,
     {13, 16, 20, 24, 29, 37}},
    {"MS Serif", "Liberation Serif", false, kVarRoman, RASTER_FONTTYPE, ANSI_CHARSET, nullptr,
     {13, 16, 19, 21, 27, 35}},
    {"Courier", "Liberation Mono", false, kFixModern, RASTER_FONTTYPE, ANSI_CHARSET, nullptr, {13, 16, 20}},
    {"Small Fonts", "Liberation Sans", false, kVarSwiss, RASTER_FONTTYPE, ANSI_CHARSET, nullptr,
     {3, 5, 6, 8, 10, 11}},
    {"Arial", "Liberation Sans", false, kVarSwiss, TRUETYPE_FONTTYPE, ANSI_CHARSET, nullptr, {}},
    {"Times New Roman", "Liberation Serif", false, kVarRoman, TRUETYPE_FONTTYPE, ANSI_CHARSET, nullptr, {}},
    {"Courier New", "Liberation Mono", false, kFixModern, TRUETYPE_FONTTYPE, ANSI_CHARSET, nullptr, {}},
    {"Symbol", "DejaVu Sans", false, VARIABLE_PITCH | FF_DECORATIVE, TRUETYPE_FONTTYPE, SYMBOL_CHARSET,
     nullptr, {}},
    {"Wingdings", "DejaVu Sans", false, VARIABLE_PITCH | FF_DECORATIVE, TRUETYPE_FONTTYPE,
     SYMBOL_CHARSET, nullptr, {}},
    {"Roman", "DejaVu Serif", false, kVarRoman, 0, ANSI_CHARSET, nullptr, {}},
    {"Script", "DejaVu Serif", true, VARIABLE_PITCH | FF_SCRIPT, 0, ANSI_CHARSET, nullptr, {}},
    {"Modern", "DejaVu Sans", false, VARIABLE_PITCH | FF_MODERN, 0, ANSI_CHARSET, nullptr, {}},
    // Printer faces: on the display they are drawn with the matching TrueType face.
    {"Tarvex", "Liberation Serif", false, kVarRoman, DEVICE_FONTTYPE, ANSI_CHARSET, "Times New Roman", {}},
    {"Pollum", "Liberation Sans", false, kVarSwiss, DEVICE_FONTTYPE, ANSI_CHARSET, "Arial", {}},
    {"Gresk", "Liberation Mono", false, kFixModern, DEVICE_FONTTYPE, ANSI_CHARSET, "Courier New", {}},
    {"Tarvex Hol Cond", "DejaVu Serif Condensed", false, VARIABLE_PITCH | FF_DECORATIVE,
     DEVICE_FONTTYPE, ANSI_CHARSET, "Times New Roman", {}},
    {"Quellan", "DejaVu Serif", true, VARIABLE_PITCH | FF_SCRIPT, DEVICE_FONTTYPE, ANSI_CHARSET,
     "Script", {}},
    {"Hoskel", "Liberation Serif", false, kVarRoman, DEVICE_FONTTYPE, ANSI_CHARSET, "Times New Roman", {}},
};

// Older names of the display faces.
struct Alias {
  const char* name;
  const char* face;
};
const Alias kAliases[] = {
    {"Helv", "MS Sans Serif"},       {"Tms Rmn", "MS Serif"},  {"Helvetica", "Arial"},
    {"Times", "Times New Roman"},    {"Swiss", "Arial"},       {"Dutch", "Times New Roman"},
    {"Line Draw", "Terminal"},
};

const FaceEntry* find_face(const char* name) {
  for (const Alias& a : kAliases)
    if (strcasecmp(a.name, name) == 0) name = a.face;
  for (const FaceEntry& f : kFaces)
    if (strcasecmp(f.name, name) == 0) return &f;
  return nullptr;
}

// The scalable face a printer draws for one of the screen's raster faces.
const FaceEntry& printer_face(const FaceEntry& f) {
  if (f.type != RASTER_FONTTYPE) return f;
  if ((f.pitch_family & 3) == FIXED_PITCH) return *find_face("Courier New");
  if ((f.pitch_family & 0xF0) == FF_ROMAN) return *find_face("Times New Roman");
  return *find_face("Arial");
}

const FaceEntry& face_for(const LOGFONT& lf, bool printer) {
  char name[LF_FACESIZE + 1] = {};
  std::memcpy(name, lf.lfFaceName, LF_FACESIZE);
  if (const FaceEntry* f = name[0] ? find_face(name) : nullptr) {
    if (printer) return printer_face(*f);
    if (f->type == DEVICE_FONTTYPE) return *find_face(f->screen);
    return *f;
  }
  if (printer && !name[0] && (lf.lfPitchAndFamily & 0xF3) == 0) return *find_face("Arial");
  int family = lf.lfPitchAndFamily & 0xF0;
  bool fixed = (lf.lfPitchAndFamily & 3) == FIXED_PITCH;
  if (!name[0] && family == FF_DONTCARE && !fixed) return *find_face("System");
  if (fixed || family == FF_MODERN) return *find_face("Courier New");
  switch (family) {
    case FF_ROMAN: return *find_face("Times New Roman");
    case FF_SCRIPT: return *find_face("Script");
    default: return *find_face("Arial");
  }
}

// Fixed metrics of the stock fonts (device pixels).
struct StockMetrics {
  int index;
  const char* face;
  int weight;
  int em, height, ascent, ave, max;
  BYTE pitch_family;
  BYTE charset;
};
const StockMetrics kStock[] = {
    {SYSTEM_FONT, "System", FW_BOLD, 13, 16, 13, 7, 14, kVarSwiss, ANSI_CHARSET},
    {DEVICE_DEFAULT_FONT, "System", FW_BOLD, 13, 16, 13, 7, 14, kVarSwiss, ANSI_CHARSET},
    {SYSTEM_FIXED_FONT, "Fixedsys", FW_NORMAL, 13, 16, 13, 8, 8, kFixModern, ANSI_CHARSET},
    {OEM_FIXED_FONT, "Terminal", FW_NORMAL, 13, 16, 13, 8, 8, kFixModern, OEM_CHARSET},
    {ANSI_FIXED_FONT, "Courier", FW_NORMAL, 11, 13, 11, 7, 7, kFixModern, ANSI_CHARSET},
    {ANSI_VAR_FONT, "MS Sans Serif", FW_NORMAL, 11, 13, 11, 6, 11, kVarSwiss, ANSI_CHARSET},
};

const StockMetrics* stock_metrics(int index) {
  for (const StockMetrics& s : kStock)
    if (s.index == index) return &s;
  return nullptr;
}

// The Symbol face's letters are Greek.
char32_t symbol_char(uint8_t c) {
  static const char32_t upper[26] = {0x391, 0x392, 0x3A7, 0x394, 0x395, 0x3A6, 0x393, 0x397, 0x399,
                                     0x3D1, 0x39A, 0x39B, 0x39C, 0x39D, 0x39F, 0x3A0, 0x398, 0x3A1,
                                     0x3A3, 0x3A4, 0x3A5, 0x3C2, 0x3A9, 0x39E, 0x3A8, 0x396};
  static const char32_t lower[26] = {0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3C6, 0x3B3, 0x3B7, 0x3B9,
                                     0x3D5, 0x3BA, 0x3BB, 0x3BC, 0x3BD, 0x3BF, 0x3C0, 0x3B8, 0x3C1,
                                     0x3C3, 0x3C4, 0x3C5, 0x3D6, 0x3C9, 0x3BE, 0x3C8, 0x3B6};
  if (c >= 'A' && c <= 'Z') return upper[c - 'A'];
  if (c >= 'a' && c <= 'z') return lower[c - 'a'];
  return cp::ansi_to_unicode(c);
}

cairo_font_face_t* host_face(const char* family, int weight, bool italic) {
  static std::map<std::tuple<std::string, int, bool>, cairo_font_face_t*> faces;
  bool bold = weight >= 600;
  auto key = std::make_tuple(std::string(family), bold ? 700 : 400, italic);
  if (auto it = faces.find(key); it != faces.end()) return it->second;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_ANTIALIAS, FcFalse);
  FcPatternAddBool(pat, FC_EMBEDDED_BITMAP, FcFalse);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match ? match : FcPatternCreate());
  if (match) FcPatternDestroy(match);
  faces[key] = face;
  return face;
}

int scale_units(long units, int em, int upem) {
  return int(std::lround(double(units) * em / upem));
}

std::shared_ptr<RealFont> build(const LOGFONT& lf, int stock, int dev_height, int dev_width,
                                bool printer) {
  auto f = std::make_shared<RealFont>();
  const StockMetrics* sm = stock >= 0 ? stock_metrics(stock) : nullptr;
  const FaceEntry& fe = sm ? *find_face(sm->face) : face_for(lf, printer);
  int weight = sm ? sm->weight : (lf.lfWeight ? lf.lfWeight : FW_NORMAL);
  bool italic = !sm && (lf.lfItalic || fe.italic);
  cairo_font_face_t* face = host_face(fe.host, weight, italic);

  // The em size: a negative height is the character height, a positive one the cell.
  cairo_matrix_t unit, ctm;
  cairo_matrix_init_scale(&unit, 100, 100);
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* opts = cairo_font_options_create();
  cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  cairo_scaled_font_t* probe = cairo_scaled_font_create(face, &unit, &ctm, opts);
  FT_Face ft = cairo_ft_scaled_font_lock_face(probe);
  int upem = ft && ft->units_per_EM ? ft->units_per_EM : 2048;
  long win_ascent = upem * 9 / 10, win_descent = upem / 5, line_gap = 0, avg = upem / 2;
  long hhea_asc = win_ascent, hhea_desc = win_descent;
  if (ft) {
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2))) {
      win_ascent = os2->usWinAscent;
      win_descent = os2->usWinDescent;
      avg = os2->xAvgCharWidth;
    }
    if (auto* hh = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA))) {
      line_gap = hh->Line_Gap;
      hhea_asc = hh->Ascender;
      hhea_desc = -hh->Descender;
    }
  }
  int em;
  int cell = 0;  // a cell height the font must have exactly, when one was asked for
  if (sm) {
    em = sm->em;
  } else {
    int h = dev_height;
    if (h == 0) h = 16;
    em = h < 0 ? -h : int(std::lround(double(h) * upem / double(win_ascent + win_descent)));
    if (h > 0) cell = h;
    // A raster face comes in its own sizes: the largest cell not above the request.
    if (fe.type == RASTER_FONTTYPE && fe.raster_heights[0]) {
      int want = h < 0 ? scale_units(win_ascent + win_descent, em, upem) : h;
      int pick = fe.raster_heights[0];
      for (int rh : fe.raster_heights)
        if (rh && rh <= want) pick = rh;
      em = int(std::lround(double(pick) * upem / double(win_ascent + win_descent)));
      cell = pick;
    }
  }
  em = std::clamp(em, 1, 2000);
  int natural_ave = std::max(1, scale_units(avg, em, upem));
  double x_scale = (!sm && dev_width > 0) ? double(dev_width) / natural_ave : 1.0;
  BYTE charset = sm ? sm->charset : fe.charset;

  // Glyphs and advances from the font's own units, so they do not depend on hinting.
  for (int c = 0; c < 256; ++c) {
    char32_t u = charset == OEM_CHARSET ? cp::oem_to_unicode(uint8_t(c))
                 : charset == SYMBOL_CHARSET ? symbol_char(uint8_t(c))
                                             : cp::ansi_to_unicode(uint8_t(c));
    unsigned long gi = ft ? FT_Get_Char_Index(ft, u) : 0;
    FT_Fixed adv = 0;
    if (ft) FT_Get_Advance(ft, FT_UInt(gi), FT_LOAD_NO_SCALE, &adv);
    f->glyphs[size_t(c)] = gi;
    f->widths[size_t(c)] = int16_t(std::lround(double(adv) * em * x_scale / upem));
  }
  cairo_ft_scaled_font_unlock_face(probe);
  cairo_scaled_font_destroy(probe);

  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, em * x_scale, em);
  f->scaled = cairo_scaled_font_create(face, &m, &ctm, opts);
  cairo_font_options_destroy(opts);

  TEXTMETRIC& tm = f->tm;
  if (sm) {
    tm.tmHeight = int16_t(sm->height);
    tm.tmAscent = int16_t(sm->ascent);
    tm.tmDescent = int16_t(sm->height - sm->ascent);
    tm.tmInternalLeading = int16_t(sm->height - sm->em);
    tm.tmExternalLeading = 0;
    tm.tmAveCharWidth = int16_t(sm->ave);
    tm.tmMaxCharWidth = int16_t(sm->max);
    if ((sm->pitch_family & 3) == FIXED_PITCH) f->widths.fill(int16_t(sm->ave));
  } else {
    int asc = scale_units(win_ascent, em, upem), desc = scale_units(win_descent, em, upem);
    if (cell > 0 && cell > asc) desc = cell - asc;
    tm.tmHeight = int16_t(asc + desc);
    tm.tmAscent = int16_t(asc);
    tm.tmDescent = int16_t(desc);
    tm.tmInternalLeading = int16_t(std::max(0, asc + desc - em));
    long ext = line_gap - ((win_ascent + win_descent) - (hhea_asc + hhea_desc));
    tm.tmExternalLeading = int16_t(std::max(0, scale_units(ext, em, upem)));
    tm.tmAveCharWidth = int16_t(std::lround(natural_ave * x_scale));
    int mx = 0;
    for (int c = 32; c < 256; ++c) mx = std::max(mx, int(f->widths[size_t(c)]));
    tm.tmMaxCharWidth = int16_t(mx);
  }
  tm.tmWeight = int16_t(weight);
  tm.tmItalic = BYTE(italic ? 1 : 0);
  tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  tm.tmFirstChar = 32;
  tm.tmLastChar = 255;
  tm.tmDefaultChar = 128;
  tm.tmBreakChar = 32;
  BYTE pf = sm ? sm->pitch_family : fe.pitch_family;
  // In tmPitchAndFamily the low bit set means variable pitch.
  tm.tmPitchAndFamily = BYTE((pf & 0xF0) | ((pf & 3) == FIXED_PITCH ? 0 : TMPF_FIXED_PITCH));
  if (!sm && fe.type == TRUETYPE_FONTTYPE) tm.tmPitchAndFamily |= TMPF_TRUETYPE | TMPF_VECTOR;
  if (!sm && fe.type == 0) tm.tmPitchAndFamily |= TMPF_VECTOR;
  tm.tmCharSet = charset;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  // Control characters take the width of the default character.
  for (int c = 0; c < 32; ++c) f->widths[size_t(c)] = f->widths[128] ? f->widths[128] : f->widths[32];

  f->face = fe.name;
  f->em = em;
  f->font_type = sm ? RASTER_FONTTYPE : fe.type;
  f->underline_thickness = std::max(1, em / 14);
  f->underline_pos = std::max(1, tm.tmDescent / 2);
  f->strike_pos = std::max(1, tm.tmAscent / 3);
  return f;
}

struct Key {
  LOGFONT lf;
  int stock, h, w;
  bool printer;
  bool operator<(const Key& o) const {
    if (int c = std::memcmp(&lf, &o.lf, sizeof lf)) return c < 0;
    return std::tie(stock, h, w, printer) < std::tie(o.stock, o.h, o.w, o.printer);
  }
};

std::map<Key, std::shared_ptr<RealFont>>& cache() {
  static std::map<Key, std::shared_ptr<RealFont>> c;
  return c;
}

}  // namespace

RealFont::~RealFont() {
  if (scaled) cairo_scaled_font_destroy(scaled);
}

LOGFONT stock_logfont(int index) {
  LOGFONT lf{};
  const StockMetrics* s = stock_metrics(index);
  if (!s) return lf;
  lf.lfHeight = int16_t(s->height);
  lf.lfWidth = int16_t(s->ave);
  lf.lfWeight = int16_t(s->weight);
  lf.lfCharSet = s->charset;
  lf.lfPitchAndFamily = s->pitch_family;
  std::strncpy(lf.lfFaceName, s->face, LF_FACESIZE - 1);
  return lf;
}

std::shared_ptr<const RealFont> realize_logfont(const LOGFONT& lf, int stock, int h, int w,
                                                bool printer) {
  Key key{lf, stock, stock >= 0 ? 0 : h, stock >= 0 ? 0 : w, printer && stock < 0};
  auto& c = cache();
  if (auto it = c.find(key); it != c.end()) return it->second;
  if (c.size() >= 512) c.clear();
  auto f = build(lf, stock, h, w, key.printer);
  c[key] = f;
  return f;
}

const std::shared_ptr<const RealFont>& realize_font(Dc& dc) {
  const Font* font = get<Font>(dc.a.font);
  static const Font system = [] {
    Font f;
    f.lf = stock_logfont(SYSTEM_FONT);
    f.stock = SYSTEM_FONT;
    return f;
  }();
  if (!font) font = &system;
  int stock = font->stock;
  // A plain request for the System face at its own size is the system font itself.
  const LOGFONT& lf = font->lf;
  if (stock < 0 && strncasecmp(lf.lfFaceName, "System", LF_FACESIZE) == 0 && (lf.lfHeight == 0 || lf.lfHeight == 16) &&
      (lf.lfWidth == 0 || lf.lfWidth == 7) && (lf.lfWeight == 0 || lf.lfWeight == FW_BOLD) &&
      !lf.lfItalic && !lf.lfUnderline && !lf.lfStrikeOut)
    stock = SYSTEM_FONT;
  int h = font->lf.lfHeight, w = font->lf.lfWidth;
  int dh = h < 0 ? -dev_len_y(dc.a, h) : dev_len_y(dc.a, h);
  int dw = dev_len_x(dc.a, w);
  if (dc.font_cache && dc.font_cache_serial == font->serial && dc.font_cache_h == dh && dc.font_cache_w == dw)
    return dc.font_cache;
  dc.font_cache = realize_logfont(font->lf, stock, dh, dw, dc.kind == DcKind::Printer);
  dc.font_cache_serial = font->serial;
  dc.font_cache_h = dh;
  dc.font_cache_w = dw;
  return dc.font_cache;
}

void advances(const Dc& dc, const RealFont& f, const char* text, int count, int* out) {
  int extra = dev_len_x(dc.a, dc.a.char_extra) * (dc.a.char_extra < 0 ? -1 : 1);
  // Justification spreads the break extra over the break characters, the remainder first.
  int breaks = dc.a.break_count, total = dev_len_x(dc.a, dc.a.break_extra), seen = 0;
  for (int i = 0; i < count; ++i) {
    uint8_t c = uint8_t(text[i]);
    int a = f.widths[c] + extra;
    if (breaks > 0 && c == f.tm.tmBreakChar && seen < breaks) {
      a += total / breaks + (seen < total % breaks ? 1 : 0);
      ++seen;
    }
    out[i] = a;
  }
}

TEXTMETRIC logical_metrics(const DcAttrs& a, TEXTMETRIC tm) {
  // TEXTMETRIC is packed: its fields are read and written by value.
  tm.tmHeight = int16_t(log_len_y(a, tm.tmHeight));
  tm.tmAscent = int16_t(log_len_y(a, tm.tmAscent));
  tm.tmDescent = int16_t(log_len_y(a, tm.tmDescent));
  tm.tmInternalLeading = int16_t(log_len_y(a, tm.tmInternalLeading));
  tm.tmExternalLeading = int16_t(log_len_y(a, tm.tmExternalLeading));
  tm.tmAveCharWidth = int16_t(log_len_x(a, tm.tmAveCharWidth));
  tm.tmMaxCharWidth = int16_t(log_len_x(a, tm.tmMaxCharWidth));
  tm.tmOverhang = int16_t(log_len_x(a, tm.tmOverhang));
  return tm;
}

int enumerate_fonts(Dc& dc, const char* face, OLDFONTENUMPROC proc, LPARAM data) {
  int result = 1;
  for (const FaceEntry& fe : kFaces) {
    // The display has no device fonts; a printer has no raster fonts.
    bool printer = dc.kind == DcKind::Printer;
    if (fe.type == (printer ? RASTER_FONTTYPE : DEVICE_FONTTYPE)) continue;
    if (face && strcasecmp(face, fe.name) != 0) continue;
    std::vector<int> heights;
    for (int h : fe.raster_heights)
      if (h) heights.push_back(h);
    if (heights.empty()) heights.push_back(16);
    if (!face) heights.resize(1);
    for (int h : heights) {
      LOGFONT lf{};
      lf.lfHeight = int16_t(h);
      lf.lfWeight = FW_NORMAL;
      lf.lfCharSet = fe.charset;
      lf.lfPitchAndFamily = fe.pitch_family;
      std::strncpy(lf.lfFaceName, fe.name, LF_FACESIZE - 1);
      auto f = realize_logfont(lf, -1, h, 0, printer);
      TEXTMETRIC tm = f->tm;
      lf.lfHeight = int16_t(log_len_y(dc.a, tm.tmHeight));
      lf.lfWidth = int16_t(log_len_x(dc.a, tm.tmAveCharWidth));
      bool scalable = fe.type != RASTER_FONTTYPE;
      lf.lfOutPrecision = scalable ? OUT_STROKE_PRECIS : OUT_STRING_PRECIS;
      lf.lfClipPrecision = scalable ? CLIP_STROKE_PRECIS : CLIP_STROKE_PRECIS;
      lf.lfQuality = DRAFT_QUALITY;
      tm = logical_metrics(dc.a, tm);
      result = proc(&lf, &tm, fe.type, data);
      if (result == 0) return 0;
    }
  }
  return result;
}

int text_width(const Dc& dc, const RealFont& f, const char* text, int count) {
  int extra = dev_len_x(dc.a, dc.a.char_extra) * (dc.a.char_extra < 0 ? -1 : 1);
  if (dc.a.break_count == 0) {
    int w = 0;
    for (int i = 0; i < count; ++i) w += f.widths[uint8_t(text[i])] + extra;
    return w;
  }
  std::vector<int> a(size_t(std::max(count, 0)));
  advances(dc, f, text, count, a.data());
  int w = 0;
  for (int v : a) w += v;
  return w;
}

}  // namespace w16::gdi
