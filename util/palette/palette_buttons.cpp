// A palette's buttons: the module's table sorted by name, the buttons added and removed,
// and the layout kept in the settings file.
#include "core/library_state.h"
#include "core/library_text.h"
#include "palette/palette_state.h"
#include "palette/palette_strings.h"

#include <kvutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace kvutil {

namespace {

// An entry's number is also the id of its name in the module's string table. Without a module the
// name is empty.
std::string entry_name(HINSTANCE module, WORD number) {
  char name[kNameMax + 1] = {};
  if (module) LoadString(module, number, name, sizeof name);
  return name;
}

std::string library_string(UINT id) {
  char text[64];
  load_library_string(id, text, sizeof text);
  return text;
}

// The next comma-separated field as a number; false when there is none.
bool next_number(const char*& at, long& value) {
  // Reads one number and steps over the comma after it: from "12,5" the value is 12 and "5" is
  // left. At the end of the text value is not touched, but text that is no number sets it to 0
  // before false is returned.
  if (!*at) return false;
  char* end = nullptr;
  value = std::strtol(at, &end, 10);
  if (end == at) return false;
  at = end;
  if (*at == ',') ++at;
  return true;
}

}  // namespace

// The table ends at the entry with number 0; a null table counts as empty.
int table_count(const QuickButtonEntry* table) {
  int n = 0;
  while (table && table[n].number != 0) ++n;
  return n;
}

// Sorts the module's table in place. Buttons refer to entries by index, so each exchange also
// renumbers the indexes kept elsewhere. With names C, A, B a button on C goes from 0 to 1 to 2 and
// still means C.
void sort_table(PaletteState& state) {
  QuickButtonEntry* table = state.table;
  const int n = table_count(table);
  std::vector<std::string> names;
  names.reserve(size_t(n));
  for (int i = 0; i < n; ++i) names.push_back(entry_name(state.module_instance, table[i].number));
  // Handles both sides of the exchange in one step; two separate tests would turn i into j and
  // straight back. An index of -1 matches neither.
  auto renumber = [](int16_t& index, int i, int j) {
    if (index == i) {
      index = int16_t(j);
    } else if (index == j) {
      index = int16_t(i);
    }
  };
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (lstrcmp(names[size_t(i)].c_str(), names[size_t(j)].c_str()) <= 0) continue;
      std::swap(table[i], table[j]);
      std::swap(names[size_t(i)], names[size_t(j)]);
      for (int b = 0; b < state.count; ++b) renumber(state.buttons[b].index, i, j);
      renumber(state.preview_index, i, j);
      renumber(state.drag_entry, i, j);
      if (g_palettes.held.bitmap) renumber(g_palettes.held.index, i, j);
    }
  }
}

int position_of_entry(const PaletteState& state, int entry) {
  for (int b = 0; b < state.count; ++b) {
    if (state.buttons[b].index == entry) return b;
  }
  return -1;
}

// Answers the new button's position, or -1 when the entry is out of range, already on the palette
// or without a picture, or when the palette is full. The bitmap is loaded before anything moves,
// so a refusal leaves the palette as it was.
int add_button(PaletteState& state, int entry, int position) {
  const int n = table_count(state.table);
  if (entry < 0 || entry >= n || state.count >= kMostButtons) return -1;
  if (position_of_entry(state, entry) >= 0) return -1;
  if (!g_library.symbol_library) return -1;
  const QuickButtonEntry& from = state.table[entry];
  HBITMAP picture = LoadBitmap(g_library.symbol_library, MAKEINTRESOURCE(from.number));
  if (!picture) return -1;
  if (position < 0 || position > state.count) position = state.count;
  // Moves from the end downwards, so that no button is overwritten before it has been copied.
  for (int b = state.count; b > position; --b) state.buttons[b] = state.buttons[b - 1];
  state.buttons[position] = PaletteButton{int16_t(entry), from.flags, picture, from.command};
  ++state.count;
  InvalidateRect(state.window, nullptr, TRUE);
  return position;
}

// With delete_bitmap false the bitmap stays alive, and the caller has to keep its handle.
void remove_button(PaletteState& state, int position, bool delete_bitmap) {
  if (position < 0 || position >= state.count) return;
  if (delete_bitmap && state.buttons[position].bitmap) DeleteObject(state.buttons[position].bitmap);
  for (int b = position; b + 1 < state.count; ++b) state.buttons[b] = state.buttons[b + 1];
  --state.count;
  // After the shift the last slot still repeats a button and its bitmap handle, so it is cleared.
  state.buttons[state.count] = PaletteButton{};
  InvalidateRect(state.window, nullptr, TRUE);
}

bool read_buttons(PaletteState& state) {
  // Stored indexes count in name order, so the table has to be sorted before they are looked up.
  sort_table(state);
  char value[512];
  const std::string key = library_string(IDS_PALETTE_BUTTONS);
  _GETPRIVATEPROFILESTRING(state.caption, key.c_str(), "", value, sizeof value);
  // False means that nothing is stored. A stored "-1" gives true with no buttons added, which
  // keeps an emptied palette apart from a new one.
  if (!value[0]) return false;
  // The list ends at the first negative index, and at the first one the table does not
  // have: a settings file edited by hand or left by another table cannot name past it.
  const int n = table_count(state.table);
  const char* at = value;
  long index = 0;
  while (next_number(at, index) && index >= 0 && index < n) add_button(state, int(index), -1);
  return true;
}

void write_buttons(PaletteState& state) {
  sort_table(state);
  std::string value;
  for (int b = 0; b < state.count; ++b) {
    if (b) value += ',';
    value += std::to_string(state.buttons[b].index);
  }
  if (value.empty()) value = "-1";
  _WRITEPRIVATEPROFILESTRING(state.caption, library_string(IDS_PALETTE_BUTTONS).c_str(),
                             value.c_str());
}

// Takes the seven numbers in the order write_position stores them: "1,0,2,4,3,-10,60" is stored,
// keep values 0 and 2, 4 columns, 3 rows and the point (-10, 60). Without a setting, columns and
// rows are left as they are.
void read_position(PaletteState& state, POINT& at) {
  char value[128];
  const std::string key = library_string(IDS_PALETTE_POSITION);
  _GETPRIVATEPROFILESTRING(state.caption, key.c_str(), "", value, sizeof value);
  if (!value[0]) {
    at = POINT{0, 0};
    state.keep_horizontal = 2;
    state.keep_vertical = 2;
    state.stored = g_palettes.hidden ? 1 : 0;
    return;
  }
  // The values for fields that a shortened setting lacks; one column and one row keep the layout
  // from being empty.
  long fields[7] = {0, 0, 0, 1, 1, 0, 0};
  const char* cursor = value;
  for (long& field : fields) {
    if (!next_number(cursor, field)) break;
  }
  auto keep = [](long v) { return int16_t(v >= 0 && v < 3 ? v : 0); };
  state.stored = fields[0] ? 1 : 0;
  state.keep_horizontal = keep(fields[1]);
  state.keep_vertical = keep(fields[2]);
  state.columns = int16_t(fields[3] >= 1 && fields[3] <= kMostButtons ? fields[3] : 1);
  state.rows = int16_t(fields[4] >= 1 && fields[4] <= kMostButtons ? fields[4] : 1);
  at = POINT{int16_t(fields[5]), int16_t(fields[6])};
}

void write_position(const PaletteState& state) {
  RECT r;
  GetWindowRect(state.window, &r);
  POINT top_left{r.left, r.top};
  // A palette with a parent is stored in the parent's client coordinates, so its place is kept
  // relative to the parent.
  if (HWND parent = GetParent(state.window)) ScreenToClient(parent, &top_left);
  char value[128];
  std::snprintf(value, sizeof value, "%d,%d,%d,%d,%d,%d,%d", state.stored, state.keep_horizontal,
                state.keep_vertical, state.columns, state.rows, top_left.x, top_left.y);
  _WRITEPRIVATEPROFILESTRING(state.caption, library_string(IDS_PALETTE_POSITION).c_str(), value);
}

}  // namespace kvutil
