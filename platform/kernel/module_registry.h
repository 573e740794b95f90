// What the module loader tells the rest of the layer about loaded modules.
#pragma once

#include <w16/module_abi.h>

#include <span>
#include <string>

// Internal seams are visible outside libw16 so the layer's own tests can call them.
#pragma GCC visibility push(default)

namespace w16 {

// The resources of a module (by instance or module handle); empty for an unknown one.
std::span<const W16Resource> module_resources(HINSTANCE instance);

// The module's name ("KVUTIL"), empty for an unknown handle.
std::string module_name(HINSTANCE instance);

}  // namespace w16

#pragma GCC visibility pop
