// Start-up and shut-down of the library for the frame, and the windows it reports to.
#include "core/library_state.h"
#include "core/library_strings.h"
#include "core/library_text.h"
#include "core/message_box.h"
#include "core/symbol_library.h"
#include "dialogs/field_values.h"
#include "formats/builtin_formats.h"
#include "formats/format_file.h"
#include "palette/palette_state.h"
#include "strip/strip_class.h"

#include <kvutil.h>
#include <w16/windows.h>

#include <cstring>

namespace kvutil {

namespace {

constexpr size_t kLongestSymbolFile = sizeof "zelsymem.fon" - 1;

// Keeps the program directory, ending in a backslash, and the settings path; refuses a
// directory that would not fit the library's paths.
bool keep_program_directory(LPCSTR directory) {
  g_library.program_directory[0] = '\0';
  g_library.settings_path[0] = '\0';
  if (!directory) return false;
  size_t n = std::strlen(directory);
  const bool needs_backslash = n == 0 || directory[n - 1] != '\\';
  const size_t kept = n + (needs_backslash ? 1 : 0);
  char settings_name[32];
  size_t settings = static_cast<size_t>(
      load_library_string(IDS_SETTINGS_FILE, settings_name, sizeof settings_name));
  if (kept > kProgramDirectoryMax || kept + kLongestSymbolFile > kSymbolPathMax ||
      settings == 0 || kept + settings > kSettingsPathMax) {
    return false;
  }
  std::memcpy(g_library.program_directory, directory, n);
  if (needs_backslash) g_library.program_directory[n] = '\\';
  g_library.program_directory[kept] = '\0';
  std::memcpy(g_library.settings_path, g_library.program_directory, kept);
  std::memcpy(g_library.settings_path + kept, settings_name, settings + 1);
  return true;
}

struct DisplayFacts {
  int pixels_x = 96;
  int pixels_y = 96;
  int colours = 16;
};

DisplayFacts read_display() {
  DisplayFacts facts;
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  if (!ic) return facts;
  facts.pixels_x = GetDeviceCaps(ic, LOGPIXELSX);
  facts.pixels_y = GetDeviceCaps(ic, LOGPIXELSY);
  facts.colours = GetDeviceCaps(ic, NUMCOLORS);
  DeleteDC(ic);
  return facts;
}

HFONT create_strip_font(int pixels_y) {
  LOGFONT font{};
  font.lfHeight = static_cast<int16_t>(static_cast<unsigned>(pixels_y) * 8u / 72u);
  font.lfWeight = 400;
  font.lfPitchAndFamily = FF_SWISS;  // swiss, default pitch
  if (!load_library_string(IDS_STRIP_FACE, font.lfFaceName, sizeof font.lfFaceName)) {
    std::strcpy(font.lfFaceName, "Helv");
  }
  return CreateFontIndirect(&font);
}

}  // namespace

}  // namespace kvutil

BOOL _INITUTILLIBRARY(HINSTANCE frame_instance, LPCSTR program_directory, WORD windows_version,
                      WORD dos_version) {
  using namespace kvutil;
  // 1. What the frame hands over. A directory too long for the library's paths is
  // refused: then there is no settings file, user format file or symbol library.
  const bool directory_kept = keep_program_directory(program_directory);
  g_library.frame_instance = frame_instance;
  g_library.dialog_base_units = dialog_base_units();
  g_library.windows_version = windows_version;
  g_library.dos_version = dos_version;
  // 2. The international settings.
  _ITGETSYSINTLSETTINGS();
  // 3. The built-in formats and the user format file.
  _NFLOADINTERNALFORMATS();
  if (directory_kept) open_format_file();
  // 4. The display's resolution and colours.
  const DisplayFacts display = read_display();
  // 5. The control strips' font.
  g_library.strip_font = create_strip_font(display.pixels_y);
  // 6. The symbol library.
  const SymbolChoice symbols =
      choose_symbol_library(display.pixels_x, display.pixels_y, display.colours);
  if (directory_kept) load_symbol_library(symbols);
  g_library.display_class = symbols.display_class;
  // 7. Font caches: both rings start empty, the face names unread.
  _CLEARSCREENFONTCACHE();
  // 8. The wait cursor.
  g_library.wait_cursor = LoadCursor(0, IDC_WAIT);
  // 9. The control strip class and the sizes of its bitmaps.
  register_strip_class();
  // 10. Line styles.
  _INITPENS();
  // 11. The palette class, its empty-cell bitmap and the palettes' shown state.
  register_palette_class();
  // 12. The unit suffixes of the dialog fields.
  load_unit_suffixes();
  return directory_kept ? TRUE : FALSE;
}

void _DESTROYUTILLIBRARY(HDC printer_ic) {
  using namespace kvutil;
  // 1. The format lists and the user format file.
  free_builtin_formats();
  free_format_file();
  // 2. The palette bitmap.
  free_palette_bitmap();
  // 3. The font caches, their printer fonts deselected from printer_ic first.
  _CLEARPRINTERFONTCACHE(printer_ic);
  _CLEARSCREENFONTCACHE();
  // 4. The symbol font resource.
  remove_symbol_font();
  // 5. The strip font.
  if (g_library.strip_font) DeleteObject(g_library.strip_font);
  g_library.strip_font = 0;
  // 6. The symbol library.
  free_symbol_library();
}

HWND _SETUTILAPPWINDOW(HWND window) { return kvutil::g_library.frame_window = window; }
HWND _SETUTILMDICLIENTWINDOW(HWND window) { return kvutil::g_library.mdi_client = window; }
HWND _SETUTILMDICHILDWINDOW(HWND window) { return kvutil::g_library.mdi_child = window; }
HWND _SETUTILCONTROLSTRIPWINDOW(HWND window) { return kvutil::g_library.control_strip = window; }
