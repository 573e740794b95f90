// GDI's objects and device contexts as the layer keeps them. Every GDI handle (pens,
// brushes, fonts, bitmaps, regions, icons and device contexts) comes from one table, so a
// handle of one kind handed to a call for another simply fails.
#pragma once

#include "gdi/region_bands.h"

#include <w16/wingdi.h>

#include <cairo.h>

#include <array>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace w16::gdi {

struct Pen {
  int style = PS_SOLID;
  int width = 0;  // logical units; 0 and 1 are one device pixel
  COLORREF color = 0;
};

struct Brush {
  int style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  // BS_PATTERN: 8x8 pixels (0xRRGGBB), or for a monochrome pattern bits where 1 takes the
  // DC's background colour and 0 its text colour.
  bool mono_pattern = false;
  std::array<uint32_t, 64> pattern{};
};

struct Font {
  LOGFONT lf{};
  int stock = -1;  // the stock index of a system font, else -1
  uint32_t serial = next_serial();  // tells realised fonts apart when a handle is reused
  static uint32_t next_serial() {
    static uint32_t n = 0;
    return ++n;
  }
};

struct RealFont;

struct Bitmap {
  cairo_surface_t* surface = nullptr;  // RGB24, owned
  int width = 0, height = 0;
  int planes = 1, bits_pixel = 1;  // as created; 1/1 is monochrome
  HDC selected_in = 0;
  bool mono() const { return planes * bits_pixel == 1; }
  Bitmap() = default;
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  ~Bitmap() {
    if (surface) cairo_surface_destroy(surface);
  }
};

struct Icon {
  int width = 0, height = 0;
  std::vector<uint8_t> and_mask;  // one byte per pixel: 1 keeps the screen
  std::vector<uint32_t> xor_pixels;  // 0xRRGGBB, xored onto the screen
};

struct Palette {};

// A closed metafile: its bytes in the Windows metafile format, header first.
struct MetaBits {
  std::vector<uint8_t> bytes;
};

struct Dc;

enum class Kind : uint8_t { Pen, Brush, Font, Bitmap, Region, Icon, Palette, Dc, Metafile };

struct Object {
  Kind kind;
  bool stock = false;
  int refs = 0;  // selections and saved states that name it
  std::variant<Pen, Brush, Font, std::unique_ptr<Bitmap>, Region, Icon, Palette, std::unique_ptr<Dc>,
               MetaBits>
      v;
};

// What a device context draws on. Info contexts draw nothing; printer DCs (and printer
// information contexts) draw on the pages of their job; metafile DCs record.
enum class DcKind : uint8_t { Surface, Display, Memory, Info, Printer, Metafile };

struct PrinterState;
struct MetaRecorder;

struct DcAttrs {
  HPEN pen = 0;
  HBRUSH brush = 0;
  HFONT font = 0;
  HBITMAP bitmap = 0;
  COLORREF text_color = RGB(0, 0, 0);
  COLORREF bk_color = RGB(255, 255, 255);
  int bk_mode = OPAQUE;
  int rop2 = R2_COPYPEN;
  UINT text_align = 0;
  int poly_fill = ALTERNATE;
  int stretch_mode = BLACKONWHITE;
  int char_extra = 0;
  int break_extra = 0, break_count = 0;
  int map_mode = MM_TEXT;
  int wox = 0, woy = 0, wex = 1, wey = 1;
  int vox = 0, voy = 0, vex = 1, vey = 1;
  int brush_x = 0, brush_y = 0;
  int cur_x = 0, cur_y = 0;
  std::optional<Region> clip;  // device coordinates; none means no clip region
};

struct Dc {
  DcKind kind = DcKind::Info;
  HDC self = 0;
  cairo_surface_t* surface = nullptr;  // not owned
  int origin_x = 0, origin_y = 0;      // device (0,0) on the surface
  std::optional<Region> visible;       // surface coordinates
  DcAttrs a;
  std::vector<DcAttrs> saved;
  // The clip in surface coordinates: visible ∩ clip region ∩ the surface.
  bool clip_dirty = true;
  Region effective_clip;
  cairo_t* cr = nullptr;  // for text; its clip follows effective_clip
  bool cr_clip_dirty = true;
  // The font and colour the text context of a screen DC was last given, so that runs in one
  // font and colour set neither again (a new context starts unset).
  cairo_scaled_font_t* cr_font = nullptr;
  uint32_t cr_color = 0;
  bool cr_color_set = false;
  // The selected font as last realised at this DC's scale.
  std::shared_ptr<const RealFont> font_cache;
  uint32_t font_cache_serial = 0;
  int font_cache_h = 0, font_cache_w = 0;
  std::shared_ptr<PrinterState> printer;  // Printer kind only
  std::shared_ptr<MetaRecorder> meta;     // Metafile kind only
  ~Dc() {
    if (cr) cairo_destroy(cr);
  }
};

// The one table of GDI handles.
Object* object(HANDLE h);
template <typename T>
T* get(HANDLE h) {
  Object* o = object(h);
  return o ? std::get_if<T>(&o->v) : nullptr;
}
Bitmap* get_bitmap(HANDLE h);
Dc* get_dc(HANDLE h);
HANDLE add_object(Kind kind, decltype(Object::v) value);
void remove_object(HANDLE h);
void add_ref(HANDLE h);
void release(HANDLE h);
HGDIOBJ stock_object(int index);
// Enters a new DC in the table with its default attributes.
HDC adopt_dc(std::unique_ptr<Dc> dc);
// The 1x1 monochrome bitmap a new memory DC holds.
HBITMAP default_bitmap();

// A black bitmap; 0 for sizes out of range or an unknown format.
HBITMAP new_bitmap(int width, int height, int planes, int bits_pixel);

// The effective clip of a DC, recomputed when a clip or the target changed.
const Region& clip_of(Dc& dc);
void clip_changed(Dc& dc);

// Display colours: a COLORREF (palette index and palette-relative forms included) as a
// surface pixel 0xRRGGBB, and back.
uint32_t pixel_of(COLORREF c);
inline COLORREF colorref_of(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// The DC's target when it has pixels, else null.
bool target_is_mono(const Dc& dc);

}  // namespace w16::gdi
