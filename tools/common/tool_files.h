// Reading a build tool's input file and writing its output file, with the messages both
// tools give when either fails.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace tools {

// The whole file as bytes; false, with "path: cannot read the file" on stderr, when it
// cannot be opened.
inline bool read_input(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read the file\n", path.c_str());
    return false;
  }
  std::stringstream bytes;
  bytes << in.rdbuf();
  text = bytes.str();
  return true;
}

// Writes text beside path and renames it over path, so an interrupted build leaves no
// half-written output behind; false, with a message on stderr, when either step fails.
inline bool write_output(const std::string& path, const std::string& text) {
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      std::fprintf(stderr, "%s: cannot write the file\n", temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot write the file\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace tools
