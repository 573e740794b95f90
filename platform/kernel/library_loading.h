// The module loader's side for program start.
#pragma once

#include <w16/wintypes.h>

#include <string>
#include <string_view>

namespace w16::modules {

// Makes the running program a module under the given name, together with every library
// that arrived with it; returns its instance handle.
HINSTANCE start_program(std::string_view module_name);

}  // namespace w16::modules
