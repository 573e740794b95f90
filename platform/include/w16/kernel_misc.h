// KERNEL queries: version and mode, time, MulDiv, global atoms, and Yield.
#pragma once

#include <w16/wintypes.h>

// GetWinFlags bits.
#define WF_PMODE 0x0001
#define WF_CPU286 0x0002
#define WF_CPU386 0x0004
#define WF_CPU486 0x0008
#define WF_STANDARD 0x0010
#define WF_WIN286 0x0010
#define WF_ENHANCED 0x0020
#define WF_WIN386 0x0020
#define WF_CPU086 0x0040
#define WF_CPU186 0x0080
#define WF_LARGEFRAME 0x0100
#define WF_SMALLFRAME 0x0200
#define WF_80x87 0x0400

// Windows 3.10 on DOS 5.0: low word 0x0A03 (major version in the low byte, minor in the
// high byte), high word 0x0500 (DOS major in the high byte).
W16API DWORD GetVersion(void);
// Enhanced mode on a 386 in protected mode.
W16API DWORD GetWinFlags(void);

// Milliseconds since the host started, wrapping at 2^32 as Windows' count does.
W16API DWORD GetTickCount(void);
W16API DWORD GetCurrentTime(void);

// number * numerator / denominator with a 64-bit product, rounded half away from zero;
// -1 when the denominator is 0 or the result does not fit.
W16API int MulDiv(int number, int numerator, int denominator);

// Global atoms: strings of up to 255 characters, compared without regard to case, counted
// by reference, numbered from 0xC000; "#123" and MAKEINTATOM(123) are the integer atom 123
// (1 to 0xBFFF), which needs no table. Failures give 0.
W16API ATOM GlobalAddAtom(LPCSTR name);
W16API ATOM GlobalFindAtom(LPCSTR name);
// 0 when the atom was deleted, else the atom.
W16API ATOM GlobalDeleteAtom(ATOM atom);
// The count of characters copied, cut to fit the buffer.
W16API UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size);
#define MAXINTATOM 0xC000

// One task runs here: yielding has nothing to give way to.
W16API void Yield(void);
