// The faces and sizes of a device for the modules' dialogs, through one font enumeration
// callback. The face names of the device are enumerated once and kept until a cache clear.
#include <kvutil.h>
#include <w16/windows.h>

#include "core/library_state.h"
#include "fonts/font_cache.h"
#include "printing/printer_setting.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxFaceNames = 1001;
constexpr size_t kFaceNameMax = 31;
constexpr int kScalableSizes[12] = {8, 10, 12, 14, 16, 18, 20, 24, 28, 30, 32, 36};

// The valid flag is separate from the list, so a device that yielded no names is not enumerated
// again on each call.
struct FaceNames {
  bool valid = false;
  std::vector<std::string> names;
};
FaceNames g_faces;

enum class Asking { kFaceNames, kSizes, kExists };

// One request travels to the callback through its LPARAM. Which result fields are filled depends
// on what is asked; face names go to g_faces instead.
struct Enumeration {
  Enumeration(Asking what, bool printer) : asking(what), printer_fonts(printer) {}
  Asking asking;
  bool printer_fonts;  // a printer is set up: no raster fonts
  std::vector<int> sizes;
  bool scalable = false;
  bool found = false;
  BYTE pitch_and_family = 0;
  BYTE char_set = 0;
};

// With a printer set up only the font type matters. Otherwise the name decides, and faces starting
// with "zel" in lower case are left out.
bool acceptable(const LOGFONT& font, int type, bool printer_fonts) {
  if (printer_fonts) return (type & RASTER_FONTTYPE) == 0;
  return std::strncmp(font.lfFaceName, "zel", 3) != 0;
}

bool printer_set_up() {
  kvutil::PrinterSetting setting;
  return kvutil::read_printer_setting(&setting);
}

// The cache is not keyed by context: names taken from the first one serve later callers until
// invalidate_face_names is called.
void fill_face_names(HDC dc) {
  if (g_faces.valid) return;
  const HCURSOR old = SetCursor(kvutil::g_library.wait_cursor ? kvutil::g_library.wait_cursor
                                                              : LoadCursor(0, IDC_WAIT));
  g_faces.names.clear();
  Enumeration request(Asking::kFaceNames, printer_set_up());
  EnumFonts(dc, nullptr, ENUMFONTSCALLBACK, reinterpret_cast<LPARAM>(&request));
  g_faces.valid = true;
  SetCursor(old);
}

void add_string(HWND list, BOOL combo, const char* text) {
  SendMessage(list, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

}  // namespace

namespace kvutil {
void invalidate_face_names() {
  g_faces.valid = false;
  g_faces.names.clear();
}
}  // namespace kvutil

extern "C" {

// A return of 1 asks for the next font and 0 ends the enumeration. Fonts that are not acceptable
// are skipped without ending it.
W16EXPORT int ENUMFONTSCALLBACK(const LOGFONT* font, const TEXTMETRIC* metrics, int type,
                                LPARAM data) {
  auto* request = reinterpret_cast<Enumeration*>(data);
  if (!font || !metrics || !request) return 0;
  if (!acceptable(*font, type, request->printer_fonts)) return 1;
  switch (request->asking) {
    case Asking::kFaceNames: {
      std::string name(font->lfFaceName, strnlen(font->lfFaceName, kFaceNameMax));
      // A face may be reported more than once, so a name already in the list is passed over; the
      // comparison heeds case.
      for (const std::string& known : g_faces.names) {
        if (known == name) return 1;
      }
      g_faces.names.push_back(std::move(name));
      return g_faces.names.size() < kMaxFaceNames ? 1 : 0;
    }
    case Asking::kSizes:
      // A single scalable font settles the matter: the fixed size list is used and raster sizes
      // gathered so far are ignored.
      if (!(type & RASTER_FONTTYPE)) {
        request->scalable = true;
        return 0;
      }
      // The height without leading is taken as twips, 20 to the point, so 200 becomes size 10.
      request->sizes.push_back((metrics->tmHeight - metrics->tmInternalLeading) / 20);
      return 1;
    case Asking::kExists:
      request->found = true;
      // The first acceptable font supplies the answer, and the enumeration ends there.
      request->pitch_and_family = font->lfPitchAndFamily;
      request->char_set = font->lfCharSet;
      return 0;
  }
  return 0;
}

W16EXPORT void _RETRIEVEFACES(HDC dc, HWND list, BOOL combo) {
  fill_face_names(dc);
  // Redrawing is held off while strings are added, so the list does not repaint for each one.
  // Entries it already holds are not removed.
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  for (const std::string& name : g_faces.names) add_string(list, combo, name.c_str());
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
}

W16EXPORT void _RETRIEVESIZES(HDC dc, HWND list, LPCSTR face, BOOL combo) {
  if (!face) return;
  Enumeration request(Asking::kSizes, printer_set_up());
  EnumFonts(dc, face, ENUMFONTSCALLBACK, reinterpret_cast<LPARAM>(&request));
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  char text[8];
  if (request.scalable) {
    for (int size : kScalableSizes) {
      wsprintf(text, "%d", size);
      add_string(list, combo, text);
    }
  } else {
    int previous = -1;
    for (int size : request.sizes) {
      // Only neighbours are compared: 10, 10, 12 becomes 10, 12, but 10, 12, 10 stays as it is.
      if (size == previous) continue;
      previous = size;
      wsprintf(text, "%d", size);
      add_string(list, combo, text);
    }
  }
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
}

W16EXPORT BOOL _PRINTERFACEEXIST(HDC dc, LPCSTR face, BYTE* pitch_and_family, BYTE* char_set) {
  if (!face || !face[0]) return FALSE;
  Enumeration request(Asking::kExists, printer_set_up());
  EnumFonts(dc, face, ENUMFONTSCALLBACK, reinterpret_cast<LPARAM>(&request));
  // The outputs are written only when the face was found, and either pointer may be null.
  if (!request.found) return FALSE;
  if (pitch_and_family) *pitch_and_family = request.pitch_and_family;
  if (char_set) *char_set = request.char_set;
  return TRUE;
}

}  // extern "C"
