// Controls of the record selection dialog.
#pragma once

#define IDC_SELECT_INDEX 221
#define IDC_SELECT_START 224
#define IDC_SELECT_END 225
#define IDC_SELECT_FORMULA 226
#define IDC_SELECT_FIELDS 237
#define IDC_SELECT_FUNCTIONS 238
#define IDC_SELECT_OPERATORS 239
#define IDC_SORT_FIRST 241   // to 243
#define IDC_SORT_UP_FIRST 244  // 244/245, 246/247, 248/249: ascending, descending
#define IDC_SELECT_HELP 777
#define IDD_SELECT_RECORDS 18
