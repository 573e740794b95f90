/*
 * A test library that logs its start and exit calls and exports functions and a variable with
 * fixed, distinct values.
 */
#include "lifecycle_log.h"

W16EXPORT int LIBMAIN(HINSTANCE instance, WORD, WORD, LPSTR) {
  log_event("KTONE", "LIBMAIN", instance);
  return 1;
}

W16EXPORT int WEP(int parameter) {
  log_event("KTONE", "WEP", parameter);
  return 1;
}

W16EXPORT int Identify() { return 1; }
W16EXPORT int OnlyInOne() { return 11; }
W16EXPORT int ByOrdinal() { return 19; }
extern "C" {
__attribute__((visibility("default"))) int gOneValue = 1001;
}
