// How a library or program of the suite tells the layer what it carries.
//
// The build generates two tables per module: its exports (from the module-definition
// file, by tools/mkexports) and its resources (from the resource script, by tools/w16rc).
// Each generated file holds a static registrar, so the tables reach the layer when the
// shared object is mapped: by dlopen inside LoadLibrary, or earlier when the object
// arrived as another's link dependency or was linked into a program. The layer keys
// both tables by the module name, which is the file's base name in upper case.
#pragma once

#include <w16/wintypes.h>

typedef struct W16Export {
  const char* name;   // as written in the module-definition file
  uint16_t ordinal;   // 0 when the file gives none
  void* address;      // the function, or the datum for DATA exports
} W16Export;

typedef struct W16Resource {
  uint16_t type_id;       // RT_ number, or 0 when the type has a name
  const char* type_name;  // upper-cased name, or null
  uint16_t id;            // number, or 0 when the resource has a name
  const char* id_name;    // upper-cased name, or null
  const uint8_t* data;    // bytes in the Windows 3.x resource format of the type
  uint32_t size;
} W16Resource;

W16API void w16_register_exports(const char* module, const W16Export* table, size_t count);
W16API void w16_unregister_exports(const char* module, const W16Export* table);
W16API void w16_register_resources(const char* module, const W16Resource* table, size_t count);
W16API void w16_unregister_resources(const char* module, const W16Resource* table);

// Program start: sets up the layer, converts host paths among the arguments to DOS
// paths, and calls winmain(instance, 0, command line, show command). The program's
// own module is the one registered under module_name.
typedef int (*W16WinMainProc)(HINSTANCE, HINSTANCE, LPSTR, int);
W16API int w16_main(int argc, char** argv, const char* module_name, W16WinMainProc winmain);

#ifdef __cplusplus
struct W16ExportRegistrar {
  const char* module;
  const W16Export* table;
  W16ExportRegistrar(const char* m, const W16Export* t, size_t n) : module(m), table(t) {
    w16_register_exports(m, t, n);
  }
  ~W16ExportRegistrar() { w16_unregister_exports(module, table); }
};

struct W16ResourceRegistrar {
  const char* module;
  const W16Resource* table;
  W16ResourceRegistrar(const char* m, const W16Resource* t, size_t n) : module(m), table(t) {
    w16_register_resources(m, t, n);
  }
  ~W16ResourceRegistrar() { w16_unregister_resources(module, table); }
};
#endif
