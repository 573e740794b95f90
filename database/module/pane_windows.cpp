// The panes of the database window (the form design window has a file of its own). Until
// their content exists they behave as plain windows.
#include <w16/windows.h>

#include "window_procs.h"

LRESULT REPORTWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

LRESULT BOGUSWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

LRESULT VIEWWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}
