/*
 * Holds the trace, the settings and the window handles of the test modules in function-local
 * statics, so each container is built on first use, whoever asks first. Callers get references
 * into them, and reset() empties all four.
 */
#include "module_trace.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace frame_test {
namespace {
std::map<std::string, int>& settings() {
  static std::map<std::string, int> s;
  return s;
}
std::map<std::string, std::vector<HWND>>& all_children() {
  static std::map<std::string, std::vector<HWND>> c;
  return c;
}
std::map<std::string, HWND>& strips() {
  static std::map<std::string, HWND> s;
  return s;
}
}  // namespace

std::vector<TraceEntry>& trace() {
  static std::vector<TraceEntry> t;
  return t;
}

void record(TraceEntry entry) {
  // A module in a program of its own (not a test) writes its traffic to this file.
  if (const char* file = std::getenv("FRAME_TEST_TRACE_FILE")) {
    // Opened for append and closed again for each entry, so the lines of earlier entries stay;
    // wParam, lParam and instance are not written.
    if (FILE* out = std::fopen(file, "a")) {
      std::fprintf(out, "%s:%u %s\n", entry.module.c_str(), unsigned(entry.message), entry.text.c_str());
      std::fclose(out);
    }
  }
  trace().push_back(std::move(entry));
}
int setting(const std::string& module, const std::string& key, int fallback) {
  auto it = settings().find(module + "." + key);
  return it == settings().end() ? fallback : it->second;
}
void set_setting(const std::string& module, const std::string& key, int value) {
  settings()[module + "." + key] = value;
}
std::vector<HWND>& children(const std::string& module) { return all_children()[module]; }
// A module not seen before gets a zero handle here; a reference kept across reset() dangles.
HWND& strip(const std::string& module) { return strips()[module]; }
void reset() {
  trace().clear();
  settings().clear();
  all_children().clear();
  strips().clear();
}

}  // namespace frame_test
