// The drawing attributes a DC keeps: colours, modes, alignment, spacing, brush origin.
#include "gdi/gdi_objects.h"
#include "gdi/metafile.h"

using namespace w16::gdi;

namespace {

// On a metafile DC the call is also recorded; `function` 0 records nothing.
template <typename T, typename V>
V set_attr(HDC dc, T DcAttrs::*field, V value, V fail, uint16_t function) {
  // A recording DC stores the value too, so the getters and the returned old value work the same
  // there.
  Dc* d = get_dc(dc);
  if (!d) return fail;
  if (function && recording(*d)) {
    // The high byte of a metafile function gives its count of parameter words. Two words mean a
    // 32-bit colour, sent low word first: 0x00123456 goes out as 0x3456, then 0x0012.
    if (function >> 8 == 2)
      meta_record(*d, function, {lo_word(DWORD(value)), hi_word(DWORD(value))});
    else
      meta_record(*d, function, {int(value)});
  }
  V old = V(d->a.*field);
  d->a.*field = T(value);
  return old;
}

// The default failure value of 0 can also be a real value, such as black for a colour; a getter
// that must tell them apart passes its own.
template <typename T>
T get_attr(HDC dc, T DcAttrs::*field, T fail = T(0)) {
  Dc* d = get_dc(dc);
  return d ? d->a.*field : fail;
}

}  // namespace

// Failure needs a value outside the RGB range, because 0 is black and a valid previous colour.
COLORREF SetTextColor(HDC dc, COLORREF c) { return set_attr(dc, &DcAttrs::text_color, c, COLORREF(0x80000000), META_SETTEXTCOLOR); }
COLORREF GetTextColor(HDC dc) { return get_attr(dc, &DcAttrs::text_color); }
COLORREF SetBkColor(HDC dc, COLORREF c) { return set_attr(dc, &DcAttrs::bk_color, c, COLORREF(0x80000000), META_SETBKCOLOR); }
COLORREF GetBkColor(HDC dc) { return get_attr(dc, &DcAttrs::bk_color); }

int SetBkMode(HDC dc, int mode) {
  // A bad mode is turned away before set_attr, so it is neither stored nor recorded, and 0 is not
  // one of the valid modes.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return set_attr(dc, &DcAttrs::bk_mode, mode, 0, META_SETBKMODE);
}
int GetBkMode(HDC dc) { return get_attr(dc, &DcAttrs::bk_mode); }

int SetROP2(HDC dc, int mode) {
  // Both ends of the range are valid.
  if (mode < R2_BLACK || mode > R2_WHITE) return 0;
  return set_attr(dc, &DcAttrs::rop2, mode, 0, META_SETROP2);
}
int GetROP2(HDC dc) { return get_attr(dc, &DcAttrs::rop2); }

UINT SetTextAlign(HDC dc, UINT flags) { return set_attr(dc, &DcAttrs::text_align, flags, UINT(0), META_SETTEXTALIGN); }
UINT GetTextAlign(HDC dc) { return get_attr(dc, &DcAttrs::text_align); }

int SetPolyFillMode(HDC dc, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return set_attr(dc, &DcAttrs::poly_fill, mode, 0, META_SETPOLYFILLMODE);
}
int GetPolyFillMode(HDC dc) { return get_attr(dc, &DcAttrs::poly_fill); }

int SetStretchBltMode(HDC dc, int mode) {
  if (mode < BLACKONWHITE || mode > COLORONCOLOR) return 0;
  return set_attr(dc, &DcAttrs::stretch_mode, mode, 0, META_SETSTRETCHBLTMODE);
}
int GetStretchBltMode(HDC dc) { return get_attr(dc, &DcAttrs::stretch_mode); }

int SetTextCharacterExtra(HDC dc, int extra) {
  Dc* d = get_dc(dc);
  // The previous spacing may well be 0, so failure has a value of its own, which
  // GetTextCharacterExtra shares.
  if (!d) return 0x80000000;
  if (recording(*d)) meta_record(*d, META_SETTEXTCHAREXTRA, {extra});
  int old = d->a.char_extra;
  d->a.char_extra = extra;
  return old;
}
int GetTextCharacterExtra(HDC dc) { return get_attr(dc, &DcAttrs::char_extra, int(0x80000000)); }

int SetTextJustification(HDC dc, int break_extra, int break_count) {
  Dc* d = get_dc(dc);
  if (!d) return 0;
  // The metafile gets the caller's values as given, count first; only the DC's own copy is
  // adjusted below.
  if (recording(*d)) meta_record(*d, META_SETTEXTJUSTIFICATION, {break_count, break_extra});
  // A count of zero or less switches justification off and clears both fields, so no extra is left
  // without breaks to share it: an extra of 12 with a count of 0 stores 0 and 0.
  d->a.break_extra = break_count > 0 ? break_extra : 0;
  d->a.break_count = break_count > 0 ? break_count : 0;
  return 1;
}

DWORD SetBrushOrg(HDC dc, int x, int y) {
  Dc* d = get_dc(dc);
  if (!d) return 0;
  // The old origin is packed with x in the low word and y in the high word: x 3 and y 5 give
  // 0x00050003.
  DWORD old = DWORD(WORD(d->a.brush_x)) | DWORD(WORD(d->a.brush_y)) << 16;
  // Only the place within 8 pixels is kept, from 0 to 7: 10 becomes 2, and -1 becomes 7.
  d->a.brush_x = x & 7;
  d->a.brush_y = y & 7;
  return old;
}

DWORD GetBrushOrg(HDC dc) {
  Dc* d = get_dc(dc);
  if (!d) return 0;
  // Uses the same packing as SetBrushOrg, so a bad DC and an origin of 0, 0 both answer 0.
  return DWORD(WORD(d->a.brush_x)) | DWORD(WORD(d->a.brush_y)) << 16;
}
