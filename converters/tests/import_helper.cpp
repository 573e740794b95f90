/*
 * Gives the converters' tests one call that writes bytes to a scratch file, loads a converter
 * library, imports the file through a new host session and hands back the result with the
 * session's messages and document. The path and file helpers it builds on are also called directly
 * by the tests.
 */
#include "import_helper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kvtest {

std::string scratch_path(const std::string& name) {
  const char* home = std::getenv("W16_HOME");
  return std::string(home ? home : "/tmp") + "/" + name;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Imported import_bytes(const char* library, const std::string& bytes) {
  Imported out;
  const std::string path = scratch_path("input.bin");
  write_file(path, bytes);
  kvhost::Converter converter;
  std::string error;
  // A library that does not load marks the running test as failed and leaves result at -1 with no
  // messages.
  if (!kvhost::load_converter(library, converter, &error)) {
    ADD_FAILURE() << error;
    return out;
  }
  kvhost::HostSession session(true);
  out.result = kvhost::import_file(converter, path, session, &error);
  out.messages = session.messages();
  out.document = session.document();
  kvhost::free_converter(converter);
  return out;
}

std::vector<std::string> only(const std::vector<std::string>& messages,
                              std::initializer_list<const char*> prefixes) {
  std::vector<std::string> out;
  // The break lists a message once even if two prefixes match it. An empty prefix matches every
  // message.
  for (const std::string& m : messages)
    for (const char* p : prefixes)
      if (m.rfind(p, 0) == 0) {
        out.push_back(m);
        break;
      }
  return out;
}

}  // namespace kvtest
