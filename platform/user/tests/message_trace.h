// Test windows that record the messages they get, by name.
#pragma once

#include <w16/windows.h>

#include <string>
#include <vector>

namespace trace {

struct Entry {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// Every message any traced window got since the last clear().
std::vector<Entry>& log();
void clear();
// The names of the logged messages for one window (all windows with 0), leaving out
// those not in `only` when it is given.
std::vector<std::string> names(HWND hwnd = 0, const std::vector<std::string>& only = {});
std::string name(UINT msg);

// The class "Traced": records and then answers with DefWindowProc. `hook` may answer
// first (return true and set *result).
using Hook = bool (*)(HWND, UINT, WPARAM, LPARAM, LRESULT* result);
void set_hook(Hook hook);
const char* traced_class();      // CS_DBLCLKS, white background, arrow cursor
const char* plain_class();       // no CS_DBLCLKS
HWND make_top(const char* title, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE,
              int x = 50, int y = 50, int cx = 300, int cy = 200);
HWND make_child(HWND parent, int id, int x, int y, int cx, int cy,
                DWORD style = WS_CHILD | WS_VISIBLE, const char* cls = nullptr);

// Starts the headless screen at 640x480 and destroys every window left by a test.
void start_screen();
void destroy_all();

}  // namespace trace
