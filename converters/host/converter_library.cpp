/*
 * Maps a format name to its converter library, loads that library and runs its _CONVERT on a file,
 * with the HostSession passed through as the callback's data. An unknown format gives null, to be
 * checked before load_converter. The library must stay loaded until import_file returns.
 */
#include "converter_library.h"

#include <w16/windows.h>

#include <cstring>
#include <filesystem>

namespace kvhost {

const char* library_for_format(std::string_view format) {
  if (format == "rtf") return "KVRTF";
  if (format == "corrabel") return "KVRVK";
  if (format == "tessaly") return "KVRTY";
  return nullptr;
}

bool load_converter(const char* library, Converter& converter, std::string* error) {
  converter = {};
  HINSTANCE instance = LoadLibrary(library);
  // LoadLibrary reports failure as any value below 32, not only as null.
  if (instance < 32) {
    if (error) *error = std::string("cannot load the converter ") + library;
    return false;
  }
  FARPROC proc = GetProcAddress(instance, "_CONVERT");
  if (!proc) {
    FreeLibrary(instance);
    if (error) *error = std::string(library) + " has no _CONVERT";
    return false;
  }
  converter.library = instance;
  converter.convert = reinterpret_cast<ConvertProc>(proc);
  return true;
}

void free_converter(Converter& converter) {
  if (converter.library >= 32) FreeLibrary(converter.library);
  converter = {};
}

// /tmp/a.rtf becomes Z:\tmp\a.rtf; a relative path is first made absolute against the current
// directory.
std::string dos_path(const std::string& host_path) {
  std::error_code ec;
  std::string absolute = std::filesystem::absolute(host_path, ec).lexically_normal().string();
  if (ec) absolute = host_path;
  std::string out = "Z:";
  for (char c : absolute) out += c == '/' ? '\\' : c;
  return out;
}

int import_file(const Converter& converter, const std::string& host_path, HostSession& session,
                std::string* error) {
  HFILE file = _lopen(dos_path(host_path).c_str(), READ);
  if (file == HFILE_ERROR) {
    if (error) *error = "cannot open " + host_path;
    return -1;
  }
  // The handle travels in the word argument and stays owned here, closed whatever the result.
  const int result = converter.convert(0, CV_IMPORT, int16_t(file), &session, &HostSession::host_proc);
  _lclose(file);
  session.finish();
  return result;
}

}  // namespace kvhost
