// Copying every file of the open database into another directory, after measuring the
// room it needs there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db_context.h"

namespace kvdbmn {

// String numbers of the file errors, each shown with the path it names.
constexpr int kStringNoSourceFile = 318;       // "ERROR -- Unable to Open Source File: "
constexpr int kStringNoDestinationFile = 319;  // "ERROR -- Unable to Open Destination File: "
constexpr int kStringReadingSource = 320;      // "ERROR -- Error Reading Source File: "
constexpr int kStringWritingDestination = 321; // "ERROR -- Error Writing Destination File: "
constexpr int kStringSameDirectory = 307;

// A failure and the path it concerns.
struct BackupProblem {
  int message = 0;
  std::string path;
};

// The database's files in the order they are copied: the index files, the report files,
// the definition, the table, the memo file when it has memo fields, and the list view
// file. Files that a database may lack (report and list view files) only when present.
std::vector<std::string> backupFileNames(const DBCONTEXT* c);

// 1 enough room in the target directory's drive; 0 not (needed and drive set); -1 a file
// could not be opened or measured (problem set).
int checkBackupSpace(const std::vector<std::string>& files, const std::string& target, uint64_t* needed,
                     char* drive, BackupProblem* problem);

// Copies each file to the same name in the target directory (ending in a backslash). Each
// copy replaces its old file only once whole. False with the problem at the first failure;
// the files copied before stay. A target that is the source itself is refused (307).
bool backupDatabase(const std::vector<std::string>& files, const std::string& target, BackupProblem* problem);

}  // namespace kvdbmn
