// The export and resource tables that modules' static registrars hand to the layer, by
// module name. A table is registered while its shared object is mapped, whether or not
// the module loader has made a module of it yet.
#pragma once

#include <w16/module_abi.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace w16::registry {

struct ModuleTables {
  std::vector<std::span<const W16Export>> exports;
  std::vector<std::span<const W16Resource>> resources;
  // Tells a later registration under the same name (the library mapped again) from this one.
  uint64_t serial = 0;
  // An address inside the shared object that registered the tables, to find its file.
  const void* anchor() const;
};

// Null when nothing is registered under the (upper-case) name.
const ModuleTables* find(std::string_view name);

// Registered names in the order their first table arrived: a library's link dependencies
// register before the library itself, because their initialisers run first.
const std::vector<std::string>& arrivals();

// ASCII upper case, as module and export names compare.
std::string upper(std::string_view text);

}  // namespace w16::registry
