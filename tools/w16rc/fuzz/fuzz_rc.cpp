// Fuzz target: resource scripts and XPM pictures of any text. The compiler refuses with a
// message (RcError, or runtime_error for a picture) or compiles; it never reads outside
// its text or overflows.
//
// The first byte chooses: even, the rest is a script; odd, an XPM picture.
#include "rc_compiler.h"
#include "rc_error.h"
#include "xpm_picture.h"

#include <stdexcept>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    if (data[0] & 1) {
      w16rc::Picture p = w16rc::read_xpm(text);
      w16rc::bitmap_resource(p);
      w16rc::icon_resource(p);
      w16rc::cursor_resource(p);
    } else {
      // Files the script names are looked for in a folder that has none.
      w16rc::compile_script(text, "fuzz.rc", "/nonexistent");
    }
  } catch (const std::runtime_error&) {
  }
  return 0;
}
