// The library's entry and exit, the same for every library of the suite.
#include "core/library_state.h"

#include <kvutil.h>

namespace kvutil {
LibraryState g_library;
}  // namespace kvutil

// Keeps the instance handle; the data segment needs no unlocking here.
extern "C" int LIBMAIN(HINSTANCE instance, WORD /*data_segment*/, WORD /*heap_size*/,
                       LPSTR /*command_line*/) {
  kvutil::g_library.instance = instance;
  return 1;
}

extern "C" int WEP(int /*parameter*/) { return 1; }
