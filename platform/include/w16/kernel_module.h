// KERNEL modules: loading libraries, their exports, and the module queries.
//
// A module is a library (NAME.so in the program folder) or the program itself, named by its
// file's base name in upper case. Its handle is both its module and its instance handle.
#pragma once

#include <w16/wintypes.h>

// LoadLibrary results below 32 are error codes, as Windows 3.x returns them.
#define W16_LOAD_OUT_OF_MEMORY 0
#define W16_LOAD_FILE_NOT_FOUND 2
#define W16_LOAD_PATH_NOT_FOUND 3
#define W16_LOAD_INVALID_FILE 11
#define W16_LOAD_INIT_FAILED 20

// The parameter WEP receives when a library's last user frees it.
#define WEP_FREE_DLL 0
#define WEP_SYSTEM_EXIT 1

// Loads the library named like "KVUTIL", "kvutil.dll" or "K:\KVUTIL.DLL" (.DLL, .EXE, .DRV,
// .FON or no extension), or raises its usage when it is loaded already.
W16API HINSTANCE LoadLibrary(LPCSTR lib_file_name);
// Lowers the usage; at zero the library's WEP runs and it is unloaded, and so are the
// libraries it brought with it that nobody else uses.
W16API void FreeLibrary(HINSTANCE module);
// An export by name (without regard to case) or by ordinal (MAKEINTRESOURCE); null when
// there is none. A null module means the program's own.
W16API FARPROC GetProcAddress(HINSTANCE module, LPCSTR proc_name);
// The handle of a loaded module by name ("KVUTIL", "KVUTIL.DLL", a path); 0 when not loaded.
W16API HMODULE GetModuleHandle(LPCSTR module_name);
W16API int GetModuleUsage(HINSTANCE module);
// The module's DOS path ("K:\KVUTIL.DLL"), cut to fit; the count of characters copied.
W16API int GetModuleFileName(HINSTANCE module, LPSTR file_name, int size);

// Procedure instances are the procedures themselves on this host.
W16API FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
W16API void FreeProcInstance(FARPROC proc);
