// Device contexts: making and deleting them, their saved states, selection, the device
// capabilities, and the seam the window manager draws through.
#include "gdi/metafile.h"
#include "gdi/gdi_internal.h"
#include "gdi/gdi_objects.h"
#include "gdi/mapping.h"
#include "gdi/printer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace w16::gdi {

namespace {

DisplayMetrics g_display;
// Borrowed from the host: set_screen_surface takes no reference. While it is null, display DCs
// draw on g_own_screen, which is made on first use and owned here.
cairo_surface_t* g_screen = nullptr;
cairo_surface_t* g_own_screen = nullptr;

cairo_surface_t* screen_surface() {
  if (g_screen) return g_screen;
  if (!g_own_screen)
    g_own_screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, g_display.width, g_display.height);
  return g_own_screen;
}

// Overwrites the attributes without releasing what they held, so a DC already in use must go
// through release_attrs first. Each handle chosen here gains a reference, which release_attrs
// later gives back.
void set_defaults(Dc& d) {
  d.a = DcAttrs{};
  d.a.pen = stock_object(BLACK_PEN);
  d.a.brush = stock_object(WHITE_BRUSH);
  d.a.font = stock_object(SYSTEM_FONT);
  if (d.kind == DcKind::Memory) d.a.bitmap = default_bitmap();
  for (HANDLE h : {d.a.pen, d.a.brush, d.a.font, d.a.bitmap}) add_ref(h);
}

void release_attrs(const DcAttrs& a) {
  for (HANDLE h : {a.pen, a.brush, a.font, a.bitmap}) release(h);
}

// Each stored DcAttrs, current or saved, owns one reference to each of its four handles. Copying
// one therefore needs this call, and moving one does not.
void ref_attrs(const DcAttrs& a) {
  for (HANDLE h : {a.pen, a.brush, a.font, a.bitmap}) add_ref(h);
}

HDC new_dc(DcKind kind, cairo_surface_t* surface) {
  auto d = std::make_unique<Dc>();
  d->kind = kind;
  d->surface = surface;
  return adopt_dc(std::move(d));
}

}  // namespace

// Takes ownership of the Dc and finishes its setup. The raw pointer is read out first because d is
// empty after the move. If no handle can be had, it returns 0 before any reference is taken, so
// there is nothing to undo.
HDC adopt_dc(std::unique_ptr<Dc> d) {
  Dc* raw = d.get();
  DcKind kind = raw->kind;
  cairo_surface_t* surface = raw->surface;
  HDC h = add_object(Kind::Dc, std::move(d));
  if (!h) return 0;
  raw->self = h;
  // A display DC keeps the screen surface alive, should the host replace it meanwhile.
  if (kind == DcKind::Display && surface) cairo_surface_reference(surface);
  set_defaults(*raw);
  // A memory DC draws on its selected bitmap, so its surface can only be set once set_defaults has
  // chosen the default one.
  if (kind == DcKind::Memory) raw->surface = get_bitmap(raw->a.bitmap)->surface;
  return h;
}

namespace {

// Gives back what the DC holds before its handle goes: the print job, the references of each saved
// state and of the current one, and the mark on a selected bitmap, which would otherwise keep
// other memory DCs from selecting it.
void drop_dc(HDC h) {
  Dc* d = get_dc(h);
  if (!d) return;
  discard_print_job(*d);
  for (const DcAttrs& s : d->saved) release_attrs(s);
  release_attrs(d->a);
  if (Bitmap* b = get_bitmap(d->a.bitmap); b && b->selected_in == h) b->selected_in = 0;
  // Copied out because the Dc must not be read after remove_object. Only display DCs took a
  // surface reference in adopt_dc, so only they return one.
  cairo_surface_t* display = d->kind == DcKind::Display ? d->surface : nullptr;
  remove_object(h);
  if (display) cairo_surface_destroy(display);
}

bool is_display(LPCSTR driver, LPCSTR device) {
  auto eq = [](LPCSTR s, const char* w) { return s && strcasecmp(s, w) == 0; };
  // Case is ignored and a null string matches nothing. The device name counts only when the driver
  // is null.
  return eq(driver, "DISPLAY") || eq(driver, "DISPLAY.DRV") || (!driver && eq(device, "DISPLAY"));
}

}  // namespace

void set_display_metrics(const DisplayMetrics& metrics) {
  g_display = metrics;
  // The fallback screen has the old size, so it is dropped and screen_surface makes a new one when
  // next asked. Display DCs already open hold their own reference and keep the old surface.
  if (g_own_screen) {
    cairo_surface_destroy(g_own_screen);
    g_own_screen = nullptr;
  }
}

const DisplayMetrics& display_metrics() { return g_display; }

void set_screen_surface(cairo_surface_t* surface) { g_screen = surface; }

// The DC takes no reference to the surface, so the caller must keep it alive for as long as the DC
// may draw on it.
HDC create_surface_dc(cairo_surface_t* surface, POINT origin, HRGN visible) {
  if (!surface) return 0;
  HDC h = new_dc(DcKind::Surface, surface);
  retarget_surface_dc(h, surface, origin, visible);
  return h;
}

void retarget_surface_dc(HDC h, cairo_surface_t* surface, POINT origin, HRGN visible) {
  Dc* d = get_dc(h);
  if (!d || d->kind != DcKind::Surface || !surface) return;
  // A cairo context is tied to the surface it was made for, so it goes when the surface changes.
  // With the same surface it is kept, and only the origin and clip are renewed.
  if (d->surface != surface && d->cr) {
    cairo_destroy(d->cr);
    d->cr = nullptr;
  }
  d->surface = surface;
  d->origin_x = origin.x;
  d->origin_y = origin.y;
  // A handle that names no region leaves the visible region unset, and then the whole surface
  // counts as visible.
  d->visible.reset();
  if (Region* r = get<Region>(visible)) d->visible = *r;
  clip_changed(*d);
}

void reset_dc(HDC h) {
  Dc* d = get_dc(h);
  if (!d) return;
  for (const DcAttrs& s : d->saved) release_attrs(s);
  d->saved.clear();
  // The mark is cleared while d->a still names the bitmap, and the references are released before
  // set_defaults overwrites the handles. In the other order both would be lost.
  if (Bitmap* b = get_bitmap(d->a.bitmap); b && b->selected_in == h) b->selected_in = 0;
  release_attrs(d->a);
  set_defaults(*d);
  if (d->kind == DcKind::Memory) d->surface = get_bitmap(d->a.bitmap)->surface;
  clip_changed(*d);
}

// Refuses DCs of other kinds, which DeleteDC handles.
bool delete_surface_dc(HDC h) {
  Dc* d = get_dc(h);
  if (!d || d->kind != DcKind::Surface) return false;
  drop_dc(h);
  return true;
}

std::vector<RECT> region_rects(HRGN region) {
  std::vector<RECT> out;
  if (const Region* r = get<Region>(region))
    for (const Rect& rc : r->rects()) out.push_back(rc.to_rect());
  return out;
}

HRGN region_object(const Region& region) { return add_object(Kind::Region, region); }

Region region_of(HRGN region) {
  const Region* r = get<Region>(region);
  return r ? *r : Region();
}

HRGN region_from_rects(const std::vector<RECT>& rects) {
  Region r;
  // Overlapping rectangles merge in the union, and an empty list gives an empty region object, not
  // a null handle.
  for (const RECT& rc : rects) r = r | Region(Rect::from(rc));
  return add_object(Kind::Region, std::move(r));
}

// Must follow each change to the surface, origin, visible region or application clip. There are
// two flags because clip_of renews only the cached region and clears only the first; the cairo
// context's clip is tracked apart.
void clip_changed(Dc& d) {
  d.clip_dirty = true;
  d.cr_clip_dirty = true;
}

// Computes the clip in surface coordinates when it is stale and otherwise returns the cached one.
// The reference is to the cache itself, so its contents change at the next recomputation.
const Region& clip_of(Dc& d) {
  if (!d.clip_dirty) return d.effective_clip;
  d.clip_dirty = false;
  // These DCs have no pixels to show, so their clip is empty and visibility queries on them answer
  // no.
  if (!d.surface || d.kind == DcKind::Info || d.kind == DcKind::Metafile) {
    d.effective_clip = Region();
    return d.effective_clip;
  }
  Region r(d.kind == DcKind::Printer
               ? printer_clip_base(d)
               : Rect{0, 0, cairo_image_surface_get_width(d.surface), cairo_image_surface_get_height(d.surface)});
  if (d.visible) r = r & *d.visible;
  if (d.a.clip) {
    // The application's clip is in device coordinates while the other regions are in surface
    // coordinates. A copy is shifted, so the stored clip stays put: with origin_x 10, a clip from
    // 0 to 50 covers 10 to 60 on the surface.
    Region c = *d.a.clip;
    c.offset(d.origin_x, d.origin_y);
    r = r & c;
  }
  d.effective_clip = std::move(r);
  return d.effective_clip;
}

// A memory DC is as deep as its selected bitmap; the other kinds follow the display setting.
bool target_is_mono(const Dc& d) {
  if (d.kind == DcKind::Memory) {
    Bitmap* b = get_bitmap(d.a.bitmap);
    return b && b->mono();
  }
  return g_display.monochrome;
}

Rect to_dev_rect(const DcAttrs& a, int left, int top, int right, int bottom) {
  Rect r{to_dev_x(a, left), to_dev_y(a, top), to_dev_x(a, right), to_dev_y(a, bottom)};
  // A mapping with a flipped axis swaps the edges, and callers build regions from this rectangle,
  // so left and top must be the smaller values.
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

}  // namespace w16::gdi

using namespace w16::gdi;

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR port, const void* init) {
  if (is_printer_driver(driver))
    return create_printer_dc(device, port, static_cast<const DEVMODE*>(init), false);
  if (!is_display(driver, device)) return 0;
  return new_dc(DcKind::Display, screen_surface());
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR port, const void* init) {
  if (is_printer_driver(driver))
    return create_printer_dc(device, port, static_cast<const DEVMODE*>(init), true);
  if (!is_display(driver, device)) return 0;
  // With no surface the DC answers queries but has nothing to draw on.
  return new_dc(DcKind::Info, nullptr);
}

HDC CreateCompatibleDC(HDC dc) {
  // A null DC is accepted. A given one is only checked: the new DC starts with the default bitmap
  // and default attributes, whatever the other has selected.
  if (dc && !get_dc(dc)) return 0;
  return new_dc(DcKind::Memory, nullptr);
}

BOOL DeleteDC(HDC dc) {
  Dc* d = get_dc(dc);
  if (!d) return FALSE;
  drop_dc(dc);
  return TRUE;
}

int SaveDC(HDC dc) {
  Dc* d = get_dc(dc);
  if (!d) return 0;
  if (recording(*d)) meta_record(*d, META_SAVEDC, {});
  d->saved.push_back(d->a);
  // The saved copy needs references of its own, or selecting another object could free one that
  // RestoreDC brings back. The returned level counts from 1 and can be passed to RestoreDC.
  ref_attrs(d->a);
  return int(d->saved.size());
}

BOOL RestoreDC(HDC dc, int which) {
  Dc* d = get_dc(dc);
  if (!d) return FALSE;
  if (recording(*d)) meta_record(*d, META_RESTOREDC, {which});
  int n = int(d->saved.size());
  // A positive value names a level from SaveDC, a negative one counts back from the latest. With
  // three saved states, 3 and -1 both give index 2, and 1 and -3 both give index 0.
  int index = which < 0 ? n + which : which - 1;
  if (which == 0 || index < 0 || index >= n) return FALSE;
  HBITMAP old_bitmap = d->a.bitmap;
  release_attrs(d->a);
  // The move hands over the references the saved state owned, so none are added. The loop then
  // releases only the later states, and the resize drops the restored entry along with them.
  d->a = std::move(d->saved[size_t(index)]);
  for (int i = n - 1; i > index; --i) release_attrs(d->saved[size_t(i)]);
  d->saved.resize(size_t(index));
  // The restored bitmap brings its own surface, so the selection marks, the surface pointer and
  // the cairo context must all follow it.
  if (d->kind == DcKind::Memory && d->a.bitmap != old_bitmap) {
    if (Bitmap* b = get_bitmap(old_bitmap); b && b->selected_in == dc) b->selected_in = 0;
    Bitmap* nb = get_bitmap(d->a.bitmap);
    // Stock bitmaps can be in several memory DCs at once, so they are not marked as belonging to
    // one.
    if (!object(d->a.bitmap)->stock) nb->selected_in = dc;
    d->surface = nb->surface;
    if (d->cr) {
      cairo_destroy(d->cr);
      d->cr = nullptr;
    }
  }
  clip_changed(*d);
  return TRUE;
}

// Printers answer for themselves and a metafile knows only its technology. The remaining kinds,
// memory DCs among them, report the display's metrics.
int GetDeviceCaps(HDC dc, int index) {
  Dc* d = get_dc(dc);
  if (!d) return 0;
  if (d->kind == DcKind::Printer) return printer_device_caps(*d, index);
  if (d->kind == DcKind::Metafile) return index == TECHNOLOGY ? DT_METAFILE : 0;
  const DisplayMetrics& m = g_display;
  switch (index) {
    case DRIVERVERSION: return 0x030A;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Pixels over dots per inch gives inches, and 25.4 turns them into millimetres: 640 pixels at
    // 96 dpi give 169.
    case HORZSIZE: return int(std::lround(m.width * 25.4 / m.dpi_x));
    case VERTSIZE: return int(std::lround(m.height * 25.4 / m.dpi_y));
    case HORZRES: return m.width;
    case VERTRES: return m.height;
    case BITSPIXEL: return m.monochrome ? 1 : 24;
    case PLANES: return 1;
    case NUMBRUSHES: return -1;
    case NUMPENS: return m.monochrome ? 10 : 100;
    case NUMMARKERS: return 0;
    case NUMFONTS: return 0;
    case NUMCOLORS: return m.monochrome ? 2 : 20;
    case PDEVICESIZE: return 32;
    case CURVECAPS:
      return CC_CIRCLES | CC_PIE | CC_CHORD | CC_ELLIPSES | CC_WIDE | CC_STYLED | CC_WIDESTYLED |
             CC_INTERIORS | CC_ROUNDRECT;
    case LINECAPS:
      return LC_POLYLINE | LC_MARKER | LC_POLYMARKER | LC_WIDE | LC_STYLED | LC_WIDESTYLED |
             LC_INTERIORS;
    case POLYGONALCAPS:
      return PC_POLYGON | PC_RECTANGLE | PC_WINDPOLYGON | PC_SCANLINE | PC_WIDE | PC_STYLED |
             PC_WIDESTYLED | PC_INTERIORS;
    case TEXTCAPS:
      return TC_OP_CHARACTER | TC_OP_STROKE | TC_CP_STROKE | TC_SA_DOUBLE | TC_SA_INTEGER |
             TC_SA_CONTIN | TC_EA_DOUBLE | TC_IA_ABLE | TC_UA_ABLE | TC_SO_ABLE | TC_RA_ABLE;
    case CLIPCAPS: return CP_REGION;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
             RC_STRETCHBLT | RC_STRETCHDIB;
    // The axis with the finer resolution gets 36 and the other proportionally more: at 96 by 48
    // dpi, ASPECTX is 36 and ASPECTY 72.
    case ASPECTX: return int(std::lround(36.0 * std::max(m.dpi_x, m.dpi_y) / m.dpi_x));
    case ASPECTY: return int(std::lround(36.0 * std::max(m.dpi_x, m.dpi_y) / m.dpi_y));
    case ASPECTXY: {
      // The diagonal is taken from the unrounded sides, so rounding happens once: 36 and 72 give
      // 80.
      double ax = 36.0 * std::max(m.dpi_x, m.dpi_y) / m.dpi_x;
      double ay = 36.0 * std::max(m.dpi_x, m.dpi_y) / m.dpi_y;
      return int(std::lround(std::sqrt(ax * ax + ay * ay)));
    }
    case LOGPIXELSX: return m.dpi_x;
    case LOGPIXELSY: return m.dpi_y;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 20;
    case COLORRES: return m.monochrome ? 1 : 24;
    default: return 0;
  }
}

namespace {

HGDIOBJ swap_handle(HANDLE& slot, HGDIOBJ h) {
  HGDIOBJ old = slot;
  // The new reference comes before the release, so selecting the object already in the slot cannot
  // free it in between.
  add_ref(h);
  release(old);
  slot = h;
  return old;
}

}  // namespace

HGDIOBJ SelectObject(HDC dc, HGDIOBJ h) {
  Dc* d = get_dc(dc);
  Object* o = object(h);
  if (!d || !o) return 0;
  // A metafile DC records the selection and has no previous object to answer.
  if (recording(*d)) return o->kind == Kind::Region ? HGDIOBJ(SelectClipRgn(dc, h)) : HGDIOBJ(meta_select(*d, h) ? 1 : 0);
  switch (o->kind) {
    case Kind::Pen: return swap_handle(d->a.pen, h);
    case Kind::Brush: return swap_handle(d->a.brush, h);
    case Kind::Font: return swap_handle(d->a.font, h);
    // A region is copied into the clip and not held, so the answer is the kind of the resulting
    // clip, not a previous handle.
    case Kind::Region: return HGDIOBJ(SelectClipRgn(dc, h));
    case Kind::Bitmap: {
      if (d->kind != DcKind::Memory) return 0;
      Bitmap* b = get_bitmap(h);
      if (h == d->a.bitmap) return h;
      // A bitmap other than a stock one can be in one memory DC at a time; a second DC is refused
      // before anything has changed.
      if (!o->stock && b->selected_in && b->selected_in != dc) return 0;
      if (Bitmap* old = get_bitmap(d->a.bitmap); old && old->selected_in == dc) old->selected_in = 0;
      if (!o->stock) b->selected_in = dc;
      d->surface = b->surface;
      if (d->cr) {
        cairo_destroy(d->cr);
        d->cr = nullptr;
      }
      // The size of the bitmap bounds the clip, so the cached region no longer holds.
      clip_changed(*d);
      return swap_handle(d->a.bitmap, h);
    }
    default: return 0;
  }
}
