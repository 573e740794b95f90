// The modeless "Configure QuickButton Palette" dialog, in which the user picks buttons by
// name and drags them on and off the palette, and the cursor that shows a dragged button.
#include "core/library_state.h"
#include "core/library_text.h"
#include "palette/palette_state.h"
#include "palette/palette_strings.h"
#include "strip/strip_locked_block.h"

#include <kvutil.h>
#include <module_protocol.h>
#include <w16/windows.h>

#include <array>

namespace kvutil {

namespace {

// Runs the dialog in which a palette is filled with buttons, and builds the cursor that stands for
// a button in flight. The dialog procedure finds its palette through g_palettes.configuring, locks
// that state for the length of the message and passes commands on to on_command. The dialog's add
// and remove commands end in after_change, which lays the palette out before the dialog is
// refreshed. A drag can start here in the preview cell, but start_drag gives the mouse capture to
// the palette window, whose procedure ends the drag.
constexpr int kCursorSize = 32;
constexpr int kCursorRowBytes = kCursorSize / 8;

// The palette being configured, locked for the dialog's use.
struct ConfiguredPalette {
  // With no palette being configured the handle is 0, and the dialog procedure then leaves the
  // message unhandled.
  ConfiguredPalette() : block(g_palettes.configuring ? palette_block(g_palettes.configuring) : 0) {}
  LockedBlock<PaletteState> block;
};

// In the dialog's client coordinates; an empty rectangle when the dialog has no such item.
RECT item_rect(HWND dialog, int id) {
  RECT r{};
  HWND item = GetDlgItem(dialog, id);
  if (!item) return r;
  GetWindowRect(item, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  ScreenToClient(dialog, &corners[0]);
  ScreenToClient(dialog, &corners[1]);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

int list_selection(HWND dialog) {
  return int(SendDlgItemMessage(dialog, IDC_PALETTE_NAMES, LB_GETCURSEL, 0, 0));
}

// Beside the palette, on the side that leaves more screen; centred in that band and kept
// on the screen.
void place_dialog(HWND dialog, HWND palette) {
  RECT d;
  RECT p;
  GetWindowRect(dialog, &d);
  GetWindowRect(palette, &p);
  const int width = d.right - d.left;
  const int height = d.bottom - d.top;
  const int screen_w = GetSystemMetrics(SM_CXSCREEN);
  const int screen_h = GetSystemMetrics(SM_CYSCREEN);
  const bool right = screen_w - p.right > p.left;
  const bool below = screen_h - p.bottom > p.top;
  // The band beside the palette (full height), else the band above or below it (full
  // width), else the whole screen.
  RECT band{0, 0, int16_t(screen_w), int16_t(screen_h)};
  const int side_left = right ? p.right : 0;
  const int side_right = right ? screen_w : p.left;
  const int side_top = below ? p.bottom : 0;
  const int side_bottom = below ? screen_h : p.top;
  // For example, on a 640 wide screen a palette from 100 to 220 leaves 420 on its right and 100 on
  // its left. A dialog 300 wide fits the band 220 to 640 and goes to x = 220 + (420 - 300) / 2 =
  // 280.
  if (width <= side_right - side_left) {
    band.left = int16_t(side_left);
    band.right = int16_t(side_right);
  } else if (height <= side_bottom - side_top) {
    band.top = int16_t(side_top);
    band.bottom = int16_t(side_bottom);
  }
  const int band_left = band.left;
  const int band_right = band.right;
  const int band_top = band.top;
  const int band_bottom = band.bottom;
  int x = band_left + (band_right - band_left - width) / 2;
  int y = band_top + (band_bottom - band_top - height) / 2;
  // The right and bottom edges are corrected first and the left and top last, so a dialog larger
  // than the screen still shows its top-left corner.
  if (x + width > screen_w) x = screen_w - width;
  if (y + height > screen_h) y = screen_h - height;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  MoveWindow(dialog, x, y, width, height, FALSE);
}

void fill_names(HWND dialog, PaletteState& state) {
  // Sorting comes before filling because a list index is used directly as a table index everywhere
  // in the dialog.
  sort_table(state);
  HWND list = GetDlgItem(dialog, IDC_PALETTE_NAMES);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  const int n = table_count(state.table);
  for (int e = 0; e < n; ++e) {
    char name[kNameMax + 1] = {};
    if (state.module_instance) LoadString(state.module_instance, state.table[e].number, name, sizeof name);
    SendMessage(list, LB_ADDSTRING, 0, LPARAM(name));
  }
  state.list_count = int16_t(n);
  SendMessage(list, LB_SETCURSEL, 0, 0);
}

// The layout comes first, since a palette kept at the right or bottom edge can be placed only when
// its new size is known.
void after_change(PaletteState& state) {
  layout_palette(state);
  apply_keep(state);
  refresh_dialog(state);
}

BOOL on_command(HWND dialog, PaletteState& state, WORD id, WORD code) {
  const int entry = list_selection(dialog);
  switch (id) {
    case IDC_PALETTE_NAMES:
      if (code == LBN_SELCHANGE) {
        show_preview(state, entry);
        state.selected = int16_t(position_of_entry(state, entry));
        refresh_dialog(state);
      } else if (code == LBN_DBLCLK) {
        add_button(state, entry, -1);
        after_change(state);
      }
      return TRUE;
    case IDC_PALETTE_ADD:
      add_button(state, entry, -1);
      after_change(state);
      return TRUE;
    case IDC_PALETTE_ADD_ALL:
      for (int e = 0; e < table_count(state.table); ++e) add_button(state, e, -1);
      after_change(state);
      return TRUE;
    case IDC_PALETTE_REMOVE: {
      // A button selected on the palette takes precedence over the name selected in the list.
      const int position = state.selected >= 0 ? state.selected : position_of_entry(state, entry);
      remove_button(state, position, true);
      state.selected = -1;
      after_change(state);
      return TRUE;
    }
    case IDC_PALETTE_REMOVE_ALL:
      while (state.count > 0) remove_button(state, state.count - 1, true);
      state.selected = -1;
      after_change(state);
      return TRUE;
    case IDC_PALETTE_HELP:
      if (g_library.frame_window) SendMessage(g_library.frame_window, FM_HELP, 1, 9001);
      return TRUE;
    case IDOK:
    case IDCANCEL:
      // This destroys the dialog while its message is still being handled; the state stays locked
      // by the dialog procedure until it returns.
      leave_configure(state);
      return TRUE;
    default:
      return FALSE;
  }
}

void paint_preview(HWND dialog, const PaletteState& state) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  BITMAP info{};
  if (state.preview_bitmap && GetObject(state.preview_bitmap, sizeof info, &info)) {
    HDC memory = CreateCompatibleDC(dc);
    if (memory) {
      HGDIOBJ old = SelectObject(memory, state.preview_bitmap);
      // The whole bitmap is scaled to one cell, whatever its own size.
      StretchBlt(dc, state.preview.left, state.preview.top, kCell, kCell, memory, 0, 0,
                 info.bmWidth, info.bmHeight, SRCCOPY);
      SelectObject(memory, old);
      DeleteDC(memory);
    }
  }
  EndPaint(dialog, &ps);
}

}  // namespace

// The state owns the preview bitmap, so the old one is deleted before another is loaded. An entry
// outside the table leaves the preview empty.
void show_preview(PaletteState& state, int entry) {
  if (state.preview_bitmap) DeleteObject(state.preview_bitmap);
  state.preview_bitmap = 0;
  state.preview_index = -1;
  if (entry >= 0 && entry < table_count(state.table) && g_library.symbol_library) {
    state.preview_bitmap =
        LoadBitmap(g_library.symbol_library, MAKEINTRESOURCE(state.table[entry].number));
    state.preview_index = int16_t(entry);
  }
  if (state.dialog) {
    // LB_SETCURSEL sends no LBN_SELCHANGE, so this does not come back through on_command.
    if (entry >= 0) SendDlgItemMessage(state.dialog, IDC_PALETTE_NAMES, LB_SETCURSEL, WPARAM(entry), 0);
    InvalidateRect(state.dialog, &state.preview, TRUE);
  }
}

void refresh_dialog(PaletteState& state) {
  HWND dialog = state.dialog;
  if (!dialog) return;
  const int entry = list_selection(dialog);
  const bool on_palette = position_of_entry(state, entry) >= 0;
  auto enable = [dialog](int id, bool on) {
    if (HWND item = GetDlgItem(dialog, id)) EnableWindow(item, on);
  };
  enable(IDC_PALETTE_ADD_ALL, state.count < state.list_count);
  enable(IDC_PALETTE_REMOVE_ALL, state.count > 0);
  enable(IDC_PALETTE_ADD, entry >= 0 && !on_palette);
  // Remove is offered for either of the two things on_command can remove: the selected position or
  // the list's entry when it is on the palette.
  enable(IDC_PALETTE_REMOVE, state.selected >= 0 || on_palette);
}

void start_drag(PaletteState& state, HBITMAP picture) {
  // The cursor: opaque over its top-left 24 x 24 square, which shows the picture in the
  // nearest of black and white; transparent elsewhere.
  std::array<BYTE, kCursorSize * kCursorRowBytes> and_mask;
  std::array<BYTE, kCursorSize * kCursorRowBytes> xor_mask{};
  and_mask.fill(0xFF);
  HDC screen = GetDC(0);
  HDC memory = screen ? CreateCompatibleDC(screen) : 0;
  HGDIOBJ old = memory && picture ? SelectObject(memory, picture) : 0;
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < kCell; ++x) {
      // One bit per pixel, the leftmost in the high bit: x = 10, y = 2 gives byte 2 * 4 + 1 = 9
      // and bit 0x80 >> 2 = 0x20.
      const size_t byte = size_t(y * kCursorRowBytes + x / 8);
      const BYTE bit = BYTE(0x80 >> (x % 8));
      and_mask[byte] = BYTE(and_mask[byte] & ~bit);
      // Without a picture the XOR bits stay 0, which makes the square plain black.
      if (!old) continue;
      const COLORREF c = GetPixel(memory, x, y);
      // White when the three colour parts average at least 128, that is, when their sum reaches
      // 384.
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) >= 3 * 128) xor_mask[byte] |= bit;
    }
  }
  if (old) SelectObject(memory, old);
  if (memory) DeleteDC(memory);
  if (screen) ReleaseDC(0, screen);
  // The hot spot (12, 12) is the middle of the 24 x 24 square.
  state.drag_cursor = CreateCursor(library_instance(), 12, 12, kCursorSize, kCursorSize,
                                   and_mask.data(), xor_mask.data());
  // The class cursor is taken away for the drag, so that default handling has no arrow to put
  // back, and is kept for end_drag_cursor to restore.
  state.class_cursor = HCURSOR(SetClassWord(state.window, GCW_HCURSOR, 0));
  // The palette gets the capture even when the drag began in the dialog; the button release then
  // reaches on_button_up there.
  SetCapture(state.window);
  SetCursor(state.drag_cursor);
}

// Does nothing without a drag cursor, so it may be called when no drag is under way. The class
// cursor is put back before the drag cursor is destroyed, because a cursor must not be destroyed
// while it is in use.
void end_drag_cursor(PaletteState& state) {
  if (!state.drag_cursor) return;
  SetClassWord(state.window, GCW_HCURSOR, WORD(state.class_cursor));
  SetCursor(state.class_cursor);
  DestroyCursor(state.drag_cursor);
  state.drag_cursor = 0;
  state.class_cursor = 0;
}

}  // namespace kvutil

BOOL QBPALCFGDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  using namespace kvutil;
  ConfiguredPalette configured;
  PaletteState* state = configured.block.get();
  if (!state) return FALSE;
  switch (msg) {
    case WM_INITDIALOG: {
      // Stored here because CreateDialog has not yet returned, and show_preview and refresh_dialog
      // below need the handle.
      state->dialog = dialog;
      place_dialog(dialog, state->window);
      fill_names(dialog, *state);
      const RECT add = item_rect(dialog, IDC_PALETTE_ADD);
      const RECT remove = item_rect(dialog, IDC_PALETTE_REMOVE);
      const int x = add.left + (add.right - add.left - kCell) / 2;
      // The preview cell is centred in the gap between Add and Remove: with Add ending at 40 and
      // Remove starting at 80, y = 40 + (40 - 24) / 2 = 48.
      const int y = add.bottom + (remove.top - add.bottom - kCell) / 2;
      state->preview = RECT{int16_t(x), int16_t(y), int16_t(x + kCell), int16_t(y + kCell)};
      show_preview(*state, 0);
      state->selected = int16_t(position_of_entry(*state, 0));
      refresh_dialog(*state);
      if (HWND close = GetDlgItem(dialog, IDOK)) SetFocus(close);
      // FALSE tells the dialog manager that the focus has been set already.
      return FALSE;
    }
    case WM_PAINT:
      paint_preview(dialog, *state);
      return TRUE;
    case WM_LBUTTONDOWN: {
      const POINT at{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
      const int entry = list_selection(dialog);
      // A drag starts in the preview cell, and just for an entry that is not yet on the palette.
      if (!PtInRect(&state->preview, at) || entry < 0 || position_of_entry(*state, entry) >= 0)
        return FALSE;
      // Set before the layout, which counts one more cell while dragging_in is set and so makes
      // room for the new button.
      state->dragging_in = 1;
      state->drag_entry = int16_t(entry);
      layout_palette(*state);
      start_drag(*state, state->preview_bitmap);
      return TRUE;
    }
    case WM_COMMAND:
      // In 16-bit Windows wParam is the control's id and the high word of lParam its notification
      // code.
      return on_command(dialog, *state, wParam, HIWORD(lParam));
    case WM_CLOSE:
      leave_configure(*state);
      return TRUE;
    default:
      return FALSE;
  }
}
