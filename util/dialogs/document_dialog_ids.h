// The numbers of the file dialogs' templates, controls and strings, shared by the code
// and the resource script.
#pragma once

// Templates of the common Open and Save As dialogs, and KVUTIL's own dialogs.
#define IDD_OLD_OPEN 1
#define IDD_OLD_SAVE_AS 2
#define IDD_OPEN 8
#define IDD_SAVE_AS 9
#define IDD_SELECT_DIRECTORY 10
#define IDD_SAVE_AS_SELECTION 13
#define IDD_DELETE 14

// Controls of the common dialogs (their own numbers) and of the suite's additions.
#define IDC_FILE_HELP 1038
#define IDC_FILE_READ_ONLY 1040
#define IDC_FILE_DIRECTORY 1088
#define IDC_FILE_LIST 1120
#define IDC_FILE_DIRECTORIES 1121
#define IDC_FILE_TYPES 1136
#define IDC_FILE_DRIVES 1137
#define IDC_FILE_NAME 1152
#define IDC_NEW_WINDOW 105
#define IDC_SAVE_DOCUMENT 1201
#define IDC_SAVE_SELECTION 1202

// The older dialogs and Select Directory.
#define IDC_OLD_FILES 100
#define IDC_OLD_NAME 101
#define IDC_OLD_DIRECTORY 102
#define IDC_SELECT_LIST 103
#define IDC_SELECT_PATH 104

#define IDS_DELETE_CAPTION 1044
#define IDS_DELETE_CONFIRM 1045
#define IDS_REPLACE_FILE 1048
#define IDS_CANNOT_OVERWRITE 1301
#define IDS_CANNOT_CREATE 1302
