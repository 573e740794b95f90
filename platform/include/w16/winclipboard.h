// The clipboard. Data are global blocks, owned by the clipboard once set; CF_BITMAP holds a
// bitmap handle.
#pragma once

#include <w16/wintypes.h>

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_OWNERDISPLAY 0x0080
#define CF_DSPTEXT 0x0081
#define CF_DSPBITMAP 0x0082
#define CF_DSPMETAFILEPICT 0x0083
// Both ends belong to the range, so it holds 0x02FF - 0x0200 + 1 = 256 format numbers.
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF
#define CF_GDIOBJFIRST 0x0300
#define CF_GDIOBJLAST 0x03FF

#ifndef W16_METAFILEPICT_DEFINED
#define W16_METAFILEPICT_DEFINED
// The guard macro keeps whichever declaration is included first, so any other one under the same
// guard must have the same layout.
typedef struct tagMETAFILEPICT {
  int16_t mm;
  // Under MM_ISOTROPIC and MM_ANISOTROPIC the extents are in hundredths of a millimetre: 2540 is
  // one inch.
  int16_t xExt;
  int16_t yExt;
  HMETAFILE hMF;
} METAFILEPICT, *LPMETAFILEPICT;
#endif

W16API BOOL OpenClipboard(HWND hwnd);
W16API BOOL CloseClipboard(void);
W16API BOOL EmptyClipboard(void);
// The clipboard owns the block afterwards, so the caller must not free it.
W16API HANDLE SetClipboardData(UINT format, HANDLE data);
W16API HANDLE GetClipboardData(UINT format);
W16API BOOL IsClipboardFormatAvailable(UINT format);
W16API int CountClipboardFormats(void);
// Pass 0 to start, then each answer in turn, until 0 comes back.
W16API UINT EnumClipboardFormats(UINT format);
W16API UINT RegisterClipboardFormat(LPCSTR name);
W16API int GetClipboardFormatName(UINT format, LPSTR buffer, int size);
W16API HWND GetClipboardOwner(void);
W16API HWND GetOpenClipboardWindow(void);
W16API HWND SetClipboardViewer(HWND hwnd);
W16API HWND GetClipboardViewer(void);
W16API BOOL ChangeClipboardChain(HWND remove, HWND next);
