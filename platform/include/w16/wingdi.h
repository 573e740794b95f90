// GDI: device contexts, mapping modes, pens, brushes, fonts, bitmaps, regions, drawing and
// text, with the Windows 3.x records (16-bit fields) and packed x/y results.
//
// The text and picture helpers that Windows keeps in USER but that are drawing
// (DrawText, FillRect, FrameRect, InvertRect, DrawFocusRect, TabbedTextOut, GrayString,
// DrawIcon, LoadBitmap, LoadIcon) are declared and built here too.
#pragma once

#include <w16/wintypes.h>

// ---- Colours ----
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
// The top byte 0x02 tells GDI to match the colour against the logical palette, so PALETTERGB(255,
// 0, 0) is 0x020000FF. Comparing it with a plain RGB value fails unless that byte is masked off.
#define PALETTERGB(r, g, b) (0x02000000UL | RGB(r, g, b))
// The WORD cast comes before the widening, so a negative index cannot spill into the 0x01 tag
// byte: PALETTEINDEX(-1) is 0x0100FFFF.
#define PALETTEINDEX(i) ((COLORREF)(0x01000000UL | (DWORD)(WORD)(i)))
#define GetRValue(rgb) ((BYTE)(rgb))
// The WORD cast drops blue and the tag byte before the shift: 0x00804020 becomes 0x4020, then
// 0x40.
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
// The shift still leaves the tag byte above blue, and the BYTE cast removes it: 0x02804020 gives
// 0x0280, then 0x80.
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

// ---- Records ----
// The records keep the Windows 3.x field widths; only the file header is packed, so that no
// field of the rest sits at an address its type cannot take.
#define LF_FACESIZE 32

// Resource scripts see only the constants.
#ifndef RC_INVOKED

typedef struct tagLOGFONT {
  // A positive height is the whole character cell, a negative one the character height without
  // internal leading, and 0 asks for a default size.
  int16_t lfHeight;
  int16_t lfWidth;
  // Tenths of a degree, counterclockwise from the x axis: 900 runs the text straight up.
  int16_t lfEscapement;
  int16_t lfOrientation;
  int16_t lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  // Pitch sits in the low two bits and family in the high four, so the two are ORed:
  // VARIABLE_PITCH | FF_SWISS is 0x22.
  BYTE lfPitchAndFamily;
  // The 32 bytes include the terminating null, which leaves 31 for the name itself.
  char lfFaceName[LF_FACESIZE];
} LOGFONT, *LPLOGFONT, *PLOGFONT, *NPLOGFONT;

typedef struct tagTEXTMETRIC {
  // Equals tmAscent plus tmDescent. External leading is not part of it, so line spacing is
  // tmHeight + tmExternalLeading.
  int16_t tmHeight;
  int16_t tmAscent;
  int16_t tmDescent;
  // Already counted inside tmAscent; subtracting it from tmHeight gives the size that a negative
  // lfHeight asks for.
  int16_t tmInternalLeading;
  int16_t tmExternalLeading;
  int16_t tmAveCharWidth;
  int16_t tmMaxCharWidth;
  int16_t tmWeight;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  int16_t tmOverhang;
  int16_t tmDigitizedAspectX;
  int16_t tmDigitizedAspectY;
} TEXTMETRIC, *LPTEXTMETRIC, *PTEXTMETRIC, *NPTEXTMETRIC;

typedef struct tagLOGPEN {
  UINT lopnStyle;
  // Only the x member carries the pen width; a POINT is used but y has no meaning.
  POINT lopnWidth;
  COLORREF lopnColor;
} LOGPEN, *LPLOGPEN, *PLOGPEN, *NPLOGPEN;

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  // Its meaning follows lbStyle: an HS_ value for BS_HATCHED, and nothing for BS_SOLID or BS_NULL.
  int16_t lbHatch;
} LOGBRUSH, *LPLOGBRUSH, *PLOGBRUSH, *NPLOGBRUSH;

// Blue comes first, the reverse of a COLORREF, so copying bytes between the two swaps red and
// blue. This is the pixel layout of a 24-bit DIB.
typedef struct tagRGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
} RGBTRIPLE;

#pragma pack(push, 2)
// Two-byte packing puts bfSize at offset 2 and bfOffBits at offset 10, as in a .BMP file. With
// natural alignment bfSize would move to offset 4 and every later field would be read from the
// wrong place.
typedef struct tagBITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  // Counted from the start of the file header, not from the end of the headers or the colour
  // table.
  DWORD bfOffBits;
} BITMAPFILEHEADER, *LPBITMAPFILEHEADER;
#pragma pack(pop)

// Red comes first here but blue comes first in RGBQUAD, so a DIB colour table must be converted
// field by field when a palette is built from it.
typedef struct tagPALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
} PALETTEENTRY, *LPPALETTEENTRY;

// BITMAP holds a pointer, so it keeps the host's natural layout.
typedef struct tagBITMAP {
  int16_t bmType;
  int16_t bmWidth;
  int16_t bmHeight;
  // Rows of a device bitmap are padded to an even number of bytes: 17 monochrome pixels need 3
  // bytes and take 4. DIB rows are padded to a multiple of 4 instead, so the two strides are not
  // interchangeable.
  int16_t bmWidthBytes;
  BYTE bmPlanes;
  BYTE bmBitsPixel;
  void* bmBits;
} BITMAP, *LPBITMAP, *PBITMAP, *NPBITMAP;

typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagBITMAPINFOHEADER {
  // Holds the size of this header, 40, and the colour table is found by stepping that many bytes
  // from the start.
  DWORD biSize;
  LONG biWidth;
  // With a positive height the rows are stored bottom-up: the first row in memory is the lowest
  // one of the picture.
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  // May be 0 for BI_RGB, where the size follows from the row stride and height; compressed bitmaps
  // need the real byte count.
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  // Zero means a full table for 8 bits per pixel or fewer, so an 8-bit DIB then has 256 entries.
  // Size calculations must handle that case.
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER, *PBITMAPINFOHEADER;

// The one-element array only marks where the colour table starts, so sizeof is too small for most
// DIBs. A full 4-bit table needs 40 + 16 * 4 = 104 bytes. With DIB_PAL_COLORS the table holds
// 16-bit palette indexes in place of RGBQUADs.
typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO, *PBITMAPINFO;

// Variable length: allocate 4 bytes plus 4 for each entry, so a 16-colour palette takes 68 bytes.
// palNumEntries must match what was allocated.
typedef struct tagLOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *LPLOGPALETTE;

#ifdef __cplusplus
// Five 16-bit fields, eight bytes and the 32-byte name add up to 50; a wider field would break
// code that reads or writes the record as raw bytes.
static_assert(sizeof(LOGFONT) == 50, "Windows 3.x LOGFONT");
static_assert(sizeof(BITMAPINFOHEADER) == 40 && sizeof(BITMAPFILEHEADER) == 14, "DIB headers");
#endif

// Called for one font at a time, with the font type bits in the int and the caller's data last;
// returning 0 ends the enumeration.
typedef int (*OLDFONTENUMPROC)(const LOGFONT*, const TEXTMETRIC*, int, LPARAM);
typedef OLDFONTENUMPROC FONTENUMPROC;
typedef BOOL (*GRAYSTRINGPROC)(HDC, LPARAM, int);
#endif  // RC_INVOKED

// ---- Constants ----

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16

// Device capabilities.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
// Colour depth is BITSPIXEL times PLANES, so neither is enough alone: 1 bit on each of 4 planes
// gives 16 colours.
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
// The diagonal of the other two: 36 by 36 gives about 51.
#define ASPECTXY 44
#define LOGPIXELSX 88
// Converts points to pixels: a 10-point font at 96 pixels per inch is 10 * 96 / 72, about 13
// pixels high.
#define LOGPIXELSY 90
// This and the next two indexes mean something only when RASTERCAPS has RC_PALETTE set.
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108

// Answers to the TECHNOLOGY query. They are plain values rather than flags and share the DT_
// prefix with the DrawText formats, whose numbers overlap: DT_RASPRINTER and DT_RIGHT are both 2.
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define DT_RASCAMERA 3
#define DT_CHARSTREAM 4
#define DT_METAFILE 5
#define DT_DISPFILE 6

// Bits of the CURVECAPS answer. The zero entry has no bit to test, so it is checked by equality,
// as are LC_NONE, PC_NONE, CP_NONE and RC_NONE below.
#define CC_NONE 0
#define CC_CIRCLES 1
#define CC_PIE 2
#define CC_CHORD 4
#define CC_ELLIPSES 8
#define CC_WIDE 16
#define CC_STYLED 32
#define CC_WIDESTYLED 64
#define CC_INTERIORS 128
#define CC_ROUNDRECT 256

#define LC_NONE 0
#define LC_POLYLINE 2
#define LC_MARKER 4
#define LC_POLYMARKER 8
#define LC_WIDE 16
#define LC_STYLED 32
#define LC_WIDESTYLED 64
#define LC_INTERIORS 128

#define PC_NONE 0
#define PC_POLYGON 1
#define PC_RECTANGLE 2
#define PC_WINDPOLYGON 4
#define PC_SCANLINE 8
#define PC_WIDE 16
#define PC_STYLED 32
#define PC_WIDESTYLED 64
#define PC_INTERIORS 128

#define CP_NONE 0
#define CP_RECTANGLE 1
#define CP_REGION 2

#define TC_OP_CHARACTER 0x0001
#define TC_OP_STROKE 0x0002
#define TC_CP_STROKE 0x0004
#define TC_CR_90 0x0008
#define TC_CR_ANY 0x0010
#define TC_SF_X_YINDEP 0x0020
#define TC_SA_DOUBLE 0x0040
#define TC_SA_INTEGER 0x0080
#define TC_SA_CONTIN 0x0100
#define TC_EA_DOUBLE 0x0200
#define TC_IA_ABLE 0x0400
#define TC_UA_ABLE 0x0800
#define TC_SO_ABLE 0x1000
#define TC_RA_ABLE 0x2000
#define TC_VA_ABLE 0x4000
#define TC_RESERVED 0x8000

#define RC_NONE 0
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_BIGFONT 0x0400
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000

// Mapping modes.
#define MM_TEXT 1
// In the metric, English and twips modes y grows upward, the opposite of MM_TEXT, so drawing below
// the origin takes negative y values.
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
// A twip is 1/1440 inch, so one point is 20 units.
#define MM_TWIPS 6
// Both axes keep the same scale, and GDI shrinks one viewport extent to fit. The window extent
// must therefore be set before the viewport extent.
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// Background modes, polygon fill modes, stretch modes.
#define TRANSPARENT 1
#define OPAQUE 2
#define ALTERNATE 1
#define WINDING 2
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR

// Binary raster operations (SetROP2).
#define R2_BLACK 1
// Each code minus 1 is a four-bit truth table indexed by pen * 2 + destination. R2_XORPEN is 7, so
// 6 or binary 0110: the result is 1 where exactly one of pen and destination is 1.
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Ternary raster operations (BitBlt, PatBlt, StretchBlt).
#define SRCCOPY 0x00CC0020UL
// Bits 16 to 23 are the truth table, obtained by applying the operation to pattern 0xF0, source
// 0xCC and destination 0xAA. Here source OR destination gives 0xCC | 0xAA = 0xEE. The low word is
// part of the code too, so the value is passed whole.
#define SRCPAINT 0x00EE0086UL
#define SRCAND 0x008800C6UL
#define SRCINVERT 0x00660046UL
#define SRCERASE 0x00440328UL
#define NOTSRCCOPY 0x00330008UL
#define NOTSRCERASE 0x001100A6UL
#define MERGECOPY 0x00C000CAUL
#define MERGEPAINT 0x00BB0226UL
// The table byte 0xF0 does not depend on the source, which is why PatBlt can use it. PATINVERT,
// DSTINVERT, BLACKNESS and WHITENESS qualify as well.
#define PATCOPY 0x00F00021UL
// Inverted source OR pattern OR destination: 0x33 | 0xF0 | 0xAA = 0xFB. It needs a source despite
// its name.
#define PATPAINT 0x00FB0A09UL
#define PATINVERT 0x005A0049UL
#define DSTINVERT 0x00550009UL
#define BLACKNESS 0x00000042UL
#define WHITENESS 0x00FF0062UL

// Pens, brushes, hatches.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
// Draws a wide pen inside the bounding rectangle of a shape instead of centring it on the edge.
#define PS_INSIDEFRAME 6

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_INDEXED 4
#define BS_DIBPATTERN 5

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Regions.
#define ERROR 0
// An empty region is a valid result, distinct from ERROR, so a test for failure must compare with
// 0 only.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
// The first source minus the second, so the order of the operands matters, unlike in the three
// modes above.
#define RGN_DIFF 4
#define RGN_COPY 5

// Text alignment and ExtTextOut options.
#define TA_NOUPDATECP 0
// Text calls then ignore their x and y, start at the current position and move it past the text.
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// Includes the TA_RIGHT bit, so a test for TA_RIGHT alone also matches centred text; mask with
// TA_CENTER and compare.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
// Includes the TA_BOTTOM bit, so the vertical setting is likewise read by masking with 24.
#define TA_BASELINE 24
#define ETO_GRAYED 0x0001
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// DrawText.
#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
// Takes effect only together with DT_SINGLELINE, as does DT_BOTTOM.
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
// The high byte of the format then holds the tab width, which collides with the flags from
// DT_NOCLIP upward: a width of 4 is 0x0400, the same bit as DT_CALCRECT.
#define DT_TABSTOP 0x0080
#define DT_NOCLIP 0x0100
#define DT_EXTERNALLEADING 0x0200
// Measures only: the rectangle is resized to fit the text and nothing is drawn.
#define DT_CALCRECT 0x0400
// Without it an ampersand is taken as a mark to underline the next character, and two print one.
#define DT_NOPREFIX 0x0800
#define DT_INTERNAL 0x1000

// Fonts.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_ULTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_DEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_ULTRABOLD 800
#define FW_HEAVY 900
#define FW_BLACK 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7

#define CLIP_DEFAULT_PRECIS 0x00
#define CLIP_CHARACTER_PRECIS 0x01
#define CLIP_STROKE_PRECIS 0x02
#define CLIP_MASK 0x0F
#define CLIP_LH_ANGLES 0x10
#define CLIP_TT_ALWAYS 0x20
#define CLIP_EMBEDDED 0x80

#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2

#define DEFAULT_PITCH 0x00
#define FIXED_PITCH 0x01
#define VARIABLE_PITCH 0x02

#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

// tmPitchAndFamily bits; TMPF_FIXED_PITCH set means a variable-pitch font.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

// EnumFonts font types.
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

// Device-independent bitmaps.
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
// Makes CreateDIBitmap fill the new bitmap from the bits; without it the contents are left
// undefined.
#define CBM_INIT 0x04L

// Stock icons.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

#ifndef RC_INVOKED
// ---- Device contexts ----
W16API HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init_data);
// An information context answers queries about the device but cannot be drawn on.
W16API HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init_data);
// A new memory context holds a 1 by 1 monochrome bitmap, so a bitmap of the wanted size must be
// selected before drawing.
W16API HDC CreateCompatibleDC(HDC dc);
W16API BOOL DeleteDC(HDC dc);
W16API int SaveDC(HDC dc);
// A positive value is a level returned by SaveDC, and levels saved above it are discarded; -1
// restores the latest.
W16API BOOL RestoreDC(HDC dc, int saved);
W16API int GetDeviceCaps(HDC dc, int index);

// ---- Objects ----
W16API HGDIOBJ GetStockObject(int index);
// Returns the object it replaces. Keep it and select it back before deleting the new one, since an
// object must not be deleted while selected.
W16API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
W16API BOOL DeleteObject(HGDIOBJ object);
W16API int GetObject(HGDIOBJ object, int size, void* buffer);
W16API BOOL UnrealizeObject(HGDIOBJ object);
W16API BOOL IsGDIObject(HGDIOBJ object);

W16API HPEN CreatePen(int style, int width, COLORREF color);
W16API HPEN CreatePenIndirect(const LOGPEN* pen);
W16API HBRUSH CreateSolidBrush(COLORREF color);
W16API HBRUSH CreateHatchBrush(int hatch, COLORREF color);
W16API HBRUSH CreatePatternBrush(HBITMAP bitmap);
W16API HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
W16API DWORD SetBrushOrg(HDC dc, int x, int y);
W16API DWORD GetBrushOrg(HDC dc);
W16API COLORREF GetNearestColor(HDC dc, COLORREF color);

// ---- Mapping ----
W16API int SetMapMode(HDC dc, int mode);
W16API int GetMapMode(HDC dc);
// The old origin comes back with x in the low word and y in the high word, 16 bits each, so
// negative coordinates need a cast to a signed 16-bit type.
W16API DWORD SetWindowOrg(HDC dc, int x, int y);
W16API DWORD GetWindowOrg(HDC dc);
W16API DWORD SetWindowExt(HDC dc, int x, int y);
W16API DWORD GetWindowExt(HDC dc);
W16API DWORD SetViewportOrg(HDC dc, int x, int y);
W16API DWORD GetViewportOrg(HDC dc);
W16API DWORD SetViewportExt(HDC dc, int x, int y);
W16API DWORD GetViewportExt(HDC dc);
W16API DWORD OffsetViewportOrg(HDC dc, int dx, int dy);
W16API DWORD OffsetWindowOrg(HDC dc, int dx, int dy);
// Each extent is multiplied by its numerator first and then divided by its denominator; a
// denominator must not be 0.
W16API DWORD ScaleViewportExt(HDC dc, int x_num, int x_denom, int y_num, int y_denom);
W16API DWORD ScaleWindowExt(HDC dc, int x_num, int x_denom, int y_num, int y_denom);
W16API BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
W16API BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old);
W16API BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
W16API BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old);
W16API BOOL LPtoDP(HDC dc, POINT* points, int count);
W16API BOOL DPtoLP(HDC dc, POINT* points, int count);

// ---- Attributes ----
W16API COLORREF SetTextColor(HDC dc, COLORREF color);
W16API COLORREF GetTextColor(HDC dc);
W16API COLORREF SetBkColor(HDC dc, COLORREF color);
W16API COLORREF GetBkColor(HDC dc);
W16API int SetBkMode(HDC dc, int mode);
W16API int GetBkMode(HDC dc);
W16API int SetROP2(HDC dc, int mode);
W16API int GetROP2(HDC dc);
W16API UINT SetTextAlign(HDC dc, UINT flags);
W16API UINT GetTextAlign(HDC dc);
W16API int SetPolyFillMode(HDC dc, int mode);
W16API int GetPolyFillMode(HDC dc);
W16API int SetStretchBltMode(HDC dc, int mode);
W16API int GetStretchBltMode(HDC dc);
W16API int SetTextCharacterExtra(HDC dc, int extra);
W16API int GetTextCharacterExtra(HDC dc);
// break_extra is the total space for the line, shared among break_count break characters. Reset it
// with 0, 0 before measuring the next line.
W16API int SetTextJustification(HDC dc, int break_extra, int break_count);

// ---- Regions and clipping ----
W16API HRGN CreateRectRgn(int left, int top, int right, int bottom);
W16API HRGN CreateRectRgnIndirect(const RECT* rect);
W16API HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
W16API HRGN CreateEllipticRgnIndirect(const RECT* rect);
W16API HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
W16API HRGN CreatePolygonRgn(const POINT* points, int count, int fill_mode);
W16API HRGN CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fill_mode);
W16API void SetRectRgn(HRGN region, int left, int top, int right, int bottom);
// dest must already be a valid region; its old contents are replaced.
W16API int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
W16API int OffsetRgn(HRGN region, int dx, int dy);
W16API BOOL PtInRegion(HRGN region, int x, int y);
W16API BOOL RectInRegion(HRGN region, const RECT* rect);
W16API BOOL EqualRgn(HRGN a, HRGN b);
W16API int GetRgnBox(HRGN region, RECT* box);
W16API BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
W16API BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
W16API BOOL PaintRgn(HDC dc, HRGN region);
W16API BOOL InvertRgn(HDC dc, HRGN region);
// Takes a copy, so the caller still owns the region and may delete it. Coordinates are device
// units, and a null region removes the clipping.
W16API int SelectClipRgn(HDC dc, HRGN region);
W16API int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
W16API int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
W16API int OffsetClipRgn(HDC dc, int dx, int dy);
W16API int GetClipBox(HDC dc, RECT* box);
W16API BOOL RectVisible(HDC dc, const RECT* rect);
W16API BOOL PtVisible(HDC dc, int x, int y);

// ---- Lines and shapes ----
W16API DWORD MoveTo(HDC dc, int x, int y);
W16API BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
// The end point itself is not drawn, but it becomes the current position, so chained calls do not
// draw a joint twice.
W16API BOOL LineTo(HDC dc, int x, int y);
W16API DWORD GetCurrentPosition(HDC dc);
W16API BOOL Polyline(HDC dc, const POINT* points, int count);
W16API BOOL Polygon(HDC dc, const POINT* points, int count);
W16API BOOL PolyPolygon(HDC dc, const POINT* points, const int* counts, int polygons);
W16API BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
W16API BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
W16API BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
W16API BOOL Arc(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
W16API BOOL Chord(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
W16API BOOL Pie(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
// The right and bottom edges are left out: a rectangle from 0 to 10 covers pixels 0 to 9.
W16API int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
W16API int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
W16API void InvertRect(HDC dc, const RECT* rect);
// Drawn by XOR, so a second call with the same rectangle erases the first.
W16API void DrawFocusRect(HDC dc, const RECT* rect);
W16API COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
W16API COLORREF GetPixel(HDC dc, int x, int y);

// ---- Bitmaps and blits ----
W16API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
W16API HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
W16API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
W16API HBITMAP CreateDiscardableBitmap(HDC dc, int width, int height);
W16API LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits);
W16API LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits);
W16API HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                              const BITMAPINFO* info, UINT usage);
// start and lines select a band of rows, which lets a large DIB be transferred in pieces. The
// bitmap must not be selected into a device context during the call.
W16API int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                     const BITMAPINFO* info, UINT usage);
W16API int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
                     UINT usage);
W16API BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
W16API BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                   DWORD rop);
// Source and destination extents of opposite sign mirror the picture along that axis.
W16API BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                       int src_width, int src_height, DWORD rop);

// ---- Fonts ----
W16API HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                        BYTE italic, BYTE underline, BYTE strike_out, BYTE char_set,
                        BYTE out_precision, BYTE clip_precision, BYTE quality,
                        BYTE pitch_and_family, LPCSTR face);
W16API HFONT CreateFontIndirect(const LOGFONT* font);
W16API BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
W16API int GetTextFace(HDC dc, int size, LPSTR face);
// Width is in the low word and height in the high word, so a width above 65535 does not fit;
// GetTextExtentPoint fills a SIZE instead.
W16API DWORD GetTextExtent(HDC dc, LPCSTR text, int count);
W16API BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, SIZE* size);
W16API DWORD GetTabbedTextExtent(HDC dc, LPCSTR text, int count, int tab_count, const int* tabs);
// The array needs last - first + 1 elements: 65 to 90 fills 26.
W16API BOOL GetCharWidth(HDC dc, UINT first, UINT last, int* widths);
W16API int EnumFonts(HDC dc, LPCSTR face, OLDFONTENUMPROC proc, LPARAM data);
W16API int AddFontResource(LPCSTR file);
W16API BOOL RemoveFontResource(LPCSTR file);

// ---- Text ----
W16API BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
W16API BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                       UINT count, const int* widths);
W16API int DrawText(HDC dc, LPCSTR text, int count, RECT* rect, UINT format);
W16API LONG TabbedTextOut(HDC dc, int x, int y, LPCSTR text, int count, int tab_count,
                          const int* tabs, int tab_origin);
W16API BOOL GrayString(HDC dc, HBRUSH brush, GRAYSTRINGPROC proc, LPARAM data, int count, int x,
                       int y, int width, int height);

// ---- Pictures from resources, icons ----
W16API HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
W16API HICON LoadIcon(HINSTANCE instance, LPCSTR name);
W16API HICON CreateIcon(HINSTANCE instance, int width, int height, BYTE planes, BYTE bits_per_pixel,
                        const void* and_bits, const void* xor_bits);
// For icons made by CreateIcon; those from LoadIcon are shared resources.
W16API BOOL DestroyIcon(HICON icon);
W16API BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
// Metafiles
#define META_SETBKCOLOR 0x0201
// In records of fixed length the high byte is the number of parameter words: 1 here, 2 for
// META_LINETO (0x0213) and 8 for META_ARC (0x0817).
#define META_SETBKMODE 0x0102
#define META_SETMAPMODE 0x0103
#define META_SETROP2 0x0104
#define META_SETRELABS 0x0105
#define META_SETPOLYFILLMODE 0x0106
#define META_SETSTRETCHBLTMODE 0x0107
#define META_SETTEXTCHAREXTRA 0x0108
#define META_SETTEXTCOLOR 0x0209
#define META_SETTEXTJUSTIFICATION 0x020A
#define META_SETWINDOWORG 0x020B
#define META_SETWINDOWEXT 0x020C
#define META_SETVIEWPORTORG 0x020D
#define META_SETVIEWPORTEXT 0x020E
#define META_OFFSETWINDOWORG 0x020F
#define META_SCALEWINDOWEXT 0x0410
#define META_OFFSETVIEWPORTORG 0x0211
#define META_SCALEVIEWPORTEXT 0x0412
#define META_LINETO 0x0213
#define META_MOVETO 0x0214
#define META_EXCLUDECLIPRECT 0x0415
#define META_INTERSECTCLIPRECT 0x0416
#define META_ARC 0x0817
#define META_ELLIPSE 0x0418
#define META_PIE 0x081A
#define META_RECTANGLE 0x041B
#define META_ROUNDRECT 0x061C
#define META_PATBLT 0x061D
#define META_SAVEDC 0x001E
#define META_SETPIXEL 0x041F
#define META_OFFSETCLIPRGN 0x0220
#define META_TEXTOUT 0x0521
// The high byte is no length here, because the point count varies; use the size in the record.
#define META_POLYGON 0x0324
#define META_POLYLINE 0x0325
#define META_ESCAPE 0x0626
#define META_RESTOREDC 0x0127
#define META_SELECTOBJECT 0x012D
#define META_SETTEXTALIGN 0x012E
#define META_CHORD 0x0830
#define META_EXTTEXTOUT 0x0A32
#define META_POLYPOLYGON 0x0538
#define META_DIBBITBLT 0x0940
#define META_DIBSTRETCHBLT 0x0B41
// Its one parameter is an index into the handle table, not a handle, and the freed slot is reused
// by the next create record.
#define META_DELETEOBJECT 0x01F0
#define META_CREATEPENINDIRECT 0x02FA
#define META_CREATEFONTINDIRECT 0x02FB
#define META_CREATEBRUSHINDIRECT 0x02FC

// The metafile header, as stored: 18 bytes, 16-bit packed.
#pragma pack(push, 2)
typedef struct tagMETAHEADER {
  WORD mtType;        // 1 in memory, 2 on disk
  WORD mtHeaderSize;  // in words: 9
  WORD mtVersion;     // 0x0300
  DWORD mtSize;       // in words, header included
  // The number of slots the handle table needs for playback.
  WORD mtNoObjects;
  // Lets a player allocate one buffer that fits any record.
  DWORD mtMaxRecord;  // in words
  WORD mtNoParameters;
} METAHEADER, *LPMETAHEADER;
#pragma pack(pop)

// rdSize counts the whole record, so parameters take rdSize - 3 words and the next record starts
// rdSize words on. They are stored last argument first: a LineTo record is 5 words, with y before
// x.
typedef struct tagMETARECORD {
  DWORD rdSize;  // in words
  WORD rdFunction;
  WORD rdParm[1];
} METARECORD, *LPMETARECORD;

// Really as long as mtNoObjects says; the single element only gives the type.
typedef struct tagHANDLETABLE {
  HGDIOBJ objectHandle[1];
} HANDLETABLE, *LPHANDLETABLE;

typedef int (*MFENUMPROC)(HDC dc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM data);

W16API HDC CreateMetaFile(LPCSTR file_name);
// Ends the recording and uses up the context; the returned handle is what gets played and finally
// deleted.
W16API HMETAFILE CloseMetaFile(HDC dc);
W16API BOOL PlayMetaFile(HDC dc, HMETAFILE mf);
W16API BOOL DeleteMetaFile(HMETAFILE mf);
W16API HMETAFILE CopyMetaFile(HMETAFILE mf, LPCSTR file_name);
W16API HMETAFILE GetMetaFile(LPCSTR file_name);
// The metafile handle is no longer valid afterwards, as its data now belongs to the returned
// block.
W16API HGLOBAL GetMetaFileBits(HMETAFILE mf);
W16API HMETAFILE SetMetaFileBits(HGLOBAL bits);
W16API BOOL EnumMetaFile(HDC dc, HMETAFILE mf, MFENUMPROC proc, LPARAM data);
W16API void PlayMetaFileRecord(HDC dc, HANDLETABLE* table, METARECORD* record, UINT objects);
#endif  // RC_INVOKED
