// Ids shared by the fixture's script and the tests that read it back.
#pragma once

#define IDS_FIRST 1
#define IDS_LAST_OF_BLOCK 15
#define IDS_NEXT_BLOCK 16
#define IDS_ACCENTS 300
#define IDS_LONG 301
#define IDS_MISSING 302

#define IDM_OPEN 100
#define IDM_SAVE 101
#define IDM_EXIT 102
#define IDM_WRAP 103
#define IDM_ABOUT 104

#define IDD_FIND 200
#define IDC_TEXT 201
#define IDC_CASE 202
#define IDC_LIST 203

#define ID_MAIN 1
