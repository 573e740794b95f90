// Resource, command and control numbers of the communications module.
#pragma once

// Strings.
#define IDS_DEFAULT_PORT_TEXT 3
#define IDS_RATE_FIRST 15       // 15 to 21: "300" to "19200"
#define IDS_PARITY_FIRST 22     // 22 to 24: "None", "Odd", "Even"
#define IDS_HALF 43
#define IDS_FULL 44
#define IDS_CAPTURE_ON 48
#define IDS_PROTOCOL_FIRST 65   // 65 to 68: the four protocols
#define IDS_NO_PORT 100
#define IDS_COM 101
#define IDS_PORT_NAME_FIRST 102  // 102 to 105: "COM1" to "COM4"
#define IDS_REMOTE_ABORTED 200
#define IDS_FILE_WRITE_ABORTED 201
#define IDS_BUILD_DCB_ERROR 202
#define IDS_DIAL_SAVE_ERROR 203
#define IDS_DIAL_REMOVE_QUESTION 204
#define IDS_NEW_ENTRY_NUMBERED 206
#define IDS_DIAL_SAVE_CHANGES 207
#define IDS_NEW_ENTRY 208
#define IDS_ALL_FILES 212
#define IDS_PANE_LABEL_FIRST 222  // 222 to 230: the transfer pane's labels
#define IDS_TXFULL 256
#define IDS_SCRIPT_ABORTED 274
#define IDS_SCRIPT_PANE_TITLE 291
#define IDR_FILE_FILTER 400
#define IDD_USER_INPUT 12
#define IDC_USER_PROMPT 100
#define IDC_USER_ANSWER 101
#define IDS_OPEN_ERROR 270
#define IDS_STATE_ERROR 271
#define IDS_PAUSE_CAPTURE 272
#define IDS_RESUME_CAPTURE 273
#define IDS_STRIP_SETUP 280     // 280 to 284: the strip's texts
#define IDS_WRITE_ERROR 290
#define IDS_CANCEL 302
#define IDS_CANCEL_TRANSFER_FIRST 336
#define IDS_NO_CAPTURE_FILE 337
#define IDS_MODULE_TITLE 1000
#define IDS_CLASS_NAME 1001
#define IDS_KEY_UP 7742          // 7742 to 7745: the arrow keys' sequences

// Menu, accelerators, icon, dialogs.
#define IDM_TERMINAL 1002
#define IDA_TERMINAL "termAccelerators"
#define PIC_TERMINAL_ICON 6000
#define IDD_SETTINGS 1
#define IDD_RECEIVE 3
#define IDD_PREFERENCES 4
#define IDD_SEND 6
#define IDD_TERMINAL_SETUP 20

// Commands.
#define CMD_CONNECT 7124
#define CMD_RECEIVE 7225
#define CMD_SEND 7226
#define CMD_CAPTURE 7227
#define CMD_PAUSE_CAPTURE 7228
#define CMD_COPY 7325
#define CMD_PASTE 7326
#define CMD_DIAL 7425
#define CMD_HANGUP 7427
#define CMD_DIAL_LIST 7428
#define CMD_LOG_ON 7429
#define CMD_BREAK 7430
#define CMD_MODEM_SETTINGS 7525
#define CMD_TERMINAL_SETTINGS 7526
#define CMD_TRANSFER_PREFERENCES 7527
#define CMD_DOWNLOAD_DIRECTORY 7528
#define CMD_CLEAR_DISPLAY 7529
#define CMD_ECHO 7534
#define CMD_ABORT 7624
#define CMD_KEYPAD_FIRST 7724    // 7724 to 7741: the VT-102 keypad
#define CMD_KEYPAD_LAST 7741

// The frame's commands.
#define CMD_FRAME_EXIT 4024
#define CMD_FRAME_PALETTE 4039
#define CMD_FRAME_HELP 4051
#define CMD_FRAME_CHILD_RESTORE 4054
#define CMD_FRAME_CHILD_MOVE 4055
#define CMD_FRAME_CHILD_SIZE 4056
#define CMD_FRAME_CHILD_MINIMIZE 4057
#define CMD_FRAME_CHILD_MAXIMIZE 4058
#define CMD_FRAME_RESTORE 4059
#define CMD_FRAME_MOVE 4060
#define CMD_FRAME_SIZE 4061
#define CMD_FRAME_MINIMIZE 4062
#define CMD_FRAME_MAXIMIZE 4063

// Controls of Communications Settings.
#define IDC_BAUD 100
#define IDC_WORD_LENGTH 200
#define IDC_STOP_BITS 300
#define IDC_PARITY 400
#define IDC_PORT 500
#define IDC_XON_XOFF 600
#define IDC_DUPLEX 700
#define IDC_RECEIVE_STRIP 1001
#define IDC_RECEIVE_ADD 1002
#define IDC_TRANSMIT_STRIP 1101
#define IDC_TRANSMIT_ADD 1102
#define IDC_SAVE 4
// Terminal Setup.
#define IDC_ANSI 100
#define IDC_TTY 101
#define IDC_VT102 102
// File Transfer Preferences and the protocol choice.
#define IDC_ASCII_STRIP_TRANSMIT 101
#define IDC_LINE_DELAY 102
#define IDC_PROTOCOL 112
#define IDC_ASCII_STRIP_RECEIVE 201
#define IDC_ASCII_ADD_RECEIVE 202

// Dial, Dial List and Log On.
#define IDD_DIAL 5
#define IDD_DIAL_LIST 10
#define IDD_LOG_ON 11
#define IDC_DIAL_NUMBER 100
#define IDC_DIAL_TONE 101
#define IDC_DIAL_PULSE 102
#define IDC_DIAL_NAMES 200
#define IDC_DIAL_NAME 201
#define IDC_DIAL_PHONE 202
#define IDC_DIAL_RATE 203
#define IDC_DIAL_SCRIPT 204
#define IDC_DIAL_USER 206
#define IDC_DIAL_PARITY 207
#define IDC_DIAL_WORD_LENGTH 208
#define IDC_DIAL_STOP_BITS 209
#define IDC_DIAL_SAVE 210
#define IDC_DIAL_SELECT_SCRIPT 3
#define IDC_DIAL_REMOVE 4
#define IDC_DIAL_NEW 5

// The screen window's child id.
#define IDC_SCREEN 300
#define IDC_TRANSFER_PANE 400

// Codes of the allocation messages at initialisation.
#define ERR_CLASS_BLOCK 4866
#define ERR_CLASS_RESOURCES 4867
#define ERR_CLASS_REGISTRATION 4868

// Help contexts.
#define HELP_TERMINAL 6000
#define HELP_TERMINAL_COMMANDS 6002
#define HELP_TERMINAL_KEYBOARD 6003
