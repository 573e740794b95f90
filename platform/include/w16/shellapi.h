// SHELL: the registration database, and files dropped on windows.
//
// One tree of keys under HKEY_CLASSES_ROOT, each key with a name (matched without regard
// to case), an optional text value and subkeys in the order they were made. The tree is
// kept in a per-user file in the layer home, replaced whole on every change.
#pragma once

#include <w16/wintypes.h>

typedef DWORD HKEY;
typedef HKEY* PHKEY;

#define HKEY_CLASSES_ROOT ((HKEY)1)

#define REG_SZ 1

#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0L
#endif
#define ERROR_BADDB 1L
#define ERROR_BADKEY 2L
#define ERROR_CANTOPEN 3L
#define ERROR_CANTREAD 4L
#define ERROR_CANTWRITE 5L
#define ERROR_OUTOFMEMORY 6L
#define ERROR_INVALID_PARAMETER 7L
#define ERROR_ACCESS_DENIED 8L

// Opens an existing key (ERROR_BADKEY when it does not exist) or creates it with the
// keys on the way. A null or empty subkey opens the key itself.
W16API LONG RegOpenKey(HKEY key, LPCSTR subkey, PHKEY result);
W16API LONG RegCreateKey(HKEY key, LPCSTR subkey, PHKEY result);
W16API LONG RegCloseKey(HKEY key);
// Deletes a key with all its subkeys; the root cannot be deleted.
W16API LONG RegDeleteKey(HKEY key, LPCSTR subkey);
// Sets the text value of a subkey, creating it when missing; the type must be REG_SZ and
// the length is that of the text.
W16API LONG RegSetValue(HKEY key, LPCSTR subkey, DWORD type, LPCSTR data, DWORD length);
// Copies the value (empty when the key has none), cut to fit, NUL-terminated; *length
// holds the buffer's size on entry and the bytes stored, the NUL included, on return.
W16API LONG RegQueryValue(HKEY key, LPCSTR subkey, LPSTR value, LONG* length);
// The name of the index-th subkey; ERROR_BADKEY past the last one.
W16API LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD size);

// Drag and drop. A window that accepts files (WS_EX_ACCEPTFILES, set by DragAcceptFiles)
// gets WM_DROPFILES with an HDROP in wParam: a global block naming the dropped files as
// DOS paths (ANSI) and the point of the drop. The receiver reads it with DragQueryFile and
// DragQueryPoint and frees it with DragFinish.
typedef HANDLE HDROP;

W16API void DragAcceptFiles(HWND hwnd, BOOL accept);
// With index 0xFFFF: the number of files. With a null buffer: the length of the
// index-th name without its NUL. Otherwise copies the name, cut to size - 1 characters and
// NUL-terminated, and answers the characters copied; 0 for an index past the last.
W16API UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size);
// The drop point in the client coordinates of the window that got the message; TRUE when
// it lies in the client area.
W16API BOOL DragQueryPoint(HDROP drop, POINT* point);
W16API void DragFinish(HDROP drop);
