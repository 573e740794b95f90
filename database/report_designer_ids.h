// Strings and dialog items of the report designer: the Report and Report Title dialogs
// and "Define Report Field". Read by the resource script as well as the code.
#pragma once

// Strings.
#define IDS_DEFINE_REPORT 11
#define IDS_DEFAULT_REPORT 25
#define IDS_NO_ACTIVE_RECORDS 26
#define IDS_INVALID_COLUMN 28
#define IDS_DELETE_REPORT_QUESTION 30
#define IDS_JUSTIFY_LEFT 32  // to 34: Left, Center, Right
#define IDS_WRITING_DEFINITION 313
#define IDS_INVALID_FORMAT 314
#define IDS_MEMO_IN_FORMULA 336
#define IDS_NO_REPORT_FIELDS 357
#define IDS_DELETE_REPORT_CAPTION 554
#define IDS_UNTITLED 555
#define IDS_HEADER_LABEL 590
#define IDS_FOOTER_LABEL 591
#define IDS_SHOW_HEADER 675
#define IDS_HIDE_HEADER 676
#define IDS_SHOW_FOOTER 677
#define IDS_HIDE_FOOTER 678

// Dialogs: "Report" and "Report Title" by name, "Define Report Field" by number.
#define IDD_REPORT_FIELD 15

// "Report".
#define IDC_REPORT_BODY 100
#define IDC_REPORT_CRITERIA 101
#define IDC_REPORT_LAYOUT 102
#define IDC_REPORT_TITLE 103
#define IDC_REPORT_VIEW 104
#define IDC_REPORT_CHARACTER 105
#define IDC_REPORT_LIST 106
#define IDC_REPORT_NAME 107
#define IDC_REPORT_PRINT 109
#define IDC_REPORT_NEW 110
#define IDC_REPORT_DELETE 111
#define IDC_REPORT_HELP 777

// "Report Title".
#define IDC_TITLE_EDIT 108

// "Define Report Field".
#define IDC_COLUMN_FORMULA 100
#define IDC_COLUMN_WIDTH 101
#define IDC_COLUMN_QUICK 110
#define IDC_COLUMN_JUSTIFY 111
#define IDC_COLUMN_FORMAT 112
#define IDC_COLUMN_DELETE 4
