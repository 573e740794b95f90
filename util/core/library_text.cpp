/*
 * Reads KVUTIL's strings through one instance lookup; after a failed load the buffer holds an
 * empty string, but a size of zero or less leaves it untouched.
 */
#include "core/library_text.h"

#include "core/library_state.h"

#include <w16/kernel.h>

namespace kvutil {

HINSTANCE library_instance() {
  return g_library.instance ? g_library.instance : GetModuleHandle("KVUTIL");
}

int load_library_string(UINT id, char* buffer, int size) {
  if (size <= 0) return 0;
  buffer[0] = '\0';
  HINSTANCE instance = library_instance();
  if (!instance) return 0;
  int n = LoadString(instance, id, buffer, size);
  if (n <= 0) buffer[0] = '\0';
  return n > 0 ? n : 0;
}

}  // namespace kvutil
