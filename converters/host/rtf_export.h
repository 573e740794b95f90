// Writing the stand-in host's document as RTF through KVRTF's export: the host answers
// the writer's enumeration messages from the document.
#pragma once

#include "converter_library.h"
#include "document_model.h"

#include <string>

namespace kvhost {

// KVRTF's result (0, or 2 when a write failed), or -1 when the file cannot be created.
int export_rtf(const Converter& kvrtf, const Document& document, HFILE file);
int export_rtf_file(const Converter& kvrtf, const Document& document, const std::string& host_path,
                    std::string* error);

}  // namespace kvhost
