/*
 * Routes each utility call through a table of function pointers that is filled on demand from one
 * library handle. A typed wrapper passes its Entry to call(), which asks entry() for the pointer,
 * casts it to the wrapper's signature and runs it. bind_library() must come before the first
 * useful call, because until then every lookup answers null and the wrappers fall back to zero or
 * empty results. All of them share the single Binding held by binding().
 */
#include "util_bindings.h"

#include <array>

namespace frame::util {
namespace {

// Indexed by the value of Entry, so the names must stand in exactly the order of the enum. A name
// out of place would call another function with the wrong arguments.
constexpr std::array<const char*, kEntryCount> kNames = {
    "_initUtilLibrary", "_destroyUtilLibrary", "_setUtilAppWindow", "_setUtilMDIClientWindow",
    "_setUtilMDIChildWindow", "_setUtilControlStripWindow", "_getPrivateProfileString",
    "_getPrivateProfileInt", "_writePrivateProfileString", "_fmemset", "_latoi", "CenterDlg",
    "_uLoadIcon", "_getCopyrightNotice", "_setWaitCursor", "_restoreCursor",
    "_itGetSysIntlSettings", "_itINIHeading", "_nfLoadInternalFormats", "_toggleQBPalette",
    "_switchQBPalette", "_getPrinterIC", "_printerMode", "_getPrinterSetup",
    "_clearPrinterFontCache", "_clearScreenFontCache",
};

struct Binding {
  HINSTANCE library = 0;
  std::array<FARPROC, kEntryCount> bound{};
  // Tells a name that was searched for and not found from one not yet tried; both have a null
  // pointer in bound.
  std::array<bool, kEntryCount> looked_up{};
};

Binding& binding() {
  static Binding b;
  return b;
}

// Calls entry point `e` as R(Args...), or answers R{} when it is not there.
template <typename R, typename... Args>
R call(Entry e, Args... args) {
  // The cast is unchecked: R and Args must match the exported function exactly. That is why the
  // wrappers spell out the template arguments instead of letting them be deduced from what the
  // caller passes.
  auto proc = reinterpret_cast<R (*)(Args...)>(entry(e));
  if (!proc) return R();
  return proc(args...);
}

}  // namespace

const char* entry_name(Entry e) { return kNames[static_cast<int>(e)]; }

// Replacing the whole Binding clears the looked_up flags too, so no pointer into the previous
// library survives. Binding 0 turns every wrapper into its fallback.
void bind_library(HINSTANCE library) { binding() = Binding{library, {}, {}}; }

FARPROC entry(Entry e) {
  Binding& b = binding();
  int i = static_cast<int>(e);
  // Without a library nothing is marked as looked up. A missing export is marked, so it costs one
  // search only.
  if (!b.looked_up[i] && b.library) {
    b.bound[i] = GetProcAddress(b.library, kNames[i]);
    b.looked_up[i] = true;
  }
  return b.bound[i];
}

BOOL init_util_library(HINSTANCE instance, LPCSTR dir, WORD wv, WORD dv) {
  return call<BOOL, HINSTANCE, LPCSTR, WORD, WORD>(Entry::InitUtilLibrary, instance, dir, wv, dv);
}
void destroy_util_library(HDC ic) { call<void, HDC>(Entry::DestroyUtilLibrary, ic); }
void set_app_window(HWND w) { call<HWND, HWND>(Entry::SetUtilAppWindow, w); }
void set_mdi_client_window(HWND w) { call<HWND, HWND>(Entry::SetUtilMDIClientWindow, w); }
void set_mdi_child_window(HWND w) { call<HWND, HWND>(Entry::SetUtilMDIChildWindow, w); }
void set_control_strip_window(HWND w) { call<HWND, HWND>(Entry::SetUtilControlStripWindow, w); }
int get_profile_string(LPCSTR s, LPCSTR k, LPCSTR d, LPSTR buf, int size) {
  // Leaves an empty string when the entry point is missing; the default d is not copied in that
  // case.
  if (buf && size > 0) buf[0] = 0;
  return call<int, LPCSTR, LPCSTR, LPCSTR, LPSTR, int>(Entry::GetPrivateProfileString, s, k, d,
                                                       buf, size);
}
UINT get_profile_int(LPCSTR s, LPCSTR k, int d) {
  // A plain call() would answer 0, which looks like a stored 0, so the missing entry point is
  // tested first and the caller's default returned.
  if (!entry(Entry::GetPrivateProfileInt)) return static_cast<UINT>(d);
  return call<UINT, LPCSTR, LPCSTR, int>(Entry::GetPrivateProfileInt, s, k, d);
}
BOOL write_profile_string(LPCSTR s, LPCSTR k, LPCSTR v) {
  return call<BOOL, LPCSTR, LPCSTR, LPCSTR>(Entry::WritePrivateProfileString, s, k, v);
}
void fmemset(void* p, int byte, size_t n) { call<void*, void*, int, size_t>(Entry::Fmemset, p, byte, n); }
int latoi(LPCSTR text) { return call<int, LPCSTR>(Entry::Latoi, text); }
void center_dlg(HWND w) { call<BOOL, HWND>(Entry::CenterDlg, w); }
HICON load_icon(WORD id) { return call<HICON, WORD>(Entry::ULoadIcon, id); }
int get_copyright_notice(LPSTR buf) {
  // The caller can use the buffer as an empty string even when nothing fills it.
  if (buf) buf[0] = 0;
  return call<int, LPSTR>(Entry::GetCopyrightNotice, buf);
}
void set_wait_cursor(HWND w) { call<void, HWND>(Entry::SetWaitCursor, w); }
void restore_cursor(HWND w) { call<void, HWND>(Entry::RestoreCursor, w); }
void get_sys_intl_settings() { call<void>(Entry::ItGetSysIntlSettings); }
LPSTR ini_heading() { return call<LPSTR>(Entry::ItINIHeading); }
void load_internal_formats() { call<void>(Entry::NfLoadInternalFormats); }
void toggle_palette() { call<void>(Entry::ToggleQBPalette); }
void switch_palette(HWND p) { call<void, HWND>(Entry::SwitchQBPalette, p); }
HDC get_printer_ic() { return call<HDC>(Entry::GetPrinterIC); }
void printer_mode(HWND w) { call<void, HWND>(Entry::PrinterMode, w); }
void get_printer_setup(HWND w) { call<void, HWND>(Entry::GetPrinterSetup, w); }
void clear_printer_font_cache(HDC ic) { call<void, HDC>(Entry::ClearPrinterFontCache, ic); }
void clear_screen_font_cache() { call<void>(Entry::ClearScreenFontCache); }

}  // namespace frame::util
