#include "chart_links.h"

#include "chart_block.h"
#include "chart_check.h"
#include "chart_object.h"
#include "chart_resources.h"
#include "table_transpose.h"

#include <kvutil.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kvchrt {

namespace {

LRESULT send_request(UINT request, ChartReference& r) {
  ChartRequest q{&r, 0, {0, 0}};
  return SendMessage(chart_app().frame_window, request, r.module_index, reinterpret_cast<LPARAM>(&q));
}

// A copy of the window's chart for the source to replace: the source frees what it is
// given, and the window's own chart and face table must survive a refusal.
HGLOBAL copy_for_source(HGLOBAL block) {
  LockedBlock from(block);
  if (!from) return 0;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, from.bytes().size());
  if (!copy) return 0;
  LockedBlock to(copy);
  std::memcpy(to.bytes().data(), from.bytes().data(), from.bytes().size());
  put_u16(to.bytes(), CB_FACE_TABLE, 0);
  put_u16(to.bytes(), CB_FACE_COUNT, 0);
  return copy;
}

// The source's block checked whole; it is repaired and, for new data, turned when it has
// more series than categories.
bool take_source_block(HGLOBAL block, bool new_data) {
  LockedBlock lock(block);
  if (!lock) return false;
  const std::span<uint8_t> b = lock.bytes();
  const size_t total = get_u16(b, CB_TOTAL_SIZE);
  if (total > b.size() || !check_chart_block(b.first(total), ChartForm::kWholeBlock)) return false;
  repair_chart_block(b, ChartForm::kWholeBlock);
  if (new_data) transpose_check(b, false);
  clear_stale_selection(b);
  return true;
}

}  // namespace

void link_failed_text(const ChartDocument& d, char* text, size_t size) {
  char format[120] = {};
  LoadString(chart_app().module_instance, IDS_LINK_FAILED, format, sizeof format);
  char source[sizeof d.link.path] = {};
  lstrcpyn(source, d.link.path[0] ? d.link.path : d.link.name, sizeof source);
  std::snprintf(text, size, format, source);
}

void show_link_failed(const ChartDocument& d) {
  char text[240];
  link_failed_text(d, text, sizeof text);
  MessageBox(d.window, text, chart_app().caption, MB_OK | MB_ICONEXCLAMATION);
}

int refresh_from_source(ChartReference& link, HGLOBAL& block) {
  if (!block) return 0;
  HGLOBAL given = copy_for_source(block);
  if (!given) return 0;
  link.block = given;
  const LRESULT answer = send_request(CR_REFRESH, link);
  HGLOBAL got = link.block;
  link.block = 0;
  if (answer != 0 && got && take_source_block(got, answer == 1)) {
    // The old block's face table belongs to its holder and stays.
    GlobalFree(block);
    block = got;
    return answer == 1 ? 1 : 2;
  }
  if (got) GlobalFree(got);
  // A link that cannot be updated is not tried again by itself.
  link.update_mode = 0;
  return 0;
}

int refresh_link(ChartDocument& d) { return refresh_from_source(d.link, d.own.block); }

void refresh_window_link(ChartDocument& d) {
  if (!refresh_link(d)) {
    show_link_failed(d);
    return;
  }
  if (d.client_width > 0 && d.client_height > 0)
    chartObjectProc(d.own.block, WM_SIZE, 0, MAKELONG(std::min(d.client_width, 32767), std::min(d.client_height, 32767)));
  {
    LockedBlock lock(d.own.block);
    put_u16(lock.bytes(), CB_FACE_TABLE, static_cast<uint16_t>(d.faces));
    put_u16(lock.bytes(), CB_FACE_COUNT, static_cast<uint16_t>(d.face_count));
  }
  const DWORD laid = chartObjectProc(d.own.block, CO_LAYOUT, 0, 0);
  d.own.block = object_block(laid);
  if (!object_result(laid)) {
    // A chart that cannot be laid out is not shown.
    GlobalFree(d.own.block);
    d.own.block = 0;
    set_command_state(d);
  }
  InvalidateRect(d.window, nullptr, TRUE);
}

void update_link(ChartDocument& d) {
  if (!d.own.block) return;
  const int type = get_chart_type(d.own.block);
  if (!refresh_link(d)) {
    show_link_failed(d);
    return;
  }
  set_chart_type(d.own.block, type);
  after_change(d);
}

void drop_link(ChartDocument& d) {
  if (d.link.module_index == SHEET_MODULE_INDEX) {
    d.link.block = 0;  // the window's chart is its own
    send_request(CR_FREE, d.link);
  }
  d.link = ChartReference{};
}

}  // namespace kvchrt
