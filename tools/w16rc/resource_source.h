// The C++ source that carries a module's compiled resources: the bytes of each resource,
// the W16Resource table over them, and a static W16ResourceRegistrar that hands the
// table to the layer under the module's name when the object is mapped.
#pragma once

#include "rc_compiler.h"

#include <string>
#include <vector>

namespace w16rc {

std::string resource_table_source(const std::vector<CompiledResource>& resources,
                                  const std::string& module, const std::string& script_name);

}  // namespace w16rc
