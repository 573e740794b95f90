// Small window and font services: a window from a creation record, a character's size
// on the display, and the suite's notice line.
#include "core/library_strings.h"
#include "core/library_text.h"

#include <kvutil.h>
#include <w16/windows.h>

#include <cstring>

namespace {
constexpr int kNoticeSize = 64;  // the notice field of a document header
}  // namespace

HWND _CREATEWINDOWINDIRECT(const CREATESTRUCT* record) {
  return CreateWindow(record->lpszClass, record->lpszName, static_cast<DWORD>(record->style),
                      record->x, record->y, record->cx, record->cy, record->hwndParent,
                      record->hMenu, record->hInstance, record->lpCreateParams);
}

BOOL _GETFONTICONDIMENSIONS(HFONT font, WORD character, LPWORD four_words) {
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  if (!ic) return FALSE;
  HGDIOBJ previous = SelectObject(ic, font);
  const char c = static_cast<char>(LOBYTE(character));
  DWORD extent = GetTextExtent(ic, &c, 1);
  if (previous) SelectObject(ic, previous);
  DeleteDC(ic);
  four_words[0] = four_words[1] = LOWORD(extent);
  four_words[2] = four_words[3] = HIWORD(extent);
  return TRUE;
}

int _GETCOPYRIGHTNOTICE(LPSTR buffer) {
  return kvutil::load_library_string(IDS_NOTICE, buffer, kNoticeSize);
}
