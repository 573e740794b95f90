// KVINSTALL: the installation's entries in the registration database, written every time
// the suite is started or tested. Containers find the two OLE classes' servers and object
// handlers here, and a .CHT file's class.
//
//   KVChart\protocol\StdFileEditing\server    the frame, by its DOS path
//   KVChart\protocol\StdFileEditing\handler   KVCTHD
//   KVChart\protocol\StdFileEditing\verb\1    "&Edit" (the only verb the chart server takes)
//   KVSS\...                                  the same, with the handler KVSSHD
//   .CHT                                      KVChart
#include <w16/shellapi.h>
#include <w16/windows.h>

#include <cstring>
#include <string>

namespace {

bool set(const std::string& key, const std::string& value) {
  return RegSetValue(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, value.c_str(), DWORD(value.size())) == ERROR_SUCCESS;
}

// The frame's DOS path: beside this program.
std::string frame_path(HINSTANCE instance) {
  char own[260] = {};
  int n = GetModuleFileName(instance, own, sizeof own);
  std::string path(own, n > 0 ? size_t(n) : 0);
  size_t cut = path.find_last_of("\\:");
  return (cut == std::string::npos ? std::string() : path.substr(0, cut + 1)) + "KAVELDOR.EXE";
}

bool register_class(const std::string& name, const std::string& description, const std::string& server,
                    const std::string& handler) {
  const std::string base = name + "\\protocol\\StdFileEditing";
  return set(name, description) && set(base + "\\server", server) && set(base + "\\handler", handler) &&
         set(base + "\\verb\\1", "&Edit");
}

}  // namespace

extern "C" int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const std::string server = frame_path(instance);
  const bool ok = register_class("KVChart", "Kaveldor Chart", server, "KVCTHD") &&
                  register_class("KVSS", "Kaveldor Spreadsheet", server, "KVSSHD") && set(".CHT", "KVChart");
  return ok ? 0 : 1;
}
