// The database module's record selection, bound when first needed: the module is a
// library the frame loads by name, so the label maker binds it the same way.
#pragma once

#include <kvdbmn.h>

namespace labels {

struct DatabaseCalls {
  void (*init)(CRITERIA*) = nullptr;
  WORD (*get)(HWND, LPCSTR, CRITERIA*) = nullptr;
  HGLOBAL (*process)(LPCSTR, const CRITERIA*, DWORD*) = nullptr;
  void (*destroy)(HGLOBAL) = nullptr;
};

// The bound calls; each is null when the module could not be loaded.
const DatabaseCalls& databaseCalls();
// Lets the module go (at AM_TERMINATE).
void releaseDatabaseCalls();
// _INITCRITERIA, or a zeroed block when the module is missing.
void initCriteria(CRITERIA& criteria);

}  // namespace labels
