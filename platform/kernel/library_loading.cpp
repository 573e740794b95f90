// LoadLibrary and the module queries.
//
// A module is made of the tables its shared object registered (table_registry.h) and
// what the loader keeps here: its file, its dynamic-loader handle, its usage and the
// modules it links against. A library's usage counts its LoadLibrary calls plus the
// loaded modules that link against it, so a library that arrived as a link dependency
// stays one module, with one LIBMAIN, until the last of its users is gone.
#include <w16/kernel_module.h>

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "codepage.h"
#include "dos_path.h"
#include "elf_needed.h"
#include "handle_table.h"
#include "kernel/library_loading.h"
#include "module_registry.h"
#include "table_registry.h"

namespace w16::modules {
namespace {

using LibMainProc = int (*)(HINSTANCE, WORD, WORD, LPSTR);
using WepProc = int (*)(int);

struct Module {
  std::string name;       // upper case, as registered
  std::string host_path;  // the shared object or the program file
  std::string extension;  // shown by GetModuleFileName: ".DLL", ".EXE", ...
  void* dl = nullptr;     // null for the program, which is never unloaded
  bool resident = false;  // the program file itself
  bool started = false;   // LIBMAIN ran and agreed, so WEP is owed
  int usage = 0;
  std::vector<HMODULE> links;  // modules this one links against, each holding one usage
};

struct Loader {
  HandleTable<Module> modules;
  HMODULE program = 0;
  // Modules unloaded while their tables stayed registered, because their shared object
  // is still mapped for a library that links against it; by name and registration serial.
  std::set<std::pair<std::string, uint64_t>> dormant;
};

Loader& loader() {
  static Loader* l = new Loader;
  return *l;
}

std::string read_link(const char* path) {
  std::error_code ec;
  std::filesystem::path target = std::filesystem::read_symlink(path, ec);
  return ec ? std::string() : target.string();
}

bool equal_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && registry::upper(a) == registry::upper(b);
}

HMODULE find_module(std::string_view name) {
  HMODULE found = 0;
  loader().modules.for_each([&](HANDLE h, Module& m) {
    if (!found && m.name == name) found = h;
  });
  return found;
}

// "K:\DIR\KVUTIL.DLL" -> folder "K:\DIR\", base "KVUTIL", extension ".DLL". Only the
// extensions Windows gives modules are taken off; another stays part of the base.
struct ModuleFileName {
  std::string folder, base, extension;
};

ModuleFileName split_name(std::string_view text) {
  ModuleFileName n;
  size_t cut = text.find_last_of("\\/:");
  n.folder = cut == std::string_view::npos ? "" : std::string(text.substr(0, cut + 1));
  std::string file(cut == std::string_view::npos ? text : text.substr(cut + 1));
  size_t dot = file.rfind('.');
  if (dot != std::string::npos) {
    std::string ext = registry::upper(file.substr(dot));
    if (ext == ".DLL" || ext == ".EXE" || ext == ".DRV" || ext == ".FON") {
      n.extension = ext;
      file.resize(dot);
    }
  }
  n.base = std::move(file);
  return n;
}

// The host folder of a module file name's folder part (ANSI); empty when it does not exist.
// A plain name is looked for in the program folder.
std::string host_folder(const std::string& dos_folder) {
  if (dos_folder.empty()) return dos::program_folder_host();
  std::optional<std::string> host = dos::to_host(cp::utf8_to_oem(cp::ansi_to_utf8(dos_folder), '_'));
  std::error_code ec;
  if (!host || !std::filesystem::is_directory(*host, ec)) return {};
  return *host;
}

// The entry of the folder named file_name without regard to case; empty when none.
std::string find_in_folder(const std::string& folder, const std::string& file_name) {
  std::string found;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return found;
  while (dirent* e = readdir(dir.get()))
    if (equal_nocase(e->d_name, file_name) && (found.empty() || found > e->d_name)) found = e->d_name;
  return found.empty() ? found : (std::filesystem::path(folder) / found).string();
}

FARPROC find_export(const Module& m, LPCSTR proc_name) {
  const registry::ModuleTables* tables = registry::find(m.name);
  if (!tables || !proc_name) return nullptr;
  bool by_ordinal = IS_INTRESOURCE(proc_name);
  WORD ordinal = LOWORD(proc_name);
  if (by_ordinal && ordinal == 0) return nullptr;
  for (const auto& table : tables->exports)
    for (const W16Export& e : table)
      if (by_ordinal ? e.ordinal == ordinal : e.name && equal_nocase(e.name, proc_name))
        return reinterpret_cast<FARPROC>(e.address);
  return nullptr;
}

// Where the shared object that registered a module's tables lives, and whether it is the
// program file (whose link map has an empty name).
bool locate(const registry::ModuleTables& tables, Module& m) {
  Dl_info info;
  link_map* map = nullptr;
  if (!tables.anchor() || !dladdr1(tables.anchor(), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) ||
      !map)
    return false;
  if (!map->l_name || !*map->l_name) {
    m.resident = true;
    m.host_path = read_link("/proc/self/exe");
    return true;
  }
  m.host_path = map->l_name;
  // A handle of our own keeps the object mapped while the module lives, whoever loaded it.
  m.dl = dlopen(map->l_name, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  return m.dl != nullptr;
}

// Registered names that are not modules yet, in arrival order (link dependencies first).
std::vector<std::string> newcomers() {
  Loader& l = loader();
  std::vector<std::string> names;
  for (const std::string& name : registry::arrivals()) {
    const registry::ModuleTables* t = registry::find(name);
    if (!t || find_module(name) || l.dormant.count({name, t->serial})) continue;
    names.push_back(name);
  }
  return names;
}

// Makes modules of the named registrations; returns their handles in the same order.
std::vector<HMODULE> make_modules(const std::vector<std::string>& names) {
  std::vector<HMODULE> made;
  for (const std::string& name : names) {
    Module m;
    m.name = name;
    m.extension = ".DLL";
    const registry::ModuleTables* tables = registry::find(name);
    if (!tables || !locate(*tables, m)) continue;
    if (m.resident) m.extension = ".EXE";
    void* dl = m.dl;
    HMODULE h = loader().modules.add(std::move(m));
    if (h) made.push_back(h);
    else if (dl) dlclose(dl);
  }
  return made;
}

// Counts a module among the users of each loaded module whose file it names as a link
// dependency.
void link_dependencies(HMODULE h) {
  Loader& l = loader();
  Module* m = l.modules.get(h);
  if (!m) return;
  for (const std::string& needed : elf_needed(m->host_path)) {
    l.modules.for_each([&](HANDLE dep_h, Module& dep) {
      if (dep_h != h && std::filesystem::path(dep.host_path).filename() == needed) {
        ++dep.usage;
        m->links.push_back(dep_h);
      }
    });
  }
}

bool run_libmain(HMODULE h) {
  Module* m = loader().modules.get(h);
  if (!m || m->resident) return true;
  static char empty_command_line[1] = "";
  auto libmain = reinterpret_cast<LibMainProc>(find_export(*m, "LIBMAIN"));
  // The instance doubles as the data segment; the layer's local heaps need no size.
  if (libmain && !libmain(h, h, 0, empty_command_line)) return false;
  m = loader().modules.get(h);
  if (m) m->started = true;
  return true;
}

void release(HMODULE h);

void unload(HMODULE h) {
  Loader& l = loader();
  Module* m = l.modules.get(h);
  if (!m) return;
  m->usage = 0;
  if (m->started)
    if (auto wep = reinterpret_cast<WepProc>(find_export(*m, "WEP"))) wep(WEP_FREE_DLL);
  std::unique_ptr<Module> gone = l.modules.take(h);
  if (!gone) return;
  l.modules.for_each([h](HANDLE, Module& other) { std::erase(other.links, h); });
  if (gone->dl) dlclose(gone->dl);
  if (const registry::ModuleTables* t = registry::find(gone->name)) l.dormant.insert({gone->name, t->serial});
  for (HMODULE dep : gone->links) release(dep);
}

void release(HMODULE h) {
  Module* m = loader().modules.get(h);
  if (!m || m->usage <= 0) return;
  if (m->resident) {
    if (m->usage > 1) --m->usage;
    return;
  }
  if (--m->usage == 0) unload(h);
}

// Modules that registered outside LoadLibrary (link dependencies of the program, loaded
// before it started, or tables linked into the program) become modules that the process
// holds. A new program module counts among the users of the libraries it links.
void adopt_strays(HMODULE new_program = 0) {
  std::vector<HMODULE> made = make_modules(newcomers());
  if (new_program) link_dependencies(new_program);
  for (HMODULE h : made) link_dependencies(h);
  for (HMODULE h : made) {
    Module* m = loader().modules.get(h);
    if (m && m->usage == 0) m->usage = 1;
  }
  for (HMODULE h : made) run_libmain(h);
}

Module* module_or_program(HINSTANCE h) {
  Loader& l = loader();
  return l.modules.get(h ? h : l.program);
}

}  // namespace

HINSTANCE start_program(std::string_view module_name) {
  Loader& l = loader();
  std::string name = registry::upper(module_name);
  if (HMODULE h = find_module(name)) return l.program = h;  // its tables were adopted already
  Module m;
  m.name = name;
  m.host_path = read_link("/proc/self/exe");
  m.extension = ".EXE";
  m.resident = true;
  m.usage = 1;
  l.program = l.modules.add(std::move(m));
  adopt_strays(l.program);
  return l.program;
}

}  // namespace w16::modules

namespace w16 {

std::span<const W16Resource> module_resources(HINSTANCE instance) {
  modules::adopt_strays();
  const modules::Module* m = modules::loader().modules.get(instance);
  const registry::ModuleTables* tables = m ? registry::find(m->name) : nullptr;
  if (!tables || tables->resources.empty()) return {};
  return tables->resources.front();
}

std::string module_name(HINSTANCE instance) {
  modules::adopt_strays();
  const modules::Module* m = modules::loader().modules.get(instance);
  return m ? m->name : std::string();
}

}  // namespace w16

using namespace w16::modules;

W16API HINSTANCE LoadLibrary(LPCSTR lib_file_name) {
  if (!lib_file_name || !*lib_file_name) return W16_LOAD_FILE_NOT_FOUND;
  adopt_strays();
  ModuleFileName file = split_name(lib_file_name);
  std::string name = w16::registry::upper(file.base);
  if (name.empty()) return W16_LOAD_FILE_NOT_FOUND;
  if (HMODULE h = find_module(name)) {
    ++loader().modules.get(h)->usage;
    return h;
  }

  std::string folder = host_folder(file.folder);
  if (folder.empty()) return W16_LOAD_PATH_NOT_FOUND;
  std::string path = find_in_folder(folder, file.base + ".so");
  if (path.empty()) return W16_LOAD_FILE_NOT_FOUND;
  void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    std::fprintf(stderr, "w16: cannot load %s: %s\n", path.c_str(), dlerror());
    return W16_LOAD_INVALID_FILE;
  }

  // The libraries that came with it, then the library itself.
  std::vector<std::string> names = newcomers();
  std::erase(names, name);
  std::vector<HMODULE> made = make_modules(names);
  Module m;
  m.name = name;
  m.host_path = path;
  m.extension = file.extension.empty() ? ".DLL" : file.extension;
  m.dl = dl;
  m.usage = 1;
  if (const w16::registry::ModuleTables* t = w16::registry::find(name)) loader().dormant.erase({name, t->serial});
  HMODULE h = loader().modules.add(std::move(m));
  if (!h) {
    dlclose(dl);
    for (HMODULE dep : made) release(dep);
    return W16_LOAD_OUT_OF_MEMORY;
  }
  made.push_back(h);
  for (HMODULE each : made) link_dependencies(each);
  // A newcomer that none of them names (it came through a library that is no module)
  // belongs to the library asked for.
  for (HMODULE each : made) {
    Module* dep = loader().modules.get(each);
    if (each != h && dep && dep->usage == 0) {
      dep->usage = 1;
      loader().modules.get(h)->links.push_back(each);
    }
  }
  for (HMODULE each : made) {
    if (!run_libmain(each)) {
      FreeLibrary(h);
      return W16_LOAD_INIT_FAILED;
    }
  }
  return h;
}

W16API void FreeLibrary(HINSTANCE module) { release(module); }

W16API FARPROC GetProcAddress(HINSTANCE module, LPCSTR proc_name) {
  const Module* m = module_or_program(module);
  return m ? find_export(*m, proc_name) : nullptr;
}

W16API HMODULE GetModuleHandle(LPCSTR module_name) {
  if (!module_name || IS_INTRESOURCE(module_name)) return 0;
  adopt_strays();
  return find_module(w16::registry::upper(split_name(module_name).base));
}

W16API int GetModuleUsage(HINSTANCE module) {
  const Module* m = loader().modules.get(module);
  return m ? m->usage : 0;
}

W16API int GetModuleFileName(HINSTANCE module, LPSTR file_name, int size) {
  const Module* m = module_or_program(module);
  if (!m || !file_name || size <= 0) return 0;
  std::filesystem::path host(m->host_path);
  std::string dos;
  std::optional<std::string> folder = w16::dos::from_host(host.parent_path().string());
  if (folder) {
    dos = w16::cp::utf8_to_ansi(w16::cp::oem_to_utf8(*folder));
    if (dos.empty() || dos.back() != '\\') dos += '\\';
    dos += m->name + m->extension;
  } else {
    dos = m->host_path;
  }
  size_t n = std::min(dos.size(), size_t(size - 1));
  std::memcpy(file_name, dos.data(), n);
  file_name[n] = '\0';
  return int(n);
}

W16API FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) { return proc; }

W16API void FreeProcInstance(FARPROC) {}
