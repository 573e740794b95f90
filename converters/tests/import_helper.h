// Running a converter on bytes through the stand-in host, for the converters' tests.
#pragma once

#include "converter_library.h"
#include "host_session.h"

#include <string>
#include <vector>

namespace kvtest {

struct Imported {
  int result = -1;
  std::vector<std::string> messages;
  kvhost::Document document;
};

// The bytes go to a file of their own in a fresh folder; the library is loaded for the
// one import.
Imported import_bytes(const char* library, const std::string& bytes);
// A scratch file path under the test's layer home.
std::string scratch_path(const std::string& name);
// Writes bytes to a host file.
void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);

// Only the messages whose text starts with one of the prefixes, to compare what a case is
// about without the rest.
std::vector<std::string> only(const std::vector<std::string>& messages,
                              std::initializer_list<const char*> prefixes);

}  // namespace kvtest
