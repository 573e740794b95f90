// Ids of the controls demonstration program.
#pragma once

// Numbers the demo's menu, commands, accelerators, dialog and controls; IDC_SMALL and IDC_LARGE
// must stay adjacent, since form_proc uses them as a radio range.
#define IDM_DEMO 100
#define IDM_NEWDOC 101
#define IDM_FORM 102
#define IDM_ASK 103
#define IDM_QUIT 104
#define IDM_TILE 110
#define IDM_CASCADE 111
#define IDM_ARRANGE 112
#define IDA_DEMO 120

#define IDD_DEMO 200
#define IDC_NAME 201
#define IDC_NOTES 202
#define IDC_COLOURS 203
#define IDC_SIZES 204
#define IDC_BOLD 205
#define IDC_SMALL 206
#define IDC_LARGE 207
#define IDC_LEVEL 208
