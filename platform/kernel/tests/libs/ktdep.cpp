/*
 * A test library that logs its start and exit calls and returns another library's number plus 100.
 */
#include "lifecycle_log.h"

W16_EXTERN_C int Identify();  // KTONE's, bound at link time

W16EXPORT int LIBMAIN(HINSTANCE instance, WORD, WORD, LPSTR) {
  log_event("KTDEP", "LIBMAIN", instance);
  return 1;
}

W16EXPORT int WEP(int parameter) {
  log_event("KTDEP", "WEP", parameter);
  return 1;
}

W16EXPORT int CallOne() { return 100 + Identify(); }
