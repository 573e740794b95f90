// Menus and accelerators.
#pragma once

#include <w16/wintypes.h>

#define MF_INSERT 0x0000
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_USECHECKBITMAPS 0x0200
#define MF_STRING 0x0000
#define MF_BITMAP 0x0004
#define MF_OWNERDRAW 0x0100
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_UNHILITE 0x0000
#define MF_HILITE 0x0080
#define MF_SYSMENU 0x2000
#define MF_HELP 0x4000
#define MF_MOUSESELECT 0x8000
#define MF_END 0x0080

#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008

// WM_MENUCHAR answers in the high word
#define MNC_IGNORE 0
#define MNC_CLOSE 1
#define MNC_EXECUTE 2
#define MNC_SELECT 3

W16API HMENU CreateMenu(void);
W16API HMENU CreatePopupMenu(void);
W16API HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
// The template is the RT_MENU bytes. A template in a global block is read only within
// the block; any other as far as its items go, up to 64 KB.
W16API HMENU LoadMenuIndirect(const void* templ);
// The same for a template of known size: nothing past `size` bytes is read.
W16API HMENU w16_load_menu_indirect(const void* templ, UINT size);
W16API BOOL DestroyMenu(HMENU menu);
// For MF_POPUP the id is the popup's HMENU; for MF_BITMAP and MF_OWNERDRAW `item` is the
// bitmap handle or the item data instead of a string.
W16API BOOL AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR item);
W16API BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT id, LPCSTR item);
W16API BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT id, LPCSTR item);
W16API BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
W16API BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
W16API BOOL ChangeMenu(HMENU menu, UINT command, LPCSTR item, UINT id, UINT flags);
W16API BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags);
W16API BOOL CheckMenuItem(HMENU menu, UINT id, UINT flags);
W16API BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT id, UINT flags);
W16API HMENU GetMenu(HWND hwnd);
W16API BOOL SetMenu(HWND hwnd, HMENU menu);
W16API HMENU GetSubMenu(HMENU menu, int position);
W16API int GetMenuItemCount(HMENU menu);
W16API UINT GetMenuItemID(HMENU menu, int position);
W16API UINT GetMenuState(HMENU menu, UINT id, UINT flags);
W16API int GetMenuString(HMENU menu, UINT id, LPSTR buffer, int size, UINT flags);
W16API void DrawMenuBar(HWND hwnd);
W16API HMENU GetSystemMenu(HWND hwnd, BOOL revert);
W16API BOOL IsMenu(HMENU menu);
W16API DWORD GetMenuCheckMarkDimensions(void);
W16API BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                           LPCRECT rc);

W16API int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg);
