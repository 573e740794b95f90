// Ids of the printer driver's setup dialog.
#pragma once

#define IDD_SETUP 1
#define IDC_PAPER 101
#define IDC_PORTRAIT 102
#define IDC_LANDSCAPE 103
#define IDC_COPIES 104
#define IDC_OUTPUT 105
