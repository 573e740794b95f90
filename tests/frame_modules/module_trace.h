// The trace the frame's test modules write and the tests read, with per-module settings.
#pragma once

#include <w16/wintypes.h>

#include <string>
#include <vector>

namespace frame_test {

struct TraceEntry {
  std::string module;   // "FRMTESTA"
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  HINSTANCE instance;
  std::string text;     // a copied text (AM_OPENFILE's path, ModuleInit's directories)
};

__attribute__((visibility("default"))) std::vector<TraceEntry>& trace();
// Adds to the trace (and to the file FRAME_TEST_TRACE_FILE names, when set).
__attribute__((visibility("default"))) void record(TraceEntry entry);
// Settings the modules read: refuse closing, answers to AM_HELPCONTEXT, ...
__attribute__((visibility("default"))) int setting(const std::string& module, const std::string& key, int fallback = 0);
__attribute__((visibility("default"))) void set_setting(const std::string& module, const std::string& key, int value);
// Windows the modules made (children, strips), by module.
__attribute__((visibility("default"))) std::vector<HWND>& children(const std::string& module);
__attribute__((visibility("default"))) HWND& strip(const std::string& module);
__attribute__((visibility("default"))) void reset();

}  // namespace frame_test
