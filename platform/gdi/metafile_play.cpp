// Playing metafile records on a DC: each record read through a bounds-checked view, its
// call made on the DC, created objects kept in the lowest free slots of the table.
#include "gdi/metafile.h"

#include "gdi/gdi_internal.h"

#include <w16/byte_io.h>

#include <cstring>
#include <span>

namespace w16::gdi {

namespace {

// Replays metafile records on a DC, one per call. play_record reads the function number, wraps the
// rest of the record in a Params view and makes the matching GDI call with parameters fetched by
// word index. The object table belongs to the caller and has to be the same one for a whole
// metafile, because a creation record fills a slot that later selection and deletion records name
// by number. Records must therefore be played in their stored order. A read past the end leaves a
// lasting bad mark in the view, which becomes play_record's result.
constexpr size_t kRecordHead = 6;  // u32 size in words, u16 function

// A record's parameters, read by word index; reads past the record answer 0 and mark the
// record bad.
class Params {
 public:
  // An odd trailing byte is cut off: 11 bytes give (11 - 6) / 2 = 2 words. A record shorter than
  // its head gives an empty view instead of a length that wraps round.
  Params(const uint8_t* rec, size_t bytes)
      : words_(bytes >= kRecordHead ? std::span<const uint8_t>(rec + kRecordHead, (bytes - kRecordHead) / 2 * 2)
                                    : std::span<const uint8_t>()) {}
  size_t count() const { return words_.size() / 2; }
  bool ok() const { return ok_; }
  // ok_ goes from true to false and not back, so one check after several reads covers them all.
  int16_t s(size_t i) {
    ByteReader r = at(i);
    int16_t v = r.i16();
    ok_ = ok_ && r.ok;
    return v;
  }
  uint16_t u(size_t i) { return uint16_t(s(i)); }
  // Low word first: the words 0x5678, 0x1234 give 0x12345678.
  uint32_t u32(size_t i) { return uint32_t(u(i)) | uint32_t(u(i + 1)) << 16; }
  // The result points into the record itself, so it lasts as long as the record's memory. `i`
  // counts words but `n` counts bytes.
  const uint8_t* bytes(size_t i, size_t n) {
    ByteReader r = at(i);
    const uint8_t* p = r.take(n);
    ok_ = ok_ && r.ok;
    return p;
  }

 private:
  ByteReader at(size_t i) const {
    ByteReader r(words_);
    // An index equal to count() is let through: it is the end of the view, where an empty run of
    // bytes may start.
    if (i > count()) r.ok = false;
    else r.seek(2 * i);
    return r;
  }

  std::span<const uint8_t> words_;
  bool ok_ = true;
};

// Takes ownership of h, which ends up in the table or deleted. The lowest free slot is also what
// meta_select picks while recording, so the slot numbers in the records agree: with 0 and 2 in
// use, a new object goes to 1.
void keep(HGDIOBJ* table, UINT n, HGDIOBJ h) {
  for (UINT i = 0; i < n; ++i)
    if (!table[i]) {
      table[i] = h;
      return;
    }
  DeleteObject(h);  // no free slot: the metafile's header undercounted its objects
}

// Reads x, y pairs from word `at`. A count above the record's whole word count is refused before
// the loop, which bounds the vector; callers see that by comparing the size with the count. A
// smaller count that still runs past the end gives zeros and marks p bad, so callers check p.ok()
// too.
std::vector<POINT> points(Params& p, size_t at, size_t count) {
  std::vector<POINT> pts;
  if (count > p.count()) return pts;
  for (size_t i = 0; i < count; ++i) pts.push_back({p.s(at + 2 * i), p.s(at + 2 * i + 1)});
  return pts;
}

// Draws the record's packed DIB by way of a memory DC. The stretch form has a source size ahead of
// the source origin; the plain form has one size, used for source and destination alike.
void blt(HDC dc, Params& p, bool stretch) {
  DWORD rop = p.u32(0);
  // The DIB follows the fixed parameters, and the separate source size makes those two words
  // longer in the stretch form.
  size_t at = stretch ? 10 : 8;
  int sh = stretch ? p.s(2) : p.s(4), sw = stretch ? p.s(3) : p.s(5);
  int sy = stretch ? p.s(4) : p.s(2), sx = stretch ? p.s(5) : p.s(3);
  int dh = stretch ? p.s(6) : p.s(4), dw = stretch ? p.s(7) : p.s(5);
  int dy = stretch ? p.s(8) : p.s(6), dx = stretch ? p.s(9) : p.s(7);
  // A record that ends with its fixed parameters has no bitmap, and nothing is drawn for it.
  if (!p.ok() || p.count() <= at) return;
  size_t n = (p.count() - at) * 2;
  const uint8_t* dib = p.bytes(at, n);
  if (!dib) return;
  HBITMAP bm = bitmap_from_packed_dib(std::span<const uint8_t>(dib, n));
  if (!bm) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bm);
  StretchBlt(dc, dx, dy, dw, dh, mem, sx, sy, sw, sh, rop);
  // The bitmap is taken out of the DC first, since GDI does not delete a bitmap that a DC still
  // holds.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bm);
}

}  // namespace

// Most parameters are stored last argument first, which is why the indexes count down:
// Rectangle(10, 20, 30, 40) is stored as 40, 30, 20, 10, and left is p.s(3). A colour or raster
// operation takes two words. Skipped records count as played and return true.
bool play_record(HDC dc, HGDIOBJ* table, UINT n, const uint8_t* rec, size_t bytes) {
  if (bytes < 6) return false;
  uint16_t fn = ByteReader(std::span<const uint8_t>(rec, bytes), 4).u16();
  Params p(rec, bytes);
  switch (fn) {
    case META_SETBKCOLOR: SetBkColor(dc, p.u32(0)); break;
    case META_SETTEXTCOLOR: SetTextColor(dc, p.u32(0)); break;
    case META_SETBKMODE: SetBkMode(dc, p.s(0)); break;
    case META_SETMAPMODE: SetMapMode(dc, p.s(0)); break;
    case META_SETROP2: SetROP2(dc, p.s(0)); break;
    case META_SETPOLYFILLMODE: SetPolyFillMode(dc, p.s(0)); break;
    case META_SETSTRETCHBLTMODE: SetStretchBltMode(dc, p.s(0)); break;
    case META_SETTEXTCHAREXTRA: SetTextCharacterExtra(dc, p.s(0)); break;
    case META_SETTEXTALIGN: SetTextAlign(dc, p.u(0)); break;
    case META_SETTEXTJUSTIFICATION: SetTextJustification(dc, p.s(1), p.s(0)); break;
    case META_SETWINDOWORG: SetWindowOrg(dc, p.s(1), p.s(0)); break;
    case META_SETWINDOWEXT: SetWindowExt(dc, p.s(1), p.s(0)); break;
    case META_SETVIEWPORTORG: SetViewportOrg(dc, p.s(1), p.s(0)); break;
    case META_SETVIEWPORTEXT: SetViewportExt(dc, p.s(1), p.s(0)); break;
    case META_OFFSETWINDOWORG: OffsetWindowOrg(dc, p.s(1), p.s(0)); break;
    case META_OFFSETVIEWPORTORG: OffsetViewportOrg(dc, p.s(1), p.s(0)); break;
    case META_SCALEWINDOWEXT: ScaleWindowExt(dc, p.s(3), p.s(2), p.s(1), p.s(0)); break;
    case META_SCALEVIEWPORTEXT: ScaleViewportExt(dc, p.s(3), p.s(2), p.s(1), p.s(0)); break;
    case META_MOVETO: MoveTo(dc, p.s(1), p.s(0)); break;
    case META_LINETO: LineTo(dc, p.s(1), p.s(0)); break;
    case META_RECTANGLE: Rectangle(dc, p.s(3), p.s(2), p.s(1), p.s(0)); break;
    case META_ELLIPSE: Ellipse(dc, p.s(3), p.s(2), p.s(1), p.s(0)); break;
    case META_ROUNDRECT: RoundRect(dc, p.s(5), p.s(4), p.s(3), p.s(2), p.s(1), p.s(0)); break;
    case META_ARC: Arc(dc, p.s(7), p.s(6), p.s(5), p.s(4), p.s(3), p.s(2), p.s(1), p.s(0)); break;
    case META_PIE: Pie(dc, p.s(7), p.s(6), p.s(5), p.s(4), p.s(3), p.s(2), p.s(1), p.s(0)); break;
    case META_CHORD: Chord(dc, p.s(7), p.s(6), p.s(5), p.s(4), p.s(3), p.s(2), p.s(1), p.s(0)); break;
    case META_SETPIXEL: SetPixel(dc, p.s(3), p.s(2), p.u32(0)); break;
    case META_PATBLT: PatBlt(dc, p.s(5), p.s(4), p.s(3), p.s(2), p.u32(0)); break;
    case META_INTERSECTCLIPRECT: IntersectClipRect(dc, p.s(3), p.s(2), p.s(1), p.s(0)); break;
    case META_EXCLUDECLIPRECT: ExcludeClipRect(dc, p.s(3), p.s(2), p.s(1), p.s(0)); break;
    case META_OFFSETCLIPRGN: OffsetClipRgn(dc, p.s(1), p.s(0)); break;
    case META_SAVEDC: SaveDC(dc); break;
    case META_RESTOREDC: RestoreDC(dc, p.s(0)); break;
    case META_POLYGON:
    case META_POLYLINE: {
      size_t count = p.u(0);
      auto pts = points(p, 1, count);
      if (pts.size() != count || !p.ok()) return false;
      if (fn == META_POLYGON) Polygon(dc, pts.data(), int(count));
      else Polyline(dc, pts.data(), int(count));
      break;
    }
    case META_POLYPOLYGON: {
      size_t polys = p.u(0);
      // Each polygon has its own count word, so there cannot be more polygons than words; this
      // also bounds the loop below.
      if (polys == 0 || polys > p.count()) return false;
      std::vector<int> counts;
      size_t total = 0;
      for (size_t i = 0; i < polys; ++i) {
        counts.push_back(p.u(1 + i));
        total += size_t(counts.back());
      }
      // The points start after the polygon number and the counts. For two polygons of 3 and 4
      // points that is word 3, and 7 pairs are read.
      auto pts = points(p, 1 + polys, total);
      if (pts.size() != total || !p.ok()) return false;
      PolyPolygon(dc, pts.data(), counts.data(), int(polys));
      break;
    }
    case META_TEXTOUT: {
      size_t count = p.u(0);
      // The string is padded to whole words, and y and x follow it: 5 characters take 3 words, so
      // y is word 4 and x is word 5.
      size_t words = (count + 1) / 2;
      const uint8_t* s = p.bytes(1, count);
      int y = p.s(1 + words), x = p.s(2 + words);
      if (!s || !p.ok()) return false;
      TextOut(dc, x, y, reinterpret_cast<const char*>(s), int(count));
      break;
    }
    case META_EXTTEXTOUT: {
      int y = p.s(0), x = p.s(1);
      size_t count = p.u(2);
      UINT options = p.u(3);
      size_t at = 4;
      RECT r{};
      // Four rectangle words are present when either flag is set; otherwise the string starts at
      // word 4.
      bool has_rect = options & (ETO_OPAQUE | ETO_CLIPPED);
      if (has_rect) {
        r = {p.s(4), p.s(5), p.s(6), p.s(7)};
        at = 8;
      }
      const uint8_t* s = p.bytes(at, count);
      if (!p.ok() || (count && !s)) return false;
      size_t dx_at = at + (count + 1) / 2;
      std::vector<int> dx;
      // The widths are optional, and the record's length alone tells whether they are there. With
      // 5 characters and no rectangle they start at word 7, so 12 words are needed; with fewer,
      // ExtTextOut gets no widths.
      if (p.count() >= dx_at + count)
        for (size_t i = 0; i < count; ++i) dx.push_back(p.s(dx_at + i));
      ExtTextOut(dc, x, y, options, has_rect ? &r : nullptr, reinterpret_cast<const char*>(s), UINT(count),
                 dx.empty() ? nullptr : dx.data());
      break;
    }
    case META_DIBBITBLT: blt(dc, p, false); break;
    case META_DIBSTRETCHBLT: blt(dc, p, true); break;
    case META_SELECTOBJECT: {
      UINT i = p.u(0);
      // An empty slot or a number outside the table is passed over, and the DC keeps its current
      // object.
      if (i < n && table[i]) SelectObject(dc, table[i]);
      break;
    }
    case META_DELETEOBJECT: {
      UINT i = p.u(0);
      if (i < n && table[i]) {
        // Deselected first: the DC may hold it.
        Object* o = object(table[i]);
        if (o && o->refs > 0) {
          if (o->kind == Kind::Pen) SelectObject(dc, stock_object(BLACK_PEN));
          if (o->kind == Kind::Brush) SelectObject(dc, stock_object(WHITE_BRUSH));
          if (o->kind == Kind::Font) SelectObject(dc, stock_object(SYSTEM_FONT));
        }
        DeleteObject(table[i]);
        // Free for the next creation record, just as meta_object_deleted frees the slot on the
        // recording side.
        table[i] = 0;
      }
      break;
    }
    case META_CREATEPENINDIRECT: {
      // The width is stored as a point, so word 2 is its y part and the colour starts at word 3.
      LOGPEN lp{p.u(0), {p.s(1), p.s(2)}, p.u32(3)};
      if (!p.ok()) return false;
      keep(table, n, CreatePenIndirect(&lp));
      break;
    }
    case META_CREATEBRUSHINDIRECT: {
      LOGBRUSH lb{p.u(0), p.u32(1), p.s(3)};
      if (!p.ok()) return false;
      keep(table, n, CreateBrushIndirect(&lb));
      break;
    }
    case META_CREATEFONTINDIRECT: {
      // Five words of measures come first, then eight single-byte fields in words 5 to 8; the face
      // name starts at word 9, which is byte 18.
      const uint8_t* b = p.bytes(5, 8);
      if (!b) return false;
      LOGFONT lf{};
      lf.lfHeight = p.s(0);
      lf.lfWidth = p.s(1);
      lf.lfEscapement = p.s(2);
      lf.lfOrientation = p.s(3);
      lf.lfWeight = p.s(4);
      lf.lfItalic = b[0];
      lf.lfUnderline = b[1];
      lf.lfStrikeOut = b[2];
      lf.lfCharSet = b[3];
      lf.lfOutPrecision = b[4];
      lf.lfClipPrecision = b[5];
      lf.lfQuality = b[6];
      lf.lfPitchAndFamily = b[7];
      // The name may be shorter than its field: 24 parameter bytes leave 6 for it. At most
      // LF_FACESIZE - 1 bytes go into the zeroed structure, so a terminating zero remains.
      size_t face = std::min<size_t>(LF_FACESIZE - 1, p.count() * 2 > 18 ? p.count() * 2 - 18 : 0);
      if (face) std::memcpy(lf.lfFaceName, p.bytes(9, face), face);
      keep(table, n, CreateFontIndirect(&lf));
      break;
    }
    default:
      // Records this layer does not draw (palettes, escapes, regions) are skipped; objects
      // they would create still take a slot, so later selections find the right ones.
      if ((fn & 0x00FF) >= 0xF7 && fn != META_DELETEOBJECT) {
        LOGBRUSH none{BS_NULL, 0, 0};
        keep(table, n, CreateBrushIndirect(&none));
      }
      break;
  }
  // The simple cases make their call first and leave the check to this line, so false does not
  // mean that nothing was done.
  return p.ok();
}

}  // namespace w16::gdi
