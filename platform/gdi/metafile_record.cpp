// Recording on metafile DCs: records in the Windows metafile format and the object table.
#include "gdi/metafile.h"

#include "gdi/mapping.h"

#include <algorithm>
#include <cstring>

namespace w16::gdi {

namespace {

// Turns calls made on a metafile DC into records in memory. The drawing functions lay out their
// parameters as 16-bit words in the order play_record reads them, and append adds the head and
// tracks the longest record. meta_select keeps the object table and writes a creation record
// before an object's first selection. This list lets meta_object_deleted, which gets a handle but
// no DC, reach the registered recorders; it does not own them. meta_finish puts the header and end
// record round the result.
std::vector<MetaRecorder*>& recorders() {
  static std::vector<MetaRecorder*> all;
  return all;
}

// Low byte first whatever the host's byte order, as the format needs.
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, lo_word(v));
  put16(out, hi_word(v));
}

// Needs d.meta to be set. The size counts words and includes the three of the head, so a record
// with one parameter has size 4 and takes 8 bytes.
void append(Dc& d, uint16_t function, const std::vector<uint16_t>& words) {
  MetaRecorder& r = *d.meta;
  uint32_t size = uint32_t(3 + words.size());
  put32(r.records, size);
  put16(r.records, function);
  for (uint16_t w : words) put16(r.records, w);
  r.max_record = std::max(r.max_record, size);
}

// Bytes as words, low byte first, padded with a zero byte to a whole word.
void put_bytes(std::vector<uint16_t>& words, const uint8_t* bytes, size_t n) {
  // The bytes 41 42 43 (hex) become the words 4241 and 0043.
  for (size_t i = 0; i < n; i += 2) words.push_back(uint16_t(bytes[i] | (i + 1 < n ? bytes[i + 1] << 8 : 0)));
}

// Writes the record that rebuilds h at playback, or nothing when it returns false. The word order
// has to match the creation cases in play_record.
bool creation_record(Dc& d, HGDIOBJ h) {
  Object* o = object(h);
  if (!o) return false;
  std::vector<uint16_t> w;
  switch (o->kind) {
    case Kind::Pen: {
      const Pen& p = std::get<Pen>(o->v);
      // The zero is the y part of the width point; it keeps the colour at word 3, where playback
      // reads it.
      w = {uint16_t(p.style), uint16_t(p.width), 0, lo_word(p.color), hi_word(p.color)};
      append(d, META_CREATEPENINDIRECT, w);
      return true;
    }
    case Kind::Brush: {
      // Pattern brushes are kept as a solid brush of their first cell's colour.
      const Brush& b = std::get<Brush>(o->v);
      int style = b.style == BS_PATTERN ? BS_SOLID : b.style;
      COLORREF c = b.style == BS_PATTERN ? colorref_of(b.pattern[0]) : b.color;
      w = {uint16_t(style), lo_word(c), hi_word(c), uint16_t(b.hatch)};
      append(d, META_CREATEBRUSHINDIRECT, w);
      return true;
    }
    case Kind::Font: {
      const LOGFONT& lf = std::get<Font>(o->v).lf;
      w = {uint16_t(lf.lfHeight), uint16_t(lf.lfWidth), uint16_t(lf.lfEscapement),
           uint16_t(lf.lfOrientation), uint16_t(lf.lfWeight)};
      uint8_t bytes[8 + LF_FACESIZE] = {lf.lfItalic,        lf.lfUnderline,  lf.lfStrikeOut, lf.lfCharSet,
                                        lf.lfOutPrecision, lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily};
      std::memcpy(bytes + 8, lf.lfFaceName, LF_FACESIZE);
      // A name that fills the whole field has no terminator, so its last byte is given up for one.
      bytes[8 + LF_FACESIZE - 1] = 0;
      put_bytes(w, bytes, sizeof bytes);
      append(d, META_CREATEFONTINDIRECT, w);
      return true;
    }
    default: return false;
  }
}

}  // namespace

void meta_record_words(Dc& d, uint16_t function, const std::vector<uint16_t>& words) {
  append(d, function, words);
}

void meta_record(Dc& d, uint16_t function, std::initializer_list<int> words) {
  std::vector<uint16_t> w;
  // Cut to the low 16 bits: -1 becomes 0xFFFF, which a signed read at playback turns back into -1.
  for (int v : words) w.push_back(uint16_t(v));
  append(d, function, w);
}

// The bare pointer is kept, so unregister_recorder has to be called before the recorder is
// destroyed; the next object deletion would otherwise go through a stale pointer.
void register_recorder(MetaRecorder* r) { recorders().push_back(r); }
void unregister_recorder(MetaRecorder* r) { std::erase(recorders(), r); }

// An object already in the table needs the selection record alone. For a new one the kind is
// checked before a slot is sought, so a refused object leaves the table as it was. With the slots
// pen, free, font, a new brush is created into slot 1 and then selected as 1.
bool meta_select(Dc& d, HGDIOBJ h) {
  MetaRecorder& r = *d.meta;
  auto it = std::find(r.slots.begin(), r.slots.end(), h);
  if (it == r.slots.end()) {
    Object* o = object(h);
    if (!o || (o->kind != Kind::Pen && o->kind != Kind::Brush && o->kind != Kind::Font)) return false;
    it = std::find(r.slots.begin(), r.slots.end(), HGDIOBJ(0));
    if (it == r.slots.end()) it = r.slots.insert(r.slots.end(), 0);
    // This adds to the records and leaves the slots vector alone, so `it` stays valid.
    if (!creation_record(d, h)) return false;
    *it = h;
  }
  meta_record(d, META_SELECTOBJECT, {int(it - r.slots.begin())});
  return true;
}

// The slot is emptied as well as the deletion recorded, so that a later object given the same
// handle value gets a creation record of its own.
void meta_object_deleted(HGDIOBJ h) {
  for (MetaRecorder* r : recorders()) {
    auto it = std::find(r->slots.begin(), r->slots.end(), h);
    if (it == r->slots.end()) continue;
    uint32_t size = 4;
    put32(r->records, size);
    put16(r->records, META_DELETEOBJECT);
    put16(r->records, uint16_t(it - r->slots.begin()));
    r->max_record = std::max(r->max_record, size);
    *it = 0;
  }
}

// Plain text has its position after the string, extended text ahead of it. Character widths go in
// as one word for each byte of text.
void meta_text(Dc& d, int x, int y, UINT options, const RECT* rect, const char* text, int count,
               const int* widths, bool ext) {
  std::vector<uint16_t> w;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  if (!ext) {
    w.push_back(uint16_t(count));
    put_bytes(w, bytes, size_t(count));
    w.push_back(uint16_t(y));
    w.push_back(uint16_t(x));
    append(d, META_TEXTOUT, w);
    return;
  }
  w = {uint16_t(y), uint16_t(x), uint16_t(count), uint16_t(options)};
  if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
    w.push_back(uint16_t(rect->left));
    w.push_back(uint16_t(rect->top));
    w.push_back(uint16_t(rect->right));
    w.push_back(uint16_t(rect->bottom));
  } else {
    // Playback reads four rectangle words whenever either flag is set. Without a rectangle the
    // flags must go, or the start of the string would be taken for coordinates.
    w[3] = uint16_t(options & ~(ETO_OPAQUE | ETO_CLIPPED));
  }
  put_bytes(w, bytes, size_t(count));
  if (widths)
    for (int i = 0; i < count; ++i) w.push_back(uint16_t(widths[i]));
  append(d, META_EXTTEXTOUT, w);
}

// For a single polygon or polyline `polygons` has to be 1, since counts[0] is then the one count
// written. Two polygons of 3 and 4 points give the words 2, 3, 4 and then 14 coordinates.
void meta_poly(Dc& d, uint16_t function, const POINT* points, const int* counts, int polygons) {
  std::vector<uint16_t> w;
  int total = 0;
  if (function == META_POLYPOLYGON) {
    w.push_back(uint16_t(polygons));
    for (int i = 0; i < polygons; ++i) w.push_back(uint16_t(counts[i]));
  } else {
    w.push_back(uint16_t(counts[0]));
  }
  for (int i = 0; i < polygons; ++i) total += counts[i];
  for (int i = 0; i < total; ++i) {
    w.push_back(uint16_t(points[i].x));
    w.push_back(uint16_t(points[i].y));
  }
  append(d, function, w);
}

bool meta_blt(Dc& d, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop,
              bool stretch) {
  // Bits 16 to 23 hold the result for each mix of pattern, source and destination, and the bits
  // compared here, two apart, differ in the source alone. If they agree the source has no effect:
  // F0 (PATCOPY) gives 0, CC (SRCCOPY) gives 33 hex.
  bool uses_source = (((rop >> 2) ^ rop) & 0x330000) != 0;
  if (!uses_source) {
    meta_record(d, META_PATBLT, {lo_word(rop), hi_word(rop), h, w, y, x});
    return true;
  }
  Dc* s = get_dc(src);
  if (!s || !s->surface || s->kind == DcKind::Metafile || s->kind == DcKind::Printer) return false;
  Rect r = to_dev_rect(s->a, sx, sy, sx + sw, sy + sh);
  int dw = r.right - r.left, dh = r.bottom - r.top;
  if (dw <= 0 || dh <= 0 || dw > 8192 || dh > 8192) return false;
  // Cairo may hold drawing back, so the flush has to come before the pixels are read directly.
  cairo_surface_flush(s->surface);
  const auto* data = cairo_image_surface_get_data(s->surface);
  int stride = cairo_image_surface_get_stride(s->surface);
  int iw = cairo_image_surface_get_width(s->surface), ih = cairo_image_surface_get_height(s->surface);
  std::vector<uint8_t> dib;
  // DIB rows are padded to four bytes: 5 pixels are 15 bytes, stored as 16.
  size_t row = (size_t(dw) * 3 + 3) & ~size_t(3);
  put32(dib, 40);
  put32(dib, uint32_t(dw));
  put32(dib, uint32_t(dh));
  put16(dib, 1);
  put16(dib, 24);
  put32(dib, 0);
  put32(dib, uint32_t(row * size_t(dh)));
  for (int i = 0; i < 4; ++i) put32(dib, 0);
  // Bottom row first, which is what a positive DIB height means.
  for (int yy = dh - 1; yy >= 0; --yy) {
    size_t start = dib.size();
    for (int xx = 0; xx < dw; ++xx) {
      int px = r.left + s->origin_x + xx, py = r.top + s->origin_y + yy;
      // Points outside the source surface are recorded as white.
      uint32_t v = 0xFFFFFF;
      if (data && px >= 0 && py >= 0 && px < iw && py < ih)
        std::memcpy(&v, data + size_t(py) * size_t(stride) + size_t(px) * 4, 4);
      dib.push_back(uint8_t(v));
      dib.push_back(uint8_t(v >> 8));
      dib.push_back(uint8_t(v >> 16));
    }
    while (dib.size() - start < row) dib.push_back(0);
  }
  // The source origin is written as 0, 0 because the DIB holds just the source rectangle.
  std::vector<uint16_t> words;
  if (stretch)
    words = {lo_word(rop), hi_word(rop), uint16_t(dh), uint16_t(dw), 0, 0,
             uint16_t(h), uint16_t(w), uint16_t(y), uint16_t(x)};
  else
    words = {lo_word(rop), hi_word(rop), 0, 0, uint16_t(h), uint16_t(w), uint16_t(y), uint16_t(x)};
  put_bytes(words, dib.data(), dib.size());
  append(d, stretch ? META_DIBSTRETCHBLT : META_DIBBITBLT, words);
  return true;
}

std::vector<uint8_t> meta_finish(MetaRecorder& r) {
  std::vector<uint8_t> out;
  // Nine header words, the records, and three words of end record: an empty metafile is 12 words,
  // or 24 bytes.
  uint32_t words = uint32_t(9 + r.records.size() / 2 + 3);
  put16(out, r.host_path.empty() ? 1 : 2);
  put16(out, 9);
  put16(out, 0x0300);
  put32(out, words);
  // Deleted objects leave free slots behind and the vector is not shortened, so its size is the
  // largest number of slots needed at once, which is the table size playback has to have.
  put16(out, uint16_t(r.slots.size()));
  put32(out, r.max_record);
  put16(out, 0);
  out.insert(out.end(), r.records.begin(), r.records.end());
  put32(out, 3);
  put16(out, 0);
  return out;
}

}  // namespace w16::gdi
