// Profile files (".INI") on the host: the parsed text of each file, cached until the
// file changes on disk, and edits that replace the whole file at once.
//
// Text is Windows-1252 as it stands in the file. Sections and keys are matched without
// regard to case; blanks around keys and values are dropped and one pair of quotes
// around a value is removed; lines starting with ';' are comments and are kept, as is
// every other line an edit does not touch. Files are written with CR LF.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Seams of the layer, callable from its tests and other areas.
#pragma GCC visibility push(default)

namespace w16::profile {

// The value of a key, or nothing when the file, the section or the key is missing.
std::optional<std::string> read_value(const std::string& host_file, std::string_view section,
                                      std::string_view key);

// The keys of a section in file order (each once), or the sections of the file.
std::vector<std::string> read_keys(const std::string& host_file, std::string_view section);
std::vector<std::string> read_sections(const std::string& host_file);

// Sets a key (value given), removes a key (no value) or removes a section with all its
// lines (no key). The file is created when missing. False when the file cannot be
// written or a name or value would not survive in the file (a line break, a key that
// holds '=' or starts with '[' or ';').
bool write_value(const std::string& host_file, std::string_view section,
                 const std::optional<std::string_view>& key,
                 const std::optional<std::string_view>& value);

// Whether two names are the same without regard to case (ANSI, accented letters too),
// as profile sections and keys and registration keys are compared.
bool same_name(std::string_view a, std::string_view b);

// Writes the bytes to the file as one step: a temporary file beside it, flushed to
// the disk, then renamed over it. Also used by the registration database.
bool replace_file(const std::string& host_file, std::string_view bytes);

}  // namespace w16::profile

#pragma GCC visibility pop
