// The screen and printer font caches. Each is a ring of ten entries searched backwards from
// the newest; a miss advances the ring and, once all ten are filled, replaces the entry at
// the new position, deleting its font after the new one was made.
#include "fonts/font_cache.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Makes fonts from a face table entry, a size and a style, and hands out the same handle again
// while it is cached. Printer fonts are also selected into the printer and measured, and the one
// used last supplies the widths for _XGETTEXTEXTENT, so _MAKEPRINTERFONT has to come before it.
// The rings own their fonts: a replaced one goes through retire_font, and a handle that cannot be
// deleted yet waits in g_retired until a later call tries again.
static_assert(sizeof(PrinterFontRecord) == 9 + 2 + 2 + 28 + 448, "printer font record layout");

namespace kvutil {

namespace {

constexpr int kRing = 10;
constexpr size_t kNameMax = 27;

struct ScreenFont {
  HFONT font = 0;
  char face[28] = {};
  BYTE style = 0;
  int16_t pixel_height = 0;
};

template <typename Entry>
struct Ring {
  Entry entries[kRing] = {};
  int newest = kRing - 1;  // the next miss fills entry 0
  int filled = 0;

  // The newest entry that matches, searching backwards through the filled ones.
  template <typename Match>
  Entry* find(Match match) {
    for (int back = 0; back < filled; ++back) {
      // Adding kRing keeps the index from going negative: newest 2 and back 4 give (2 - 4 + 10) %
      // 10 = 8.
      Entry& entry = entries[(newest - back + kRing) % kRing];
      if (match(entry)) return &entry;
    }
    return nullptr;
  }
  // The entry a miss fills, and the font it held (0 while the ring is not full).
  Entry& advance(WORD* old_font) {
    newest = (newest + 1) % kRing;
    if (filled < kRing) {
      ++filled;
      *old_font = 0;
    } else {
      *old_font = font_of(entries[newest]);
    }
    return entries[newest];
  }
  static WORD font_of(const ScreenFont& entry) { return entry.font; }
  static WORD font_of(const PrinterFontRecord& entry) { return entry.font; }
  void clear() {
    // Walks back from the newest entry as find does, so exactly the filled entries are retired.
    for (int i = 0; i < filled; ++i) {
      const int index = (newest - i + kRing) % kRing;
      retire_font(static_cast<HFONT>(font_of(entries[index])));
      entries[index] = Entry{};
    }
    filled = 0;
    newest = kRing - 1;
  }
};

Ring<ScreenFont> g_screen;
Ring<PrinterFontRecord> g_printer;
const PrinterFontRecord* g_current = nullptr;  // the printer font used last
std::vector<HFONT> g_retired;

void delete_retired() {
  // The index moves on just when a deletion fails, because erase shifts the next handle into the
  // current place.
  for (size_t i = 0; i < g_retired.size();) {
    if (DeleteObject(g_retired[i])) {
      g_retired.erase(g_retired.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

bool same_name(const char* stored, const char* name) {
  return std::strncmp(stored, name, kNameMax) == 0;
}

FaceRecord face_of(HLOCAL table, int count, int index) {
  FaceRecord face{};
  const WORD bytes = _GETFACE(table, count, index, face.name);
  face.pitch_and_family = static_cast<BYTE>(bytes & 0xFF);
  face.char_set = static_cast<BYTE>(bytes >> 8);
  return face;
}

// Fills the measures of the font selected into the printer context; false when its
// metrics cannot be read.
bool measure_printer_font(HDC printer, PrinterFontRecord& record) {
  TEXTMETRIC metrics{};
  if (!GetTextMetrics(printer, &metrics)) return false;
  record.ascent = metrics.tmAscent;
  record.height = metrics.tmHeight;
  record.overhang = metrics.tmOverhang;
  record.break_char = metrics.tmBreakChar;
  record.internal_leading = metrics.tmInternalLeading;
  int widths[224];
  // When the widths cannot be had in one call, each character is measured by its text extent.
  // Element 0 is the space, code 32.
  if (!GetCharWidth(printer, 32, 255, widths)) {
    for (int c = 32; c <= 255; ++c) {
      const char text = static_cast<char>(c);
      widths[c - 32] = LOWORD(GetTextExtent(printer, &text, 1));
    }
  }
  for (int i = 0; i < 224; ++i) {
    // The overhang comes off each character here and is added back once for a whole string in
    // _XGETTEXTEXTENT.
    record.widths[i] = static_cast<int16_t>(widths[i] - metrics.tmOverhang);
  }
  return true;
}

HFONT create_printer_font(HLOCAL table, int count, const FontSpec& spec, PrinterFontRecord& record) {
  const FaceRecord face = face_of(table, count, spec.face);
  // Twenty units to a point, so size 12 gives -240. The minus sign asks GDI for the character
  // height without the internal leading.
  const LOGFONT logical = make_logical_font(face, -20 * spec.size, spec.style, 0);
  const HFONT font = CreateFontIndirect(&logical);
  record.font = font;
  record.point_size = spec.size;
  record.style = spec.style;
  // Keeps the name from the face table, not that of the font GDI picked, because lookups compare
  // table names.
  std::memcpy(record.face, face.name, sizeof record.face);
  return font;
}

void write_metrics(const PrinterFontRecord& record, PrinterFontMetrics* metrics) {
  if (!metrics) return;
  metrics->ascent = record.ascent;
  metrics->height = record.height;
  metrics->overhang = record.overhang;
  metrics->break_char = record.break_char;
  metrics->internal_leading = record.internal_leading;
}

}  // namespace

LOGFONT make_logical_font(const FaceRecord& face, int height, BYTE style, BYTE quality) {
  LOGFONT font{};
  font.lfHeight = static_cast<int16_t>(height);
  font.lfItalic = (style & KV_STYLE_ITALIC) ? 1 : 0;
  font.lfUnderline = (style & (KV_STYLE_UNDERLINE | KV_STYLE_WORD_UNDERLINE)) ? 1 : 0;
  font.lfWeight = (style & KV_STYLE_BOLD) ? 700 : 400;
  font.lfCharSet = face.char_set;
  font.lfPitchAndFamily = face.pitch_and_family;
  font.lfQuality = quality;
  std::memcpy(font.lfFaceName, face.name, kNameMax);
  font.lfFaceName[kNameMax] = '\0';
  return font;
}

void retire_font(HFONT font) {
  if (!font) return;
  // GDI can refuse to delete a font that is still selected into a device context, so the handle is
  // kept for delete_retired.
  if (!DeleteObject(font)) g_retired.push_back(font);
}

int retired_fonts_waiting() {
  delete_retired();
  return static_cast<int>(g_retired.size());
}

int screen_fonts_cached() { return g_screen.filled; }
int printer_fonts_cached() { return g_printer.filled; }

}  // namespace kvutil

using namespace kvutil;

extern "C" {

W16EXPORT HFONT _MAKESCREENFONT(HLOCAL table, int count, int face_index, int pixel_height,
                                BYTE style) {
  delete_retired();
  const FaceRecord face = face_of(table, count, face_index);
  if (ScreenFont* hit = g_screen.find([&](const ScreenFont& entry) {
        return entry.pixel_height == pixel_height && entry.style == style &&
               same_name(entry.face, face.name);
      })) {
    return hit->font;
  }
  const LOGFONT logical = make_logical_font(face, pixel_height, style, DRAFT_QUALITY);
  const HFONT font = CreateFontIndirect(&logical);
  // The ring advances only once the new font exists, so a failure leaves the cached entries as
  // they were.
  if (!font) return 0;
  WORD old_font = 0;
  ScreenFont& entry = g_screen.advance(&old_font);
  entry.font = font;
  std::memcpy(entry.face, face.name, sizeof entry.face);
  entry.style = style;
  entry.pixel_height = static_cast<int16_t>(pixel_height);
  retire_font(static_cast<HFONT>(old_font));
  return font;
}

// Selects the font into the printer on a hit as well as on a miss, and returns the height in the
// low word and the ascent in the high word, or 0 on failure. The lookup does not compare the
// printer, so the measures remain those of the context the entry was made on until
// _CLEARPRINTERFONTCACHE is called.
W16EXPORT DWORD _MAKEPRINTERFONT(HLOCAL table, int count, HDC printer, const FontSpec* spec,
                                 PrinterFontMetrics* metrics) {
  if (!spec) return 0;
  delete_retired();
  char name[28];
  _GETFACE(table, count, spec->face, name);
  PrinterFontRecord* hit = g_printer.find([&](const PrinterFontRecord& entry) {
    return entry.point_size == spec->size && entry.style == spec->style &&
           same_name(entry.face, name);
  });
  if (!hit) {
    PrinterFontRecord made{};
    const HFONT font = create_printer_font(table, count, *spec, made);
    if (!font) return 0;
    // The new font is selected for measuring, which also takes a cached font out of this context
    // before retire_font tries to delete it.
    const HGDIOBJ previous = SelectObject(printer, font);
    if (!measure_printer_font(printer, made)) {
      // The previous font goes back first, so that the new one is no longer selected when it is
      // deleted.
      if (previous) SelectObject(printer, previous);
      DeleteObject(font);
      return 0;
    }
    WORD old_font = 0;
    PrinterFontRecord& entry = g_printer.advance(&old_font);
    if (g_current == &entry) g_current = nullptr;
    entry = made;
    retire_font(static_cast<HFONT>(old_font));
    hit = &entry;
  }
  SelectObject(printer, static_cast<HFONT>(hit->font));
  g_current = hit;
  write_metrics(*hit, metrics);
  return static_cast<DWORD>(MAKELONG(hit->height, hit->ascent));
}

// Goes through _MAKEPRINTERFONT, so the font also becomes the selected and current one; a space is
// the answer when it cannot be made.
W16EXPORT BYTE _GETBREAKCHAR(HDC printer, HLOCAL table, int count, const FontSpec* spec) {
  PrinterFontMetrics metrics{};
  if (!_MAKEPRINTERFONT(table, count, printer, spec, &metrics)) return ' ';
  return metrics.break_char;
}

// Makes and measures a font outside the ring and leaves g_current alone. On success the font stays
// selected in the printer and its handle reaches the caller in the record; the caches do not keep
// it and so do not delete it.
W16EXPORT DWORD _GETFONTMETRICS(HDC printer, HLOCAL table, int count, const FontSpec* spec,
                                PrinterFontRecord* record) {
  if (!spec || !record) return 0;
  PrinterFontRecord made{};
  const HFONT font = create_printer_font(table, count, *spec, made);
  if (!font) return 0;
  const HGDIOBJ previous = SelectObject(printer, font);
  if (!measure_printer_font(printer, made)) {
    if (previous) SelectObject(printer, previous);
    DeleteObject(font);
    return 0;
  }
  *record = made;
  return static_cast<DWORD>(MAKELONG(made.height, made.ascent));
}

W16EXPORT DWORD _XGETTEXTEXTENT(LPCSTR text, int count) {
  if (!g_current) return 0;
  // Starts from one overhang, since the stored widths have it taken off. With overhang 2, measured
  // widths of 10 and 12 give 2 + 8 + 10 = 20.
  DWORD width = static_cast<WORD>(g_current->overhang);
  for (int i = 0; text && i < count; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The width table begins at code 32; lower codes add nothing, and without this test they would
    // index before its start.
    if (c < 32) continue;
    const int16_t char_width = g_current->widths[c - 32];
    if (char_width > 0) width += static_cast<DWORD>(char_width);
    // The width travels in the low word of the result, so it stops at 65535 instead of wrapping.
    if (width > 0xFFFF) {
      width = 0xFFFF;
      break;
    }
  }
  return static_cast<DWORD>(MAKELONG(width, g_current->height));
}

W16EXPORT void _CLEARPRINTERFONTCACHE(HDC printer) {
  // Selecting the stock font releases a cached font from this context, so that clear can delete
  // it. With no printer given, a font still selected waits in g_retired.
  if (printer) SelectObject(printer, GetStockObject(SYSTEM_FONT));
  // Points into g_printer, so it is reset before the entries are wiped; _XGETTEXTEXTENT then
  // returns 0 until the next _MAKEPRINTERFONT.
  g_current = nullptr;
  g_printer.clear();
  invalidate_face_names();
  delete_retired();
}

W16EXPORT void _CLEARSCREENFONTCACHE(void) {
  // No context is passed here, so a screen font still selected somewhere goes to g_retired and is
  // tried again by later calls.
  g_screen.clear();
  invalidate_face_names();
  delete_retired();
}

}  // extern "C"
