// mkexports --module NAME in.def out.cpp
//
// Makes the export table of a library from its module-definition file: a C++ source that
// registers each export's name, ordinal and address with the layer under the module name.
#include <cstdio>
#include <string>

#include "module_definition.h"
#include "tool_files.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: mkexports --module NAME in.def out.cpp\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || std::string(argv[1]) != "--module") return usage();
  std::string module = argv[2], in_path = argv[3], out_path = argv[4];

  std::string text;
  if (!tools::read_input(in_path, text)) return 1;
  mkexports::ParseResult parsed = mkexports::parse_module_definition(text, in_path);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return 1;
  }

  return tools::write_output(out_path, mkexports::export_table_source(parsed.definition, module, in_path)) ? 0 : 1;
}
