// The multiple-document interface: the MDICLIENT class and the frame and child procedures.
#pragma once

#include <w16/wintypes.h>

typedef struct tagCLIENTCREATESTRUCT {
  HMENU hWindowMenu;
  // Children are numbered upward from this id, which also serves their window-menu items, so it
  // must lie clear of the frame's command ids.
  UINT idFirstChild;
} CLIENTCREATESTRUCT, *LPCLIENTCREATESTRUCT;

typedef struct tagMDICREATESTRUCT {
  LPCSTR szClass;
  LPCSTR szTitle;
  HINSTANCE hOwner;
  int16_t x;
  int16_t y;
  int16_t cx;
  int16_t cy;
  LONG style;
  LPARAM lParam;
} MDICREATESTRUCT, *LPMDICREATESTRUCT;

#define MDIS_ALLCHILDSTYLES 0x0001
#define MDITILE_VERTICAL 0x0000
#define MDITILE_HORIZONTAL 0x0001
#define MDITILE_SKIPDISABLED 0x0002

W16API LRESULT DefFrameProc(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam);
W16API LRESULT DefMDIChildProc(HWND child, UINT msg, WPARAM wParam, LPARAM lParam);
// Call it in the message loop before translating; TRUE means the message was used up and must not
// be dispatched.
W16API BOOL TranslateMDISysAccel(HWND client, LPMSG msg);
W16API UINT ArrangeIconicWindows(HWND parent);
