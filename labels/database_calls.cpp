// Binding the database module's criteria exports.
#include "database_calls.h"

#include <w16/windows.h>

#include <cstring>

namespace labels {
namespace {
// Binds the database module's exports on the first databaseCalls and keeps the outcome, failure
// included, so a missing module is tried once until releaseDatabaseCalls clears the state.
HINSTANCE g_library = 0;
DatabaseCalls g_calls;
bool g_tried = false;
}  // namespace

const DatabaseCalls& databaseCalls() {
  if (g_tried) return g_calls;
  g_tried = true;
  const HINSTANCE library = LoadLibrary("KVDBMN");
  // LoadLibrary reports failure as an error code below 32; kept in g_library, it would later be
  // passed to FreeLibrary.
  if (library < 32) return g_calls;
  g_library = library;
  g_calls.init = reinterpret_cast<void (*)(CRITERIA*)>(GetProcAddress(library, "_INITCRITERIA"));
  g_calls.get = reinterpret_cast<WORD (*)(HWND, LPCSTR, CRITERIA*)>(GetProcAddress(library, "_GETCRITERIA"));
  g_calls.process =
      reinterpret_cast<HGLOBAL (*)(LPCSTR, const CRITERIA*, DWORD*)>(GetProcAddress(library, "_PROCESSCRITERIA"));
  g_calls.destroy = reinterpret_cast<void (*)(HGLOBAL)>(GetProcAddress(library, "_DESTROYRECORDLIST"));
  return g_calls;
}

void releaseDatabaseCalls() {
  if (g_library) FreeLibrary(g_library);
  g_library = 0;
  // The old pointers lead into the freed library, so they go with it.
  g_calls = DatabaseCalls{};
  g_tried = false;
}

void initCriteria(CRITERIA& criteria) {
  std::memset(&criteria, 0, sizeof criteria);
  if (auto init = databaseCalls().init) init(&criteria);
}

}  // namespace labels
