// Dialog boxes from templates, the dialog manager's keyboard interface, the dialog item
// helpers, directory listings in list and combo boxes, and message boxes.
#pragma once

#include <w16/wintypes.h>
#include <w16/winuser.h>

// Dialog styles
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L

// Command ids of the standard buttons
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// WM_GETDLGCODE answers
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Dialog messages
#define DM_GETDEFID (0x0400 + 0)
#define DM_SETDEFID (0x0400 + 1)
#define DC_HASDEFID 0x534B

typedef BOOL (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// Message boxes (MB_OK and the four icons are in winuser.h for MessageBeep)
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_TYPEMASK 0x000F
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x00F0
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_DEFMASK 0x0F00
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000
#define MB_MODEMASK 0x3000
#define MB_NOFOCUS 0x8000
#define MB_MISCMASK 0xC000

// DlgDirList attributes
#define DDL_READWRITE 0x0000
#define DDL_READONLY 0x0001
#define DDL_HIDDEN 0x0002
#define DDL_SYSTEM 0x0004
#define DDL_DIRECTORY 0x0010
#define DDL_ARCHIVE 0x0020
#define DDL_POSTMSGS 0x2000
#define DDL_DRIVES 0x4000
#define DDL_EXCLUSIVE 0x8000

W16API int DialogBox(HINSTANCE instance, LPCSTR templ, HWND owner, DLGPROC proc);
W16API int DialogBoxParam(HINSTANCE instance, LPCSTR templ, HWND owner, DLGPROC proc,
                          LPARAM param);
// The template is the RT_DIALOG bytes in a global block.
W16API int DialogBoxIndirect(HINSTANCE instance, HGLOBAL templ, HWND owner, DLGPROC proc);
W16API int DialogBoxIndirectParam(HINSTANCE instance, HGLOBAL templ, HWND owner, DLGPROC proc,
                                  LPARAM param);
W16API HWND CreateDialog(HINSTANCE instance, LPCSTR templ, HWND owner, DLGPROC proc);
W16API HWND CreateDialogParam(HINSTANCE instance, LPCSTR templ, HWND owner, DLGPROC proc,
                              LPARAM param);
// The template is the RT_DIALOG bytes themselves. A template in a global block (a pointer
// GlobalLock gave) is read only within the block; any other is read as far as its items
// go, up to 64 KB, as Windows reads it.
W16API HWND CreateDialogIndirect(HINSTANCE instance, const void* templ, HWND owner,
                                 DLGPROC proc);
W16API HWND CreateDialogIndirectParam(HINSTANCE instance, const void* templ, HWND owner,
                                      DLGPROC proc, LPARAM param);
// The same for a template of known size: nothing past `size` bytes is read, and a
// template that does not end within them is refused.
W16API HWND w16_create_dialog_indirect(HINSTANCE instance, const void* templ, UINT size,
                                       HWND owner, DLGPROC proc, LPARAM param);
W16API void EndDialog(HWND dialog, int result);
W16API LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
W16API BOOL IsDialogMessage(HWND dialog, LPMSG msg);
W16API void MapDialogRect(HWND dialog, LPRECT rc);
W16API DWORD GetDialogBaseUnits(void);

W16API HWND GetDlgItem(HWND dialog, int id);
W16API int GetDlgCtrlID(HWND hwnd);
W16API void SetDlgItemText(HWND dialog, int id, LPCSTR text);
W16API int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
W16API void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
W16API UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
W16API void CheckDlgButton(HWND dialog, int id, UINT check);
W16API UINT IsDlgButtonChecked(HWND dialog, int id);
W16API void CheckRadioButton(HWND dialog, int first, int last, int check);
W16API LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
W16API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
W16API HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// `path` (a DOS path with a pattern, "*.*" when it names a folder) is updated in place to
// the pattern; `static_id` shows the current directory.
W16API int DlgDirList(HWND dialog, LPSTR path, int list_id, int static_id, UINT attributes);
W16API BOOL DlgDirSelect(HWND dialog, LPSTR path, int list_id);
W16API int DlgDirListComboBox(HWND dialog, LPSTR path, int combo_id, int static_id,
                              UINT attributes);
W16API BOOL DlgDirSelectComboBox(HWND dialog, LPSTR path, int combo_id);

// A null caption shows "Error".
W16API int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
