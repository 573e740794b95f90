// The database window: the module's one MDI child. It hands the module's menu, strips and
// palette to the frame while it is active and open, and is minimised, never destroyed,
// when the user closes it.
#include <module_protocol.h>

#include "module_state.h"
#include "window_procs.h"

LRESULT DBWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ModuleState& m = moduleState();
  switch (message) {
    case WM_MDIACTIVATE:
      if (wParam && m.started) {
        SendMessage(m.frame_window, FM_CHILDACTIVATED, m.module_index, LPARAM(window));
        setFrameItems(IsIconic(window) != 0);
      }
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) setFrameItems(true);
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_QUERYOPEN:
      setFrameItems(false);
      return TRUE;
    case WM_CLOSE:
      if (queryCloseDatabase()) ShowWindow(window, SW_MINIMIZE);
      return 0;
    case WM_COMMAND:
      return 0;  // the module's commands
    default:
      return DefMDIChildProc(window, message, wParam, lParam);
  }
}
