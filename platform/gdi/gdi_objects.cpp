// The GDI handle table, the stock objects, and the calls common to every object.
#include "gdi/gdi_objects.h"
#include "gdi/metafile.h"

#include "gdi/fonts.h"
#include "gdi/gdi_internal.h"
#include "kernel/handle_table.h"

#include <cstring>

namespace w16::gdi {

namespace {

struct Table {
  HandleTable<Object> objects;
  std::array<HGDIOBJ, 17> stock{};
  HBITMAP default_bitmap = 0;
  Table();
};

Table& table() {
  static Table t;
  return t;
}

HANDLE add_stock(HandleTable<Object>& objects, Kind kind, decltype(Object::v) value) {
  auto o = std::make_unique<Object>(Object{kind, true, 0, std::move(value)});
  return objects.add(std::move(o));
}

Table::Table() {
  auto brush = [&](int style, COLORREF c) {
    Brush b;
    b.style = style;
    b.color = c;
    return add_stock(objects, Kind::Brush, b);
  };
  stock[WHITE_BRUSH] = brush(BS_SOLID, RGB(255, 255, 255));
  stock[LTGRAY_BRUSH] = brush(BS_SOLID, RGB(192, 192, 192));
  stock[GRAY_BRUSH] = brush(BS_SOLID, RGB(128, 128, 128));
  stock[DKGRAY_BRUSH] = brush(BS_SOLID, RGB(64, 64, 64));
  stock[BLACK_BRUSH] = brush(BS_SOLID, RGB(0, 0, 0));
  stock[NULL_BRUSH] = brush(BS_NULL, 0);
  stock[WHITE_PEN] = add_stock(objects, Kind::Pen, Pen{PS_SOLID, 0, RGB(255, 255, 255)});
  stock[BLACK_PEN] = add_stock(objects, Kind::Pen, Pen{PS_SOLID, 0, RGB(0, 0, 0)});
  stock[NULL_PEN] = add_stock(objects, Kind::Pen, Pen{PS_NULL, 0, 0});
  for (int i : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT,
                SYSTEM_FIXED_FONT})
  {
    Font f;
    f.lf = stock_logfont(i);
    f.stock = i;
    stock[i] = add_stock(objects, Kind::Font, f);
  }
  // Colours are never palette-mapped; the default palette is only a valid stock handle.
  stock[DEFAULT_PALETTE] = add_stock(objects, Kind::Palette, Palette{});
  auto bm = std::make_unique<Bitmap>();
  bm->width = bm->height = 1;
  bm->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  default_bitmap = add_stock(objects, Kind::Bitmap, std::move(bm));
}

const uint32_t kSystemPalette[20] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
    0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
    0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

}  // namespace

Object* object(HANDLE h) { return table().objects.get(h); }

Bitmap* get_bitmap(HANDLE h) {
  auto* p = get<std::unique_ptr<Bitmap>>(h);
  return p ? p->get() : nullptr;
}

Dc* get_dc(HANDLE h) {
  auto* p = get<std::unique_ptr<Dc>>(h);
  return p ? p->get() : nullptr;
}

HANDLE add_object(Kind kind, decltype(Object::v) value) {
  return table().objects.add(std::make_unique<Object>(Object{kind, false, 0, std::move(value)}));
}

void remove_object(HANDLE h) { table().objects.remove(h); }

void add_ref(HANDLE h) {
  if (Object* o = object(h)) ++o->refs;
}

void release(HANDLE h) {
  if (Object* o = object(h); o && o->refs > 0) --o->refs;
}

HGDIOBJ stock_object(int index) {
  if (index < 0 || index >= int(table().stock.size())) return 0;
  return table().stock[index];
}

HBITMAP default_bitmap() { return table().default_bitmap; }

uint32_t pixel_of(COLORREF c) {
  if ((c >> 24) == 1) return kSystemPalette[(c & 0xFFFF) % 20];
  return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

cairo_surface_t* bitmap_surface(HBITMAP bitmap) {
  Bitmap* b = get_bitmap(bitmap);
  return b ? b->surface : nullptr;
}

}  // namespace w16::gdi

using namespace w16::gdi;

HGDIOBJ GetStockObject(int index) { return stock_object(index); }

BOOL IsGDIObject(HGDIOBJ h) {
  Object* o = object(h);
  return o && o->kind != Kind::Icon && o->kind != Kind::Dc;
}

BOOL DeleteObject(HGDIOBJ h) {
  Object* o = object(h);
  if (!o || o->kind == Kind::Dc || o->kind == Kind::Icon || o->kind == Kind::Metafile) return FALSE;
  if (o->stock) return TRUE;
  if (o->refs > 0) return FALSE;
  meta_object_deleted(h);
  remove_object(h);
  return TRUE;
}

BOOL UnrealizeObject(HGDIOBJ h) {
  Object* o = object(h);
  // Brushes are aligned to the brush origin at every use, so there is nothing to reset.
  return o && o->kind != Kind::Dc && o->kind != Kind::Icon;
}

int GetObject(HGDIOBJ h, int size, void* buffer) {
  Object* o = object(h);
  if (!o || size < 0) return 0;
  auto copy = [&](const void* record, int n) {
    if (!buffer) return n;
    n = std::min(n, size);
    std::memcpy(buffer, record, size_t(n));
    return n;
  };
  switch (o->kind) {
    case Kind::Pen: {
      const Pen& p = std::get<Pen>(o->v);
      LOGPEN lp{UINT(p.style), {int16_t(p.width), 0}, p.color};
      return copy(&lp, sizeof lp);
    }
    case Kind::Brush: {
      const Brush& b = std::get<Brush>(o->v);
      LOGBRUSH lb{UINT(b.style), b.color, int16_t(b.hatch)};
      return copy(&lb, sizeof lb);
    }
    case Kind::Font: return copy(&std::get<Font>(o->v).lf, sizeof(LOGFONT));
    case Kind::Bitmap: {
      const Bitmap& b = *std::get<std::unique_ptr<Bitmap>>(o->v);
      BITMAP bm{};
      bm.bmWidth = int16_t(b.width);
      bm.bmHeight = int16_t(b.height);
      bm.bmPlanes = BYTE(b.planes);
      bm.bmBitsPixel = BYTE(b.bits_pixel);
      bm.bmWidthBytes = int16_t(((b.width * b.bits_pixel + 15) / 16) * 2);
      return copy(&bm, sizeof bm);
    }
    default: return 0;
  }
}

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) style = PS_SOLID;
  return add_object(Kind::Pen, Pen{style, width < 0 ? 0 : width, color});
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) return 0;
  return CreatePen(pen->lopnStyle, pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  Brush b;
  b.color = color;
  return add_object(Kind::Brush, b);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return 0;
  Brush b;
  b.style = BS_HATCHED;
  b.hatch = hatch;
  b.color = color;
  return add_object(Kind::Brush, b);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  Bitmap* bm = get_bitmap(bitmap);
  if (!bm) return 0;
  Brush b;
  b.style = BS_PATTERN;
  b.mono_pattern = bm->mono();
  cairo_surface_flush(bm->surface);
  const uint8_t* data = cairo_image_surface_get_data(bm->surface);
  int stride = cairo_image_surface_get_stride(bm->surface);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      uint32_t p = 0xFFFFFF;
      if (x < bm->width && y < bm->height)
        p = reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
      b.pattern[y * 8 + x] = b.mono_pattern ? (p ? 1 : 0) : p;
    }
  return add_object(Kind::Brush, b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return 0;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_NULL: return GetStockObject(NULL_BRUSH);
    case BS_HATCHED: return CreateHatchBrush(lb->lbHatch, lb->lbColor);
    case BS_PATTERN: return CreatePatternBrush(HBITMAP(lb->lbHatch));
    default: return 0;
  }
}

COLORREF GetNearestColor(HDC dc, COLORREF color) {
  Dc* d = get_dc(dc);
  if (!d) return COLORREF(-1);
  uint32_t p = pixel_of(color);
  if (target_is_mono(*d)) p = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) >= 384 ? 0xFFFFFF : 0;
  return colorref_of(p);
}
