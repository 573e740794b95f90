// Controls and dialogs of the record entry's dialogs, shared by the code and the
// resource script.
#pragma once

#define IDD_SAVE_PROMPT 14
#define IDC_RECORD_HELP 777
#define IDC_FIND_FIELDS 200
#define IDC_FIND_TEXT 201
#define IDC_FIND_FIND 202
#define IDC_FIND_CANCEL 203
#define IDC_FIND_RESET_INDEX 207
#define IDC_GOTO_NUMBER 201
#define IDC_INDEX_LIST 100
#define IDC_SAVE_PROMPT_TEXT 103
#define IDC_MATCH_TARGETS 100
#define IDC_MATCH_SOURCE 101
#define IDC_MATCH_HEADING 103
#define IDC_MATCH_WITH 104
#define IDC_MATCH_LABEL 105
