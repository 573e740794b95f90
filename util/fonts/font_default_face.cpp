// Default faces by printer technology and Windows version, and the first size of a face.
#include <kvutil.h>
#include <w16/windows.h>

#include "core/library_text.h"
#include "fonts/font_default_face.h"
#include "printing/print_escape.h"
#include "printing/print_strings.h"

#include <cstring>

namespace kvutil {

// The Tolvane technology outranks the Windows version, and a pitch other than VARIABLE_PITCH
// outranks the family. For example, no Tolvane, Windows 3.1, variable pitch and FF_SWISS give
// IDS_FACE_ARIAL.
UINT default_face_string(bool tolvane, bool windows31, int pitch, int family) {
  struct Column {
    UINT roman, swiss, other;
  };
  constexpr Column kTolvane{IDS_FACE_TARVEX, IDS_FACE_POLLUM, IDS_FACE_GRESK};
  constexpr Column kWindows31{IDS_FACE_TIMES_NEW_ROMAN, IDS_FACE_ARIAL, IDS_FACE_COURIER};
  constexpr Column kOlder{IDS_FACE_TMS_RMN, IDS_FACE_HELV, IDS_FACE_COURIER};
  const Column& column = tolvane ? kTolvane : windows31 ? kWindows31 : kOlder;
  if (pitch != VARIABLE_PITCH) return column.other;
  switch (family) {
    case FF_ROMAN: return column.roman;
    case FF_SWISS: return column.swiss;
    case FF_SCRIPT: return IDS_FACE_SCRIPT;
    case FF_DECORATIVE: return IDS_FACE_SYMBOL;
    default: return column.other;
  }
}

// GetVersion holds the major number in the low byte and the minor in the next, so 3.10 arrives as
// 0x0A03.
bool windows_31_or_later() {
  const DWORD version = GetVersion();
  const unsigned major = version & 0xFF;
  const unsigned minor = (version >> 8) & 0xFF;
  return major > 3 || minor >= 10;
}

bool technology_is_tolvane(HDC dc) {
  char technology[80] = {};
  if (printer_escape(dc, GETTECHNOLOGY, 0, nullptr, technology) <= 0) return false;
  // Ends the text even if the driver filled all 80 bytes, so that strcmp stays inside the buffer.
  technology[sizeof technology - 1] = '\0';
  char tolvane[16];
  load_library_string(IDS_TECHNOLOGY_TOLVANE, tolvane, sizeof tolvane);
  // Without the first test, a string that failed to load would equal an empty technology name.
  return tolvane[0] && std::strcmp(technology, tolvane) == 0;
}

}  // namespace kvutil

namespace {

struct FirstFont {
  bool found = false;
  int size = 0;
};

// Returning 0 stops the enumeration at the first font. A raster height counts as twips, so 240
// without leading gives 12 points; other fonts get 10.
int first_font(const LOGFONT*, const TEXTMETRIC* metrics, int type, LPARAM data) {
  auto* first = reinterpret_cast<FirstFont*>(data);
  first->found = true;
  first->size = (type & RASTER_FONTTYPE)
                    ? (metrics->tmHeight - metrics->tmInternalLeading) / 20
                    : 10;
  return 0;
}

}  // namespace

extern "C" {

W16EXPORT int _GETDEFAULTFACE(HDC dc, LPSTR buffer, int pitch, int family) {
  if (!buffer) return 0;
  const UINT id = kvutil::default_face_string(kvutil::technology_is_tolvane(dc),
                                              kvutil::windows_31_or_later(), pitch, family);
  // The caller's buffer must have room for 28 bytes.
  return kvutil::load_library_string(id, buffer, 28);
}

W16EXPORT int _GETDEFAULTFACESIZE(HDC dc, LPCSTR face) {
  if (!face || !face[0]) return 0;
  FirstFont first;
  EnumFonts(dc, face, first_font, reinterpret_cast<LPARAM>(&first));
  return first.found ? first.size : 0;
}

}  // extern "C"
