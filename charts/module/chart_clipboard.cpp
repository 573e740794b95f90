/*
 * Moves charts and tables between a chart window and the clipboard. Copying packs a reference, the
 * chart block and the face names into one piece of global memory and hands it over. Pasting goes
 * through table_block, which checks the clipboard's table and copies it into a new block;
 * paste_table then makes that block the window's chart and has it laid out. make_chart drives the
 * same paste by window commands and uses the paste_without_dialog flag in ChartApp to suppress the
 * dialog.
 */
#include "chart_clipboard.h"

#include "chart_block.h"
#include "chart_check.h"
#include "chart_resources.h"
#include "data_link_dialog.h"
#include "server_document_calls.h"
#include "table_transpose.h"

#include <kvutil.h>
#include <module_protocol.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kvchrt {

namespace {

void paste_error(ChartDocument& d) {
  ChartApp& app = chart_app();
  _PRINTERROR(d.window, app.module_instance, app.caption, IDS_NO_PASTE, MB_OK | MB_ICONEXCLAMATION);
}

// The clipboard's table as a checked block of the window's own, its reference copied into
// `reference`. 0 when the table is missing, damaged or does not fit memory.
HGLOBAL table_block(HANDLE data, ChartReference& reference) {
  LockedBlock in(data);
  if (!in) return 0;
  const std::span<const uint8_t> p = in.bytes();
  // This has to come first: the copy of the reference and the subspan taken with reference.size
  // make no size test of their own.
  if (!check_chart_reference(p, true)) return 0;
  std::memcpy(&reference, p.data(), sizeof reference);
  const std::span<const uint8_t> chart = p.subspan(sizeof(ChartReference), reference.size);
  if (chart.size() < CB_HEADER_SIZE) return 0;
  const size_t total = get_u16(chart, CB_TOTAL_SIZE);
  if (total > chart.size() || !check_chart_block(chart.first(total), ChartForm::kWholeBlock)) return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, reference.size);
  if (!block) return 0;
  LockedBlock out(block);
  std::memcpy(out.bytes().data(), chart.data(), chart.size());
  // The corrections are made in the new block, as the clipboard's memory is only read here.
  repair_chart_block(out.bytes(), ChartForm::kWholeBlock);
  transpose_check(out.bytes(), true);
  clear_stale_selection(out.bytes());
  return block;
}

}  // namespace

// The memory holds the reference, the chart's total bytes, a word with the number of faces and
// then the face records. With a total of 900 and two faces, the word stands 900 bytes after the
// reference and the records start at 902.
bool copy_chart(ChartDocument& d) {
  ChartApp& app = chart_app();
  HGLOBAL clip;
  {
    LockedBlock lock(d.own.block);
    if (!lock) return false;
    const std::span<const uint8_t> b = lock.bytes();
    const size_t total = std::min<size_t>(get_u16(b, CB_TOTAL_SIZE), b.size());
    const size_t faces = d.faces ? static_cast<size_t>(std::max<int>(d.face_count, 0)) : 0;
    const size_t size = sizeof(ChartReference) + total + 2 + kFaceRecordSize * faces;
    if (size - sizeof(ChartReference) > kMaxBlockSize) return false;
    clip = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!clip) return false;
    LockedBlock out(clip);
    ChartReference r{};
    r.module_index = CHART_MODULE_INDEX;
    lstrcpyn(r.name, d.own.name, sizeof r.name);
    lstrcpyn(r.path, d.own.path, sizeof r.path);
    r.rect[2] = r.rect[3] = 100;
    r.link_state = 1;
    r.chart_width = static_cast<WORD>(d.client_width);
    r.chart_height = static_cast<WORD>(d.client_height);
    r.layout_width = d.client_width;
    r.layout_height = d.client_height;
    lstrcpyn(r.caption, app.caption, sizeof r.caption);
    r.size = static_cast<WORD>(total);
    uint8_t* p = out.bytes().data();
    std::memcpy(p, &r, sizeof r);
    std::memcpy(p + sizeof r, b.data(), total);
    // The face table handle belongs to this window, so the copy carries none; the names appended
    // behind the chart take its place.
    put_u16(out.bytes(), sizeof r + CB_FACE_TABLE, 0);
    put_u16(out.bytes(), sizeof r + CB_FACE_COUNT, 0);
    put_u16(out.bytes(), sizeof r + total, static_cast<uint16_t>(faces));
    if (faces) _GETFACENAMES(d.faces, static_cast<int>(faces), p + sizeof r + total + 2);
  }
  if (!OpenClipboard(d.window)) {
    GlobalFree(clip);
    return false;
  }
  EmptyClipboard();
  // Once SetClipboardData succeeds the memory belongs to the system, so it is freed below only on
  // failure. Both locks on the blocks have ended with the scope above.
  const bool ok = SetClipboardData(app.chart_format, clip) != 0;
  if (ok) server_add_copy_formats(d);
  CloseClipboard();
  if (!ok) GlobalFree(clip);
  return ok;
}

// Whatever can fail or be cancelled happens before the old block is freed, which is how a refused
// paste leaves the window's chart and link in place.
void paste_table(ChartDocument& d) {
  ChartApp& app = chart_app();
  if (d.own.block) {
    char format[160] = {}, text[240];
    LoadString(app.module_instance, IDS_PASTE_REPLACES, format, sizeof format);
    std::snprintf(text, sizeof text, format, d.own.name);
    if (MessageBox(d.window, text, app.caption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
      after_change(d, true);
      return;
    }
  }
  if (!OpenClipboard(d.window)) return;
  const HANDLE data = GetClipboardData(app.table_format);
  ChartReference link{};
  HGLOBAL block = data ? table_block(data, link) : 0;
  if (!block) {
    CloseClipboard();
    paste_error(d);
    return;
  }
  // The handle that came with the table is not the window's, so it is cleared. Mode 1 makes the
  // link automatic: open_chart_into refreshes such a link when the saved chart is opened.
  link.block = 0;
  link.update_mode = 1;
  if (!app.paste_without_dialog && !runDataLink(d.window, link)) {
    CloseClipboard();
    GlobalFree(block);
    return;
  }
  CloseClipboard();
  // The table becomes the window's chart, drawn with the default face.
  if (d.own.block) GlobalFree(d.own.block);
  d.own.block = block;
  d.link = link;
  // The faces come before after_change, which writes their handle and count into the new block.
  make_default_faces(d);
  after_change(d, true);
}

// create holds the MDI client in its low word and the show state in its high word. SendMessage
// returns after the paste is done, so the flag set here covers it and is cleared at the end.
LPARAM make_chart(LPARAM create) {
  ChartApp& app = chart_app();
  app.paste_without_dialog = true;
  app.started = true;
  HWND made = 0;
  if (app.current) {
    if (app.current->own.block)
      SendMessage(app.current->window, WM_COMMAND, CMD_NEW, 0);
    else
      ShowWindow(app.current->window, SW_SHOWNORMAL);
    // app.current is read again because the message just sent may have changed it.
    if (app.current) SendMessage(app.current->window, WM_COMMAND, CMD_PASTE, 0);
  } else {
    made = create_chart_window(HWND(LOWORD(create)), HIWORD(create));
    if (made) {
      SendMessage(app.frame_window, FM_DROPSTUB, 1, 0);
      SendMessage(app.frame_window, FM_LEAVEEMBEDDING, 0, 0);
      SendMessage(made, WM_COMMAND, CMD_PASTE, 0);
    }
  }
  app.paste_without_dialog = false;
  return LPARAM(WORD(made));
}

}  // namespace kvchrt
