// The database window's Import, Export and Backup commands, and the conversion of another
// program's file that Open chooses.
#pragma once

#include <string>

namespace kvdbmn {

void importCommand();
void exportCommand();
void backupCommand();

// Converts a QZB:Tessaly (.fol) or dBase (.dbf) file into a new database whose name the
// user chooses; fileType 3 reads a dBase table's characters as DOS (OEM) text. The new
// .KDF path, or empty when cancelled or refused (the reason shown).
std::string convertForOpen(const std::string& source, int fileType);

}  // namespace kvdbmn
