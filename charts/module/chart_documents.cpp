// The chart windows' documents: the window list with its limit, untitled names, window
// texts, the command-enable mask, opening a named file into a window, saving, the save
// prompt, and the after-change step.
#include "chart_app.h"
#include "chart_block.h"
#include "chart_file.h"
#include "chart_module.h"
#include "chart_object.h"
#include "chart_links.h"
#include "chart_resources.h"
#include "chart_server.h"
#include "server_document_calls.h"

#include <kvutil.h>
#include <module_protocol.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace kvchrt {

ChartDocument* document_of(HWND window) {
  for (ChartDocument* d : chart_app().documents)
    if (d && d->window == window) return d;
  return nullptr;
}

// Counts the used entries against the limit, then makes the new document the current one; its
// window is still 0 and has to be set by the caller. The number comes from a byte counter, so 255
// is followed by 0.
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

// The document leaves the list and app.current before anything is freed, so that neither still
// points to it. The front of the list becomes current, or nothing when the list is empty.
// server_forget needs the document and therefore runs before the delete.
void remove_document(ChartDocument* d) {
  ChartApp& app = chart_app();
  app.documents.erase(std::remove(app.documents.begin(), app.documents.end(), d), app.documents.end());
  if (app.current == d) app.current = app.documents.empty() ? nullptr : app.documents.front();
  // The block names the window's face table; it is destroyed once, with the window.
  if (d->own.block) GlobalFree(d->own.block);
  if (d->faces) _DESTROYFACES(d->faces);
  server_forget(*d);
  delete d;
}

// A zero mdi_client keeps the one stored earlier. The result is what the MDI client returns for
// WM_MDICREATE, 0 when no window was made.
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

// The name is the untitled text followed by the number, such as Chart3 for a text Chart and number
// 3. The empty path is what marks the document as untitled: save_document then turns to Save As.
void title_untitled(ChartDocument& d) {
  std::snprintf(d.own.name, sizeof d.own.name, "%s%d", chart_app().untitled, d.number);
  d.own.path[0] = 0;
}

void set_window_text(ChartDocument& d) {
  char text[160];
  std::snprintf(text, sizeof text, "%s : %s", chart_app().caption, d.own.name);
  SetWindowText(d.window, text);
}

// Bit i of the mask belongs to command CMD_STRIP_FIRST + i. A mask of 0x3DF, with bit 5 clear,
// sends 0 for the sixth command and 1 for the other nine. Without a strip the mask just stays in
// the module.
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
  // This is a reference to the module's own mask, so the steps below change it in place, and the
  // strip hears of it when send_enable_mask runs at the end.
  uint16_t& mask = chart_module().enable_mask;
  if (!d.own.block) {
    mask = 0;
    send_enable_mask();
    return;
  }
  LockedBlock lock(d.own.block);
  const std::span<uint8_t> b = lock.bytes();
  const int type = get_u16(b, CB_TYPE);
  // Starts from all ten bits without shades, fonts and scale, then takes away what the type cannot
  // use. A high-low-close chart loses bits 3, 5 and 6, together 0x68.
  mask = 0x3FF & ~(kEnableShades | kEnableFonts | kEnableScale);
  if (is_pie(type)) mask &= ~((1 << 7) | (1 << 5));
  if (type == CHART_HLC) mask &= ~((1 << 3) | (1 << 5));
  if (type == CHART_LINE || type == CHART_POINT || type == CHART_AREA) mask &= ~(1 << 5);
  const TableHead head = table_head(b);
  // Bit 6 depends on the labels the legend would show: those of the series from two series on,
  // otherwise those of the categories, the same choice as layoutHBarChart makes. Without labels
  // the bit is cleared.
  const size_t labels = get_u16(b, head.series() >= 2 ? CB_SERIES_LABELS : CB_CATEGORY_LABELS);
  if (type == CHART_HLC || label_count(b, labels) == 0) mask &= ~(1 << 6);
  send_enable_mask();
}

// Does nothing without a chart. When the layout fails it stops with size 0: the document is not
// marked changed, and neither the linked documents nor the server are told. On success it marks
// the document changed, so a caller that wants it unmarked must clear the flag afterwards, as
// open_chart_into does.
void after_change(ChartDocument& d, bool reset_commands) {
  if (!d.own.block) return;
  {
    LockedBlock lock(d.own.block);
    // The window's faces may have been replaced since the last layout, so the block gets the
    // present handle and count before it is laid out.
    put_u16(lock.bytes(), CB_FACE_TABLE, static_cast<uint16_t>(d.faces));
    put_u16(lock.bytes(), CB_FACE_COUNT, static_cast<uint16_t>(d.face_count));
  }
  // MAKELONG keeps 16 bits of each size, so both are capped: 40000 twips go in as 32767 and not as
  // a negative number.
  if (d.client_width > 0 && d.client_height > 0)
    chartObjectProc(d.own.block, WM_SIZE, 0, MAKELONG(std::min(d.client_width, 32767), std::min(d.client_height, 32767)));
  const DWORD laid = chartObjectProc(d.own.block, CO_LAYOUT, 0, 0);
  // The layout call returns a block handle along with its result. The handle is stored before the
  // result is tested, so the document holds the right block after a failure too.
  d.own.block = object_block(laid);
  if (!object_result(laid)) {
    d.own.size = 0;
    return;
  }
  d.changed = true;
  InvalidateRect(d.window, nullptr, TRUE);
  {
    LockedBlock lock(d.own.block);
    d.own.size = get_u16(lock.bytes(), CB_TOTAL_SIZE);
  }
  if (reset_commands) set_command_state(d);
  // Documents holding links to this chart refresh them.
  SendMessage(chart_app().frame_window, FM_DOCSAVED, 1, reinterpret_cast<LPARAM>(d.own.name));
  server_object_changed(d);
}

// Destroys the old table, so a block still naming it in its header is out of date until
// after_change or write_document stores the new handle. If no table can be made, the document is
// left with none and a count of 0.
void make_default_faces(ChartDocument& d) {
  if (d.faces) _DESTROYFACES(d.faces);
  d.face_count = 0;
  d.faces = _CREATEFACES(0, &d.face_count);
  if (!d.faces) return;
  char face[32] = {};
  _GETDEFAULTFACE(chart_module().printer, face, VARIABLE_PITCH, FF_SWISS);
  _ADDFACE(&d.faces, &d.face_count, face, VARIABLE_PITCH | FF_SWISS, 0);
}

// Drops the chart without asking, so a caller that wants to keep changes has to run save_prompt
// first. The block is cleared before set_command_state, which then switches all commands off.
void reset_document(ChartDocument& d) {
  if (d.own.block) GlobalFree(d.own.block);
  d.own.block = 0;
  d.own.size = 0;
  drop_link(d);
  make_default_faces(d);
  d.file = OFSTRUCT{};
  title_untitled(d);
  set_window_text(d);
  set_command_state(d);
  d.changed = false;
  InvalidateRect(d.window, nullptr, TRUE);
}

// The text contains zero bytes, so it is built with explicit lengths; taken as a C string it would
// end after the first part. The built-in text used when the resource is absent or badly ended has
// 19 + 1 + 5 + 2 = 27 characters.
std::string chart_filter() {
  ChartApp& app = chart_app();
  std::string filter;
  const HRSRC found = FindResource(app.module_instance, MAKEINTRESOURCE(IDR_DELETE_FILTER), RT_RCDATA);
  const HGLOBAL data = found ? LoadResource(app.module_instance, found) : 0;
  const char* p = data ? static_cast<const char*>(LockResource(data)) : nullptr;
  const DWORD size = found ? SizeofResource(app.module_instance, found) : 0;
  if (p && size) filter.assign(p, size);
  if (data) FreeResource(data);
  // Pairs of texts ending in an empty one.
  if (filter.size() < 2 || filter.compare(filter.size() - 2, 2, std::string(2, '\0')) != 0)
    filter = std::string("Chart Files (*.CHT)\0*.CHT\0\0", 27);
  return filter;
}

// The window takes the chart's size, kept inside the MDI client from where it stands.
void size_window_to_chart(ChartDocument& d) {
  // The document must have a chart, as its block is read at once.
  const ChartModule& m = chart_module();
  int width, height;
  {
    LockedBlock lock(d.own.block);
    width = get_i16(lock.bytes(), CB_WIDTH);
    height = get_i16(lock.bytes(), CB_HEIGHT);
  }
  RECT client{}, window{}, own{};
  GetClientRect(chart_app().mdi_client, &client);
  GetWindowRect(d.window, &window);
  GetClientRect(d.window, &own);
  // The frame and caption as the window has them (two frame widths, a caption and two
  // frame heights), so that the chart keeps its size when it already fits.
  int extra_x = (window.right - window.left) - own.right;
  int extra_y = (window.bottom - window.top) - own.bottom;
  // A minimised window's rectangles do not tell the frame it has when open, so the frame is then
  // taken from the system's measures.
  if (IsIconic(d.window) || extra_x <= 0 || extra_y <= 0) {
    extra_x = 2 * GetSystemMetrics(SM_CXFRAME);
    extra_y = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
  }
  POINT corner{window.left, window.top};
  ScreenToClient(chart_app().mdi_client, &corner);
  // Twips become pixels at 1440 to the inch: 7200 twips at 96 dots are 480 pixels. The product,
  // 691200, needs the long.
  int px = static_cast<int>(static_cast<long>(width) * m.dpi_x / 1440);
  int py = static_cast<int>(static_cast<long>(height) * m.dpi_y / 1440);
  // The chart may use what lies to the right of the window's corner less the frame. With a client
  // width of 640, a corner at 200 and a frame of 8, that is 432 pixels. At least 1 is kept when
  // the corner lies beyond the edge.
  px = std::max(1, std::min(px, client.right - corner.x - extra_x));
  py = std::max(1, std::min(py, client.bottom - corner.y - extra_y));
  // The chart gets the size that was really granted, turned back into twips: 432 pixels at 96 dots
  // become 6480. Chart and window therefore agree when the chart had to shrink.
  chartObjectProc(d.own.block, WM_SIZE, 0,
                  MAKELONG(std::min<long>(static_cast<long>(px) * 1440 / m.dpi_x, 32767),
                           std::min<long>(static_cast<long>(py) * 1440 / m.dpi_y, 32767)));
  if (!IsIconic(d.window) && !IsZoomed(d.window))
    MoveWindow(d.window, corner.x, corner.y, px + extra_x, py + extra_y, TRUE);
}

namespace {

void file_name_of(const char* path, char* name, size_t size) {
  char base[KV_PATH_PART_SIZE] = {}, extension[KV_PATH_PART_SIZE] = {};
  _SPLITNAME(path, base, extension, nullptr);
  std::snprintf(name, size, "%s%s", base, extension);
}

// The whole field is zeroed first, so nothing of a longer old path remains behind the new one.
// OF_PARSE fills in the OFSTRUCT without opening the file.
void set_path(ChartDocument& d, const char* path) {
  std::memset(d.own.path, 0, sizeof d.own.path);
  lstrcpyn(d.own.path, path, sizeof d.own.path);
  OFSTRUCT of{};
  OpenFile(d.own.path, &of, OF_PARSE);
  d.file = of;
}

}  // namespace

// The window is reset before the file is read. path must therefore not point into d.own.path,
// which the reset empties, and unsaved changes have to be dealt with beforehand.
bool open_chart_into(ChartDocument& d, const char* path) {
  ChartApp& app = chart_app();
  reset_document(d);
  HGLOBAL block = 0;
  ChartReference link{};
  const int error = read_chart_file(path, &block, &link);
  // The error value is also the number of the message text shown for it.
  if (error != kReadOk) {
    _PRINTERROR(d.window, app.module_instance, app.caption, static_cast<UINT>(error), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  std::memset(d.own.name, 0, sizeof d.own.name);
  file_name_of(path, d.own.name, sizeof d.own.name);
  set_path(d, path);
  set_window_text(d);
  // The file's faces become the window's.
  if (d.faces) _DESTROYFACES(d.faces);
  {
    LockedBlock lock(block);
    // The header of a block just read holds the handle of a face table made for it. The document
    // owns that table from here on, so the previous one is destroyed first.
    d.faces = static_cast<HLOCAL>(get_u16(lock.bytes(), CB_FACE_TABLE));
    d.face_count = static_cast<int16_t>(get_u16(lock.bytes(), CB_FACE_COUNT));
  }
  // Block and link are stored before the refresh below, because refresh_link is given nothing but
  // the document.
  d.own.block = block;
  d.link = link;
  // An automatic link brings the chart up to date from its source; one whose source
  // cannot be read is told of once the chart is shown.
  char warning[240] = {};
  if (d.link.link_state && d.link.update_mode == 1 && refresh_link(d) == 0)
    link_failed_text(d, warning, sizeof warning);
  size_window_to_chart(d);
  after_change(d, true);
  // after_change has marked the document changed, which a chart just opened should not be.
  d.changed = false;
  if (warning[0]) {
    // Paints at once, since the message box would otherwise stand over a window still waiting for
    // its repaint.
    UpdateWindow(d.window);
    MessageBox(d.window, warning, app.caption, MB_OK | MB_ICONEXCLAMATION);
  }
  return true;
}

namespace {

// write_chart_file gets the block but not the document, so the window's faces are put into the
// header first. A failed write is reported here, and callers just return false.
bool write_document(ChartDocument& d, const char* path) {
  {
    LockedBlock lock(d.own.block);
    put_u16(lock.bytes(), CB_FACE_TABLE, static_cast<uint16_t>(d.faces));
    put_u16(lock.bytes(), CB_FACE_COUNT, static_cast<uint16_t>(d.face_count));
  }
  if (write_chart_file(path, d.own.block, d.link)) return true;
  _FILEWRITEERROR(chart_app().caption);
  return false;
}

}  // namespace

bool save_document(ChartDocument& d) {
  if (!d.own.block) return false;
  if (!d.own.path[0]) return save_document_as(d);
  if (!write_document(d, d.own.path)) return false;
  d.changed = false;
  InvalidateRect(d.window, nullptr, TRUE);
  return true;
}

bool save_document_as(ChartDocument& d) {
  if (!d.own.block) return false;
  ChartApp& app = chart_app();
  char path[kPathSize] = {};
  lstrcpyn(path, d.own.path[0] ? d.own.path : d.own.name, sizeof path);
  char title[40] = {};
  LoadString(app.module_instance, IDS_SAVE_CHART, title, sizeof title);
  const std::string filter = chart_filter();
  // The help context applies while the dialog is open and goes back to 4000 before the result is
  // looked at, so cancelling restores it too.
  app.help_context = 4012;
  const BOOL ok = _FILESAVEASDLG(d.window, filter.c_str(), path, sizeof path, &app.open_filter, title, nullptr, 0);
  app.help_context = 4000;
  if (!ok) return false;
  // A failed write keeps the old title, path and file, and the chart changed.
  if (!write_document(d, path)) return false;
  // The old title and whether there was a path are noted before set_path and the new name
  // overwrite them; the message to linked documents needs both.
  char old_title[sizeof d.own.name];
  std::memcpy(old_title, d.own.name, sizeof old_title);
  const bool had_path = d.own.path[0] != 0;
  set_path(d, path);
  if (d.embedded) {
    d.changed = true;  // the embedded object keeps its name and still has to be updated
  } else {
    std::memset(d.own.name, 0, sizeof d.own.name);
    file_name_of(path, d.own.name, sizeof d.own.name);
    d.changed = false;
    set_window_text(d);
  }
  server_rename_document(d);
  // The message is the one after_change sends with a plain name. Here the text starts with a zero
  // byte, followed by the old title and the new path, each ended by a zero, so the empty first
  // text tells a renaming apart.
  if (!had_path) {
    // Documents linked to the untitled chart follow it to its file.
    std::string renamed(1, '\0');
    renamed += old_title;
    renamed += '\0';
    renamed += path;
    renamed += '\0';
    SendMessage(app.frame_window, FM_DOCSAVED, 1, reinterpret_cast<LPARAM>(renamed.data()));
  }
  InvalidateRect(d.window, nullptr, TRUE);
  return true;
}

// Yes saves to the file, or for an embedded chart updates the client instead. No returns true as
// well and clears the mark, so a second prompt for the same document asks nothing. After Cancel or
// a failed save the mark stays.
bool save_prompt(ChartDocument& d) {
  if (!d.changed) return true;
  ChartApp& app = chart_app();
  char format[80] = {}, text[160];
  LoadString(app.module_instance, d.embedded ? IDS_UPDATE_CLIENT : IDS_SAVE_CHANGES, format, sizeof format);
  std::snprintf(text, sizeof text, format, d.own.name);
  // The message box runs its own message loop, during which app.current may come to name another
  // window, so it is put back afterwards.
  ChartDocument* was = app.current;
  const int answer = MessageBox(d.window, text, app.caption, MB_YESNOCANCEL | MB_ICONQUESTION);
  app.current = was;
  if (answer == IDCANCEL) return false;
  if (answer == IDYES && !d.embedded && !save_document(d)) return false;
  if (answer == IDYES && d.embedded) server_document_saved(d);
  d.changed = false;
  return true;
}

}  // namespace kvchrt
