// Whole-file reads and writes of the database's own small files (definition, report and
// list view files), and the renames and deletes of its rebuilds. A file is replaced only
// once its new content is complete and on the disk: written beside it (the same name
// with ".~NW" added), then moved over it in one step. Reading a file removes what an
// unfinished save of it left beside it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kvdbmn {

// False when the file cannot be opened or read.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes);
// False when the new content could not be written completely; the old file then stays.
bool writeWholeFile(const std::string& path, std::span<const uint8_t> bytes);
bool fileExists(const std::string& path);
bool renameFile(const std::string& from, const std::string& to);
bool deleteFile(const std::string& path);

// Splits a path into its directory (ending in its separator, or empty) and its base name
// without extension.
void splitDatabasePath(const std::string& path, std::string& directory, std::string& baseName);

}  // namespace kvdbmn
