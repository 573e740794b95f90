// w16rc --module NAME --base-dir DIR in.rc.i out.cpp
//
// Compiles a module's preprocessed resource script into a C++ source that registers the
// resources with the layer. Files the script names (pictures, data files) are read
// relative to DIR, the script's own folder. A bad script stops the build with
// "file:line: message".
#include "rc_compiler.h"
#include "resource_source.h"

#include <cstdio>
#include <fstream>
#include <sstream>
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

  std::ifstream in(in_path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read the file\n", in_path.c_str());
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string source;
  try {
    source = w16rc::resource_table_source(w16rc::compile_script(text.str(), in_path, base_dir), module, in_path);
  } catch (const w16rc::RcError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }

  // Written beside and renamed, so an interrupted build leaves no half table behind.
  std::string temp = out_path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << source;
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
