// Loading a converter library by the format it reads, and running an import from a file.
#pragma once

#include "host_session.h"

#include <kvconverter.h>

#include <string>
#include <string_view>

namespace kvhost {

struct Converter {
  HINSTANCE library = 0;
  ConvertProc convert = nullptr;
};

// "KVRTF", "KVRVK" or "KVRTY" for the format names rtf, corrabel and tessaly; null for
// any other.
const char* library_for_format(std::string_view format);

// LoadLibrary and GetProcAddress("_CONVERT"); false, with the reason, when either fails.
bool load_converter(const char* library, Converter& converter, std::string* error);
void free_converter(Converter& converter);

// The DOS path ("Z:\...") under which the layer opens a host file.
std::string dos_path(const std::string& host_path);

// Opens the file and imports it into the session; the converter's result, or -1 with
// the reason when the file cannot be opened.
int import_file(const Converter& converter, const std::string& host_path, HostSession& session,
                std::string* error);

}  // namespace kvhost
