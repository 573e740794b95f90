// master.dat: one DocumentHeader sample per installed module, in module order; the frame
// finds a document's module by the type name of its header.
#pragma once

#include <string>

namespace frame {

// The module index whose sample's type name equals the document's, or -1 (no such sample,
// a file that cannot be opened). `master_path` is master.dat's DOS path.
int document_module(const std::string& master_path, const std::string& document_path);
// The same against the program directory's master.dat, checked against the module table.
int document_module(const std::string& document_path);

}  // namespace frame
