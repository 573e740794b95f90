// KVCHRT, the chart module: the records and numbers other modules, the frame and the
// chart object handler use to hand charts to it.
#pragma once

#include <w16/wintypes.h>

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)
// Names one chart for the module that holds it, for the clipboard and for chart files, and
// carries the chart's block. 264 bytes, little-endian.
typedef struct ChartReference {
  WORD module_index;     // 1 a chart, 2 a spreadsheet (the source of a link)
  char name[60];         // the document's title, NUL-terminated
  char path[80];         // the document's file; empty when it has none
  int16_t rect[4];       // {0, 0, 100, 100} when a chart is copied
  DWORD time_stamp;      // DOS date (high word) and time (low word) of the last refresh
  WORD link_state;       // 0 none, 1 refreshed from a window, 2 from the file
  WORD chart_width;      // twips, at the time of copying
  WORD chart_height;
  int32_t layout_width;  // the size the holder wants the chart laid out for (low word used)
  int32_t layout_height;
  WORD update_mode;      // of a link: 1 automatic, 0 manual
  char caption[80];      // caption of the serving module, NUL-terminated
  WORD block;            // the chart's ChartBlock, or 0
  WORD size;             // bytes of chart data that follow the reference in a transfer
  BYTE spare[10];
} ChartReference;

// The long parameter of the chart requests.
typedef struct ChartRequest {
  ChartReference* reference;
  WORD argument;  // a device context, a file handle, a flag or a block handle
  WORD zero[2];
} ChartRequest;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(ChartReference) == 264, "ChartReference is 264 bytes");
static_assert(offsetof(ChartReference, block) == 250, "block handle at 250");
static_assert(offsetof(ChartReference, size) == 252, "transfer size at 252");
#endif

// The chart requests, sent to the chart module through the frame (and by it to the source
// module of a linked chart).
#define CR_REFRESH 3024
#define CR_RESIZE 3025
#define CR_PAINT 3026
#define CR_LOAD 3027
#define CR_SAVE 3028
#define CR_FORMATNAME 3030
#define CR_FREE 3041
#define CR_PACK 3044
#define CR_UNPACK 3045
#define CR_SETFILEVERSION 3046
#define CR_MAKECHART 3047
#define CR_SHOWCHART 3048

// The chart module's fixed index among the frame's modules, and the source of linked data.
#define CHART_MODULE_INDEX 1
#define SHEET_MODULE_INDEX 2

// Offsets of the ChartBlock header: a 405-byte header, its sub-records and table, then the
// layout geometry. Little-endian 16-bit words unless noted.
#define CB_VERSION 0           // 1001 (1000 in older files; 0 in an empty block)
#define CB_TOTAL_SIZE 4        // with the layout geometry
#define CB_STORED_SIZE 6       // without it: what files and the clipboard carry
#define CB_SELECTION 8         // offset of the ChartSelection (405)
#define CB_OPTIONS 10          // offset of the ChartOptions (417)
#define CB_SCALE 12            // offset of the ScaleRecord (425)
#define CB_TABLE 14            // offset of the ChartTable (481)
#define CB_CATEGORY_LABELS 16  // offset of the category label list
#define CB_SERIES_LABELS 18    // offset of the series label list
#define CB_SHADES 20           // offset of the shade list
#define CB_VALUE_RECORDS 22    // offset of the value records
#define CB_STORED_END 24       // offset of the end of the stored part
#define CB_TYPE 26             // chart type
#define CB_WIDTH 28            // i16 twips
#define CB_HEIGHT 30           // i16 twips
#define CB_LEGEND_ATTR 32      // TextAttr (5 bytes + 1 spare)
#define CB_CLUSTER_GAP 38      // double, 0 to 10
#define CB_VALUE_ATTR 46
#define CB_CATEGORY_ATTR 52
#define CB_PIE_ATTR 58
#define CB_DATA_ATTR 64
#define CB_RIGHT_MARGIN 70     // i16, set by layout
#define CB_FACE_TABLE 72       // the chart's face table handle
#define CB_FACE_COUNT 74
#define CB_BORDER 76           // border line style 0 to 11
#define CB_SHOW_VALUES 78
#define CB_INSET 82            // i16, set by layout: the border's thickness
#define CB_TITLES 84           // three TitleRecords of 107 bytes: main, X, Y
#define CB_HEADER_SIZE 405
#define CB_TITLE_SIZE 107

#define CHART_BAR 0
#define CHART_STACKED_BAR 1
#define CHART_HBAR 2
#define CHART_LINE 3
#define CHART_PIE 4
#define CHART_EXPLODED_PIE 5
#define CHART_POINT 6
#define CHART_AREA 7
#define CHART_HLC 9

// Drawing a chart object without the server window, for the chart object handler.
W16EXPORT int OBJDRAW(HGLOBAL native, HDC dc, const RECT* bounds, const RECT* window_bounds,
                      HDC format_dc);
W16EXPORT int OBJQUERYBOUNDS(HGLOBAL native, RECT* bounds);

#ifdef __cplusplus
}
#endif
