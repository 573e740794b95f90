// The suite's settings file: Kaveldor.ini (string 1000) in the program directory.
#include "settings/settings_file.h"

#include "core/library_state.h"

#include <kvutil.h>
#include <w16/kernel.h>

#include <cstdio>
#include <cstring>

namespace {

// An empty path means that there is no settings file; each function below tests for it before
// calling Windows.
const char* settings_path() { return kvutil::g_library.settings_path; }

}  // namespace

int _GETPRIVATEPROFILESTRING(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer,
                             int size) {
  if (!settings_path()[0]) {
    // No program directory was accepted: every key has its default.
    if (size <= 0) return 0;
    // Copies at most size - 1 characters and ends them with a NUL; the length returned is that of
    // the cut text.
    lstrcpyn(buffer, default_value, size);
    return lstrlen(buffer);
  }
  return GetPrivateProfileString(section, key, default_value, buffer, size, settings_path());
}

UINT _GETPRIVATEPROFILEINT(LPCSTR section, LPCSTR key, int default_value) {
  if (!settings_path()[0]) return static_cast<UINT>(default_value);
  return GetPrivateProfileInt(section, key, default_value, settings_path());
}

BOOL _WRITEPRIVATEPROFILESTRING(LPCSTR section, LPCSTR key, LPCSTR value) {
  // A write without a settings file is reported as failed, while reads quietly give their
  // defaults.
  if (!settings_path()[0]) return FALSE;
  return WritePrivateProfileString(section, key, value, settings_path());
}

namespace kvutil {

// The default goes in as text and comes back through the same digit loop, so a missing key needs
// no case of its own.
DWORD read_settings_unsigned(LPCSTR section, LPCSTR key, DWORD default_value) {
  char fallback[16];
  // The largest value, 4294967295, has ten digits, so 16 bytes hold it with its NUL.
  char text[16];
  std::snprintf(fallback, sizeof fallback, "%lu", static_cast<unsigned long>(default_value));
  _GETPRIVATEPROFILESTRING(section, key, fallback, text, sizeof text);
  // strtoul's reading: blanks, digits; what follows is ignored.
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  // Text without a leading digit gives 0 and not the default; "12abc" gives 12.
  DWORD value = 0;
  while (*p >= '0' && *p <= '9') value = value * 10u + static_cast<DWORD>(*p++ - '0');
  return value;
}

BOOL write_settings_unsigned(LPCSTR section, LPCSTR key, DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
  return _WRITEPRIVATEPROFILESTRING(section, key, text);
}

}  // namespace kvutil
