// The protocol between the frame KAVELDOR and its module libraries.
//
// The frame talks to a module through the one entry point every module library exports,
// `_sendApp`; a module talks to the frame with window messages sent to the frame window.
// Pointers travel in the long parameter and in the result, so both are LPARAM-sized.
#pragma once

#include <w16/wintypes.h>

// A module's one entry point: (instance, message, wParam, lParam) -> result. The instance is
// the frame's for AM_INIT, AM_CREATEWINDOW, AM_OPENFILE, AM_STRIPRELEASED, requests and the
// relayed messages, 0 otherwise. A module answers 0 to every message it does not handle.
typedef LPARAM (*SendAppProc)(HINSTANCE instance, UINT message, WPARAM wParam, LPARAM lParam);
#define SEND_APP_NAME "_sendApp"

// The frame's export that a module calls once per window during AM_SAVEWINDOWS:
// (module index, window, that module's window number from 0) -> nonzero to go on.
typedef WORD (*EnumWindowsCallbackProc)(WORD module_index, HWND window, WORD number);

// Frame to module (through _sendApp).
#define AM_CREATEWINDOW 1024    // wParam 1 user/second start, 0 restore/document; lParam MAKELONG(MDI client, show)
#define AM_INIT 1026            // lParam: ModuleInit*; nonzero = initialised
#define AM_TERMINATE 1027
#define AM_FONTCHANGE 1028
#define AM_QUERYCLOSE 1029      // low word 0 = refuse
#define AM_PRINTERCHANGE 1030   // wParam: the new printer information context
#define AM_SAVEWINDOWS 1032     // wParam: module index; lParam: EnumWindowsCallbackProc
#define AM_STARTED 1033         // wParam 1
#define AM_ACTIVECHANGED 1034   // lParam MAKELONG(new active child, previous)
#define AM_STRIPRELEASED 1035   // low word 0 = the frame destroys the strip
#define AM_HELPCONTEXT 1036     // wParam help kind; kind 6: low word of lParam = menu
#define AM_OPENFILE 1039        // lParam: far path
#define AM_REVOKESERVER 1041    // 0 = revoked, nonzero = pending
#define AM_PALETTEREFRESH 1047  // sent by nothing; passed to the QuickButton palette
#define AM_FRAMESIZED 1048

// Module to frame (SendMessage to the frame window).
#define FM_DOCSAVED 1031
#define FM_FILEINUSE 1037
#define FM_DROPSTUB 1040
#define FM_LEAVEEMBEDDING 1042
#define FM_SERVERSTATE 1043
#define FM_ACTIVATE 1044        // from a second start; lParam: its command line
#define FM_DRAWCHART 1045
#define FM_DRAWSHEET 1046
#define FM_CHILDACTIVATED 2024
#define FM_SETCONTROLSTRIP 2025
#define FM_SETSTATUSSTRIP 2026
#define FM_SETACCEL 2028
#define FM_SETMENU 2029
#define FM_BUTTONPROMPT 2030
#define FM_SETPALETTE 2031
#define FM_HELP 2032
#define FM_REQUEST_FIRST 3024   // requests relayed to the module named by wParam
#define FM_REQUEST_LAST 4023

// FM_SERVERSTATE codes.
#define SERVER_LOAD_SHEET 0
#define SERVER_LOAD_CHART 1
#define SERVER_SHEET_RELEASED 2
#define SERVER_CHART_RELEASED 3
#define SERVER_SHEET_SERVES 4
#define SERVER_CHART_SERVES 5
#define SERVER_SHEET_DOCUMENT 6
#define SERVER_CHART_DOCUMENT 7

// AM_HELPCONTEXT kinds.
#define HELPKIND_KEYBOARD 1
#define HELPKIND_COMMANDS 2
#define HELPKIND_MODULE 3
#define HELPKIND_F1 4
#define HELPKIND_DIALOG 5
#define HELPKIND_MENU 6

// Module indexes fixed in the frame.
#define MODULE_CHART 1
#define MODULE_SHEET 2
#define MODULE_STARTUP 3

// Command ranges.
#define MODULE_COMMAND_FIRST 7024
#define MODULE_COMMAND_LAST 8023
#define MDI_FIRST_CHILD 6024

// The initialisation block of AM_INIT, lent for the call only: a module copies what it
// keeps. The frame fills every field but `title`, which the module may write and the frame
// never reads. Handles and texts keep their order; the size is this host's.
typedef struct ModuleInit {
  HWND frame_window;
  HMENU window_popup;       // the frame's Window popup (menu 3001)
  HMENU help_popup;         // the frame's Help popup (menu 3000)
  char window_text[40];     // "&Window" (empty when either text failed to load)
  char help_text[40];       // "&Help"
  WORD module_index;
  HDC printer_ic;           // borrowed: the frame deletes it
  HWND mdi_client;
  char program_directory[80];  // ends in "\"
  char data_directory[80];     // [Info] Path; may be empty
  char title[30];
  WORD windows_version;
  WORD dos_version;
} ModuleInit;

#ifdef __cplusplus
constexpr unsigned kModuleInitSize = sizeof(ModuleInit);
#endif
