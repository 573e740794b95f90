// mkexports --module NAME in.def out.cpp
//
// Makes the export table of a library from its module-definition file: a C++ source that
// registers each export's name, ordinal and address with the layer under the module name.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "module_definition.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: mkexports --module NAME in.def out.cpp\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || std::string(argv[1]) != "--module") return usage();
  std::string module = argv[2], in_path = argv[3], out_path = argv[4];

  std::ifstream in(in_path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read the file\n", in_path.c_str());
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  mkexports::ParseResult parsed = mkexports::parse_module_definition(text.str(), in_path);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return 1;
  }

  // Written beside and renamed, so an interrupted build leaves no half table behind.
  std::string temp = out_path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << mkexports::export_table_source(parsed.definition, module, in_path);
    if (!out.flush()) {
      std::fprintf(stderr, "%s: cannot write the file\n", temp.c_str());
      return 1;
    }
  }
  if (std::rename(temp.c_str(), out_path.c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot write the file\n", out_path.c_str());
    return 1;
  }
  return 0;
}
