// The KVUTIL entry points the frame uses, bound by name in the KVUTIL handle on first use.
//
// The frame links nothing of KVUTIL. Each call looks its entry point up once with
// GetProcAddress (export names match without regard to case) and keeps it; an entry point
// that KVUTIL does not export makes the call do nothing and answer 0.
#pragma once

#include <w16/windows.h>

#include <cstddef>

namespace frame::util {

enum class Entry : int {
  InitUtilLibrary, DestroyUtilLibrary, SetUtilAppWindow, SetUtilMDIClientWindow,
  SetUtilMDIChildWindow, SetUtilControlStripWindow, GetPrivateProfileString,
  GetPrivateProfileInt, WritePrivateProfileString, Fmemset, Latoi, CenterDlg, ULoadIcon,
  GetCopyrightNotice, SetWaitCursor, RestoreCursor, ItGetSysIntlSettings, ItINIHeading,
  NfLoadInternalFormats, ToggleQBPalette, SwitchQBPalette, GetPrinterIC, PrinterMode,
  GetPrinterSetup, ClearPrinterFontCache, ClearScreenFontCache,
  Count
};

constexpr int kEntryCount = static_cast<int>(Entry::Count);
// The name each entry point is looked up under.
const char* entry_name(Entry e);

// Binds to `library` (the KVUTIL handle) and forgets every pointer bound so far.
void bind_library(HINSTANCE library);
// The bound pointer, looked up on first use; null when KVUTIL lacks it.
FARPROC entry(Entry e);

BOOL init_util_library(HINSTANCE instance, LPCSTR program_directory, WORD windows_version,
                       WORD dos_version);
void destroy_util_library(HDC printer_ic);
void set_app_window(HWND w);
void set_mdi_client_window(HWND w);
void set_mdi_child_window(HWND w);
void set_control_strip_window(HWND w);
int get_profile_string(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, int size);
UINT get_profile_int(LPCSTR section, LPCSTR key, int default_value);
BOOL write_profile_string(LPCSTR section, LPCSTR key, LPCSTR value);
void fmemset(void* p, int byte, size_t n);
int latoi(LPCSTR text);
void center_dlg(HWND w);
HICON load_icon(WORD id);
int get_copyright_notice(LPSTR buffer64);
void set_wait_cursor(HWND w);
void restore_cursor(HWND w);
void get_sys_intl_settings();
LPSTR ini_heading();
void load_internal_formats();
void toggle_palette();
void switch_palette(HWND palette);
HDC get_printer_ic();
void printer_mode(HWND owner);
void get_printer_setup(HWND owner);
void clear_printer_font_cache(HDC ic);
void clear_screen_font_cache();

}  // namespace frame::util
