// Printing: the escapes of printer device contexts, the device mode record of the printer
// drivers and the functions the drivers export.
#pragma once

#include <w16/wintypes.h>

// Escape numbers
#define NEWFRAME 1
#define ABORTDOC 2
#define NEXTBAND 3
#define SETCOLORTABLE 4
#define GETCOLORTABLE 5
#define FLUSHOUTPUT 6
#define DRAFTMODE 7
#define QUERYESCSUPPORT 8
#define SETABORTPROC 9
#define STARTDOC 10
#define ENDDOC 11
#define GETPHYSPAGESIZE 12
#define GETPRINTINGOFFSET 13
#define GETSCALINGFACTOR 14
#define MFCOMMENT 15
#define SETCOPYCOUNT 17
#define GETTECHNOLOGY 20
#define BANDINFO 24

// Escape results that report a failed job
#define SP_NOTREPORTED 0x4000
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

// The band record of BANDINFO. The 16-bit fields keep their natural alignment.
typedef struct tagBANDINFOSTRUCT {
  BOOL fGraphics;
  BOOL fText;
  RECT rcGraphics;
} BANDINFOSTRUCT, *LPBANDINFOSTRUCT;

// The abort procedure SETABORTPROC installs: nonzero goes on with the job.
typedef BOOL (*ABORTPROC)(HDC dc, int code);

// The device mode record of Windows 3.x drivers.
#define CCHDEVICENAME 32
#define DM_SPECVERSION 0x030A

#define DM_ORIENTATION 0x0001L
#define DM_PAPERSIZE 0x0002L
#define DM_PAPERLENGTH 0x0004L
#define DM_PAPERWIDTH 0x0008L
#define DM_SCALE 0x0010L
#define DM_COPIES 0x0100L
#define DM_DEFAULTSOURCE 0x0200L
#define DM_PRINTQUALITY 0x0400L
#define DM_COLOR 0x0800L
#define DM_DUPLEX 0x1000L
#define DM_YRESOLUTION 0x2000L
#define DM_TTOPTION 0x4000L

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2

#define DMPAPER_LETTER 1
#define DMPAPER_LEGAL 5
#define DMPAPER_A4 9
#define DMPAPER_A5 11
#define DMPAPER_ENV_10 20
#define DMPAPER_ENV_DL 27

typedef struct tagDEVMODE {
  char dmDeviceName[CCHDEVICENAME];
  UINT dmSpecVersion;
  UINT dmDriverVersion;
  UINT dmSize;
  UINT dmDriverExtra;
  DWORD dmFields;
  int16_t dmOrientation;
  int16_t dmPaperSize;
  int16_t dmPaperLength;  // tenths of a millimetre
  int16_t dmPaperWidth;
  int16_t dmScale;
  int16_t dmCopies;
  int16_t dmDefaultSource;
  int16_t dmPrintQuality;
  int16_t dmColor;
  int16_t dmDuplex;
  int16_t dmYResolution;
  int16_t dmTTOption;
} DEVMODE, *LPDEVMODE;

// ExtDeviceMode's modes
#define DM_UPDATE 1
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
#define DM_IN_BUFFER DM_MODIFY
#define DM_IN_PROMPT DM_PROMPT
#define DM_OUT_BUFFER DM_COPY
#define DM_OUT_DEFAULT DM_UPDATE

// The setup functions a printer driver exports, by the names "DEVICEMODE" and
// "EXTDEVICEMODE".
typedef void (*LPFNDEVMODE)(HWND owner, HINSTANCE driver, LPSTR device, LPSTR port);
typedef int (*LPFNDEVMODEEX)(HWND owner, HINSTANCE driver, LPDEVMODE out, LPSTR device, LPSTR port,
                             LPDEVMODE in, LPSTR profile, WORD mode);

W16API int Escape(HDC dc, int escape, int count, LPCSTR in_data, void* out_data);
