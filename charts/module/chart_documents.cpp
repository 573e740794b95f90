// The chart windows' documents: the window list with its limit, untitled names, window
// texts, the command-enable mask, opening a named file into a window, saving, the save
// prompt, and the after-change step.
#include "chart_app.h"
#include "chart_block.h"
#include "chart_file.h"
#include "chart_module.h"
#include "chart_object.h"
#include "chart_resources.h"
#include "server_document_calls.h"

#include <kvutil.h>
#include <module_protocol.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kvchrt {

ChartDocument* document_of(HWND window) {
  for (ChartDocument* d : chart_app().documents)
    if (d && d->window == window) return d;
  return nullptr;
}

ChartDocument* add_document() {
  ChartApp& app = chart_app();
  size_t used = 0;
  for (ChartDocument* d : app.documents) used += d != nullptr;
  if (used >= kMaxChartWindows) return nullptr;
  ChartDocument* d = new ChartDocument();
  d->number = ++app.last_number;
  app.documents.push_back(d);
  app.current = d;
  return d;
}

void remove_document(ChartDocument* d) {
  ChartApp& app = chart_app();
  app.documents.erase(std::remove(app.documents.begin(), app.documents.end(), d), app.documents.end());
  if (app.current == d) app.current = app.documents.empty() ? nullptr : app.documents.front();
  // The block names the window's face table; it is destroyed once, with the window.
  if (d->own.block) GlobalFree(d->own.block);
  if (d->faces) _DESTROYFACES(d->faces);
  delete d;
}

HWND create_chart_window(HWND mdi_client, WORD show) {
  ChartApp& app = chart_app();
  if (mdi_client) app.mdi_client = mdi_client;
  MDICREATESTRUCT mdi{};
  mdi.szClass = app.class_name;
  mdi.szTitle = app.caption;
  mdi.hOwner = app.frame_instance;
  mdi.x = mdi.y = mdi.cx = mdi.cy = int16_t(CW_USEDEFAULT);
  mdi.style = show == 1 ? WS_MINIMIZE : show == 2 ? WS_MAXIMIZE : 0;
  return HWND(SendMessage(app.mdi_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi)));
}

void title_untitled(ChartDocument& d) {
  std::snprintf(d.own.name, sizeof d.own.name, "%s%d", chart_app().untitled, d.number);
  d.own.path[0] = 0;
}

void set_window_text(ChartDocument& d) {
  char text[160];
  std::snprintf(text, sizeof text, "%s : %s", chart_app().caption, d.own.name);
  SetWindowText(d.window, text);
}

void send_enable_mask() {
  ChartApp& app = chart_app();
  if (!app.strip) return;
  const uint16_t mask = chart_module().enable_mask;
  for (int i = 0; i < 10; ++i)
    SendMessage(app.strip, WM_COMMAND, CMD_STRIP_FIRST + i, MAKELPARAM((mask >> i) & 1, STRIP_ENABLE));
}

namespace {

bool is_pie(int type) { return type == CHART_PIE || type == CHART_EXPLODED_PIE; }

}  // namespace

void set_command_state(ChartDocument& d) {
  uint16_t& mask = chart_module().enable_mask;
  if (!d.own.block) {
    mask = 0;
    send_enable_mask();
    return;
  }
  LockedBlock lock(d.own.block);
  const std::span<uint8_t> b = lock.bytes();
  const int type = get_u16(b, CB_TYPE);
  mask = 0x3FF & ~(kEnableShades | kEnableFonts | kEnableScale);
  if (is_pie(type)) mask &= ~((1 << 7) | (1 << 5));
  if (type == CHART_HLC) mask &= ~((1 << 3) | (1 << 5));
  if (type == CHART_LINE || type == CHART_POINT || type == CHART_AREA) mask &= ~(1 << 5);
  const TableHead head = table_head(b);
  const size_t labels = get_u16(b, head.series() >= 2 ? CB_SERIES_LABELS : CB_CATEGORY_LABELS);
  if (type == CHART_HLC || label_count(b, labels) == 0) mask &= ~(1 << 6);
  send_enable_mask();
}

void after_change(ChartDocument& d) {
  if (!d.own.block) return;
  {
    LockedBlock lock(d.own.block);
    put_u16(lock.bytes(), CB_FACE_TABLE, static_cast<uint16_t>(d.faces));
    put_u16(lock.bytes(), CB_FACE_COUNT, static_cast<uint16_t>(d.face_count));
  }
  if (d.client_width > 0 && d.client_height > 0)
    chartObjectProc(d.own.block, WM_SIZE, 0, MAKELONG(std::min(d.client_width, 32767), std::min(d.client_height, 32767)));
  const DWORD laid = chartObjectProc(d.own.block, CO_LAYOUT, 0, 0);
  d.own.block = object_block(laid);
  d.own.size = static_cast<WORD>(GlobalSize(d.own.block));
  d.changed = true;
  InvalidateRect(d.window, nullptr, TRUE);
  // Documents holding links to this chart refresh them.
  SendMessage(chart_app().frame_window, FM_DOCSAVED, 1, reinterpret_cast<LPARAM>(d.own.name));
  server_object_changed(d);
}

namespace {

// The window takes the chart's size, kept inside the MDI client from where it stands.
void size_window_to_chart(ChartDocument& d) {
  const ChartModule& m = chart_module();
  int width, height;
  {
    LockedBlock lock(d.own.block);
    width = get_i16(lock.bytes(), CB_WIDTH);
    height = get_i16(lock.bytes(), CB_HEIGHT);
  }
  const int extra_x = 2 * GetSystemMetrics(SM_CXFRAME);
  const int extra_y = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
  RECT client{}, window{};
  GetClientRect(chart_app().mdi_client, &client);
  GetWindowRect(d.window, &window);
  POINT corner{window.left, window.top};
  ScreenToClient(chart_app().mdi_client, &corner);
  int px = static_cast<int>(static_cast<long>(width) * m.dpi_x / 1440);
  int py = static_cast<int>(static_cast<long>(height) * m.dpi_y / 1440);
  px = std::max(1, std::min(px, client.right - corner.x - extra_x));
  py = std::max(1, std::min(py, client.bottom - corner.y - extra_y));
  chartObjectProc(d.own.block, WM_SIZE, 0,
                  MAKELONG(std::min<long>(static_cast<long>(px) * 1440 / m.dpi_x, 32767),
                           std::min<long>(static_cast<long>(py) * 1440 / m.dpi_y, 32767)));
  if (!IsIconic(d.window) && !IsZoomed(d.window))
    MoveWindow(d.window, corner.x, corner.y, px + extra_x, py + extra_y, TRUE);
}

}  // namespace

bool open_chart_into(ChartDocument& d, const char* path) {
  HGLOBAL block = 0;
  ChartReference link{};
  const int error = read_chart_file(path, &block, &link);
  if (error != kReadOk) {
    _PRINTERROR(d.window, chart_app().module_instance, chart_app().caption, static_cast<UINT>(error),
                MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // The file's faces become the window's.
  if (d.own.block) GlobalFree(d.own.block);
  if (d.faces) _DESTROYFACES(d.faces);
  {
    LockedBlock lock(block);
    d.faces = static_cast<HLOCAL>(get_u16(lock.bytes(), CB_FACE_TABLE));
    d.face_count = static_cast<int16_t>(get_u16(lock.bytes(), CB_FACE_COUNT));
  }
  d.own.block = block;
  d.link = link;
  std::strncpy(d.own.path, path, sizeof d.own.path - 1);
  const char* name = std::max(std::strrchr(path, '\\'), std::strrchr(path, ':'));
  std::strncpy(d.own.name, name ? name + 1 : path, sizeof d.own.name - 1);
  OFSTRUCT of{};
  OpenFile(path, &of, OF_PARSE);
  d.file = of;
  set_command_state(d);
  size_window_to_chart(d);
  after_change(d);
  d.changed = false;
  return true;
}

bool save_document(ChartDocument& d, bool ask_name) {
  if (!d.own.block) return false;
  ChartApp& app = chart_app();
  char path[128] = {};
  lstrcpyn(path, d.own.path, sizeof d.own.path);
  if (ask_name || !path[0]) {
    static const char filter[] = "Chart Files (*.CHT)\0*.CHT\0";
    WORD index = 1;
    app.help_context = 4012;
    const BOOL ok = _FILESAVEASDLG(d.window, filter, path, sizeof d.own.path, &index, nullptr, nullptr, 0);
    app.help_context = 4000;
    if (!ok) return false;
  }
  {
    LockedBlock lock(d.own.block);
    put_u16(lock.bytes(), CB_FACE_TABLE, static_cast<uint16_t>(d.faces));
    put_u16(lock.bytes(), CB_FACE_COUNT, static_cast<uint16_t>(d.face_count));
  }
  if (!write_chart_file(path, d.own.block, d.link)) {
    _FILEWRITEERROR(app.caption);
    return false;
  }
  std::memset(d.own.path, 0, sizeof d.own.path);
  lstrcpyn(d.own.path, path, sizeof d.own.path);
  const char* name = std::max(std::strrchr(path, '\\'), std::strrchr(path, ':'));
  std::memset(d.own.name, 0, sizeof d.own.name);
  lstrcpyn(d.own.name, name ? name + 1 : path, sizeof d.own.name);
  set_window_text(d);
  d.changed = false;
  return true;
}

bool save_prompt(ChartDocument& d) {
  if (!d.changed) return true;
  ChartApp& app = chart_app();
  char format[80] = {}, text[160];
  LoadString(app.module_instance, d.embedded ? IDS_UPDATE_CLIENT : IDS_SAVE_CHANGES, format, sizeof format);
  std::snprintf(text, sizeof text, format, d.own.name);
  ChartDocument* was = app.current;
  const int answer = MessageBox(d.window, text, app.caption, MB_YESNOCANCEL | MB_ICONQUESTION);
  app.current = was;
  if (answer == IDCANCEL) return false;
  if (answer == IDYES && !d.embedded && !save_document(d, false)) return false;
  if (answer == IDYES && d.embedded) server_document_saved(d);
  d.changed = false;
  return true;
}

}  // namespace kvchrt
