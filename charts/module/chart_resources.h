// The chart module's resource numbers: strings, menu, accelerators, the delete filter,
// the selection mark and the Print Chart dialog.
#pragma once

#define IDS_CAPTION 2000        // "Chart Maker"
#define IDS_CLASS 2001          // the window class: "Chart Maker"
#define IDS_UNTITLED 2002       // "Chart"
#define IDS_FILTER_CHT 2003
#define IDS_FILTER_KPL 2004
#define IDS_FORMAT_NAME 2005    // "Chart (CHT)"
#define IDS_SAVE_CHANGES 2006   // "Save changes in '%s'?"
#define IDS_SHADES 2007
#define IDS_LINES 2008
#define IDS_NOT_A_CHART 2009
#define IDS_PASTE_REPLACES 2010
#define IDS_LINKED_DATA 2011
#define IDS_NO_PASTE 2012
#define IDS_NO_COPY 2013
#define IDS_LOW_MEMORY 2014
#define IDS_LINK_FAILED 2015
#define IDS_STRIP_FIRST 2200
#define IDS_OPEN_CHART 2250
#define IDS_SAVE_CHART 2252
#define IDS_UPDATE 2254
#define IDS_SAVE 2255
#define IDS_OLE_ERROR 2253
#define IDS_UPDATE_CLIENT 2256
#define IDR_DELETE_FILTER 2257
#define IDS_NOT_A_CHART_FILE 2258
#define IDS_BORDERS 2259
#define IDS_GAP_RANGE 2260
#define IDS_DELETE_CHART 2261
#define IDS_NEW_WINDOW 2262
#define IDS_WARNING 2263
#define IDS_TITLE_LIMIT 2264
#define IDS_ENTRY_LIMIT 2265     // more series or categories than data entry shows

#define IDM_CHART 3000
#define IDA_CHART 5000
#define IDB_MARK 1000
#define IDD_DATA_ENTRY 5
#define IDD_DATA_LINK 6
#define IDD_PRINT_CHART 9
#define IDC_MAINTAIN_SIZE 100
#define IDC_FIT_TO_PAGE 101
#define IDC_PRINT_HELP 103

// Commands.
#define CMD_NEW 7024
#define CMD_OPEN 7025
#define CMD_SAVE 7026
#define CMD_SAVE_AS 7027
#define CMD_PRINT 7028
#define CMD_CLOSE 7030
#define CMD_DELETE 7031
#define CMD_COPY 7034
#define CMD_PASTE 7035
#define CMD_CHART_DATA 7036
#define CMD_LINK 7037
#define CMD_UPDATE_LINK 7038
#define CMD_CHART_TYPE 7074
#define CMD_TITLES 7075
#define CMD_BORDER 7076
#define CMD_DATA_VALUES 7077
#define CMD_SCALE 7078
#define CMD_CLUSTER_GAP 7079
#define CMD_LEGEND 7080
#define CMD_GRID 7081
#define CMD_SELECT 7082
#define CMD_SHADES 7104
#define CMD_FONTS 7105
#define CMD_NORMAL 7106
#define CMD_BOLD 7107
#define CMD_UNDERLINE 7108
#define CMD_ITALIC 7109
#define CMD_STRIP_DATA 7114
#define CMD_STRIP_FIRST 7115
#define CMD_STRIP_LAST 7124
#define CMD_FRAME_PRINTER_SETUP 4025
#define CMD_FRAME_EXIT 4024
#define CMD_PALETTE_TOGGLE 4039
