// A module-definition file (.def) as the suite's libraries write them: the module's
// statements, of which only the name matters here, and its EXPORTS.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mkexports {

struct Export {
  std::string name;
  uint16_t ordinal = 0;  // 0: none given
  bool no_name = false;  // reachable by ordinal only
  bool data = false;     // a datum, not a function
};

struct ModuleDefinition {
  std::string name;  // from LIBRARY or NAME; empty when the file has neither
  std::vector<Export> exports;
};

struct ParseResult {
  ModuleDefinition definition;
  std::string error;  // "file:line: message"; empty on success
};

ParseResult parse_module_definition(std::string_view text, std::string_view file_name);

// The C++ source of the export table and its registrar under module_name.
std::string export_table_source(const ModuleDefinition& definition, std::string_view module_name,
                                std::string_view file_name);

}  // namespace mkexports
