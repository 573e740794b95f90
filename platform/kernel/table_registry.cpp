/*
 * Keeps the export and resource tables of loaded modules, filed under their upper-cased module
 * name. The register functions at the end go through entry(), which makes a module's record on
 * first use, and append a span to it. The unregister functions take the span out again by its
 * address and then let drop_if_empty() remove a record that holds nothing more. find() and
 * arrivals() read the same shared registry.
 */
#include "table_registry.h"

#include <algorithm>
#include <map>

namespace w16::registry {
namespace {

struct Registry {
  std::map<std::string, ModuleTables, std::less<>> modules;
  // Holds the same names as modules, each once; entry() and drop_if_empty() must change both
  // together.
  std::vector<std::string> arrivals;
  uint64_t next_serial = 1;
};

// Registrars run from static initialisers and destructors of other shared objects, in
// whatever order the dynamic loader picks, so the registry is built on first use and never
// destroyed.
Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

ModuleTables& entry(const char* module) {
  Registry& r = registry();
  std::string name = upper(module ? module : "");
  auto it = r.modules.find(name);
  if (it == r.modules.end()) {
    it = r.modules.emplace(name, ModuleTables{}).first;
    // A name dropped and registered again gets a new serial, so a reader can tell the two
    // registrations apart: 1 the first time, 2 or more after that.
    it->second.serial = r.next_serial++;
    r.arrivals.push_back(name);
  }
  return it->second;
}

void drop_if_empty(const char* module) {
  Registry& r = registry();
  std::string name = upper(module ? module : "");
  auto it = r.modules.find(name);
  if (it == r.modules.end() || !it->second.exports.empty() || !it->second.resources.empty()) return;
  r.modules.erase(it);
  std::erase(r.arrivals, name);
}

template <typename T>
void remove_table(std::vector<std::span<const T>>& tables, const T* table) {
  std::erase_if(tables, [table](const std::span<const T>& s) { return s.data() == table; });
}

}  // namespace

const void* ModuleTables::anchor() const {
  // A span of zero entries still carries its table address, so an empty table serves as an anchor
  // too.
  if (!exports.empty()) return exports.front().data();
  if (!resources.empty()) return resources.front().data();
  return nullptr;
}

// The pointer leads into a map node: other modules coming and going leave it valid, but it dangles
// once this module's last table is unregistered.
const ModuleTables* find(std::string_view name) {
  const Registry& r = registry();
  auto it = r.modules.find(name);
  return it == r.modules.end() ? nullptr : &it->second;
}

const std::vector<std::string>& arrivals() { return registry().arrivals; }

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

}  // namespace w16::registry

using namespace w16::registry;

// A table object that holds no entries still marks its module as present.
W16API void w16_register_exports(const char* module, const W16Export* table, size_t count) {
  entry(module).exports.emplace_back(table, count);
}

W16API void w16_unregister_exports(const char* module, const W16Export* table) {
  // For an unknown name entry() makes an empty record, which drop_if_empty() removes again.
  remove_table(entry(module).exports, table);
  drop_if_empty(module);
}

W16API void w16_register_resources(const char* module, const W16Resource* table, size_t count) {
  entry(module).resources.emplace_back(table, count);
}

W16API void w16_unregister_resources(const char* module, const W16Resource* table) {
  remove_table(entry(module).resources, table);
  drop_if_empty(module);
}
