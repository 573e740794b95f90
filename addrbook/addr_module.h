// What the address book module keeps for the life of the library (one copy for the suite),
// the state of its one window, and the pieces its files share.
#pragma once

#include <w16/print.h>
#include <w16/windows.h>

#include <cstdint>

#include "address_record.h"

namespace addrbook {

struct ModuleState {
  HINSTANCE module_instance = 0;  // strings, menu, accelerators and dialogs
  HINSTANCE frame_instance = 0;   // classes and windows are made with it
  HWND frame_window = 0;
  WORD module_index = 0;
  HDC printer_ic = 0;
  char data_directory[80] = {};
  char caption[80] = {};  // class name of the child, caption of the failure messages
  char title[80] = {};    // title of the child, caption of warnings, print job name
  WORD started = 0;
  HMENU menu = 0;
  HACCEL accelerators = 0;
  HWND palette = 0;
  HWND mdi_child = 0;
  DWORD help_context = 7000;
  int print_range = 1;  // 1 current record, 2 selected records, 3 all records
};

ModuleState& moduleState();

struct WindowState {
  HWND child = 0;
  HWND inner = 0;
  HWND edits[kTextFields] = {};
  HWND labels[kTextFields] = {};
  HWND list = 0;
  bool card_view = true;
  bool book_open = false;
  bool first_focus = false;
  bool creating = false;
  int focus_field = 0;
  HWND focus_window = 0;
  bool edited = false;
  bool filling = false;
  char search[38] = {};
  bool case_sensitive = false;
  int char_width = 8;
  int text_height = 16;
  int line_height = 24;
  int fname_offset = 7;
  int zip_offset = 7;
  HWND strip = 0;
  HBRUSH static_brush = 0;
  bool controls_made = false;
  char label_text[kTextFields][40] = {};
  char city_state[40] = {};
  DWORD list_lines = 0;  // lines in the list box; below the active count when it is full
};

WindowState& windowState();

// The most lines a list box holds; a bigger book shows its first ones.
constexpr DWORD kListLimit = 32767;

// Edit id (0 LNAME ... 13 NOTE) to the record's field index.
constexpr int kEditField[kTextFields] = {1, 0, 2, 4, 3, 5, 6, 7, 8, 9, 13, 10, 11, 12};

// Messages.
void showFailure(UINT string_id);  // the module's string with _PRINTERROR
void showWarning(const char* text);

// The inner window and its views (card_window.cpp).
bool registerInnerClass();
bool controlsComplete();
void fillCard(const ADDRRECORD& record);
void takeCardInto(ADDRRECORD& record);
void focusFirstField();
WORD enterCardView();
WORD enterListView();
WORD fillList();
void probeNeighbours();
WORD takeSelectedLine();  // the list's selected line's record becomes current
void listLine(const ADDRRECORD& record, char* line);  // at least 57 bytes

// The frame's items and the states (book_window.cpp).
void handOver(bool minimised);
void refreshStates();
// Strip items by bit, enable mask first; the menu's four moves follow their strip items.
void setStrip(WORD enable_mask, WORD disable_mask);
void editsRead();
void bindCardHooks();
WORD openForWindow();  // opens (and packs) the book, enters a view

// Commands (book_commands.cpp, search_dialog.cpp, print_records.cpp).
void runCommand(HWND inner, WORD command);
void findCommand(bool next);
// Searches the book in name order, from the first record or after the current one: DB_OK
// with the match current, DB_EOF when there is none, another status on failure.
WORD searchBook(const char* text, bool case_sensitive, bool from_first);
bool recordMatches(const ADDRRECORD& record, const char* text, bool case_sensitive);
void printCommand();

// The strip's enable bits.
enum StripBit : WORD {
  kBitRecords = 1 << 0,
  kBitList = 1 << 1,
  kBitNew = 1 << 2,
  kBitCancel = 1 << 3,
  kBitFirst = 1 << 4,
  kBitPrevious = 1 << 5,
  kBitNext = 1 << 6,
  kBitLast = 1 << 7,
  kBitSelect = 1 << 8,
};
constexpr WORD kBitMoves = kBitFirst | kBitPrevious | kBitNext | kBitLast;

}  // namespace addrbook

// The module's exported procedures.
W16EXPORT LRESULT ADDRBOOKWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT LRESULT ADDRWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT LRESULT EDITFIELDWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL ADDRSEARCHDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT BOOL ADDRPRINTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
W16EXPORT int _SENDTOPRINTER(int page, HDC dc, BANDINFOSTRUCT* band, int pass, int copy);
W16EXPORT LPARAM _SENDAPP(HINSTANCE instance, UINT message, WPARAM wParam, LPARAM lParam);
