// KERNEL profile files: WIN.INI (in the layer home) and private profile files.
//
// Sections and keys are matched without regard to case; blanks around keys and values
// are dropped and one pair of quotes around a value is removed. A null key reads the
// section's keys, each NUL-terminated, with a second NUL after the last; a null section
// reads the file's section names the same way. Writing a null value removes the key, a
// null key removes the section. Files are Windows-1252 text with CR LF; each write
// replaces the file whole, so it is never left half written.
//
// A private profile file is named by a DOS path, or by a plain name, which means the
// Windows folder (the layer home).
#pragma once

#include <w16/wintypes.h>

// The count of characters copied, the NUL not counted (for lists, the NULs between the
// names counted, the final one not). A value that does not fit is cut to size - 1
// characters; a list that does not fit ends with two NULs and answers size - 2.
W16API int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer,
                                   int size, LPCSTR file_name);
// The value's leading decimal number (a '-' sign allowed, taken modulo 65536), 0 when the
// value does not start with one, the default when the key is missing.
W16API UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int default_value, LPCSTR file_name);
W16API BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file_name);

W16API int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer,
                            int size);
W16API UINT GetProfileInt(LPCSTR section, LPCSTR key, int default_value);
W16API BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
