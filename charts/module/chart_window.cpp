// The chart window: CHARTWNDPROC with its commands, closing (the last window is kept),
// and the delete callback.
#include "chart_app.h"
#include "chart_block.h"
#include "chart_clipboard.h"
#include "chart_drawing.h"
#include "chart_file.h"
#include "chart_links.h"
#include "chart_module.h"
#include "chart_object.h"
#include "chart_paint.h"
#include "chart_resources.h"
#include "data_entry_dialog.h"
#include "data_link_dialog.h"
#include "format_dialogs.h"
#include "selection_marks.h"
#include "chart_server.h"
#include "server_document_calls.h"

#include <kvutil.h>
#include <module_protocol.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace kvchrt {

namespace {

// Mouse positions arrive in pixels and the chart works in twips, 1440 to the inch: at 96 dots per
// inch, x = 48 gives 48 * 1440 / 96 = 720. The 16-bit signed casts keep a position left of or
// above the client area negative. In metafile mode the numbers pass through unscaled, and a
// resolution of 0 counts as 1 so that the division holds.
POINT to_twips(LPARAM lParam) {
  const ChartModule& m = chart_module();
  const int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
  if (m.metafile) return pt(x, y);
  return pt(static_cast<long long>(x) * 1440 / std::max(1, m.dpi_x), static_cast<long long>(y) * 1440 / std::max(1, m.dpi_y));
}

// One bitmap serves all chart windows, so WM_CREATE may call this for each new window and it loads
// once. If the load fails, m.mark stays 0 and the next window tries again; the sizes are set only
// from a bitmap that could be read.
void load_mark() {
  ChartModule& m = chart_module();
  if (m.mark) return;
  m.mark = LoadBitmap(chart_app().module_instance, MAKEINTRESOURCE(IDB_MARK));
  BITMAP info{};
  if (m.mark && GetObject(m.mark, sizeof info, &info)) {
    m.mark_width = info.bmWidth;
    m.mark_height = info.bmHeight;
  }
}

// The control strip's labels, loaded each time the strip is made: 12 characters each.
char g_labels[15][13];

// An item's index is also the index of its label in g_labels and of its string after
// IDS_STRIP_FIRST, so the three must move together. The first eight chart buttons use the menu
// command plus 41: 7074 + 41 = 7115 for the chart type, up to 7081 + 41 = 7122 for the grid. The
// last two, 7123 and 7124, are handled as fonts and shades in command().
StripItem g_strip_items[15] = {
    {0, STRIP_GAP, 0xFFFF, {0, 0, 0}, 0, 12, 12, nullptr},
    {0, STRIP_PUSH, CMD_STRIP_DATA, {0, 0, 0}, 1, 24, 12, g_labels[1]},
    {0, STRIP_GAP, 0xFFFF, {0, 0, 0}, 0, 12, 12, nullptr},
    {0, STRIP_PUSH, 7115, {0, 0, 0}, 0, 24, 12, g_labels[3]},
    {0, STRIP_PUSH, 7116, {0, 0, 0}, 0, 24, 12, g_labels[4]},
    {0, STRIP_PUSH, 7117, {0, 0, 0}, 0, 24, 12, g_labels[5]},
    {0, STRIP_PUSH, 7118, {0, 0, 0}, 0, 24, 12, g_labels[6]},
    {0, STRIP_PUSH, 7119, {0, 0, 0}, 0, 24, 12, g_labels[7]},
    {0, STRIP_PUSH, 7120, {0, 0, 0}, 0, 24, 12, g_labels[8]},
    {0, STRIP_GAP, 0xFFFF, {0, 0, 0}, 0, 12, 12, nullptr},
    {0, STRIP_PUSH, 7121, {0, 0, 0}, 0, 24, 12, g_labels[10]},
    {0, STRIP_PUSH, 7122, {0, 0, 0}, 0, 24, 12, g_labels[11]},
    {0, STRIP_GAP, 0xFFFF, {0, 0, 0}, 0, 12, 12, nullptr},
    {0, STRIP_PUSH, 7123, {0, 0, 0}, 0, 24, 12, g_labels[13]},
    {0, STRIP_PUSH, 7124, {0, 0, 0}, 0, 24, 12, g_labels[14]},
};
// The count must equal the length of g_strip_items. The record is global because its address is
// handed over as the creation parameter of the strip window.
StripCreateRecord g_strip_record = {15, g_strip_items, 0};

// The labels are filled before CreateWindow because the items point into them. A label is emptied
// first, so a string that fails to load leaves no text from an earlier strip. The gap slots go
// through the loop too, although no item points at their labels.
void create_strip() {
  ChartApp& app = chart_app();
  for (int i = 0; i < 15; ++i) {
    g_labels[i][0] = 0;
    LoadString(app.module_instance, IDS_STRIP_FIRST + i, g_labels[i], sizeof g_labels[i]);
  }
  app.strip = CreateWindow("buttonStrip", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, app.frame_window, 0,
                           app.frame_instance, &g_strip_record);
}

// Gives the frame this window's menu, accelerators, strip and palette, or zeros for the menu,
// accelerators and palette when the window is minimised. The strip is made on the first call for a
// window that is not minimised. Menu and accelerators are posted, so they take effect when the
// queue is next read, while the other messages are finished before this returns.
void hand_items(ChartDocument& d, bool minimised) {
  ChartApp& app = chart_app();
  if (!app.started) return;
  if (!minimised && !app.strip) create_strip();
  PostMessage(app.frame_window, FM_SETMENU, 0, minimised ? 0 : LPARAM(app.menu));
  PostMessage(app.frame_window, FM_SETACCEL, minimised ? 0 : WPARAM(app.accelerators), 0);
  SendMessage(app.frame_window, FM_SETCONTROLSTRIP, WPARAM(app.strip), MAKELONG(14, app.module_index));
  SendMessage(app.frame_window, FM_SETSTATUSSTRIP, 0, 0);
  SendMessage(app.frame_window, FM_SETPALETTE, minimised ? 0 : WPARAM(app.palette), 0);
  set_command_state(d);  // the whole mask to the strip
}

// The window's chart through a device context mapped to twips.
struct ChartDC {
  HWND window;
  HDC dc;
  explicit ChartDC(HWND w) : window(w), dc(GetDC(w)) {
    // WM_PAINT sets the same mapping and baseline alignment, so what is drawn here lands exactly
    // on the painted chart.
    chartMapping(dc);
    SetTextAlign(dc, TA_BASELINE);
  }
  ~ChartDC() { ReleaseDC(window, dc); }
};

// Just the value 1 counts as on: 1 becomes 0, and any other answer becomes 1. The chart is marked
// as changed only if the object procedure accepted the new value.
void toggle_style(ChartDocument& d, int attribute) {
  const int now = object_result(chartObjectProc(d.own.block, CO_GETATTR, attribute, 0));
  if (object_result(chartObjectProc(d.own.block, CO_SETATTR, attribute, now == 1 ? 0 : 1))) after_change(d);
}

// The selection's present style, face and size seed the dialog, and its answers are written back
// one attribute at a time, with a single after_change at the end. Cancel writes no attribute. The
// face table and its count go in by address, so the dialog can replace them in the document.
void fonts(ChartDocument& d) {
  if (!(chart_module().enable_mask & kEnableFonts)) return;
  CharStyle style{};
  style.bold = object_result(chartObjectProc(d.own.block, CO_GETATTR, kAttrBold, 0));
  style.italic = object_result(chartObjectProc(d.own.block, CO_GETATTR, kAttrItalic, 0));
  style.underline = object_result(chartObjectProc(d.own.block, CO_GETATTR, kAttrUnderline, 0));
  FontSpec spec{static_cast<BYTE>(object_result(chartObjectProc(d.own.block, CO_GETATTR, kAttrFace, 0))),
                static_cast<BYTE>(object_result(chartObjectProc(d.own.block, CO_GETATTR, kAttrSize, 0))), 0};
  // The help context holds the dialog's topic only while the dialog runs; 4000 is put back before
  // the answer is looked at, so that Cancel restores it too. The other dialogs here follow the
  // same pattern.
  chart_app().help_context = 4040;
  const BOOL ok = _DOCHRDLG(d.window, chart_module().printer, &style, &spec, &d.faces, 4, 127, &d.face_count);
  chart_app().help_context = 4000;
  if (!ok) return;
  chartObjectProc(d.own.block, CO_SETATTR, kAttrBold, style.bold ? 1 : 0);
  chartObjectProc(d.own.block, CO_SETATTR, kAttrItalic, style.italic ? 1 : 0);
  chartObjectProc(d.own.block, CO_SETATTR, kAttrUnderline, style.underline ? 1 : 0);
  chartObjectProc(d.own.block, CO_SETATTR, kAttrFace, spec.face);
  chartObjectProc(d.own.block, CO_SETATTR, kAttrSize, spec.size);
  after_change(d);
}

// The caller has to check the block and the shade bit of the mask, since nothing is tested here.
// Only the low byte of the dialog's answer is stored: 0x0134 would be kept as 0x34.
void shades(ChartDocument& d) {
  WORD fill = static_cast<WORD>(object_result(chartObjectProc(d.own.block, CO_GETATTR, kAttrShade, 0)));
  chart_app().help_context = 4023;
  const BOOL ok = _DOSHADESDIALOG(d.window, &fill);
  chart_app().help_context = 4000;
  if (ok && object_result(chartObjectProc(d.own.block, CO_SETATTR, kAttrShade, fill & 0xFF))) after_change(d);
}

// The border belongs to the whole chart, so it is read and written in the block directly and not
// through the object procedure. The block is locked for the read and again for the write, but not
// while the dialog runs its own message loop. Choosing the same style again leaves the chart
// unchanged.
void border(ChartDocument& d) {
  int style;
  {
    LockedBlock lock(d.own.block);
    style = get_u16(lock.bytes(), CB_BORDER);
  }
  char caption[40] = {};
  LoadString(chart_app().module_instance, IDS_BORDERS, caption, sizeof caption);
  chart_app().help_context = 4022;
  const int before = style;
  const BOOL ok = _DOLINESDIALOG(d.window, &style, caption);
  chart_app().help_context = 4000;
  if (!ok || style == before) return;
  {
    LockedBlock lock(d.own.block);
    put_u16(lock.bytes(), CB_BORDER, static_cast<uint16_t>(style));
  }
  after_change(d);
}

// A window for a document opened with New Window: the current window when it has no
// chart, else a new one.
ChartDocument* window_for_document() {
  ChartApp& app = chart_app();
  // Set before a window is created, because WM_MDIACTIVATE hands the menu and strip to the frame
  // only once the module counts as started.
  app.started = true;
  if (app.current && !app.current->own.block) {
    ShowWindow(app.current->window, SW_SHOWNORMAL);
    return app.current;
  }
  HWND window = create_chart_window(app.mdi_client, 0);
  ChartDocument* d = window ? document_of(window) : nullptr;
  if (d) SendMessage(app.frame_window, FM_LEAVEEMBEDDING, 0, 0);
  return d;
}

void open_command(ChartDocument& d) {
  ChartApp& app = chart_app();
  const std::string filter = chart_filter();
  char title[40] = {}, new_window_text[40] = {};
  LoadString(app.module_instance, IDS_OPEN_CHART, title, sizeof title);
  LoadString(app.module_instance, IDS_NEW_WINDOW, new_window_text, sizeof new_window_text);
  char path[kPathSize] = {};
  app.help_context = 4011;
  const BOOL ok = _FILEOPENDLG(d.window, filter.c_str(), path, static_cast<int>(kPathSize), &app.open_filter,
                               new_window_text, &app.open_new_window, title);
  app.help_context = 4000;
  if (!ok) return;
  ChartDocument* target = &d;
  if (app.open_new_window) {
    // The user's present chart stays in its window, so no save question is needed on this path. If
    // this window is itself empty, it is the one returned and target is still &d.
    target = window_for_document();
    if (!target) {
      _PRINTERROR(d.window, app.module_instance, app.caption, IDS_LOW_MEMORY, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
  } else if (!save_prompt(d)) {
    return;
  }
  // The window is settled, and any old chart saved or given up, before the file is read into it.
  open_chart_into(*target, path);
  set_window_text(*target);
  if (!target->own.block) set_command_state(*target);
  // A different window has no server document yet and is registered. The same window may already
  // serve another file, so its document is renamed; server_rename_document registers it instead
  // when it has no handle.
  if (target != &d)
    server_register_document(*target);
  else
    server_rename_document(*target);
  SendMessage(app.frame_window, FM_LEAVEEMBEDDING, 0, 0);
}

// Chart Data: editing a linked chart's data breaks its link, after a warning.
void chart_data_command(ChartDocument& d) {
  ChartApp& app = chart_app();
  if (d.own.block && d.link.link_state) {
    char text[160] = {};
    LoadString(app.module_instance, IDS_LINKED_DATA, text, sizeof text);
    if (MessageBox(d.window, text, app.caption, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
  }
  // Read before the dialog, which may give an empty window its first block; afterwards the two
  // cases could not be told apart.
  const bool had_block = d.own.block != 0;
  if (!runDataEntry(d)) return;
  // The link goes only after the user confirmed the data, so Cancel in either the warning or the
  // dialog leaves the chart linked.
  drop_link(d);
  after_change(d, !had_block);
}

// Only a different update mode counts as a change. The container of a linked chart is then told
// through server_object_changed, which does nothing for an embedded chart or when no client is
// known.
void link_command(ChartDocument& d) {
  const WORD before = d.link.update_mode;
  if (!runDataLink(d.window, d.link) || d.link.update_mode == before) return;
  d.changed = true;
  server_object_changed(d);
  after_change(d);
}

// Once the user has a window of their own, the frame is told to leave its embedding state, so that
// it does not end together with its last container. Without a new window that state is left alone.
void new_command() {
  ChartApp& app = chart_app();
  HWND window = create_chart_window(app.mdi_client, 0);
  if (!window)
    _PRINTERROR(app.frame_window, app.module_instance, app.caption, IDS_LOW_MEMORY, MB_OK | MB_ICONEXCLAMATION);
  else
    SendMessage(app.frame_window, FM_LEAVEEMBEDDING, 0, 0);
}

// Closes the window; the last one is kept, minimised and untitled.
bool close_window(ChartDocument& d) {
  ChartApp& app = chart_app();
  // The answer decides what WM_CLOSE does: true lets the default procedure destroy the window,
  // false ends the message there. Cancel at the save question therefore stops everything below.
  // For an embedded chart the next step hides the window and revokes its document; the container's
  // release sets the handle to 0 and posts WM_CLOSE again, and that second pass gets through to
  // the count of windows.
  if (!save_prompt(d)) return false;
  // An embedded chart goes once its container let it go.
  if (server_close_embedded(d)) return false;
  // The list can hold empty slots, so they are skipped: with this document, an empty slot and one
  // other document, the count is 1.
  size_t others = 0;
  for (ChartDocument* o : app.documents) others += o && o != &d;
  if (others > 0) {
    // The document goes before its window does. Neither the rest of this path nor WM_CLOSE may use
    // d after this.
    remove_document(&d);
    if (app.current) ShowWindow(app.current->window, SW_SHOWNORMAL);
    return true;
  }
  // Kept as an empty untitled window, it no longer serves its file.
  server_forget(d);
  d.number = ++app.last_number;
  if (d.own.block) GlobalFree(d.own.block);
  // Cleared at once, because minimising the window below sends it messages whose handlers test the
  // block. An empty block also lets window_for_document use this window again.
  d.own.block = 0;
  title_untitled(d);
  SetWindowText(d.window, app.caption);
  ShowWindow(d.window, SW_MINIMIZE);
  d.changed = false;
  // The window is an ordinary one from now on: its menu says Save again and the next close does
  // not look for a container.
  d.embedded = false;
  set_command_state(d);
  return false;
}

// The states are worked out afresh each time a menu opens. The position is the popup's place in
// the menu bar, so a menu resource put in another order needs these cases changed with it.
void init_menu(ChartDocument& d, HMENU menu, int position) {
  const bool block = d.own.block != 0;
  const auto enable = [&](UINT c, bool on) { EnableMenuItem(menu, c, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
  const auto check = [&](UINT c, bool on) { CheckMenuItem(menu, c, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); };
  switch (position) {
    case 0: {
      // An embedded chart is saved into its container: the item says so.
      char text[40] = {};
      LoadString(chart_app().module_instance, d.embedded ? IDS_UPDATE : IDS_SAVE, text, sizeof text);
      ModifyMenu(menu, CMD_SAVE, MF_BYCOMMAND | MF_STRING, CMD_SAVE, text);
      enable(CMD_SAVE, block);
      enable(CMD_SAVE_AS, block);
      enable(CMD_PRINT, block && _PRINTERSELECTED());
      break;
    }
    case 1:
      enable(CMD_PASTE, IsClipboardFormatAvailable(chart_app().table_format));
      enable(CMD_COPY, block);
      enable(CMD_LINK, d.link.module_index == SHEET_MODULE_INDEX);
      enable(CMD_UPDATE_LINK, d.link.module_index == SHEET_MODULE_INDEX);
      break;
    case 2:
      // This is sent without a block as well, so the object procedure must accept a handle of 0
      // here.
      chartObjectProc(d.own.block, CO_MENUSTATE, WPARAM(menu), 0);
      break;
    case 3: {
      chartObjectProc(d.own.block, CO_MENUSTATE, WPARAM(menu), 0);
      const uint16_t mask = chart_module().enable_mask;
      enable(CMD_SHADES, mask & kEnableShades);
      // The style attributes are asked for only with a block and the fonts bit set; otherwise they
      // count as 0 and the items are greyed and unchecked. Enabling comes after CO_MENUSTATE, so
      // the settings made here are the final ones for these items.
      const bool fonts_on = block && (mask & kEnableFonts);
      const int bold = fonts_on ? object_result(chartObjectProc(d.own.block, CO_GETATTR, kAttrBold, 0)) : 0;
      const int italic = fonts_on ? object_result(chartObjectProc(d.own.block, CO_GETATTR, kAttrItalic, 0)) : 0;
      const int underline = fonts_on ? object_result(chartObjectProc(d.own.block, CO_GETATTR, kAttrUnderline, 0)) : 0;
      for (UINT c : {CMD_NORMAL, CMD_BOLD, CMD_UNDERLINE, CMD_ITALIC, CMD_FONTS}) enable(c, fonts_on);
      check(CMD_BOLD, bold == 1);
      check(CMD_ITALIC, italic == 1);
      check(CMD_UNDERLINE, underline == 1);
      // Normal needs all three styles to be 0. An answer that is neither 0 nor 1 leaves both that
      // style and Normal unchecked.
      check(CMD_NORMAL, fonts_on && !bold && !italic && !underline);
      break;
    }
    case 4:
      check(CMD_PALETTE_TOGGLE, _ISQBPALETTEVISIBLE(chart_app().palette));
      break;
    default:
      break;
  }
}

// The Select dialog's choice replaces the current selection, its marks drawn at once.
void select_command(ChartDocument& d) {
  int kind = 0, index = 0;
  if (!runSelectDialog(d.window, d.own.block, &kind, &index)) return;
  // The device context is taken after the dialog has closed, and both it and the lock are let go
  // on the early return too.
  ChartDC chart(d.window);
  LockedBlock lock(d.own.block);
  if (!lock) return;
  // The order matters: clearing after the new choice would take that choice away again.
  clear_chart_selection(chart.dc, lock.bytes());
  select_chart_element(chart.dc, lock.bytes(), kind, index);
  send_enable_mask();  // the strip's Scale, Fonts and Shades follow the selection
}

// A chart command passed to the chart object procedure when its mask bit is set.
void object_command(ChartDocument& d, WORD command, int bit) {
  // The bit is a position, not a mask: Scale passes 4 and so tests 1 << 4, which is 0x10.
  if (!d.own.block || !(chart_module().enable_mask & (1 << bit))) return;
  const DWORD r = chartObjectProc(d.own.block, WM_COMMAND, command, LPARAM(d.window));
  // The answer carries both a block handle and a result. The procedure may hand back another
  // handle, which the document must take over; a handle of 0 means that the present one stays.
  d.own.block = object_block(r) ? object_block(r) : d.own.block;
  // The grid command counts as a change whatever its result says.
  if (object_result(r) || command == CMD_GRID) after_change(d);
  if (command == CMD_CHART_TYPE && object_result(r)) set_command_state(d);
}

// Menu items, accelerators and strip buttons all arrive here. A key or button can come without its
// menu having been opened, so the block and mask are tested again instead of relying on greyed
// items.
void command(ChartDocument& d, WORD id) {
  ChartApp& app = chart_app();
  const bool block = d.own.block != 0;
  switch (id) {
    case CMD_NEW:
      new_command();
      break;
    case CMD_OPEN:
      open_command(d);
      break;
    case CMD_SAVE:
      // An embedded chart has no file to write, so it skips save_document and goes straight to the
      // server, which tells OLESVR that the document was saved. If writing a file fails, the
      // changed mark stays and the user is asked again on closing.
      if (block && (d.embedded || save_document(d))) {
        server_document_saved(d);
        d.changed = false;
      }
      break;
    case CMD_SAVE_AS:
      if (block) save_document_as(d);
      break;
    case CMD_PRINT:
      if (block) print_chart(d);
      break;
    case CMD_CLOSE:
      // The document may be gone when this returns, so nothing after it may use d.
      SendMessage(d.window, WM_CLOSE, 0, 0);
      break;
    case CMD_COPY:
      if (block && !copy_chart(d))
        _PRINTERROR(d.window, app.module_instance, app.caption, IDS_NO_COPY, MB_OK | MB_ICONEXCLAMATION);
      break;
    case CMD_PASTE:
      if (IsClipboardFormatAvailable(app.table_format)) paste_table(d);
      break;
    case CMD_CHART_DATA:
    case CMD_STRIP_DATA:
      chart_data_command(d);
      break;
    case CMD_LINK:
      if (d.link.module_index == SHEET_MODULE_INDEX) link_command(d);
      break;
    case CMD_UPDATE_LINK:
      if (d.link.module_index == SHEET_MODULE_INDEX && block) {
        // A link that is not active is not read again, but the pending refresh is dropped and
        // after_change runs in both cases.
        if (d.link.link_state) update_link(d);
        d.refresh_pending = false;
        after_change(d);
      }
      break;
    case CMD_DELETE: {
      char caption[40] = {};
      LoadString(app.module_instance, IDS_DELETE_CHART, caption, sizeof caption);
      const std::string filter = chart_filter();
      app.help_context = 4013;
      _FILEDELETEDLG(d.window, caption, filter.c_str(), CHDELPROC);
      app.help_context = 4000;
      break;
    }
    case CMD_CHART_TYPE:
    // The strip button's number, 41 above the menu command. CMD_SELECT has no such partner: 7082 +
    // 41 = 7123 is the Fonts button.
    case CMD_CHART_TYPE + 41:
      object_command(d, CMD_CHART_TYPE, 0);
      break;
    case CMD_SCALE:
    case CMD_SCALE + 41:
      object_command(d, CMD_SCALE, 4);
      break;
    case CMD_CLUSTER_GAP:
    case CMD_CLUSTER_GAP + 41:
      object_command(d, CMD_CLUSTER_GAP, 5);
      break;
    case CMD_LEGEND:
    case CMD_LEGEND + 41:
      object_command(d, CMD_LEGEND, 6);
      break;
    case CMD_GRID:
    case CMD_GRID + 41:
      object_command(d, CMD_GRID, 7);
      break;
    case CMD_TITLES:
    case CMD_TITLES + 41:
      if (block && (chart_module().enable_mask & (1 << 1)) && runTitlesDialog(app.module_instance, d.window, d.own.block))
        after_change(d);
      break;
    case CMD_DATA_VALUES:
    case CMD_DATA_VALUES + 41:
      if (block && (chart_module().enable_mask & (1 << 3)) && runDataValuesDialog(d.window, d.own.block))
        after_change(d);
      break;
    case CMD_SELECT:
      if (block) select_command(d);
      break;
    case CMD_BORDER:
    case CMD_BORDER + 41:
      if (block) border(d);
      break;
    case CMD_SHADES:
    case CMD_STRIP_LAST:
      if (block && (chart_module().enable_mask & kEnableShades)) shades(d);
      break;
    case CMD_FONTS:
    case CMD_STRIP_LAST - 1:
      if (block) fonts(d);
      break;
    case CMD_NORMAL:
      if (block && (chart_module().enable_mask & kEnableFonts)) {
        // The three results are gathered without stopping at the first success, so every style is
        // cleared, and after_change runs once for all of them.
        bool changed = false;
        for (int a : {kAttrBold, kAttrUnderline, kAttrItalic})
          changed |= object_result(chartObjectProc(d.own.block, CO_SETATTR, a, 0)) != 0;
        if (changed) after_change(d);
      }
      break;
    case CMD_BOLD:
    case CMD_UNDERLINE:
    case CMD_ITALIC:
      if (block && (chart_module().enable_mask & kEnableFonts))
        toggle_style(d, id == CMD_BOLD ? kAttrBold : id == CMD_UNDERLINE ? kAttrUnderline : kAttrItalic);
      break;
    case CMD_FRAME_PRINTER_SETUP:
    case CMD_FRAME_EXIT:
    case CMD_PALETTE_TOGGLE:
      // These belong to the frame. They are posted, so this window's procedure has returned before
      // the frame acts, which matters for an exit that takes the window down.
      PostMessage(app.frame_window, WM_COMMAND, id, 0);
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" LRESULT CHARTWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ChartApp& app = chart_app();
  // No document is found while WM_CREATE runs or once the document was removed, so each case that
  // uses d tests it first.
  ChartDocument* d = document_of(window);
  // Set before the message is handled, so the functions called below can rely on app.current being
  // this document.
  if (d && app.current != d) app.current = d;
  switch (message) {
    case WM_CREATE: {
      ChartDocument* made = add_document();
      // An answer of -1 makes Windows give up the new window, so no chart window stays without a
      // document.
      if (!made) return -1;
      made->window = window;
      made->own.module_index = CHART_MODULE_INDEX;
      std::memset(made->own.caption, 0, sizeof made->own.caption);
      lstrcpyn(made->own.caption, app.caption, sizeof made->own.caption);
      make_default_faces(*made);
      load_mark();
      title_untitled(*made);
      set_window_text(*made);
      set_command_state(*made);
      return 0;
    }
    case WM_MDIACTIVATE:
      // wParam is nonzero for the window that gains activation, so the one losing it hands nothing
      // over. Before the module has started the frame is not told at all.
      if (d && wParam && app.started) {
        SendMessage(app.frame_window, FM_CHILDACTIVATED, app.module_index, LPARAM(WORD(window)));
        set_command_state(*d);
        hand_items(*d, IsIconic(window));
      }
      break;
    case WM_SIZE:
      if (d) {
        if (wParam == SIZE_MINIMIZED) hand_items(*d, true);
        const ChartModule& m = chart_module();
        // Pixels become twips, kept between 1 and 32767 so that they are not zero and fit a signed
        // 16-bit field. At 96 dots per inch, 640 pixels give 9600, and from 2185 pixels on (32775)
        // the limit applies.
        d->client_width = std::clamp(LOWORD(lParam) * 1440 / std::max(1, m.dpi_x), 1, 32767);
        d->client_height = std::clamp(HIWORD(lParam) * 1440 / std::max(1, m.dpi_y), 1, 32767);
        d->own.layout_width = d->client_width;
        d->own.layout_height = d->client_height;
        // An icon's size must not lay out the chart again; restoring the window sends a new size
        // that does.
        if (d->own.block && wParam != SIZE_MINIMIZED) {
          const bool changed = d->changed;
          after_change(*d);
          d->changed = changed;  // a new size is no change of the chart
        }
      }
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint and EndPaint run for an empty window too; otherwise the area would stay invalid
      // and WM_PAINT would keep coming.
      HDC dc = BeginPaint(window, &ps);
      if (d && d->own.block) {
        chartMapping(dc);
        SetTextAlign(dc, TA_BASELINE);
        {
          LockedBlock lock(d->own.block);
          // The face table belongs to the document, and the block holds only a copy of its handle,
          // which may be out of date, so it is refreshed before the drawing code reads it. The
          // lock ends before the object procedure is called.
          put_u16(lock.bytes(), CB_FACE_TABLE, static_cast<uint16_t>(d->faces));
          put_u16(lock.bytes(), CB_FACE_COUNT, static_cast<uint16_t>(d->face_count));
        }
        chartObjectProc(d->own.block, WM_PAINT, WPARAM(dc), 0);
      }
      EndPaint(window, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (d && d->own.block) {
        // With the capture set, the button's release comes to this window even outside its area,
        // and WM_LBUTTONUP ends the capture.
        SetCapture(window);
        ChartDC chart(window);
        const POINT p = to_twips(lParam);
        chartObjectProc(d->own.block, WM_LBUTTONDOWN, WPARAM(chart.dc), MAKELONG(p.x, p.y));
        send_enable_mask();  // the selection decides Scale, Fonts and Shades
      }
      return 0;
    case WM_SETFOCUS:
      // A saved source asked for a refresh while the window was in the background.
      if (d && d->own.block && d->link.update_mode == 1 && d->refresh_pending) {
        // Cleared before the update, so a focus change during it does not start a second one.
        d->refresh_pending = false;
        if (d->link.link_state) update_link(*d);
      }
      break;
    case WM_LBUTTONUP:
      ReleaseCapture();
      return 0;
    case WM_INITMENUPOPUP:
      // A nonzero high word marks the window's system menu, whose position has nothing to do with
      // the cases in init_menu.
      if (d && !HIWORD(lParam)) init_menu(*d, HMENU(wParam), LOWORD(lParam));
      return 0;
    case WM_COMMAND:
      if (d) command(*d, LOWORD(wParam));
      return 0;
    case WM_QUERYOPEN:
      if (d) {
        // An icon is about to open. Minimising took the menu, accelerators and palette from the
        // frame, so they are given back here, and missing faces are made again. Answering 1 allows
        // the opening.
        hand_items(*d, false);
        if (!d->faces) make_default_faces(*d);
        set_window_text(*d);
      }
      return 1;
    case WM_CLOSE:
      if (d && !close_window(*d)) return 0;
      break;
    case WM_DESTROY:
      // A window destroyed with its frame takes its document with it.
      if (d) remove_document(d);
      break;
    default:
      break;
  }
  // The cases that break still need the MDI default handling, such as sizing, activation and the
  // destroying of a closed window.
  return DefMDIChildProc(window, message, wParam, lParam);
}

// The delete dialog calls this first to ask whether a file may go and later to remove it. When
// asked, a file that is not a chart is refused with a message and 0, and a file open in a window
// is answered with KV_DELETE_BY_OWNER.
extern "C" int CHDELPROC(HWND dialog, LPCSTR path, WORD flags) {
  ChartApp& app = chart_app();
  char oem[128] = {};
  std::strncpy(oem, path ? path : "", sizeof oem - 1);
  // OFSTRUCT keeps its path in the OEM character set, so the dialog's path is converted in a copy
  // before the comparison. The file calls below still take the path as it was given.
  AnsiToOem(oem, oem);
  ChartDocument* open = nullptr;
  for (ChartDocument* d : app.documents)
    if (d && d->file.szPathName[0] && lstrcmpi(d->file.szPathName, oem) == 0) open = d;
  if (flags & KV_DELETE_ASK) {
    if (!is_chart_file(path)) {
      char text[80] = {};
      LoadString(app.module_instance, IDS_NOT_A_CHART_FILE, text, sizeof text);
      MessageBox(dialog, text, app.caption, MB_OK | MB_ICONEXCLAMATION);
      return 0;
    }
    return open ? KV_DELETE_BY_OWNER : 4;
  }
  if (flags & KV_DELETE_REMOVE) {
    if (open) {
      // The window keeps its chart but loses its file: it becomes untitled under a new number, and
      // the emptied OFSTRUCT keeps it from matching this path again.
      open->number = ++app.last_number;
      title_untitled(*open);
      open->file = OFSTRUCT{};
      set_window_text(*open);
    }
    OFSTRUCT of{};
    OpenFile(path, &of, OF_DELETE);
  }
  return 0;
}

}  // namespace kvchrt
