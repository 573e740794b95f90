// Stub windows: the icons of modules that have no window yet. Restoring one loads its
// module and opens the module's window in its place.
#include <module_protocol.h>
#include <w16/windows.h>

#include "frame_ids.h"
#include "frame_services.h"
#include "frame_state.h"
#include "module_calls.h"
#include "util_bindings.h"

namespace frame {
namespace {

// Finds the module by the handle recorded in its entry; once open_from_stub has cleared that
// handle, the stub is no longer found.
int module_of_stub(HWND stub) {
  FrameState& f = state();
  for (int i = 0; i < f.modules.count(); ++i)
    if (f.modules.entries[i].window == stub) return i;
  return -1;
}

// Serves WM_QUERYOPEN and answers FALSE on every path, so the icon itself is never restored: the
// module's own window takes its place, or an error box appears.
LRESULT open_from_stub(HWND stub) {
  FrameState& f = state();
  int module = module_of_stub(stub);
  if (module < 0) return FALSE;
  util::set_wait_cursor(f.frame_window);
  LRESULT active = SendMessage(f.mdi_client, WM_MDIGETACTIVE, 0, 0);
  // The high word of the WM_MDIGETACTIVE answer is nonzero when the active child is maximized; the
  // new window is then asked for with show value 2.
  int show = HIWORD(active) ? 2 : 0;
  // The stub goes whatever happens: its module is no longer recorded with it.
  f.modules.entries[module].window = 0;
  if (HWND w = ensure_module_window(module, 1, show)) {
    SetFocus(w);
  } else {
    std::string title = f.modules.entries[module].title;
    message_box(0, IDS_MODULE_ERROR, title.c_str(), MB_OK | MB_ICONEXCLAMATION);
  }
  // Posted, not sent: the stub is still inside its own WM_QUERYOPEN and must not be destroyed
  // before that returns.
  PostMessage(f.mdi_client, WM_MDIDESTROY, stub, 0);
  util::restore_cursor(f.frame_window);
  return FALSE;
}

LRESULT MDISTUBWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  FrameState& f = state();
  switch (msg) {
    // Answered here because the default handling would destroy the stub.
    case WM_CLOSE:
      return 0;
    case WM_MDIACTIVATE:
      // A nonzero wParam means this stub is being activated. The menu and accelerator updates are
      // posted and so run later, while the strips and palette are updated before the call returns.
      if (wParam && !f.starting) {
        PostMessage(f.frame_window, FM_SETMENU, 0, 0);
        PostMessage(f.frame_window, FM_SETACCEL, 0, 0);
        SendMessage(f.frame_window, FM_SETCONTROLSTRIP, 0, 0);
        SendMessage(f.frame_window, FM_SETSTATUSSTRIP, 0, 0);
        SendMessage(f.frame_window, FM_SETPALETTE, 0, 0);
      }
      break;
    case WM_QUERYOPEN:
      // Refusing the restore during start-up keeps stubs as icons until the frame is ready.
      if (f.starting) return FALSE;
      return open_from_stub(hwnd);
    default:
      break;
  }
  return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Each module gets its own class because a minimized window shows its class icon. The classes must
// exist before create_stub names them, and the first icon or class that fails ends the
// registration.
bool register_stub_classes() {
  FrameState& f = state();
  for (ModuleEntry& m : f.modules.entries) {
    WNDCLASS wc{};
    wc.lpfnWndProc = MDISTUBWNDPROC;
    wc.hInstance = f.instance;
    wc.hIcon = util::load_icon(m.icon);
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = m.stub_class.c_str();
    if (!wc.hIcon) return false;
    if (!RegisterClass(&wc)) return false;
  }
  return true;
}

// Creates the module's icon in the MDI client and records its handle, which module_of_stub later
// searches for. `has_window` stays false, because the module has no window of its own yet.
HWND create_stub(int module) {
  FrameState& f = state();
  ModuleEntry* m = f.modules.at(module);
  if (!m) return 0;
  MDICREATESTRUCT mcs{};
  mcs.szClass = m->stub_class.c_str();
  mcs.szTitle = m->title.c_str();
  mcs.hOwner = f.instance;
  mcs.x = mcs.y = mcs.cx = mcs.cy = static_cast<int16_t>(CW_USEDEFAULT);
  mcs.style = WS_MINIMIZE;
  HWND stub = static_cast<HWND>(
      LOWORD(SendMessage(f.mdi_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs))));
  if (stub) m->window = stub;
  return stub;
}

}  // namespace frame
