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

// ---------------------------------------------------------------------------------------
// Control strip and QuickButton palette

#include <create_qb_palette.h>

#ifdef __cplusplus
extern "C" {
#endif

// Kinds of strip items.
#define STRIP_PICTURE 0        // picture button: normal, pressed and disabled pictures
#define STRIP_GAP 1            // space only
#define STRIP_LATCH_PICTURE 2  // framed picture button with a latch
#define STRIP_COMBO 3
#define STRIP_PUSH 4
#define STRIP_TEXT 5

// Commands sent to a strip as WM_COMMAND(item id, MAKELPARAM(value, command)).
#define STRIP_CLOSEDROPDOWNS 1038  // every combo box of the strip; returns 1
#define STRIP_CLOSEDROPDOWN 1039   // the combo box that has the focus
#define STRIP_ENABLE 5024          // value 1 enable, 0 disable
#define STRIP_LATCH 5025           // value: latch state 0 off, 1 on, 2 indeterminate
#define STRIP_GETWINDOW 5026       // returns the item's control window

// One item of a strip, as its creator describes it. Sizes are in dialog units.
typedef struct StripItem {
  DWORD style;       // the control's style; the strip adds WS_CHILD and WS_VISIBLE
  WORD kind;         // STRIP_PICTURE ... STRIP_TEXT
  WORD id;           // control id, and the command id the owner receives
  WORD picture[3];   // normal; pressed (latched for kind 2); disabled (or indeterminate)
  WORD enabled;      // initially enabled when nonzero
  WORD width;        // horizontal dialog units
  WORD height;       // vertical dialog units
  LPCSTR text;       // push button or text item; may be null
} StripItem;

// The creation parameter of a "buttonStrip" window.
typedef struct StripCreateRecord {
  WORD count;
  const StripItem* items;
  HINSTANCE picture_instance;  // whose bitmaps the pictures name; 0: the symbol library
} StripCreateRecord;

W16EXPORT LRESULT STRIPBUTTONPROC(HWND strip, UINT msg, WPARAM wParam, LPARAM lParam);
W16EXPORT LRESULT EDITSUBCLASSWNDPROC(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam);

// The palette's system-menu commands.
#define QB_CMD_CONFIGURE 12832
#define QB_CMD_RESTORE 12848
#define QB_CMD_KEEP_LEFT 12864
#define QB_CMD_KEEP_RIGHT 12880
#define QB_CMD_KEEP_TOP 12896
#define QB_CMD_KEEP_BOTTOM 12912
// The frame's command that shows or hides the palettes.
#define QB_CMD_TOGGLE 4039

// Creates a module's palette (hidden, a child of the frame window) from its button table,
// which the palette sorts in place and keeps using; returns the window.
W16EXPORT HWND _CREATEQUICKBUTTONWINDOW(HINSTANCE module_instance, LPCSTR module_caption,
                                        QuickButtonEntry* table);
W16EXPORT void _SWITCHQBPALETTE(HWND palette);
W16EXPORT int _TOGGLEQBPALETTE(void);
W16EXPORT int _ISQBPALETTEVISIBLE(HWND palette);
W16EXPORT LRESULT QUICKBUTTONWNDPROC(HWND palette, UINT msg, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL QBPALCFGDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

#ifdef __cplusplus
}
#endif

// ---------------------------------------------------------------------------------------
// Printing, fonts, drawing and the dual stream

#include <w16/wingdi.h>
#include <w16/print.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)
// A stream over a movable global memory block (in_memory nonzero) or a DOS file.
typedef struct DualStream {
  WORD in_memory;
  HGLOBAL block;
  WORD unused[2];
  WORD file;
  int32_t position;
} DualStream;

// One face of a document's face table; the table is a local block of these in order.
typedef struct FaceRecord {
  char name[28];  // at most 27 characters and a NUL
  BYTE pitch_and_family;
  BYTE char_set;
} FaceRecord;

// A text's font: face index (255 mixed), point size (255 mixed), style bits.
typedef struct FontSpec {
  BYTE face;
  BYTE size;
  BYTE style;
} FontSpec;

typedef struct PrinterFontMetrics {
  int16_t ascent;
  int16_t height;
  int16_t overhang;
  BYTE break_char;
  int16_t internal_leading;
} PrinterFontMetrics;

// A printer font and its measures, in the units of the printer context (twips).
typedef struct PrinterFontRecord {
  int16_t ascent;
  int16_t height;
  int16_t overhang;
  BYTE break_char;
  int16_t internal_leading;
  WORD font;
  BYTE point_size;
  BYTE style;
  char face[28];
  int16_t widths[224];  // characters 32 to 255, each less the overhang
} PrinterFontRecord;

// A line style: widths and the second line's offset from the outer edge, in twips.
typedef struct LineStyle {
  WORD first_width;
  WORD second_width;
  WORD second_offset;
  char label[10];
} LineStyle;
#pragma pack(pop)

// The parts of a style byte. 2 in bold or italic means mixed (Character dialog only);
// underline 0 none, 1 underline, 2 word underline.
typedef struct CharStyle {
  WORD position;  // 0 normal, 1 raised, 2 lowered
  WORD bold;
  WORD italic;
  WORD reserved;
  WORD underline;
  WORD capitals;
} CharStyle;

// Stream results.
#define KV_STREAM_OK 0
#define KV_STREAM_READ_ERROR 1
#define KV_STREAM_WRITE_ERROR 2
#define KV_STREAM_CANNOT_GROW 3
#define KV_STREAM_SHORT 13
#define KV_STREAM_TOO_LONG 18

// Style bits.
#define KV_STYLE_RAISED 0x01
#define KV_STYLE_LOWERED 0x02
#define KV_STYLE_BOLD 0x04
#define KV_STYLE_ITALIC 0x08
#define KV_STYLE_UNDERLINE 0x20
#define KV_STYLE_WORD_UNDERLINE 0x40
#define KV_STYLE_CAPITALS 0x80

#define KV_FACE_MIXED 255
#define KV_SIZE_MIXED 255
#define KV_LINE_STYLES 12

W16EXPORT int _XSEEK(DualStream* stream, LONG offset, int origin);
W16EXPORT int _XWRITE(DualStream* stream, const void* buffer, LONG count);
W16EXPORT int _XREAD(DualStream* stream, void* buffer, LONG count);

// Face tables. The caller keeps the count and passes it to every call.
typedef BOOL (*FaceEnumProc)(LPARAM data, int index, FaceRecord* face);
W16EXPORT HLOCAL _CREATEFACES(WORD ignored, int16_t* count);
W16EXPORT void _DESTROYFACES(HLOCAL table);
W16EXPORT int _ADDFACE(HLOCAL* table, int16_t* count, LPCSTR name, BYTE pitch_and_family,
                       BYTE char_set);
W16EXPORT int _GETFACEINDEX(HLOCAL table, int count, LPCSTR name);
W16EXPORT WORD _GETFACE(HLOCAL table, int count, int index, LPSTR name);
W16EXPORT void _ENUMERATEFACES(HLOCAL table, int count, LPARAM data, int index,
                               FaceEnumProc callback);
W16EXPORT HLOCAL _COPYFACENAMES(HLOCAL table, int count);
W16EXPORT void _GETFACENAMES(HLOCAL table, int count, void* buffer);
W16EXPORT HLOCAL _SETFACENAMES(int count, const void* buffer);
W16EXPORT BOOL _READFACES(HLOCAL* table, int16_t* count, HFILE file, int n, BOOL with_word);
W16EXPORT int _DUALREADFACES(DualStream* stream, HLOCAL* table, int16_t* count, int n,
                             BOOL with_word);
W16EXPORT int _WRITEFACES(HLOCAL table, int count, HFILE file);
W16EXPORT int _DUALWRITEFACES(DualStream* stream, HLOCAL table, int count);
W16EXPORT int _GETFACEHDRSIZE(void);

// Style bytes.
W16EXPORT void _EXTRACTSTYLEBITS(BYTE style, CharStyle* parts);
W16EXPORT BYTE _COMBINESTYLEBITS(const CharStyle* parts);
W16EXPORT int _EXTRACTSTYLE(BYTE style, int attribute);

// Fonts.
W16EXPORT HFONT _MAKESCREENFONT(HLOCAL table, int count, int face, int pixel_height, BYTE style);
W16EXPORT DWORD _MAKEPRINTERFONT(HLOCAL table, int count, HDC printer, const FontSpec* spec,
                                 PrinterFontMetrics* metrics);
W16EXPORT BYTE _GETBREAKCHAR(HDC printer, HLOCAL table, int count, const FontSpec* spec);
W16EXPORT DWORD _GETFONTMETRICS(HDC printer, HLOCAL table, int count, const FontSpec* spec,
                                PrinterFontRecord* record);
W16EXPORT DWORD _XGETTEXTEXTENT(LPCSTR text, int count);
W16EXPORT void _CLEARPRINTERFONTCACHE(HDC printer);
W16EXPORT void _CLEARSCREENFONTCACHE(void);
W16EXPORT int _GETDEFAULTFACE(HDC dc, LPSTR buffer, int pitch, int family);
W16EXPORT int _GETDEFAULTFACESIZE(HDC dc, LPCSTR face);
W16EXPORT void _RETRIEVEFACES(HDC dc, HWND list, BOOL combo);
W16EXPORT void _RETRIEVESIZES(HDC dc, HWND list, LPCSTR face, BOOL combo);
W16EXPORT BOOL _PRINTERFACEEXIST(HDC dc, LPCSTR face, BYTE* pitch_and_family, BYTE* char_set);
// The Character dialog: 1 on OK with the FontSpec, the CharStyle and perhaps the face table
// updated, 0 on Cancel.
W16EXPORT BOOL _DOCHRDLG(HWND owner, HDC printer, CharStyle* style, FontSpec* spec, HLOCAL* faces,
                         int smallest, int largest, int16_t* face_count);
W16EXPORT UINT CHRDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
W16EXPORT int ENUMFONTSCALLBACK(const LOGFONT* font, const TEXTMETRIC* metrics, int type,
                                LPARAM data);

// Drawing in twips.
W16EXPORT HBRUSH _GETBRUSH(WORD fill, BOOL alternate);
W16EXPORT void _DELETEBRUSH(void);
W16EXPORT void _INITPENS(void);
W16EXPORT WORD _GETPENTHICKNESS(int style);
W16EXPORT BOOL _DRAWPOLYGON(HDC dc, const POINT* points, int count, WORD fill, BOOL alternate);
W16EXPORT BOOL _DRAWPIE(HDC dc, int left, int top, int right, int bottom, int x1, int y1,
                        int x2, int y2, WORD fill, BOOL alternate);
W16EXPORT void _DRAWRECT(HDC dc, const RECT* rect);
W16EXPORT void _DRAWCHARTHORZLINE(HDC dc, int style, int x1, int x2, int y, int alignment);
W16EXPORT void _DRAWCHARTVERTLINE(HDC dc, int style, int x, int y1, int y2, int alignment);
W16EXPORT void _FRAMERECT(const RECT* rect, HDC dc, int style, WORD line_fill, WORD fill,
                          BOOL alternate);
W16EXPORT void _FRAMEELLIPSE(HDC dc, const RECT* rect, int style, int ignored, WORD fill,
                             BOOL alternate);
W16EXPORT void _FRAMEROUNDRECT(HDC dc, const RECT* rect, int corner_width, int corner_height,
                               int style, int ignored, WORD fill, BOOL alternate);
W16EXPORT void _UTSETMETAFILE(BOOL on, HDC reference);
// The Lines and Shades dialogs: 1 and the chosen value on OK, 0 on Cancel.
W16EXPORT BOOL _DOLINESDIALOG(HWND owner, int* style, LPCSTR caption);
W16EXPORT BOOL _DOSHADESDIALOG(HWND owner, WORD* fill);
W16EXPORT BOOL LINESDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL SHADESDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

#ifdef __cplusplus
}
#endif

// The suite's printer and print jobs.
#ifdef __cplusplus
extern "C" {
#endif
// The page callback of _PRINT: draws the band's part of the page; nonzero when this was
// the last page.
typedef int (*PrintPageProc)(int page, HDC dc, BANDINFOSTRUCT* band, int pass, int copy);
W16EXPORT int _PRINT(HWND owner, LPCSTR detail, LPCSTR job_name, PrintPageProc page_proc,
                     BANDINFOSTRUCT* band, int first_page, int last_page, UINT first_pass,
                     UINT last_pass, int copies);
W16EXPORT BOOL PRINTDLGPROC(HWND box, UINT msg, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL WPABORTPROC(HDC dc, int code);
W16EXPORT BOOL _PRINTERSELECTED(void);
W16EXPORT BOOL _GETCURRENTPRINTERNAME(LPSTR buffer);
W16EXPORT HDC _GETPRINTERIC(void);
W16EXPORT void _PRINTERMODE(HWND owner);
W16EXPORT BOOL PRINTERSETUPDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL _GETPRINTERSETUP(HWND owner);

#ifdef __cplusplus
}
#endif

// ---------------------------------------------------------------------------------------
// File dialogs, the Delete File dialog and path splitting

#include <w16/kernel_file.h>

#ifdef __cplusplus
extern "C" {
#endif

// Each part buffer of __LSPLITPATH and _SPLITNAME holds this many bytes: a part is cut to
// one less and ends in a NUL. The drive-and-directory buffer of _SPLITNAME holds two parts.
#define KV_PATH_PART_SIZE 256

// What __LSPLITPATH found.
#define KV_SPLIT_DRIVE 0x01
#define KV_SPLIT_DIRECTORY 0x02
#define KV_SPLIT_NAME 0x04
#define KV_SPLIT_EXTENSION 0x08
#define KV_SPLIT_WILDCARD 0x10

// The questions of the Delete File dialog to the module owning a file.
#define KV_DELETE_ASK 1     // may it be deleted? 0 refuses (the module says why)
#define KV_DELETE_REMOVE 2  // delete it yourself
// In the answer to KV_DELETE_ASK: the module deletes the file itself after the confirmation.
#define KV_DELETE_BY_OWNER 0x08

typedef int (*DeleteCheckProc)(HWND dialog, LPCSTR path, WORD question);

// Filters are pairs of NUL-terminated texts (name, then patterns separated by ";") ending
// in an empty text. Filter indices count from 1.
//
// File Open: 1 on OK with the name in the buffer, the filter index and the "New Window"
// state stored. With a caption, the "New Window" box shows, checked when the low 15 bits
// of the flags are set; bit 15 lets "New Window" be chosen without a file (the name is
// then left as it was).
W16EXPORT BOOL _FILEOPENDLG(HWND owner, LPCSTR filter, LPSTR file, int size, WORD* filter_index,
                            LPCSTR new_window_caption, WORD* new_window, LPCSTR title);
// Save As: 1 with the name (given the type's extension when it had none) proved
// writable; the selection flag (0 Document, 1 Selection) shows the choice when passed.
// program_type: the 1-based file type whose files live in the program directory, or 0.
W16EXPORT BOOL _FILESAVEASDLG(HWND owner, LPCSTR filter, LPSTR file, int size, WORD* filter_index,
                              LPCSTR title, WORD* selection, int program_type);
// Delete File: deletes files one after another as the owner allows; 0 when closed.
W16EXPORT BOOL _FILEDELETEDLG(HWND owner, LPCSTR caption, LPCSTR filter, DeleteCheckProc check);
// Select Directory: 1 with the chosen drive and directory, ending in a backslash (at most
// 127 characters and a NUL), and the record's path updated.
W16EXPORT BOOL _SELECTDIRDLG(HWND owner, LPCSTR pattern, LPSTR directory, OFSTRUCT* of);
// The older Open dialog on directory lists: 1 with the chosen file's name (at most 12
// characters and a NUL, no directory) and the record's path, 0 on Cancel.
W16EXPORT BOOL _DOFILEOPENDLG(HWND owner, LPCSTR pattern, LPCSTR default_extension,
                              UINT attributes, LPSTR name, OFSTRUCT* of);
// The older dialogs' answer to a directory list's selection (1) or double click (2). The
// path buffer holds 128 bytes.
W16EXPORT void _DIRECTORYCHANGE(HWND dialog, int notification, LPSTR path, LPCSTR pattern,
                                int directory_list, int edit, int directory_text, int file_list);
W16EXPORT UINT FILEOPENDPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
W16EXPORT UINT FILESAVEASDPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
W16EXPORT UINT FILEDELETEDPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL SELECTDIRDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL FILEOPENDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL FILESAVEDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// Splits a path; any part buffer (KV_PATH_PART_SIZE bytes) may be null. Answers KV_SPLIT_
// bits: KV_SPLIT_NAME when a name buffer was passed.
W16EXPORT int __LSPLITPATH(LPCSTR path, LPSTR drive, LPSTR directory, LPSTR name, LPSTR extension);
// Splits as above and writes the drive and directory together into the last buffer
// (2 * KV_PATH_PART_SIZE bytes), which it answers; null when that buffer is null.
W16EXPORT LPSTR _SPLITNAME(LPCSTR path, LPSTR name, LPSTR extension, LPSTR drive_and_directory);
// 1 when the file exists and cannot be written, or does not exist and cannot be created.
W16EXPORT BOOL _UTISREADONLY(LPCSTR path);

#ifdef __cplusplus
}
#endif

// ---------------------------------------------------------------------------------------
// Mail merge sources: the address book, dBASE III tables, comma-separated files, and a
// table read by physical record number (a database's records as a record list names them).

#ifdef __cplusplus
extern "C" {
#endif

// Source types.
#define KV_MERGE_PHYSICAL (-2)     // a table; record numbers are physical
#define KV_MERGE_ADDRESS_BOOK (-1) // Address.DBF in name order (Address.NDX), MERGE the mark
#define KV_MERGE_DBASE 0           // a dBASE III table, deleted records skipped
#define KV_MERGE_TEXT 1            // a comma-separated text file (the list separator)

// One merge field: its name and its number (the field's index in the table, the column
// from 0 in a text file).
typedef struct MergeField {
  char name[11];
  WORD number;
} MergeField;

// What a caller keeps of a merge source; fields is a movable block of count MergeFields.
// name points at the caller's buffer of KV_MERGE_NAME_BYTES.
typedef struct MergeInfo {
  HGLOBAL fields;
  int16_t count;
  int16_t type;
  LPSTR name;
} MergeInfo;

// Host sizes: the records hold a pointer, so they are this host's, not a file's.
#define KV_MERGEFIELD_BYTES ((unsigned)sizeof(MergeField))
#define KV_MERGEINFO_BYTES ((unsigned)sizeof(MergeInfo))
#define KV_MERGE_NAME_BYTES 121   // a source's path: 120 characters and a NUL
#define KV_MERGE_VALUE_BYTES 256  // _GETMAILMERGESTRING's buffer: 255 characters and a NUL
#define KV_MERGE_SELECTED 0x8000  // the field picker's option word: box 109 was checked

// Sets the context: the caller's MergeInfo (null keeps the previous one), the count of
// selected address book records, the flag asking for selected records only, the option
// word the field picker writes, and the address book's directory (119 characters; a
// missing final backslash is added).
W16EXPORT void SETMERGEINFO(MergeInfo* info, DWORD* selected_count, WORD* only_selected,
                            WORD* option, LPCSTR directory);
// Reads the file's field list into info (its old list freed); 1 with at least one field.
// A file that is a dBASE III table is read as one whatever info's type (1 becomes 0).
W16EXPORT BOOL _READDATAFIELDS(MergeInfo* info, LPCSTR file);
// Opens (open 1) or closes (0) the library's one merge source. Opening a text file answers
// its record buffer's handle, -1 when the file cannot be opened or has more than 128
// fields, 0 without memory; a table 1, or 0 when it (or the book's index) cannot be opened.
W16EXPORT int _DATABASE(int type, LPCSTR file, BOOL open);
// The source's records (tables: those not deleted; the address book also counts the
// selected ones into the context's count). FM_FILEINUSE 0 and 1 go to the frame around it.
W16EXPORT DWORD _GETTOTALRECORDS(int type, LPCSTR file);
// Record 0: the name of the field at field_index of the list; otherwise that field's value
// in merge record number record (from 1), trailing blanks removed, cut at 255 characters.
// The buffer holds KV_MERGE_VALUE_BYTES. Answers the text's length.
W16EXPORT int _GETMAILMERGESTRING(HGLOBAL fields, int type, int field_index, DWORD record,
                                  LPSTR buffer);
// With first 0: open 1 makes the position cache of n entries, open 0 frees it; 1 (0 when
// first is not 0).
W16EXPORT BOOL _UTINITPRINT(int first, BOOL open, int n);
// Dialog 11, "Merge File Type" (lParam: the MergeInfo to fill, or 0 for the context's).
W16EXPORT BOOL MERGETYPEDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// The merge field picker on the caller's template: list 100, check box 109, an unnamed
// empty static for the file's name, OK, Cancel and Help 105.
W16EXPORT BOOL MAILMERGEDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

#ifdef __cplusplus
}
#endif
