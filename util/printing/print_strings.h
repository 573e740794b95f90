// The strings of printing, fonts and drawing in KVUTIL's resources.
#pragma once

#define IDS_PRINTER_NONE 1003        // "None"
#define IDS_PRINTER_ON 1004          // " on "
#define IDS_FACE_TMS_RMN 1008
#define IDS_FACE_HELV 1009
#define IDS_FACE_COURIER 1010
#define IDS_FACE_SCRIPT 1011
#define IDS_FACE_SYMBOL 1012
#define IDS_TECHNOLOGY_TOLVANE 1021
#define IDS_FACE_TARVEX 1022
#define IDS_FACE_POLLUM 1023
#define IDS_FACE_GRESK 1024
#define IDS_PRINT_ERROR 1026
#define IDS_FACE_TIMES_NEW_ROMAN 1028
#define IDS_FACE_ARIAL 1029
#define IDS_HAIRLINE 500
