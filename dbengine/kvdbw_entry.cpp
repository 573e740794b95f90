// The library's entry and exit.
#include <kvdbw.h>

namespace {
HINSTANCE g_instance = 0;
}

extern "C" {

int LIBMAIN(HINSTANCE instance, WORD, WORD, LPSTR) {
  g_instance = instance;
  return 1;
}

int WEP(int) { return 1; }

}  // extern "C"
