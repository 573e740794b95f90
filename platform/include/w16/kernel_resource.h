// KERNEL resources: finding and loading the resources a module carries, its strings and
// its accelerator tables. A resource name or type is a string or a number given as
// MAKEINTRESOURCE(n) (or the string "#n"); string names compare without regard to case.
#pragma once

#include <w16/wintypes.h>

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

// 0 when the module has no such resource.
W16API HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type);
// A global block holding a copy of the resource's bytes, shared by repeated loads until
// the last FreeResource; 0 when memory runs out.
W16API HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
W16API void* LockResource(HGLOBAL loaded);
W16API BOOL UnlockResource(HGLOBAL loaded);
// 0 on success, nonzero for a handle that is not a loaded resource, as in Windows 3.x.
W16API BOOL FreeResource(HGLOBAL loaded);
W16API DWORD SizeofResource(HINSTANCE instance, HRSRC resource);

// Copies string id of the module's string tables, cut to size - 1 characters, and a NUL;
// the count copied. A missing or empty string returns 0 and leaves the buffer untouched.
W16API int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);

// The module's ACCELERATORS table, loaded as a resource (FreeResource releases it).
W16API HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
