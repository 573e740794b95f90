#include "lifecycle_log.h"

// Refuses to start when the test asks it to.
W16EXPORT int LIBMAIN(HINSTANCE instance, WORD, WORD, LPSTR) {
  log_event("KTTWO", "LIBMAIN", instance);
  return getenv("KTTWO_REFUSE") ? 0 : 1;
}

W16EXPORT int WEP(int parameter) {
  log_event("KTTWO", "WEP", parameter);
  return 1;
}

W16EXPORT int Identify() { return 2; }
