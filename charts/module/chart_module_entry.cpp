// The chart module's entry point for the frame, its start and its end.
#include "chart_app.h"
#include "chart_module.h"
#include "chart_object.h"
#include "chart_resources.h"
#include "format_dialogs.h"
#include "chart_server.h"
#include "server_document_calls.h"

#include <create_qb_palette.h>
#include <kvutil.h>
#include <module_protocol.h>

#include <algorithm>
#include <cstring>

namespace kvchrt {

// Built on the first call and shared by the whole module, so LIBMAIN can already store the
// instance handle in it before start_module runs.
ChartApp& chart_app() {
  static ChartApp app;
  return app;
}

namespace {

// The module's nine palette buttons, in stored order; the palette sorts the table in
// place, so it is not constant.
QuickButtonEntry g_palette_table[] = {
    {15008, QB_SHOWN, CMD_NEW},    {15007, QB_SHOWN, CMD_OPEN},   {15003, QB_SHOWN, CMD_SAVE},
    {15005, QB_SHOWN, CMD_PRINT},  {15001, 0, CMD_COPY},          {15002, 0, CMD_PASTE},
    {15040, QB_SHOWN, CMD_LEGEND}, {15041, QB_SHOWN, CMD_GRID},   {15042, QB_SHOWN, CMD_SHADES},
    {0, 0, 0},
};

// An empty string counts as a failure too, because LoadString returns the number of characters
// copied.
bool load(UINT id, char* buffer, int size) {
  return LoadString(chart_app().module_instance, id, buffer, size) > 0;
}

// The reference context measures text in twips.
void map_to_twips(HDC dc) {
  // The mapping mode comes first because the extents only take effect in a scalable mode. At 300
  // dpi, 1440 logical units then cover 300 pixels, which is one inch.
  if (!dc) return;
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExt(dc, 1440, 1440);
  SetViewportExt(dc, GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY));
}

// Fills the shared state, registers the window class and starts the server. A failed step does not
// stop the later ones except RegisterClass, which is skipped; `ok` gathers the failures and
// decides the 1 or 0 returned. The resource calls need the module_instance that LIBMAIN stored.
LPARAM start_module(HINSTANCE frame_instance, ModuleInit* init) {
  if (!init) return 0;
  ChartApp& app = chart_app();
  ChartModule& m = chart_module();
  app.help_context = 4000;
  app.frame_window = init->frame_window;
  app.mdi_client = init->mdi_client;
  app.module_index = init->module_index;
  app.frame_instance = frame_instance;
  m.printer = init->printer_ic;
  m.format_dialog = run_object_dialog;
  map_to_twips(m.printer);
  HDC display = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  if (display) {
    m.dpi_x = GetDeviceCaps(display, LOGPIXELSX);
    m.dpi_y = GetDeviceCaps(display, LOGPIXELSY);
    DeleteDC(display);
  }
  // Twips per screen pixel: 96 dpi gives 15, 120 dpi gives 12. The inner max prevents a division
  // by zero, the outer one keeps the result at 1 or more above 1440 dpi.
  m.pixel_width = std::max(1, 1440 / std::max(1, m.dpi_x));
  m.pixel_height = std::max(1, 1440 / std::max(1, m.dpi_y));
  bool ok = load(IDS_CAPTION, app.caption, sizeof app.caption) &&
            load(IDS_CLASS, app.class_name, sizeof app.class_name) &&
            load(IDS_UNTITLED, app.untitled, sizeof app.untitled);
  app.menu = LoadMenu(app.module_instance, MAKEINTRESOURCE(IDM_CHART));
  app.accelerators = LoadAccelerators(app.module_instance, MAKEINTRESOURCE(IDA_CHART));
  ok = ok && app.menu && app.accelerators && init->window_popup && init->help_popup;
  // The frame's two popups become the last items of the chart menu. end_module finds them by that
  // position, so nothing may be appended after them.
  if (app.menu) {
    AppendMenu(app.menu, MF_POPUP, UINT(init->window_popup), init->window_text);
    AppendMenu(app.menu, MF_POPUP, UINT(init->help_popup), init->help_text);
  }
  WNDCLASS wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = CHARTWNDPROC;
  wc.hInstance = frame_instance;
  wc.hIcon = _ULOADICON(4000);
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = app.class_name;
  ok = ok && RegisterClass(&wc) != 0;
  // The palette does not count towards `ok`: the module starts without one, and the messages
  // passed on to it test the handle first.
  app.palette = createQBPalette(app.module_instance, app.caption, g_palette_table);
  // Registering the same name gives the same format number in every program, so the names must
  // stay as they are for data to be exchanged.
  app.chart_format = RegisterClipboardFormat("Kaveldor Chart");
  app.table_format = RegisterClipboardFormat("Kaveldor Table");
  ok = ok && app.chart_format && app.table_format;
  lstrcpyn(init->title, app.class_name, sizeof init->title);
  server_start();
  return ok ? 1 : 0;
}

// The Window and Help popups came from the frame, and DestroyMenu destroys every submenu still
// attached, so they are detached first. Clearing the handle makes a second call do nothing.
void end_module() {
  ChartApp& app = chart_app();
  if (!app.menu) return;
  const int count = GetMenuItemCount(app.menu);
  // The last item goes first, so the position of the one before it does not shift: with 8 items, 7
  // is removed and then 6.
  if (count > 0) RemoveMenu(app.menu, UINT(count - 1), MF_BYPOSITION);
  if (count > 1) RemoveMenu(app.menu, UINT(count - 2), MF_BYPOSITION);
  DestroyMenu(app.menu);
  app.menu = 0;
}

// The save prompt of every window in list order; the first Cancel refuses.
bool query_close() {
  // The loop runs over a copy of the list, so a change to the list while a prompt is open cannot
  // upset the iteration.
  for (ChartDocument* d : std::vector<ChartDocument*>(chart_app().documents))
    if (d && !save_prompt(*d)) return false;
  return true;
}

// Reuses the current window when it holds no chart and otherwise creates one. The result is 0 in
// every case, so the caller cannot tell from it whether the file was opened.
LPARAM open_file(const char* path) {
  ChartApp& app = chart_app();
  if (!path) return 0;
  // A path that does not fit its field reads as a file that is not a chart.
  app.started = true;
  ChartDocument* d = app.current && !app.current->own.block ? app.current : nullptr;
  if (!d) {
    HWND window = create_chart_window(app.mdi_client, 0);
    d = window ? document_of(window) : nullptr;
  }
  if (!d) return 0;
  open_chart_into(*d, path);
  set_window_text(*d);
  if (!d->own.block) set_command_state(*d);
  server_register_document(*d);
  SendMessage(app.frame_window, FM_LEAVEEMBEDDING, 0, 0);
  return 0;
}

// A spreadsheet was saved: the name it was saved under, or the rename form {0, old
// name, 0, new path}. Links to it refresh when their window next gets the focus; a rename
// moves them only when the new path and name fit their fields.
LPARAM document_saved(WPARAM module, LPARAM lParam) {
  if (module != SHEET_MODULE_INDEX || !lParam) return 0;
  // In the rename form the bytes 0, SALES, 0, C:\WORK\COSTS, 0 give the name SALES and the path
  // C:\WORK\COSTS. Without the leading 0 the text itself is the name.
  const char* text = reinterpret_cast<const char*>(lParam);
  const bool rename = text[0] == 0;
  const char* name = rename ? text + 1 : text;
  const char* path = rename ? name + std::strlen(name) + 1 : nullptr;
  const char* file = nullptr;
  if (rename) {
    // The file name starts after the last backslash or colon: C:\WORK\COSTS and C:COSTS both give
    // COSTS, and a path with neither is taken whole.
    const char* cut = std::max(std::strrchr(path, '\\'), std::strrchr(path, ':'));
    file = cut ? cut + 1 : path;
  }
  // Both lengths are tested before either field is written, so path and name change together or
  // not at all. The strict comparison leaves room for the closing zero.
  const bool fits = !rename || (std::strlen(path) < sizeof(ChartReference::path) && std::strlen(file) < sizeof(ChartReference::name));
  for (ChartDocument* d : chart_app().documents) {
    if (!d || d->link.update_mode != 1 || lstrcmpi(d->link.name, name) != 0) continue;
    if (rename && fits) {
      std::strcpy(d->link.path, path);
      std::strcpy(d->link.name, file);
    }
    // Set even when the new path did not fit; the link then keeps its old path and name.
    d->refresh_pending = true;
  }
  return 0;
}

LPARAM draw_chart(WPARAM block, LPARAM lParam) {
  return LOWORD(chartObjectProc(static_cast<HGLOBAL>(block), WM_PAINT, static_cast<WPARAM>(LOWORD(lParam)), 0));
}

// Clears the busy flag when the call that set it returns.
struct BusyScope {
  // True only for the scope that found the flag clear, so a nested scope leaves it set for the
  // outer one.
  bool owner;
  BusyScope() : owner(!chart_app().busy) { chart_app().busy = true; }
  ~BusyScope() {
    if (owner) chart_app().busy = false;
  }
};

// The first test is a range, so it relies on the numeric order of the CR_ constants: a request
// numbered between CR_REFRESH and CR_SAVE sets the flag as well.
bool sets_busy(UINT message) {
  return (message >= CR_REFRESH && message <= CR_SAVE) || message == CR_FORMATNAME || message == CR_FREE ||
         message == CR_PACK || message == CR_UNPACK || message == CR_SHOWCHART;
}

}  // namespace

}  // namespace kvchrt

using namespace kvchrt;

extern "C" int LIBMAIN(HINSTANCE instance, WORD, WORD, LPSTR) {
  chart_app().module_instance = instance;
  return 1;
}

// Tells the chart object handler to bind the chart module again when it next needs it.
extern "C" int WEP(int) {
  // GetModuleHandle finds the handler only if it is already loaded and does not load it, so there
  // is nothing to tell when it is absent.
  end_drawing_start();
  const HMODULE handler = GetModuleHandle("KVCTHD");
  if (handler) {
    using Reload = void (*)(void);
    if (const FARPROC entry = GetProcAddress(handler, "RELOADCHART")) reinterpret_cast<Reload>(entry)();
  }
  return 1;
}

// Dispatches the frame's messages. While the busy flag is set nothing is carried out: a close
// query gets 0, which refuses the close, and other messages get 1.
extern "C" W16EXPORT LPARAM _SENDAPP(HINSTANCE instance, UINT message, WPARAM wParam, LPARAM lParam) {
  ChartApp& app = chart_app();
  // A request that arrives while another is carried out is not carried out.
  if (app.busy) return message == AM_QUERYCLOSE ? 0 : 1;
  switch (message) {
    case AM_CREATEWINDOW: {
      app.started = wParam != 0;
      HWND window = create_chart_window(HWND(LOWORD(lParam)), HIWORD(lParam));
      if (window) SendMessage(app.frame_window, FM_LEAVEEMBEDDING, 0, 0);
      return LPARAM(WORD(window));
    }
    case AM_INIT:
      return start_module(instance, reinterpret_cast<ModuleInit*>(lParam));
    case AM_TERMINATE:
      end_module();
      return 0;
    case AM_QUERYCLOSE:
      return query_close() ? 1 : 0;
    case AM_PRINTERCHANGE:
      // The new context has to be mapped to twips before after_change deals with the current
      // chart, because text is measured on it.
      chart_module().printer = HDC(wParam);
      map_to_twips(chart_module().printer);
      if (app.current && app.current->own.block) after_change(*app.current);
      return 0;
    case AM_SAVEWINDOWS:
      if (lParam && app.current)
        reinterpret_cast<EnumWindowsCallbackProc>(lParam)(WORD(wParam), app.current->window, 0);
      return 0;
    case AM_STARTED:
      app.started = wParam != 0;
      return 0;
    case AM_STRIPRELEASED:
      app.strip = 0;
      return 0;
    case AM_HELPCONTEXT:
      // Values 4 and 5 ask for the context of the moment, which a dialog sets while it is open:
      // 4014 during Print Chart, for example.
      return wParam == 1 ? 4003 : wParam == 2 ? 4002 : (wParam == 4 || wParam == 5) ? LPARAM(app.help_context) : 4000;
    case AM_OPENFILE:
      return open_file(reinterpret_cast<const char*>(lParam));
    case FM_DRAWCHART:
      return draw_chart(wParam, lParam);
    case AM_REVOKESERVER:
      return server_revoke();
    case FM_DOCSAVED:
      return document_saved(wParam, lParam);
    case AM_PALETTEREFRESH:
    case AM_FRAMESIZED:
      if (app.palette) SendMessage(app.palette, message, wParam, lParam);
      return 0;
    default:
      if (message >= CR_REFRESH && message <= CR_SHOWCHART) {
        const bool busy = sets_busy(message);
        if (!busy) return chart_request(message, lParam);
        // The scope ends after chart_request has produced its result, so the flag covers the whole
        // request and is cleared on return.
        BusyScope scope;
        return chart_request(message, lParam);
      }
      return 0;
  }
}
