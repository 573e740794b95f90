#include "convert_strings.h"

#include <w16/windows.h>

namespace kvconv {

void load_string(HINSTANCE instance, UINT id, int16_t size, void* buffer) {
  if (!buffer || size <= 0) return;
  LoadString(instance, id, static_cast<LPSTR>(buffer), size);
}

}  // namespace kvconv
