// w16rc --module NAME --base-dir DIR in.rc.i out.cpp
//
// Compiles a module's preprocessed resource script into a C++ source that registers the
// resources with the layer. Files the script names (pictures, data files) are read
// relative to DIR, the script's own folder. A bad script stops the build with
// "file:line: message".
#include "rc_compiler.h"
#include "resource_source.h"
#include "tool_files.h"

#include <cstdio>
#include <string>

namespace {

int usage() {
  std::fprintf(stderr, "usage: w16rc --module NAME --base-dir DIR in.rc.i out.cpp\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7 || std::string(argv[1]) != "--module" || std::string(argv[3]) != "--base-dir") return usage();
  std::string module = argv[2], base_dir = argv[4], in_path = argv[5], out_path = argv[6];

  std::string text;
  if (!tools::read_input(in_path, text)) return 1;
  std::string source;
  try {
    source = w16rc::resource_table_source(w16rc::compile_script(text, in_path, base_dir), module, in_path);
  } catch (const w16rc::RcError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }

  return tools::write_output(out_path, source) ? 0 : 1;
}
