// The QuickButton palette "quickButton": a small tool window, a child of the frame, with a
// grid of 24 x 24 buttons that post a module's commands to the frame.
#include "core/library_state.h"
#include "core/library_strings.h"
#include "core/library_text.h"
#include "palette/palette_state.h"
#include "palette/palette_strings.h"
#include "strip/strip_locked_block.h"

#include <kvutil.h>
#include <module_protocol.h>
#include <w16/windows.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <cstring>

namespace kvutil {

// Implements the palette window: its creation, painting, mouse handling, docking to the edges of
// the frame, and its configure mode. Each window keeps its state in a movable global block whose
// handle sits in the window's extra word; the window procedure locks it and passes it to
// palette_message. Size changes run through layout_palette, which fits the grid to the buttons,
// and then usually apply_keep, which puts the palette back at its kept edges. Both move or size
// the window and so re-enter the procedure through WM_MOVE and WM_SIZE; the creating and in_layout
// flags keep those nested messages from undoing the work. g_palettes holds what the palettes
// share, including a button in flight between cells.
PaletteShared g_palettes;

namespace {

// frame_size computes the borders from this same style, so the window must be created with it or
// the grid will not fit the client area.
constexpr DWORD kPaletteStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
constexpr char kPaletteClass[] = "quickButton";

using Locked = LockedBlock<PaletteState>;

// Division rounded up, for a >= 0 and b > 0: 10 buttons in rows of 4 give (10 + 3) / 4 = 3 rows.
int ceil_div(int a, int b) { return (a + b - 1) / b; }

bool older_than_3_1() {
  // The low byte is the major version and the high byte the minor one, so 3.10 has a minor of 10.
  const int major = LOBYTE(g_library.windows_version);
  const int minor = HIBYTE(g_library.windows_version);
  return major <= 3 && minor < 10;
}

// A rectangle in the frame's client coordinates.
RECT in_frame(HWND window, HWND frame) {
  RECT r;
  GetWindowRect(window, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  if (frame) {
    ScreenToClient(frame, &corners[0]);
    ScreenToClient(frame, &corners[1]);
  }
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// The area the palette keeps to: the MDI client, or the frame's client area without one.
RECT client_area(HWND palette) {
  HWND frame = GetParent(palette);
  // The MDI client counts only when it is a child of the palette's own frame; otherwise its
  // rectangle would not bound the palette.
  if (g_library.mdi_client && IsWindow(g_library.mdi_client) &&
      GetParent(g_library.mdi_client) == frame) {
    return in_frame(g_library.mdi_client, frame);
  }
  RECT r{};
  if (frame) GetClientRect(frame, &r);
  return r;
}

// The palette's non-client size: what a 24 x 24 client area gains with its style.
SIZE frame_size() {
  RECT r{0, 0, kCell, kCell};
  AdjustWindowRect(&r, kPaletteStyle, FALSE);
  return SIZE{int16_t(r.right - r.left - kCell), int16_t(r.bottom - r.top - kCell)};
}

// Takes coordinates in the frame's client area, as for any child window. The move sends WM_MOVE,
// so on_move runs before this returns.
void move_to(HWND palette, int x, int y) {
  SetWindowPos(palette, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Sends the frame the command of the button at this position, or 0 with 0xFFFF to clear the prompt
// when there is no such button.
void prompt(const PaletteState& state, int position) {
  HWND frame = g_library.frame_window;
  if (!frame) return;
  if (position >= 0 && position < state.count) {
    SendMessage(frame, FM_BUTTONPROMPT, state.buttons[position].command, 0);
  } else {
    SendMessage(frame, FM_BUTTONPROMPT, 0, 0xFFFF);
  }
}

// The position of the button under a point of the client area, -1 for none; `cell` gets
// the cell (which may hold no button), -1 outside the grid.
int hit_test(const PaletteState& state, int x, int y, int* cell = nullptr) {
  if (cell) *cell = -1;
  if (x < 0 || y < 0 || x / kCell >= state.columns) return -1;
  // With 4 columns, the point (50, 30) is in column 2 of row 1 and gives cell 1 * 4 + 2 = 6.
  const int at = (y / kCell) * state.columns + x / kCell;
  if (cell) *cell = at;
  return at < state.count ? at : -1;
}

RECT cell_rect(const PaletteState& state, int position) {
  const int column = position % state.columns;
  const int row = position / state.columns;
  return RECT{int16_t(column * kCell), int16_t(row * kCell), int16_t(column * kCell + kCell),
              int16_t(row * kCell + kCell)};
}

// Inverting twice restores the cell, so callers must keep state.inverted in step with what is on
// the screen.
void invert_cell(const PaletteState& state, int position) {
  HDC dc = GetDC(state.window);
  if (!dc) return;
  RECT r = cell_rect(state, position);
  InvertRect(dc, &r);
  ReleaseDC(state.window, dc);
}

void paint(HWND palette, const PaletteState& state) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(palette, &ps);
  HDC memory = CreateCompatibleDC(dc);
  const int cells = state.columns * state.rows;
  for (int i = 0; memory && i < cells; ++i) {
    // Cells past the last button show the shared empty-cell bitmap, which fills out the last row.
    HBITMAP bitmap = i < state.count ? state.buttons[i].bitmap : g_palettes.empty_cell;
    BITMAP info{};
    if (!bitmap || !GetObject(bitmap, sizeof info, &info)) continue;
    HGDIOBJ old = SelectObject(memory, bitmap);
    const RECT r = cell_rect(state, i);
    BitBlt(dc, r.left, r.top, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
  }
  if (memory) DeleteDC(memory);
  // The bitmaps have just been drawn uninverted, so a pressed button has to be inverted again to
  // match state.inverted.
  if (state.inverted && state.pressed_position >= 0) {
    RECT r = cell_rect(state, state.pressed_position);
    InvertRect(dc, &r);
  }
  EndPaint(palette, &ps);
}

void check_keep_items(const PaletteState& state) {
  HMENU menu = state.system_menu;
  if (!menu) return;
  auto mark = [menu](UINT id, bool on) {
    // By command, the search also reaches the items in the Keep submenu.
    CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
  };
  mark(QB_CMD_KEEP_LEFT, state.keep_horizontal == 1);
  mark(QB_CMD_KEEP_RIGHT, state.keep_horizontal == 2);
  mark(QB_CMD_KEEP_TOP, state.keep_vertical == 1);
  mark(QB_CMD_KEEP_BOTTOM, state.keep_vertical == 2);
}

// Replaces the standard items with the palette's own. SC_SIZE and SC_MOVE keep their system ids
// and so still get the default handling, while palette_message catches SC_CLOSE. The text buffer
// can be reused because AppendMenu copies the string.
void build_system_menu(PaletteState& state) {
  HMENU menu = GetSystemMenu(state.window, FALSE);
  state.system_menu = menu;
  if (!menu) return;
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
  char text[64];
  auto item = [&](UINT id, UINT string) {
    load_library_string(string, text, sizeof text);
    AppendMenu(menu, MF_STRING, id, text);
  };
  item(SC_CLOSE, IDS_PALETTE_HIDE);
  item(QB_CMD_CONFIGURE, IDS_PALETTE_CONFIGURE);
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  item(SC_SIZE, IDS_PALETTE_SIZE);
  item(SC_MOVE, IDS_PALETTE_MOVE);
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  HMENU keep = CreatePopupMenu();
  auto keep_item = [&](UINT id, UINT string) {
    load_library_string(string, text, sizeof text);
    AppendMenu(keep, MF_STRING, id, text);
  };
  keep_item(QB_CMD_KEEP_LEFT, IDS_PALETTE_LEFT);
  keep_item(QB_CMD_KEEP_RIGHT, IDS_PALETTE_RIGHT);
  AppendMenu(keep, MF_SEPARATOR, 0, nullptr);
  keep_item(QB_CMD_KEEP_TOP, IDS_PALETTE_TOP);
  keep_item(QB_CMD_KEEP_BOTTOM, IDS_PALETTE_BOTTOM);
  load_library_string(IDS_PALETTE_KEEP, text, sizeof text);
  // Once appended, the popup belongs to the system menu and is destroyed with it.
  AppendMenu(menu, MF_POPUP, UINT(keep), text);
}

void rename_configure_item(const PaletteState& state, bool configuring) {
  if (!state.system_menu) return;
  char text[64];
  load_library_string(configuring ? IDS_PALETTE_RESTORE : IDS_PALETTE_CONFIGURE, text, sizeof text);
  // The item changes its id along with its text and is looked up by the id it has now, so the
  // calls must alternate between true and false.
  ModifyMenu(state.system_menu, configuring ? QB_CMD_CONFIGURE : QB_CMD_RESTORE,
             MF_BYCOMMAND | MF_STRING, configuring ? QB_CMD_RESTORE : QB_CMD_CONFIGURE, text);
}

// The frame's other windows, disabled while a palette is configured.
void enable_frame(bool enable) {
  // The frame itself stays enabled: disabling it would also cut off input to the palette, its
  // child. The menu bar is grayed by position, because popup entries have no command id.
  HWND frame = g_library.frame_window;
  if (frame) {
    if (HMENU bar = GetMenu(frame)) {
      const int n = GetMenuItemCount(bar);
      for (int i = 0; i < n; ++i)
        EnableMenuItem(bar, UINT(i), MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
      // Changes to a menu bar do not show until it is redrawn.
      DrawMenuBar(frame);
    }
  }
  for (HWND w : {g_library.mdi_client, g_library.control_strip, g_library.mdi_child}) {
    if (w && IsWindow(w)) EnableWindow(w, enable);
  }
  if (frame) SendMessage(frame, FM_SETACCEL, 0, enable ? 2 : 1);
}

void on_create(HWND palette, const CREATESTRUCT* create) {
  const auto* record = static_cast<const PaletteCreateRecord*>(create->lpCreateParams);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PaletteState));
  // The extra word stays 0 on failure, which makes the window procedure refuse the creation.
  if (!block) return;
  SetWindowWord(palette, 0, WORD(block));
  Locked state(block);
  state->window = palette;
  // The moves and size changes below send messages that already find the block. While this is set,
  // on_move and on_size ignore them and so write no half-restored position.
  state->creating = 1;
  state->selected = -1;
  state->pressed_position = -1;
  state->preview_index = -1;
  state->drag_entry = -1;
  if (record) {
    state->module_instance = record->module_instance;
    state->table = record->table;
    char suffix[32];
    load_library_string(IDS_PALETTE_SECTION, suffix, sizeof suffix);
    std::snprintf(state->caption, sizeof state->caption, "%s%s",
                  record->module_caption ? record->module_caption : "", suffix);
  }
  build_system_menu(*state.get());
  RECT client;
  GetClientRect(palette, &client);
  state->columns = int16_t(client.right / kCell > 0 ? client.right / kCell : 1);
  state->rows = 1;
  if (!read_buttons(*state.get())) {
    const int n = table_count(state->table);
    for (int e = 0; e < n; ++e) {
      if (state->table[e].flags & QB_SHOWN) add_button(*state.get(), e, -1);
    }
    state->rows = 1;
    // Starts with as many columns as the table has entries; the layout narrows this. From Windows
    // 3.1 on, 12 entries with 5 shown end up in 5 columns if there is room.
    state->columns = int16_t(n > 0 ? n : 1);
  }
  POINT at{0, 0};
  read_position(*state.get(), at);
  move_to(palette, at.x, at.y);
  layout_palette(*state.get());
  // After the layout, since the right and bottom edges depend on the final size.
  apply_keep(*state.get());
  check_keep_items(*state.get());
  state->creating = 0;
}

void on_move(PaletteState& state) {
  if (state.creating) return;
  HWND palette = state.window;
  HWND frame = GetParent(palette);
  const RECT c = client_area(palette);
  RECT p = in_frame(palette, frame);
  if (p.top < c.top) {
    move_to(palette, p.left, c.top);
  } else if (p.bottom > c.bottom) {
    // Up by the difference, but never above the client's top: a palette taller than the
    // client is laid out again below instead of being bounced between the two edges.
    int up = p.bottom - c.bottom;
    // With the client from 0 to 200 and the palette from 30 to 250, up starts at 50, which would
    // put the top at -20; it is cut to 30 and the palette stops at 0.
    if (p.top - up < c.top) up = p.top - c.top;
    if (up > 0) move_to(palette, p.left, p.top - up);
  }
  p = in_frame(palette, frame);
  // Still too tall while already at the top: a new layout uses more columns and fewer rows. During
  // a layout this is skipped, as that layout is setting the size.
  if (p.top == c.top && p.bottom - p.top > c.bottom - c.top && !state.in_layout) {
    layout_palette(state);
    p = in_frame(palette, frame);
  }
  // A palette moved off its kept edge loses the keep setting. Moves made by apply_keep end exactly
  // at the edge and so leave it alone.
  if ((state.keep_horizontal == 1 && p.left != c.left) ||
      (state.keep_horizontal == 2 && p.right != c.right)) {
    state.keep_horizontal = 0;
  }
  if ((state.keep_vertical == 1 && p.top != c.top) ||
      (state.keep_vertical == 2 && p.bottom != c.bottom)) {
    state.keep_vertical = 0;
  }
  check_keep_items(state);
  write_position(state);
}

void on_size(PaletteState& state, int width, int height) {
  if (state.creating) return;
  // Rounds to the nearest whole cell, at least one: a width of 60 gives (60 + 12) / 24 = 3
  // columns, 59 gives 2.
  const int columns = (width + kCell / 2) / kCell > 0 ? (width + kCell / 2) / kCell : 1;
  const int rows = (height + kCell / 2) / kCell > 0 ? (height + kCell / 2) / kCell : 1;
  // A size that is not a multiple of 24 also needs a layout, which snaps the window to whole
  // cells. The layout works from the columns and computes the rows anew, so dragging just the
  // height does not change the grid.
  if (columns != state.columns || rows != state.rows || width % kCell || height % kCell) {
    state.columns = int16_t(columns);
    state.rows = int16_t(rows);
    layout_palette(state);
    apply_keep(state);
  }
  write_position(state);
  // Not during a layout: a palette kept at the right or bottom is off its edge until apply_keep
  // has run, and on_move would take that for a move by the user and drop the setting.
  if (!state.in_layout) on_move(state);
}

// Kept directions follow their edge through apply_keep; in the others the palette is moved just
// far enough to come back into view. With its right edge at 420 and the client ending at 400, a
// left edge at 300 becomes 280.
void on_frame_sized(PaletteState& state) {
  apply_keep(state);
  HWND palette = state.window;
  const RECT c = client_area(palette);
  const RECT p = in_frame(palette, GetParent(palette));
  int x = p.left;
  int y = p.top;
  if (state.keep_horizontal == 0) {
    if (p.left < c.left) {
      x = c.left;
    } else if (p.right > c.right) {
      x = p.left - (p.right - c.right);
    }
  }
  if (state.keep_vertical == 0) {
    if (p.top < c.top) {
      y = c.top;
    } else if (p.bottom > c.bottom) {
      y = p.top - (p.bottom - c.bottom);
    }
  }
  if (x != p.left || y != p.top) move_to(palette, x, y);
}

void toggle_keep(PaletteState& state, UINT command) {
  switch (command) {
    // Choosing the checked item again releases the palette. Left and right share one field, as do
    // top and bottom, so choosing one replaces the other.
    case QB_CMD_KEEP_LEFT: state.keep_horizontal = state.keep_horizontal == 1 ? 0 : 1; break;
    case QB_CMD_KEEP_RIGHT: state.keep_horizontal = state.keep_horizontal == 2 ? 0 : 2; break;
    case QB_CMD_KEEP_TOP: state.keep_vertical = state.keep_vertical == 1 ? 0 : 1; break;
    case QB_CMD_KEEP_BOTTOM: state.keep_vertical = state.keep_vertical == 2 ? 0 : 2; break;
    default: return;
  }
  apply_keep(state);
  check_keep_items(state);
  write_position(state);
}

void toggle_configure(PaletteState& state) {
  if (state.configuring) {
    leave_configure(state);
  } else {
    enter_configure(state);
  }
}

// Where a drag ends: over the palette's client area a button is put in the cell under the
// mouse (at the end when the cell holds none); elsewhere a dragged-out button is dropped.
void end_drag(PaletteState& state, int x, int y) {
  if (GetCapture() == state.window) ReleaseCapture();
  end_drag_cursor(state);
  RECT client;
  GetClientRect(state.window, &client);
  const POINT at{int16_t(x), int16_t(y)};
  const bool inside = PtInRect(&client, at) != 0;
  int cell = -1;
  // The cell is used rather than the returned position, and a cell without a button means adding
  // at the end.
  hit_test(state, x, y, &cell);
  const int position = cell >= 0 && cell < state.count ? cell : -1;
  if (state.dragging_out) {
    // The held button owns its bitmap. From here it either goes back into the array or has the
    // bitmap deleted, so the shared slot is emptied at once.
    PaletteButton held = g_palettes.held;
    g_palettes.held = PaletteButton{};
    if (inside && state.count < kMostButtons) {
      const int p = position < 0 ? state.count : position;
      // Shifts from the end so that no button is overwritten before it is copied: with 5 buttons
      // and p = 2, buttons 4, 3 and 2 move to 5, 4 and 3.
      for (int b = state.count; b > p; --b) state.buttons[b] = state.buttons[b - 1];
      state.buttons[p] = held;
      ++state.count;
      state.selected = int16_t(p);
    } else if (held.bitmap) {
      DeleteObject(held.bitmap);
      state.selected = -1;
    }
  } else if (state.dragging_in && inside) {
    const int p = add_button(state, state.drag_entry, position);
    if (p >= 0) state.selected = int16_t(p);
  }
  // Cleared before the layout, which would otherwise still count a cell for the button being
  // dragged in.
  state.dragging_out = 0;
  state.dragging_in = 0;
  state.drag_entry = -1;
  state.pressed = 0;
  InvalidateRect(state.window, nullptr, TRUE);
  layout_palette(state);
  apply_keep(state);
  refresh_dialog(state);
}

void on_button_down(PaletteState& state, int x, int y) {
  const int position = hit_test(state, x, y);
  if (position < 0) return;
  // With the capture the palette also sees the mouse leave its client area, and gets the release
  // wherever it happens.
  SetCapture(state.window);
  state.pressed = 1;
  state.pressed_position = int16_t(position);
  if (state.configuring) {
    state.selected = int16_t(position);
    // This also selects the button's name in the list, which refresh_dialog then reads; hence the
    // order.
    show_preview(state, state.buttons[position].index);
    refresh_dialog(state);
    return;
  }
  invert_cell(state, position);
  state.inverted = 1;
  prompt(state, position);
}

void on_mouse_move(PaletteState& state, int x, int y) {
  if (state.dragging_in || state.dragging_out) return;
  const int position = hit_test(state, x, y);
  if (state.configuring) {
    if (!state.pressed || state.pressed_position < 0 || position == state.pressed_position) return;
    // The pressed button leaves its cell: it comes off the palette and is dragged.
    g_palettes.held = state.buttons[state.pressed_position];
    // The bitmap is not deleted here, because the copy in g_palettes.held now owns it.
    remove_button(state, state.pressed_position, false);
    state.selected = -1;
    state.dragging_out = 1;
    start_drag(state, g_palettes.held.bitmap);
    return;
  }
  if (state.pressed) {
    // Like a push button, the cell is inverted only while the mouse is over it. The prompt is sent
    // when that changes, not on every move.
    const bool inside = position == state.pressed_position;
    if (inside != (state.inverted != 0)) {
      invert_cell(state, state.pressed_position);
      state.inverted = inside ? 1 : 0;
      prompt(state, inside ? position : -1);
    }
    return;
  }
  if (position >= 0) prompt(state, position);
}

void on_button_up(PaletteState& state, int x, int y) {
  if (state.dragging_in || state.dragging_out) {
    end_drag(state, x, y);
    return;
  }
  // A release whose press did not begin on a button does nothing.
  if (!state.pressed) return;
  if (GetCapture() == state.window) ReleaseCapture();
  state.pressed = 0;
  if (state.configuring) return;
  if (state.inverted) {
    invert_cell(state, state.pressed_position);
    state.inverted = 0;
    prompt(state, -1);
  }
  const int position = hit_test(state, x, y);
  // The command goes out only when the mouse is released over the button that was pressed, so
  // sliding off cancels it. It is posted, so the frame handles it after this message is done.
  if (position >= 0 && position == state.pressed_position && g_library.frame_window) {
    const int entry = state.buttons[position].index;
    const WORD command =
        entry >= 0 && entry < table_count(state.table) ? state.table[entry].command
                                                       : state.buttons[position].command;
    PostMessage(g_library.frame_window, WM_COMMAND, command, 0);
  }
}

void on_destroy(HWND palette) {
  HGLOBAL block = palette_block(palette);
  if (!block) return;
  {
    Locked state(block);
    if (state) {
      // Leaving configure mode closes the dialog and writes the buttons, so it must come before
      // the count is reset.
      if (state->configuring) leave_configure(*state.get());
      end_drag_cursor(*state.get());
      for (int b = 0; b < state->count; ++b) {
        if (state->buttons[b].bitmap) DeleteObject(state->buttons[b].bitmap);
      }
      state->count = 0;
      if (state->preview_bitmap) DeleteObject(state->preview_bitmap);
      state->preview_bitmap = 0;
    }
  }
  // The lock has been released by the end of the inner scope, before the block is freed. The extra
  // word is cleared first, so later messages get the default handling.
  if (g_palettes.shown == palette) g_palettes.shown = 0;
  SetWindowWord(palette, 0, 0);
  GlobalFree(block);
}

// Shows or hides a palette; a shown palette floats above the frame's other children.
void show_palette(HWND palette, bool show) {
  if (!palette || !IsWindow(palette)) return;
  if (!show) {
    ShowWindow(palette, SW_HIDE);
    return;
  }
  SetWindowPos(palette, HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

LRESULT palette_message(HWND palette, PaletteState& state, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Sign extended, because with the mouse captured the coordinates can be negative, left of or
  // above the client area.
  const int x = int16_t(LOWORD(lParam));
  const int y = int16_t(HIWORD(lParam));
  switch (msg) {
    case WM_PAINT:
      paint(palette, state);
      return 0;
    case WM_MOVE:
      on_move(state);
      return 0;
    case WM_SIZE:
      on_size(state, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_GETMINMAXINFO: {
      DefWindowProc(palette, msg, wParam, lParam);
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      const RECT p = in_frame(palette, GetParent(palette));
      // Maximizing leaves the palette's top-left corner where it is now.
      info->ptMaxPosition = POINT{p.left, p.top};
      info->ptMinTrackSize.x = int16_t(2 * (GetSystemMetrics(SM_CXFRAME) + 12));
      return 0;
    }
    case WM_LBUTTONDOWN:
      on_button_down(state, x, y);
      return 0;
    case WM_MOUSEMOVE:
      on_mouse_move(state, x, y);
      return 0;
    case WM_LBUTTONUP:
      on_button_up(state, x, y);
      return 0;
    case WM_NCMOUSEMOVE:
      // Over the caption or border there is no button to describe; during a press the prompt is
      // left to on_mouse_move.
      if (!state.pressed) prompt(state, -1);
      break;
    case WM_NCLBUTTONDBLCLK:
      if (wParam == HTCAPTION) {
        toggle_configure(state);
        return 0;
      }
      break;
    case WM_INITMENUPOPUP:
      check_keep_items(state);
      break;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of a system command itself, so they are masked off before
      // comparing.
      switch (wParam & 0xFFF0) {
        case QB_CMD_CONFIGURE:
          if (!state.configuring) enter_configure(state);
          return 0;
        case QB_CMD_RESTORE:
          if (state.configuring) leave_configure(state);
          return 0;
        case QB_CMD_KEEP_LEFT:
        case QB_CMD_KEEP_RIGHT:
        case QB_CMD_KEEP_TOP:
        case QB_CMD_KEEP_BOTTOM:
          toggle_keep(state, wParam & 0xFFF0);
          return 0;
        case SC_CLOSE:
          if (state.configuring) leave_configure(state);
          if (g_library.frame_window) SendMessage(g_library.frame_window, WM_COMMAND, QB_CMD_TOGGLE, 0);
          return 0;
        default:
          break;
      }
      break;
    case WM_CLOSE:
      if (state.configuring) leave_configure(state);
      ShowWindow(palette, SW_HIDE);
      return 0;
    case AM_PALETTEREFRESH:
      if (state.configuring) leave_configure(state);
      // The shared hidden state is applied only to the palette currently switched in; the others
      // stay as they are.
      if (g_palettes.shown == palette) show_palette(palette, !g_palettes.hidden);
      return 0;
    case AM_FRAMESIZED:
      on_frame_sized(state);
      return 0;
    default:
      break;
  }
  return DefWindowProc(palette, msg, wParam, lParam);
}

void write_state() {
  char section[64];
  char key[32];
  load_library_string(IDS_PALETTE_STATUS, section, sizeof section);
  load_library_string(IDS_PALETTE_STATE, key, sizeof key);
  _WRITEPRIVATEPROFILESTRING(section, key, g_palettes.hidden ? "1" : "0");
}

}  // namespace

// 0 before on_create has stored the block and after on_destroy has freed it.
HGLOBAL palette_block(HWND palette) { return HGLOBAL(GetWindowWord(palette, 0)); }

// Fits the grid to the number of buttons and sizes the window to it, leaving its position alone.
// The size change re-enters through WM_SIZE; in_layout stops a second layout from there.
void layout_palette(PaletteState& state) {
  if (state.in_layout) return;
  state.in_layout = 1;
  HWND palette = state.window;
  const RECT c = client_area(palette);
  const SIZE extra = frame_size();
  int most_columns = (c.right - c.left - extra.cx) / kCell;
  int most_rows = (c.bottom - c.top - extra.cy) / kCell;
  if (most_columns < 1) most_columns = 1;
  if (most_rows < 1) most_rows = 1;
  const int n = state.count + (state.dragging_in ? 1 : 0);
  int columns = 1;
  int rows = 1;
  if (n > 0) {
    columns = state.columns > 0 ? state.columns : 1;
    if (older_than_3_1()) {
      if (n < columns && n > 3) columns = n;
      if (columns < 4) columns = 4;
    } else if (n < columns) {
      columns = n;
    }
    if (columns > most_columns) columns = most_columns;
    rows = ceil_div(n, columns);
    if (rows > most_rows) {
      // Too many rows: the columns are widened to fit the height, which takes precedence over the
      // width limit. With 10 buttons, 4 columns and room for 2 rows, 3 rows become 5 columns in 2
      // rows.
      columns = ceil_div(n, most_rows);
      rows = ceil_div(n, columns);
    }
  }
  state.columns = int16_t(columns);
  state.rows = int16_t(rows);
  SetWindowPos(palette, 0, 0, 0, columns * kCell + extra.cx, rows * kCell + extra.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(palette, nullptr, TRUE);
  state.in_layout = 0;
}

void apply_keep(PaletteState& state) {
  HWND palette = state.window;
  const RECT c = client_area(palette);
  const RECT p = in_frame(palette, GetParent(palette));
  int x = p.left;
  int y = p.top;
  if (state.keep_horizontal == 1) x = c.left;
  if (state.keep_horizontal == 2) x = c.right - (p.right - p.left);
  if (state.keep_vertical == 1) y = c.top;
  if (state.keep_vertical == 2) y = c.bottom - (p.bottom - p.top);
  // Both directions go in one move. In two steps, on_move would see the palette off its second
  // edge in between and drop that setting.
  if (x != p.left || y != p.top) move_to(palette, x, y);
}

void enter_configure(PaletteState& state) {
  // Set before CreateDialog, whose WM_INITDIALOG finds the palette through it.
  g_palettes.configuring = state.window;
  state.configuring = 1;
  state.selected = -1;
  enable_frame(false);
  state.dialog = CreateDialog(library_instance(), MAKEINTRESOURCE(IDD_PALETTE_CONFIGURE),
                              state.window, &QBPALCFGDLGPROC);
  rename_configure_item(state, true);
}

void leave_configure(PaletteState& state) {
  if (!state.configuring) return;
  // Cleared first, so that a nested call returns at once. The dialog handle is likewise cleared
  // before the window is destroyed, so refresh_dialog and show_preview no longer reach it.
  state.configuring = 0;
  if (g_palettes.configuring == state.window) g_palettes.configuring = 0;
  enable_frame(true);
  HWND dialog = state.dialog;
  state.dialog = 0;
  if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
  if (state.preview_bitmap) DeleteObject(state.preview_bitmap);
  state.preview_bitmap = 0;
  state.preview_index = -1;
  state.selected = -1;
  write_buttons(state);
  rename_configure_item(state, false);
  InvalidateRect(state.window, nullptr, TRUE);
}

void register_palette_class() {
  WNDCLASS wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &QUICKBUTTONWNDPROC;
  // Room for the 16-bit handle of the state block.
  wc.cbWndExtra = 2;
  wc.hInstance = g_library.frame_instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = HBRUSH(GetStockObject(g_library.display_class == 0 ? LTGRAY_BRUSH : WHITE_BRUSH));
  wc.lpszClassName = kPaletteClass;
  RegisterClass(&wc);
  // Releases a bitmap from an earlier registration before loading it again.
  free_palette_bitmap();
  if (g_library.symbol_library) {
    g_palettes.empty_cell = LoadBitmap(g_library.symbol_library, MAKEINTRESOURCE(kEmptyCellBitmap));
  }
  char section[64];
  char key[32];
  char value[16];
  load_library_string(IDS_PALETTE_STATUS, section, sizeof section);
  load_library_string(IDS_PALETTE_STATE, key, sizeof key);
  // Without a stored value the palettes start hidden; write_state stores "1" for hidden and "0"
  // for shown.
  _GETPRIVATEPROFILESTRING(section, key, "1", value, sizeof value);
  g_palettes.hidden = std::strtol(value, nullptr, 10) != 0;
}

void free_palette_bitmap() {
  if (g_palettes.empty_cell) DeleteObject(g_palettes.empty_cell);
  g_palettes.empty_cell = 0;
}

}  // namespace kvutil

LRESULT QUICKBUTTONWNDPROC(HWND palette, UINT msg, WPARAM wParam, LPARAM lParam) {
  using namespace kvutil;
  if (msg == WM_CREATE) {
    on_create(palette, reinterpret_cast<const CREATESTRUCT*>(lParam));
    // -1 makes CreateWindow fail when the state block could not be allocated.
    return palette_block(palette) ? 0 : -1;
  }
  if (msg == WM_DESTROY) {
    on_destroy(palette);
    return 0;
  }
  HGLOBAL block = palette_block(palette);
  // Messages such as WM_GETMINMAXINFO arrive before WM_CREATE, when there is no block yet.
  if (!block) return DefWindowProc(palette, msg, wParam, lParam);
  Locked state(block);
  if (!state) return DefWindowProc(palette, msg, wParam, lParam);
  return palette_message(palette, *state.get(), msg, wParam, lParam);
}

HWND _CREATEQUICKBUTTONWINDOW(HINSTANCE module_instance, LPCSTR module_caption,
                              QuickButtonEntry* table) {
  using namespace kvutil;
  // The record may live on the stack because WM_CREATE is handled before CreateWindow returns. The
  // table pointer is kept by the palette, so the table must outlive the window.
  PaletteCreateRecord record{module_instance, module_caption, table};
  // Created without WS_VISIBLE: the palette appears once it is switched in and the palettes are
  // not hidden.
  return CreateWindow(kPaletteClass, "", kPaletteStyle, 200, 200, kCell, kCell,
                      g_library.frame_window, 0, g_library.frame_instance, &record);
}

void _SWITCHQBPALETTE(HWND palette) {
  using namespace kvutil;
  if (palette == g_palettes.shown) return;
  show_palette(g_palettes.shown, false);
  if (!g_palettes.hidden) show_palette(palette, true);
  // Recorded even while the palettes are hidden, so that _TOGGLEQBPALETTE knows which one to show.
  g_palettes.shown = palette;
}

int _TOGGLEQBPALETTE(void) {
  using namespace kvutil;
  g_palettes.hidden = !g_palettes.hidden;
  show_palette(g_palettes.shown, !g_palettes.hidden);
  write_state();
  return 1;
}

// Reports the setting shared by the palettes, so the answer does not depend on the window passed.
int _ISQBPALETTEVISIBLE(HWND /*palette*/) { return kvutil::g_palettes.hidden ? 0 : 1; }
