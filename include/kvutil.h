// KVUTIL: the utility library every part of the suite shares.
//
// Entry points carry their exported (upper-case) names; the frame binds some of them by
// name through GetProcAddress, which ignores case, and everything else links them.
// Pointers are the host's; "far" in the library's documentation means nothing here.
#pragma once

#include <w16/wintypes.h>

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------------------------------
// Records

#pragma pack(push, 1)
// The Windows international settings, section "Intl" of the Windows initialisation file.
// One copy for the whole suite; every string field holds at most its size less one
// characters and a NUL.
typedef struct IntlSettings {
  char sCountry[35];
  int16_t iCountry;
  int16_t iDate;
  int16_t iTime;  // 0 twelve-hour clock, 1 twenty-four-hour clock
  int16_t iTLZero;
  int16_t iCurrency;
  int16_t iCurrDigits;
  int16_t iNegCurr;
  int16_t iLzero;
  int16_t iDigits;
  int16_t iMeasure;
  char s1159[9];
  char s2359[9];
  char sCurrency[12];
  char sThousand[2];
  char sDecimal[2];
  char sDate[2];
  char sTime[4];
  char sList[2];
  char sShortDate[15];
  char sLongDate[128];
} IntlSettings;
#pragma pack(pop)
#ifdef __cplusplus
static_assert(sizeof(IntlSettings) == 240, "IntlSettings is 240 bytes");
#endif

typedef struct DateRecord {
  WORD month;  // 1 to 12
  WORD day;    // 1 to 31
  WORD year;   // with century, 1 to 9999
} DateRecord;

typedef struct TimeRecord {
  WORD hour;  // 0 to 23
  WORD minute;
  WORD second;
} TimeRecord;

// What _WFTIME fills.
typedef struct WfTimeRecord {
  DWORD seconds;        // since 1970-01-01 00:00 UTC
  WORD milliseconds;
  int16_t minutes_west; // of UTC, standard time
  int16_t daylight;     // nonzero while daylight saving applies
} WfTimeRecord;

// The size of buffer that _LFCVT needs; it never writes more.
#define KV_LFCVT_BUFFER 48
// _NFPARSENUMBERTYPE's result: a static buffer of this size.
#define KV_FORMAT_RESULT 512

// Styles of _FPCVT.
#define KV_FPCVT_GENERAL 'g'
#define KV_FPCVT_EXPONENT 'e'
#define KV_FPCVT_FIXED 'f'

// ---------------------------------------------------------------------------------------
// Library start-up and shut-down, settings file, symbol library

// The program directory is a DOS path of at most 67 characters with its backslash (room
// for the symbol and settings file names); a longer one is refused and the result is
// FALSE: start-up goes on without a settings file, user format file or symbol library.
W16EXPORT BOOL _INITUTILLIBRARY(HINSTANCE frame_instance, LPCSTR program_directory,
                                WORD windows_version, WORD dos_version);
W16EXPORT void _DESTROYUTILLIBRARY(HDC printer_ic);
W16EXPORT HWND _SETUTILAPPWINDOW(HWND window);
W16EXPORT HWND _SETUTILMDICLIENTWINDOW(HWND window);
W16EXPORT HWND _SETUTILMDICHILDWINDOW(HWND window);
W16EXPORT HWND _SETUTILCONTROLSTRIPWINDOW(HWND window);

// The suite's settings file, Kaveldor.ini in the program directory.
W16EXPORT int _GETPRIVATEPROFILESTRING(LPCSTR section, LPCSTR key, LPCSTR default_value,
                                       LPSTR buffer, int size);
W16EXPORT UINT _GETPRIVATEPROFILEINT(LPCSTR section, LPCSTR key, int default_value);
W16EXPORT BOOL _WRITEPRIVATEPROFILESTRING(LPCSTR section, LPCSTR key, LPCSTR value);

W16EXPORT HINSTANCE _GETZELSYMLIB(void);
W16EXPORT HICON _ULOADICON(WORD id);
// Copies the suite's notice line: at most 63 characters and a NUL.
W16EXPORT int _GETCOPYRIGHTNOTICE(LPSTR buffer);
W16EXPORT void _SETWAITCURSOR(HWND window);
W16EXPORT void _RESTORECURSOR(HWND window);
W16EXPORT BOOL CENTERDLG(HWND dialog);
// Writes {width, width, height, height} of one character of the font on the display.
W16EXPORT BOOL _GETFONTICONDIMENSIONS(HFONT font, WORD character, LPWORD four_words);
// CreateWindow from a window-creation record.
W16EXPORT HWND _CREATEWINDOWINDIRECT(const struct tagCREATESTRUCT* record);

// ---------------------------------------------------------------------------------------
// String, memory and number helpers

W16EXPORT int _UTTOLOWER(int character);
W16EXPORT int _UTTOUPPER(int character);
W16EXPORT LPSTR _LSTPCPY(LPSTR destination, LPCSTR source);
W16EXPORT LPSTR _LSTRCHR(LPCSTR text, int character);
W16EXPORT LPSTR _LSTRRCHR(LPCSTR text, int character);
W16EXPORT LPSTR _GETFILEEXT(LPCSTR name);
W16EXPORT int _LSTRNCMP(LPCSTR a, LPCSTR b, int n);
// Compares at most n (at most 255) characters without regard to case.
W16EXPORT int _LSTRNICMP(LPCSTR a, LPCSTR b, int n);

// Radix 2 to 36; the buffer must hold the digits, a sign and a NUL (34 bytes do for any).
W16EXPORT LPSTR _LITOA(int value, LPSTR buffer, int radix);
W16EXPORT LPSTR _LULTOA(DWORD value, LPSTR buffer, int radix);
// Text to a 16-bit integer (wrapping as 16-bit arithmetic does) and to a 32-bit one.
W16EXPORT int _LATOI(LPCSTR text);
W16EXPORT LONG _LATOL(LPCSTR text);
// Text to double, with the locale decimal sign; independent of the C library's locale.
W16EXPORT void _LATOF(LPCSTR text, double* result);
// Fixed-point text with the locale decimal sign. The buffer must hold KV_LFCVT_BUFFER
// bytes; decimals are limited to 15, and a value whose integer part has more than 20
// digits (or that is not finite) is written as "*".
W16EXPORT LPSTR _LFCVT(double value, int decimals, LPSTR buffer);
W16EXPORT void _LMODF(double value, double* integer_part, double* fraction);
W16EXPORT void _LFABS(double value, double* result);
W16EXPORT size_t _LFWRITE(const void* buffer, size_t size, size_t count, FILE* stream);

W16EXPORT void* _FMEMSET(void* destination, int byte, size_t n);
W16EXPORT void* _FMEMCPY(void* destination, const void* source, size_t n);
W16EXPORT void _FMEMMOVE(void* destination, const void* source, size_t n);
// 0 when equal; at the first difference 1 when a's byte is the greater as a signed
// byte, else -2.
W16EXPORT int _FMEMCMP(const void* a, const void* b, size_t n);
W16EXPORT void* _FMEMCHR(const void* block, int byte, size_t n);
// Renames a file (DOS paths); 0 on success, else the DOS error code.
W16EXPORT int _LRENAME(LPCSTR old_path, LPCSTR new_path);

// ---------------------------------------------------------------------------------------
// Error boxes and dialog-field helpers (lengths in twips)

W16EXPORT int _PRINTERROR(HWND owner, HINSTANCE instance, LPCSTR caption, UINT string_id,
                          UINT flags);
W16EXPORT int _FILEWRITEERROR(LPCSTR caption);
W16EXPORT int _FILEREADERROR(LPCSTR caption);
W16EXPORT int _FILEOPENERROR(LPCSTR caption);
W16EXPORT int _GLOBALALLOCATEERROR(LPCSTR caption, WORD code);
W16EXPORT int _WINDOWSALLOCATEERROR(LPCSTR caption, WORD code);
W16EXPORT int _LOCALALLOCATEERROR(LPCSTR caption, WORD code);

// Units: 0 none (twips), 1 in, 2 cm, 3 pt, 4 pi, 5 in, 6 li (twips), 7 %.
W16EXPORT void _SETDLGITEMLOGICAL(HWND dialog, int control, int twips, int decimals, int unit);
// The buffer must hold 64 bytes.
W16EXPORT LPSTR _FLOGICALSTRING(int twips, int decimals, int unit, LPSTR buffer);
W16EXPORT BOOL _GETDLGITEMLOGICAL(LPCSTR caption, HWND dialog, int control, int* twips,
                                  int decimals, int default_unit, int default_value,
                                  int minimum, int maximum);
W16EXPORT void _SETDLGITEMINT(HWND dialog, int control, int value, int unit);
W16EXPORT BOOL _GETDLGITEMINT(LPCSTR caption, HWND dialog, int control, int* result, int unit,
                              int default_value, int minimum, int maximum);
W16EXPORT void _SETDLGITEMPERCENTAGE(HWND dialog, int control, int value, int base,
                                     int decimals);
W16EXPORT BOOL _GETDLGITEMPERCENTAGE(LPCSTR caption, HWND dialog, int control, int base,
                                     int* result, int decimals, int default_value,
                                     int minimum, int maximum);

// ---------------------------------------------------------------------------------------
// International settings, dates and times

// The record is exported as data under the name _ITSYSINTL for GetProcAddress; code that
// links KVUTIL reads it through _ITGETSYSINTL, so that a program never holds a copy of
// its own.
W16EXPORT void _ITGETSYSINTLSETTINGS(void);
W16EXPORT IntlSettings* _ITGETSYSINTL(void);
W16EXPORT LPSTR _ITINIHEADING(void);

// Julian day numbers: 1900-01-01 is 2415021. Serial days: Julian day - 2415020.
#define KV_SERIAL_DAY_BASE 2415020L
W16EXPORT void _JULIANTODATE(DateRecord* result, LONG julian_day);
W16EXPORT LONG _DATETOJULIAN(const DateRecord* date);
W16EXPORT int _DAYSINMONTH(const DateRecord* date);
// The buffer must hold 51 bytes.
W16EXPORT LPSTR _DATETOSTR(const DateRecord* date, LPSTR buffer, int format_number);
W16EXPORT LPSTR _ITGETDOWSTRING(int weekday);
W16EXPORT LPSTR _ITGETDOWABBREVSTRING(int weekday);
W16EXPORT LPSTR _ITGETMONTHSTRING(int month);
W16EXPORT LPSTR _ITGETMONTHABBREVSTRING(int month);

W16EXPORT BOOL _GETNOW(DateRecord* date, TimeRecord* time);
// Seconds since 1970-01-01 00:00 UTC, unsigned (valid to 2106).
W16EXPORT DWORD _GETSYSTEMNOW(DWORD* result);
W16EXPORT BOOL _GETDATETIMESTR(DWORD seconds, DateRecord* date, TimeRecord* time);
W16EXPORT void _WFTIME(WfTimeRecord* record);
W16EXPORT void _CVTFILETIME(WORD dos_time, WORD dos_date, DateRecord* date, TimeRecord* time);
// DOS stamps: time word low, date word high.
W16EXPORT DWORD _GETCURRENTTIME(void);
W16EXPORT DWORD _GETFILETIME(LPCSTR path);

// ---------------------------------------------------------------------------------------
// Number formats

W16EXPORT void _NFLOADINTERNALFORMATS(void);
W16EXPORT int _NFTAGTOINDEX(LONG tag, BOOL listable_only);
W16EXPORT int _NFINDEXTOTAG(int position, BOOL listable_only);
W16EXPORT LPSTR _NFGETFMTSTR(int position, BOOL listable_only);
W16EXPORT LONG _NFFILLDIALOGBOX(HWND list, UINT add_message, BOOL listable_only);

// Formats a double (or, for the Character format, a text) with the built-in format of the
// tag; returns the static KV_FORMAT_RESULT-byte result.
W16EXPORT LPSTR _NFPARSENUMBERTYPE(LONG tag, LONG reserved, const void* value,
                                   int width_in_characters, HDC dc, int width_in_units);
W16EXPORT int _FPCVT(double value, LPSTR buffer, int width, int precision, int style);
W16EXPORT BOOL _PARSENUMERIC(LPCSTR text, double* result);
W16EXPORT LPSTR _NFDATEFORMATTOKEN(int n);

#ifdef __cplusplus
}
#endif
