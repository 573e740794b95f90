// The panes of the database window that have no file of their own yet (the form design
// window, the report designer and the record entry have theirs). Until their content
// exists they behave as plain windows.
#include <w16/windows.h>

#include "window_procs.h"

LRESULT VIEWWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}
