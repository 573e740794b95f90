// Basic types of the Windows 3.x world as this layer fixes them.
//
// WORD, UINT, WPARAM, ATOM and every handle are 16 bits; DWORD and LONG are 32 bits.
// LPARAM and LRESULT are pointer-sized, so a message whose long parameter is a pointer
// carries the whole pointer; LOWORD, HIWORD and MAKELPARAM work on its low 32 bits.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define W16_EXTERN_C extern "C"
#else
#define W16_EXTERN_C extern
#endif

// Every entry point of the layer is visible to the suite's libraries, which are
// built with hidden visibility themselves.
#define W16API W16_EXTERN_C __attribute__((visibility("default")))

// Calling-convention and pointer-size words of 16-bit code mean nothing here.
#define FAR
#define NEAR
#define PASCAL
#define CDECL
#define WINAPI
#define CALLBACK
#define EXPORT
#define _export
#define _loadds

// An entry point exported from a suite library under its module-definition name.
#define W16EXPORT W16_EXTERN_C __attribute__((visibility("default")))

#ifndef NULL
#define NULL 0
#endif
#define TRUE 1
#define FALSE 0

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint16_t UINT;
typedef int16_t BOOL;
typedef char CHAR;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef uint32_t ULONG;
typedef double DOUBLE;

typedef uint16_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* PSTR;
typedef char* NPSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef int* LPINT;
typedef BOOL* LPBOOL;

// Handles: 16-bit numbers from the layer's tables, never pointers, never below 32.
typedef uint16_t HANDLE;
typedef HANDLE* LPHANDLE;
typedef HANDLE HWND;
typedef HANDLE HMENU;
typedef HANDLE HINSTANCE;
typedef HANDLE HMODULE;
typedef HANDLE HTASK;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HANDLE HRSRC;
typedef HANDLE HACCEL;
typedef HANDLE HICON;
typedef HANDLE HCURSOR;
typedef HANDLE HDC;
typedef HANDLE HGDIOBJ;
typedef HANDLE HPEN;
typedef HANDLE HBRUSH;
typedef HANDLE HFONT;
typedef HANDLE HBITMAP;
typedef HANDLE HRGN;
typedef HANDLE HPALETTE;
typedef HANDLE HMETAFILE;
typedef HANDLE HDRVR;
typedef HANDLE HHOOK;
typedef HANDLE GLOBALHANDLE;
typedef HANDLE LOCALHANDLE;
typedef uint16_t ATOM;
typedef int HFILE;
#define HFILE_ERROR ((HFILE)-1)

typedef DWORD COLORREF;

typedef void (*FARPROC)(void);
typedef void (*NEARPROC)(void);
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);

#define LOBYTE(w) ((BYTE)((uint32_t)(w) & 0xFF))
#define HIBYTE(w) ((BYTE)(((uint32_t)(w) >> 8) & 0xFF))
#define LOWORD(l) ((WORD)((uint32_t)(uintptr_t)(l) & 0xFFFF))
#define HIWORD(l) ((WORD)(((uint32_t)(uintptr_t)(l) >> 16) & 0xFFFF))
#define MAKEWORD(lo, hi) ((WORD)(((BYTE)(lo)) | ((WORD)((BYTE)(hi))) << 8))
#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | ((DWORD)((WORD)(hi))) << 16))
#define MAKELPARAM(lo, hi) ((LPARAM)MAKELONG(lo, hi))
#define MAKELRESULT(lo, hi) ((LRESULT)MAKELONG(lo, hi))
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)(WORD)(i))
#define MAKEINTATOM(i) ((LPCSTR)(uintptr_t)(WORD)(i))
// A resource or atom name that is really a number: a "pointer" below 64K.
#define IS_INTRESOURCE(p) (((uintptr_t)(p) >> 16) == 0)

typedef struct tagPOINT {
  int16_t x;
  int16_t y;
} POINT, *LPPOINT, *PPOINT, *NPPOINT;

typedef struct tagSIZE {
  int16_t cx;
  int16_t cy;
} SIZE, *LPSIZE;

typedef struct tagRECT {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
} RECT, *LPRECT, *PRECT, *NPRECT;
typedef const RECT* LPCRECT;

#define MAKEPOINT(l) (*(POINT*)&(l))

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *LPMSG;

#ifdef __cplusplus
static_assert(sizeof(POINT) == 4 && sizeof(RECT) == 8, "16-bit geometry records");
#endif
