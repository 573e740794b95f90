// The shared objects an ELF file names as its link dependencies (DT_NEEDED), so that the
// module loader can count a library's users among the modules that link against it.
#pragma once

#include <string>
#include <vector>

namespace w16 {

// The DT_NEEDED names ("KVUTIL.so", "libc.so.6") of a 64-bit little-endian ELF file, in
// file order; empty for a file that cannot be read or is not such an ELF file.
std::vector<std::string> elf_needed(const std::string& path);

}  // namespace w16
