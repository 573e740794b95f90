// Loading module libraries and talking to them through `_sendApp`.
#pragma once

#include <w16/windows.h>

#include <string>

namespace frame {

// Loads module i: library, `_sendApp`, AM_INIT with a ModuleInit block. True when loaded.
bool load_module(int i);
// `_sendApp` of module i when it is loaded, else 0.
LPARAM call_module(int i, HINSTANCE instance, UINT message, WPARAM wParam, LPARAM lParam);
// call_module with instance 0 to every module with a window, in index order.
void broadcast(UINT message, WPARAM wParam, LPARAM lParam);
// AM_CREATEWINDOW; a new child is recorded as the module's window.
HWND create_module_window(int i, WPARAM wParam, int show);
// Loads the module when needed, then asks it for a new window.
HWND ensure_module_window(int i, WPARAM wParam, int show);
// AM_QUERYCLOSE to every loaded module; false at the first refusal.
bool query_close();
// The answer to a request 3024..4023 sent to the frame for module `target`.
LPARAM relay_request(UINT message, WPARAM target, LPARAM lParam);
// AM_TERMINATE and FreeLibrary for every loaded module, then an empty table.
void terminate_modules();

}  // namespace frame
