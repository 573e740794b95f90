// The Print dialog's controls and the strings of report printing.
#pragma once

#define IDD_PRINT_REPORT 21
#define IDC_PRINT_REPORTS 251
#define IDC_PRINT_REPORT 101
#define IDC_PRINT_LIST 102
#define IDC_PRINT_RECORD 103
#define IDC_PRINT_HELP 777

#define IDS_PAPER_MISMATCH 121
#define IDS_MAY_FALL_OUTSIDE 351
#define IDS_LIST_TOO_WIDE 356
#define IDS_OUTSIDE_MARGINS 374
