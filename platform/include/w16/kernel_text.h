// KERNEL text services: the ANSI (Windows-1252) and OEM (code page 437) character sets,
// case and character classes of ANSI text, string helpers, the system's string collation
// and wsprintf.
#pragma once

#include <w16/wintypes.h>

#include <stdarg.h>

// ANSI to OEM and back. The string forms convert up to and including the terminating
// NUL; the Buff forms convert exactly length bytes (0 converts nothing). Source and
// destination may be the same buffer. A character without a place in the other set
// becomes its nearest plain form ("\xC0" -> "A", a box-drawing line -> '-', '|' or '+'),
// or '_' when there is none; never '?' or '*', so a converted file name matches no
// other files.
W16API void AnsiToOem(LPCSTR ansi, LPSTR oem);
W16API void OemToAnsi(LPCSTR oem, LPSTR ansi);
W16API void AnsiToOemBuff(LPCSTR ansi, LPSTR oem, UINT length);
W16API void OemToAnsiBuff(LPCSTR oem, LPSTR ansi, UINT length);

// Case conversion of ANSI text, accented letters included. The string forms convert in
// place and return the string. Given a "pointer" whose upper bits are 0, they convert
// the single character in its low byte and return it the same way:
//   char upper = (char)(uintptr_t)AnsiUpper((LPSTR)(uintptr_t)(BYTE)c);
// The Buff forms convert length bytes (0 converts nothing) and return the count.
W16API LPSTR AnsiUpper(LPSTR text);
W16API LPSTR AnsiLower(LPSTR text);
W16API UINT AnsiUpperBuff(LPSTR text, UINT length);
W16API UINT AnsiLowerBuff(LPSTR text, UINT length);

// Stepping through ANSI text one character at a time. AnsiNext stays on the terminating
// NUL; AnsiPrev stays on the first character.
W16API LPSTR AnsiNext(LPCSTR current);
W16API LPSTR AnsiPrev(LPCSTR start, LPCSTR current);

// Character classes of ANSI characters, accented letters included.
W16API BOOL IsCharAlpha(char c);
W16API BOOL IsCharAlphaNumeric(char c);
W16API BOOL IsCharUpper(char c);
W16API BOOL IsCharLower(char c);

// String helpers. A null source reads as the empty string.
W16API int lstrlen(LPCSTR text);
W16API LPSTR lstrcpy(LPSTR to, LPCSTR from);
W16API LPSTR lstrcat(LPSTR to, LPCSTR from);
// Copies at most size - 1 characters and always terminates (size 0 writes nothing).
W16API LPSTR lstrcpyn(LPSTR to, LPCSTR from, int size);

// The system's word-sort collation of ANSI text: controls, then blanks, punctuation and
// symbols, then digits, then letters, each accented letter right after its base letter.
// lstrcmpi ignores case; lstrcmp decides by case (lower case first) only when the texts
// are otherwise equal, so it answers 0 only for identical texts. Results are -1, 0, 1.
W16API int lstrcmp(LPCSTR a, LPCSTR b);
W16API int lstrcmpi(LPCSTR a, LPCSTR b);
// lstrcmpi's order as one weight per character, for a library that compares many keys:
// a NUL (the end of a text) weighs 0, every other character its class in the order, from
// 1 up. Two texts compare under lstrcmpi as their weight strings, up to and including
// the first NUL, compare byte by byte.
W16API void w16_collation_weights(BYTE weights[256]);

// Formats as Windows 3.x does: %[-][0][#][width][.precision][l]type with the types
// d i u x X c s and "%%"; no floating point, no '*'. Any other character after '%' is
// copied as it stands. At most 1024 bytes are stored, the NUL included; the result is
// the count stored without the NUL.
//
// Arguments: %d %i %u %x %X take an int and use its low 16 bits, as a 16-bit caller's
// argument had them; with l they take a LONG or DWORD (a 32-bit int through the C
// argument promotion) and use 32 bits. %c takes an int (its low byte), %s a char
// pointer (a null one prints "(null)"). Precision limits %s and gives the least count
// of digits for numbers.
// (No printf format checking: the compiler would take %ld for a 64-bit long.)
W16API int wsprintf(LPSTR out, LPCSTR format, ...);
// The arguments come as a C va_list: a packed array of 16-bit argument words has no
// meaning on this host.
W16API int wvsprintf(LPSTR out, LPCSTR format, va_list args);
