// The frame window: an MDI frame with a control strip at the top, a status strip at the
// bottom and the MDI client between them.
#include <module_protocol.h>
#include <w16/windows.h>

#include <cstring>

#include "frame_ids.h"
#include "frame_services.h"
#include "frame_state.h"
#include "module_calls.h"
#include "util_bindings.h"

namespace frame {
namespace {

constexpr char kStripClass[] = "buttonStrip";
// Used for the default strips while the strip class of the utility library is not there.
constexpr char kPlainStripClass[] = "frameStrip";

// Tries the button strip class first and falls back to a plain window that only paints its
// background. on_create() calls this twice, so GetClassInfo guards against registering the
// fallback class a second time. The strip starts zero by zero and gets its size from later layout.
HWND create_default_strip(HWND frame) {
  FrameState& f = state();
  HWND strip = CreateWindow(kStripClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame, 0,
                            f.instance, nullptr);
  if (strip) return strip;
  WNDCLASS wc{};
  if (!GetClassInfo(f.instance, kPlainStripClass, &wc)) {
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = f.instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    // A system colour index plus one stands for a class brush, so that colour index 0 is not
    // mistaken for no brush.
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kPlainStripClass;
    RegisterClass(&wc);
  }
  return CreateWindow(kPlainStripClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame, 0,
                      f.instance, nullptr);
}

// Shrinks the strip to nothing instead of hiding it, so a later SetWindowPos with a real size is
// enough to show it again. Redrawing is off during the change to avoid flicker.
void hide_window(HWND w) {
  if (!w) return;
  SendMessage(w, WM_SETREDRAW, FALSE, 0);
  SetWindowPos(w, 0, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  SendMessage(w, WM_SETREDRAW, TRUE, 0);
}

int client_width() {
  RECT rc;
  GetClientRect(state().frame_window, &rc);
  return rc.right - rc.left;
}
int client_height() {
  RECT rc;
  GetClientRect(state().frame_window, &rc);
  return rc.bottom - rc.top;
}

// The code travels in the high word of lParam beside a zero window handle, where a 16-bit
// WM_COMMAND carries a control's notification code.
void close_dropdowns(WORD code) {
  FrameState& f = state();
  if (f.control_strip) SendMessage(f.control_strip, WM_COMMAND, 0, MAKELPARAM(0, code));
}

LRESULT on_create(HWND hwnd) {
  FrameState& f = state();
  // CreateWindow has not returned yet, so the handle is stored here for code that reaches the
  // frame window through state().
  f.frame_window = hwnd;
  make_help_file_name();
  install_help_hook();
  char tutorial[80];
  bool has_tutorial = util::get_profile_string("Tutorial", "Name", "", tutorial, sizeof tutorial) > 0;
  EnableMenuItem(f.help_popup, CMD_TUTORIAL, has_tutorial ? MF_ENABLED : MF_GRAYED);

  CLIENTCREATESTRUCT ccs{f.window_popup, MDI_FIRST_CHILD};
  f.mdi_client = CreateWindow("mdiclient", nullptr,
                              WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL,
                              0, 0, 0, 0, hwnd, 0, f.instance, &ccs);
  // Answering -1 to WM_CREATE makes the creation of the frame window fail.
  if (!f.mdi_client) return -1;
  util::set_mdi_client_window(f.mdi_client);
  f.default_control_strip = create_default_strip(hwnd);
  // Unlike control_strip, status_strip is not set here. A first on_set_status_strip() that asks
  // for the default strip therefore passes its equality test and gives the strip its place.
  f.default_status_strip = create_default_strip(hwnd);
  f.control_strip = f.default_control_strip;
  f.control_strip_owner = -1;
  util::get_sys_intl_settings();
  util::load_internal_formats();
  return 0;
}

void on_paint(HWND hwnd) {
  FrameState& f = state();
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT top{0, int16_t(f.control_strip_height), rc.right, int16_t(f.control_strip_height + f.border_height)};
  // With strips of 30 and 20, a border of 1 and a client height of 400, the lines cover rows 30
  // and 379. These are the gaps layout_frame() leaves around the MDI client, so the two
  // calculations must change together.
  int y = rc.bottom - f.status_strip_height - f.border_height;
  RECT bottom{0, int16_t(y), rc.right, int16_t(y + f.border_height)};
  FillRect(dc, &top, black);
  FillRect(dc, &bottom, black);
  EndPaint(hwnd, &ps);
}

void on_child_activated(int module, HWND child) {
  FrameState& f = state();
  // The broadcast goes out before the state changes: the low word carries the new child, the high
  // word the old one, and active_child still names the old one meanwhile. A repeated report of the
  // same child sends nothing but still updates the module.
  if (child != f.active_child) broadcast(AM_ACTIVECHANGED, 0, MAKELPARAM(child, f.active_child));
  f.active_module = f.modules.valid(module) ? module : -1;
  f.active_child = child;
  util::set_mdi_child_window(child);
}

// Swaps the strip at the top; a null strip brings back the default one. The old strip is shrunk
// first, then its owner is asked about it, and only then is the new one recorded, sized and
// painted.
void on_set_control_strip(HWND strip, int owner) {
  FrameState& f = state();
  hide_window(f.control_strip);
  HWND wanted = strip ? strip : f.default_control_strip;
  // Only a replaced strip with an owning module gets here; setting the same strip again must not
  // destroy it. An answer of 0 in the low word leaves the destruction to the frame, any other
  // answer keeps the window alive.
  if (f.control_strip_owner != -1 && f.control_strip != wanted) {
    HWND old = f.control_strip;
    if (LOWORD(call_module(f.control_strip_owner, f.instance, AM_STRIPRELEASED, 0, 0)) == 0)
      DestroyWindow(old);
  }
  if (!strip) {
    f.control_strip = f.default_control_strip;
    f.control_strip_owner = -1;
  } else {
    f.control_strip = strip;
    // An invalid owner is stored as -1, as for the default strip, so a later swap neither asks a
    // module about this strip nor destroys it.
    f.control_strip_owner = f.modules.valid(owner) ? owner : -1;
  }
  SetWindowPos(f.control_strip, 0, 0, 0, client_width(), f.control_strip_height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(f.control_strip, nullptr, TRUE);
  UpdateWindow(f.control_strip);
  SetFocus(f.control_strip);
  // The child the MDI client has made active, which may be a stub icon the modules never
  // report: focusing the child reported last would activate that one again while the
  // client is activating another.
  HWND active = f.mdi_client ? static_cast<HWND>(LOWORD(SendMessage(f.mdi_client, WM_MDIGETACTIVE, 0, 0))) : 0;
  if (!active) active = f.active_child;
  if (active) SetFocus(active);
  util::set_control_strip_window(f.control_strip);
}

// A null strip means the default one. The strip that is replaced is only shrunk, not destroyed,
// and no module is told.
void on_set_status_strip(HWND strip) {
  FrameState& f = state();
  HWND wanted = strip ? strip : f.default_status_strip;
  if (wanted == f.status_strip) return;
  hide_window(f.status_strip);
  f.status_strip = wanted;
  SetWindowPos(wanted, 0, 0, client_height() - f.status_strip_height, client_width(),
               f.status_strip_height, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(wanted, nullptr, TRUE);
  UpdateWindow(wanted);
}

void on_set_menu(HWND child, LPARAM lParam) {
  FrameState& f = state();
  // A child that is no longer active may not change the menu bar; a zero child skips this test. A
  // zero lParam below selects the frame's own menu.
  if (child && child != f.active_child) return;
  HMENU menu = lParam ? static_cast<HMENU>(LOWORD(lParam)) : f.frame_menu;
  if (menu == f.present_menu) return;
  // The window popup goes along so that the MDI client keeps its list of children there.
  // WM_MDISETMENU does not redraw the bar, hence DrawMenuBar.
  SendMessage(f.mdi_client, WM_MDISETMENU, 0, MAKELPARAM(menu, f.window_popup));
  f.present_menu = menu;
  DrawMenuBar(f.frame_window);
  // A menu bar of another height changes the client area without a WM_SIZE reaching us,
  // so the MDI client and the strips are placed again from the client area as it is now.
  RECT rc;
  GetClientRect(f.frame_window, &rc);
  layout_frame(rc.right, rc.bottom);
}

void on_init_menu_popup(WPARAM menu, LPARAM lParam) {
  FrameState& f = state();
  close_dropdowns(0);
  LRESULT r = SendMessage(f.mdi_client, WM_MDIGETACTIVE, 0, 0);
  HWND child = static_cast<HWND>(LOWORD(r));
  bool maximised = HIWORD(r) != 0;
  if (!child) return;
  if (!IsIconic(child)) {
    WORD index = LOWORD(lParam);
    // A maximised child puts its system menu at position 0 of the bar, which moves the other
    // popups up by one. Position 3 is thus reported to the child as 2, the position it has in the
    // child's own menu.
    if (maximised && index > 0) --index;
    SendMessage(child, WM_INITMENUPOPUP, menu, MAKELPARAM(index, HIWORD(lParam)));
  } else if (LOWORD(lParam) == 1) {
    EnableMenuItem(static_cast<HMENU>(menu), CMD_PALETTE, MF_GRAYED);
  }
}

// Ends the frame or leaves it running for its OLE servers. A user's close asks query_close()
// first, while one with server_close_requested set skips the question. The answer is 0 on each
// path, so only DestroyWindow tells that the frame has ended.
LRESULT on_close() {
  FrameState& f = state();
  bool kept = f.embedding;
  // Raised while query_close() runs and put back if the close is refused or comes during start-up.
  // On the path that destroys the window it stays true.
  f.embedding = true;
  if (!f.server_close_requested) {
    if (f.starting || !query_close()) {
      f.embedding = kept;
      return 0;
    }
    revoke_servers();
    f.user_closed = true;
  }
  // On Windows 3.0 a close requested by the servers alone does not end the frame. user_closed
  // stays set after an accepted user close, so a later server request can pass this test there
  // too, without revoking again.
  if ((!f.windows30() || f.user_closed) && f.server_bits == 0) {
    // The servers no container uses any more still make their classes known: they are
    // revoked before the window goes, so no container reaches a frame that is ending.
    if (!f.user_closed) revoke_servers();
    // DestroyWindow also destroys the menu attached to the window, so the frame's own menu is put
    // back first; otherwise a module's menu would go with it.
    SendMessage(f.mdi_client, WM_MDISETMENU, 0, MAKELPARAM(f.frame_menu, f.window_popup));
    f.present_menu = f.frame_menu;
    // Must precede DestroyWindow, because the help viewer is told to quit with the frame window as
    // its owner.
    end_help();
    DestroyWindow(f.frame_window);
    return 0;
  }
  f.server_close_requested = false;
  f.embedding = kept;
  // The frame lives on for its servers. With neither document open it is hidden and counts as
  // embedded; with one open it stays as it was.
  if (!f.sheet_document_open && !f.chart_document_open) {
    ShowWindow(f.frame_window, SW_HIDE);
    f.embedding = true;
  }
  return 0;
}

void on_wininichange(WPARAM wParam, LPARAM lParam) {
  const char* section = reinterpret_cast<const char*>(lParam);
  const char* heading = util::ini_heading();
  // A null section means that anything may have changed, so the settings are read again then too.
  // The modules get the message whatever the section.
  if (!section || (heading && lstrcmpi(section, heading) == 0)) {
    util::get_sys_intl_settings();
    util::load_internal_formats();
  }
  broadcast(WM_WININICHANGE, wParam, lParam);
}

void relay_to_windows(UINT msg, WPARAM wParam, LPARAM lParam) {
  FrameState& f = state();
  for (int i = 0; i < f.modules.count(); ++i)
    if (f.modules.entries[i].has_window) call_module(i, f.instance, msg, wParam, lParam);
}

void on_drop_stub(WPARAM index) {
  FrameState& f = state();
  ModuleEntry* m = f.modules.at(index);
  if (!m) return;
  // Set even when no stub is found below, because relay_to_windows() and the help code reach only
  // modules with this flag.
  m->has_window = true;
  // Only the module's own stub is destroyed; its real window stays.
  char cls[16];
  if (m->window && GetClassName(m->window, cls, sizeof cls) && m->stub_class == cls) {
    // Posted, so the stub goes after the current message is done; the handle is cleared at once so
    // that nobody uses it in between.
    PostMessage(f.mdi_client, WM_MDIDESTROY, m->window, 0);
    m->window = 0;
  }
}

}  // namespace

// Takes the size of the client area. With h 400, strips of 30 and 20 and a border of 1, the MDI
// client starts at 31 and is 348 high, ending at 379; the status strip starts at 380. With h 40
// the height would be -12 and is taken as 0.
void layout_frame(int w, int h) {
  FrameState& f = state();
  int y = f.control_strip_height + f.border_height;
  int ch = h - 2 * f.border_height - f.control_strip_height - f.status_strip_height;
  if (f.mdi_client) MoveWindow(f.mdi_client, 0, y, w, ch < 0 ? 0 : ch, TRUE);
  if (f.control_strip) MoveWindow(f.control_strip, 0, 0, w, f.control_strip_height, TRUE);
  if (f.status_strip)
    MoveWindow(f.status_strip, 0, h - f.status_strip_height, w, f.status_strip_height, TRUE);
}

bool register_frame_class(HINSTANCE instance) {
  FrameState& f = state();
  WNDCLASS wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ZELFRAMEWNDPROC;
  wc.hInstance = instance;
  wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(IDI_FRAME));
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = f.class_name.c_str();
  if (!wc.hIcon || !wc.hCursor) return false;
  return RegisterClass(&wc) != 0;
}

LRESULT ZELFRAMEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  FrameState& f = state();
  switch (msg) {
    case WM_CREATE:
      return on_create(hwnd);
    case WM_SIZE:
      // WM_SIZE must not reach DefFrameProc, which would stretch the MDI client over the whole
      // client area and cover the strips.
      layout_frame(LOWORD(lParam), HIWORD(lParam));
      if (wParam == SIZE_MINIMIZED) {
        if (f.active_child) SetFocus(f.active_child);
      } else {
        broadcast(AM_FRAMESIZED, 0, 0);
      }
      return 0;
    case WM_PAINT:
      on_paint(hwnd);
      return 0;
    case WM_MOVE:
    case WM_QUERYOPEN:
      // The message still goes on to DefFrameProc, whose answer to WM_QUERYOPEN lets the icon
      // open.
      if (f.control_strip != f.default_control_strip) close_dropdowns(STRIP_CLOSEDROPDOWNS);
      break;
    case WM_COMMAND:
      // Commands not taken here must reach DefFrameProc, which handles the MDI window list from
      // MDI_FIRST_CHILD upwards.
      if (frame_command(hwnd, wParam, lParam)) return 0;
      break;
    case WM_SYSCOMMAND:
      if (wParam >= CMD_LAUNCH_MACRO && wParam <= CMD_TUTORIAL) {
        // Maps the offset from CMD_LAUNCH_MACRO to the digit of the "appN" key: offset 1 starts
        // app2 and offset 2 app1. The table needs an entry for each id up to CMD_TUTORIAL.
        static constexpr int kItem[] = {0, 2, 1, 3, 4, 5};
        // The system uses the low four bits of a WM_SYSCOMMAND id itself, so they are masked off
        // before the comparison below.
        launch_item(kItem[wParam - CMD_LAUNCH_MACRO]);
      } else if ((wParam & 0xFFF0) == SC_MINIMIZE) {
        close_dropdowns(0);
      }
      break;
    case WM_INITMENUPOPUP:
      on_init_menu_popup(wParam, lParam);
      return 0;
    case WM_DROPFILES:
      drop_files(static_cast<HANDLE>(wParam));
      return 0;
    case WM_CLOSE:
      return on_close();
    case WM_QUERYENDSESSION:
      return query_close();
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_WININICHANGE:
      on_wininichange(wParam, lParam);
      return 0;
    case WM_DEVMODECHANGE:
      // The cache is cleared while the old printer context still exists, then the context is
      // deleted and a new one fetched. The modules are told last, so they receive the new handle.
      util::clear_printer_font_cache(f.printer_ic);
      if (f.printer_ic) DeleteDC(f.printer_ic);
      f.printer_ic = util::get_printer_ic();
      broadcast(AM_PRINTERCHANGE, f.printer_ic, 0);
      return 0;
    case WM_FONTCHANGE:
      util::clear_screen_font_cache();
      broadcast(AM_FONTCHANGE, 0, 0);
      return 0;

    case FM_CHILDACTIVATED:
      on_child_activated(wParam, static_cast<HWND>(LOWORD(lParam)));
      return 0;
    case FM_SETCONTROLSTRIP:
      // The cast keeps the sign, so an owner of 0xFFFF arrives as -1, no module.
      on_set_control_strip(static_cast<HWND>(wParam), static_cast<int16_t>(HIWORD(lParam)));
      return 0;
    case FM_SETSTATUSSTRIP:
      on_set_status_strip(static_cast<HWND>(wParam));
      return 0;
    case FM_SETACCEL: {
      HWND child = static_cast<HWND>(LOWORD(lParam));
      // Tables from a child that is not active are ignored; a zero wParam goes back to the frame's
      // own table.
      if (child == 0 || child == f.active_child)
        f.current_accel = wParam ? static_cast<HACCEL>(wParam) : f.frame_accel;
      return 0;
    }
    case FM_SETMENU:
      on_set_menu(static_cast<HWND>(wParam), lParam);
      return 0;
    case FM_SETPALETTE:
      util::switch_palette(static_cast<HWND>(wParam));
      return 0;
    case FM_HELP:
      help_message(wParam, lParam);
      return 0;
    case FM_DOCSAVED:
    case FM_FILEINUSE:
      relay_to_windows(msg, wParam, lParam);
      return 0;
    case FM_DROPSTUB:
      on_drop_stub(wParam);
      return 0;
    case FM_LEAVEEMBEDDING:
      f.embedding = false;
      return 0;
    case FM_SERVERSTATE:
      server_state(wParam);
      return 0;
    case FM_ACTIVATE:
      activate_from_second_start(reinterpret_cast<const char*>(lParam));
      return 0;
    case FM_DRAWCHART:
      call_module(MODULE_CHART, f.instance, msg, wParam, lParam);
      return 0;
    case FM_DRAWSHEET:
      call_module(MODULE_SHEET, f.instance, msg, wParam, lParam);
      return 0;
    default:
      if (msg >= FM_REQUEST_FIRST && msg <= FM_REQUEST_LAST) return relay_request(msg, wParam, lParam);
      break;
  }
  // Messages sent before on_create() has made the MDI client, such as WM_NCCREATE, pass here with
  // a null client.
  return DefFrameProc(hwnd, f.mdi_client, msg, wParam, lParam);
}

}  // namespace frame
