// The wait cursor: one window at a time shows it, and nested pairs of calls for the same
// window undo at the first restore.
#include "core/library_state.h"

#include <kvutil.h>
#include <w16/windows.h>

namespace {

struct WaitCursor {
  HWND owner = 0;
  HCURSOR class_cursor = 0;  // the owner's class cursor it replaced
  HCURSOR replaced = 0;      // the cursor shown before
};
WaitCursor g_wait;

}  // namespace

void _SETWAITCURSOR(HWND window) {
  const HCURSOR wait = kvutil::g_library.wait_cursor;
  if (g_wait.owner || !window) return;
  const HCURSOR class_cursor = static_cast<HCURSOR>(GetClassWord(window, GCW_HCURSOR));
  if (class_cursor == wait) return;
  g_wait.class_cursor = class_cursor;
  SetClassWord(window, GCW_HCURSOR, wait);
  SetCapture(window);
  g_wait.replaced = SetCursor(wait);
  g_wait.owner = window;
}

void _RESTORECURSOR(HWND window) {
  if (!window || window != g_wait.owner) return;
  SetClassWord(window, GCW_HCURSOR, g_wait.class_cursor);
  ReleaseCapture();
  SetCursor(g_wait.replaced);
  g_wait = WaitCursor{};
}
