// Calls into the modules: single calls, broadcasts, windows, the close query, requests.
#include "module_calls.h"

#include <module_protocol.h>

#include "frame_state.h"
#include "util_bindings.h"

namespace frame {

// An index outside the table, an unloaded module and a missing entry point all answer 0, the same
// as a module that answers 0 itself. Callers that give 0 a meaning must allow for that:
// query_close would take it as a refusal, so it skips unloaded modules first.
LPARAM call_module(int i, HINSTANCE instance, UINT message, WPARAM wParam, LPARAM lParam) {
  ModuleEntry* m = state().modules.at(i);
  if (!m || !m->loaded || !m->send_app) return 0;
  return m->send_app(instance, message, wParam, lParam);
}

void broadcast(UINT message, WPARAM wParam, LPARAM lParam) {
  FrameState& f = state();
  // A module shown only by its stub icon has `window` set but `has_window` false, so it is passed
  // over.
  for (int i = 0; i < f.modules.count(); ++i)
    if (f.modules.entries[i].has_window) call_module(i, 0, message, wParam, lParam);
}

HWND create_module_window(int i, WPARAM wParam, int show) {
  FrameState& f = state();
  LPARAM r = call_module(i, f.instance, AM_CREATEWINDOW, wParam, MAKELPARAM(f.mdi_client, show));
  HWND child = static_cast<HWND>(LOWORD(r));
  if (child) {
    ModuleEntry& m = f.modules.entries[i];
    // This overwrites the stub's handle if one was still recorded; `has_window` then opens the
    // module to broadcast.
    m.window = child;
    m.has_window = true;
  }
  return child;
}

HWND ensure_module_window(int i, WPARAM wParam, int show) {
  ModuleEntry* m = state().modules.at(i);
  if (!m) return 0;
  if (!m->loaded && !load_module(i)) return 0;
  return create_module_window(i, wParam, show);
}

bool query_close() {
  FrameState& f = state();
  for (int i = 0; i < f.modules.count(); ++i) {
    if (!f.modules.entries[i].loaded) continue;
    if (LOWORD(call_module(i, 0, AM_QUERYCLOSE, 0, 0)) == 0) return false;
  }
  return true;
}

LPARAM relay_request(UINT message, WPARAM target, LPARAM lParam) {
  FrameState& f = state();
  ModuleEntry* m = f.modules.at(target);
  if (!m) return 0;  // a target beyond the table gets 0
  if (!m->loaded) {
    util::set_wait_cursor(f.frame_window);
    bool ok = load_module(target);
    // The cursor is restored before the result is tested, so a failed load does not leave the wait
    // cursor behind.
    util::restore_cursor(f.frame_window);
    if (!ok) return 0;
  }
  return call_module(target, f.instance, message, 0, lParam);
}

}  // namespace frame
