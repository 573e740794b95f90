// The DOS view of the names in one host folder.
//
// A host name that fits 8.3 (no blank, only characters DOS allows in a name, every
// character in the OEM code page) shows as itself, upper-cased. Every other name, and a
// name whose upper-cased form another entry already holds, gets a short alias made the
// way later Windows versions make them: the first six usable characters of the name,
// "~" and a number, and the first three of the extension ("LONGNA~1.TXT"). Plain names
// are claimed in byte order of the host names; alias numbers go to the entries in the
// order they were made (then by name), so a new file takes the next free number and
// leaves the aliases that were already in use as they were.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Seams of the layer, callable from its tests and other areas.
#pragma GCC visibility push(default)

namespace w16::dos {

struct FolderEntry {
  std::string host;  // the host name, UTF-8
  std::string dos;   // its DOS name, OEM, upper case
};

// The entries of a host folder with their DOS names, sorted by host name; null when the
// path is not a readable folder. Listings are cached until the folder changes.
const std::vector<FolderEntry>* list_folder(const std::string& host_folder);

// The host name in the folder that a DOS name (OEM, any case) names: its DOS name, or
// else its host name compared without regard to case.
std::optional<std::string> find_in_folder(const std::string& host_folder,
                                          std::string_view dos_name);

// The DOS name of one entry of a folder, empty when the folder has no such entry.
std::string dos_name_in_folder(const std::string& host_folder, std::string_view host_name);

// OEM text upper-cased as DOS does (accented letters that have a capital in the page).
std::string oem_upper(std::string_view oem);

// Whether an upper-cased OEM name is a valid 8.3 name as it stands.
bool fits_8_3(std::string_view oem_upper_name);

// Whether a DOS name (upper case) matches a DOS wildcard pattern ("*.TXT", "A?C.*"),
// compared field by field as DOS does: name part and extension padded to 8 and 3.
bool matches_wildcard(std::string_view pattern, std::string_view dos_name);

// Whether a name holds '*' or '?'.
bool has_wildcard(std::string_view name);

}  // namespace w16::dos

#pragma GCC visibility pop
