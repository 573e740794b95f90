// The QuickButton palette's state: one movable block per palette, named by the palette
// window's extra word, and what all palettes share.
#pragma once

#include "core/library_internal.h"

#include <create_qb_palette.h>
#include <w16/windows.h>

namespace kvutil {

constexpr int kCell = 24;             // a palette cell is 24 x 24 pixels
constexpr int kMostButtons = 64;
constexpr int kCaptionMax = 79;       // module caption with the section suffix
constexpr int kNameMax = 127;         // a button's name
constexpr int kEmptyCellBitmap = 15099;

// What _CREATEQUICKBUTTONWINDOW hands the new palette as its creation data.
struct PaletteCreateRecord {
  HINSTANCE module_instance;  // the button names are its strings
  LPCSTR module_caption;      // names the settings section
  QuickButtonEntry* table;
};

struct PaletteButton {
  int16_t index;   // into the module's table
  WORD flags;
  HBITMAP bitmap;
  WORD command;
};

struct PaletteState {
  HWND window;
  int16_t columns;
  int16_t rows;
  WORD pressed;        // a button is pressed
  WORD inverted;       // the pressed button's cell is shown inverted
  WORD configuring;
  WORD dragging_out;   // a palette button is being dragged out
  WORD dragging_in;    // a new button is being dragged in from the dialog
  PaletteButton buttons[kMostButtons];
  int16_t count;
  HINSTANCE module_instance;
  char caption[kCaptionMax + 1];  // the settings section
  QuickButtonEntry* table;
  int16_t pressed_position;
  int16_t selected;    // the selected position in configure mode, -1 none
  HMENU system_menu;
  int16_t keep_horizontal;  // 0 none, 1 left, 2 right
  int16_t keep_vertical;    // 0 none, 1 top, 2 bottom
  WORD stored;
  HWND dialog;
  RECT preview;
  HBITMAP preview_bitmap;
  int16_t preview_index;
  int16_t list_count;
  int16_t drag_entry;       // the table entry dragged in
  HCURSOR drag_cursor;
  HCURSOR class_cursor;
  POINT drag_point;         // in the frame's client area
  WORD in_layout;
  WORD creating;
};

struct PaletteShared {
  bool hidden = true;
  HWND shown = 0;
  HWND configuring = 0;
  HBITMAP empty_cell = 0;
  PaletteButton held{};  // a button dragged out of a palette
};

extern PaletteShared g_palettes;

// Registers "quickButton" under the frame instance, loads the empty-cell bitmap and reads
// the shared shown/hidden state.
void register_palette_class();
void free_palette_bitmap();

KVUTIL_INTERNAL HGLOBAL palette_block(HWND palette);

// The number of entries of a module's table (up to the entry whose number is 0).
KVUTIL_INTERNAL int table_count(const QuickButtonEntry* table);
// Sorts the table by name, keeping the palette's indexes pointing at their entries.
KVUTIL_INTERNAL void sort_table(PaletteState& state);
// Reads "Buttons": false when the value is empty or missing (the caller then takes the
// default buttons).
KVUTIL_INTERNAL bool read_buttons(PaletteState& state);
void write_buttons(PaletteState& state);
void read_position(PaletteState& state, POINT& at);
void write_position(const PaletteState& state);

// Adds table entry `entry` at `position` (-1 at the end): the position, or -1 when refused.
KVUTIL_INTERNAL int add_button(PaletteState& state, int entry, int position);
KVUTIL_INTERNAL void remove_button(PaletteState& state, int position, bool delete_bitmap);
int position_of_entry(const PaletteState& state, int entry);

void layout_palette(PaletteState& state);
void apply_keep(PaletteState& state);
void enter_configure(PaletteState& state);
void leave_configure(PaletteState& state);
void start_drag(PaletteState& state, HBITMAP picture);
void end_drag_cursor(PaletteState& state);
// The preview and buttons of the configuration dialog after a change.
void refresh_dialog(PaletteState& state);
void show_preview(PaletteState& state, int entry);

}  // namespace kvutil
