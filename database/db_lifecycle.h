// Creating, opening and closing the database files, and suspending the open database
// while another part of the suite reads them.
#pragma once

#include <string>

#include "db_context.h"

namespace kvdbmn {

// How a database is opened.
enum class OpenPurpose {
  use,      // the user's database: may repair its files and rebuild under a new base name
  rebuild,  // inside a rebuild or its restore: never starts another rebuild
  look,     // only to look at it (the delete dialog's probe, the criteria): rewrites nothing
};

int createDatabase(DBCONTEXT* c, const std::string& path);
int readDefinition(DBCONTEXT* c, const std::string& path, OpenPurpose purpose = OpenPurpose::use);
// Reads another definition's form (its text and field objects, memo fields included) into
// a new definition that has none yet. The new definition keeps its own directory and name
// and takes neither reports nor indexes from the file. 0; -1 when the file cannot be read
// or is no sound definition (the module's message says which), the new definition then
// empty as before.
int loadDefinitionForm(DBCONTEXT* c, const std::string& path);
int openDatabase(DBCONTEXT* c, const std::string& path, OpenPurpose purpose = OpenPurpose::use);
int closeDatabase(DBCONTEXT* c);
// Writes the report list (names, count, current report) and the other counts of the open
// database into its definition file at once, as a close would: a report made or deleted is
// then known to the file even when the program ends without closing. False when the file
// could not be read or written (it is then as before).
bool saveReportList(DBCONTEXT* c);
// Closes the table, index and memo files without writing the definition.
void closeDatabaseFiles(DBCONTEXT* c);

int suspendDatabase(const std::string& path, bool always);
void resumeDatabase(bool always);

// Whether a database is open in the module (set by the Open command and openDatabase).
bool& databaseOpen();
// The current purpose of the open database.
OpenPurpose openPurpose();

// The path of one of the database's files: directory + base name + extension.
std::string databaseFile(const DBCONTEXT* c, const char* extension);
std::string indexFileName(const DBCONTEXT* c, int i);  // .NX1 to .NX3

// Hooks filled by the record entry window: whether it is shown, and saving the record it
// shows (true when saved or nothing to save).
struct EntryWindowHooks {
  bool (*shown)() = nullptr;
  bool (*saveRecord)() = nullptr;
};
EntryWindowHooks& entryWindowHooks();

// The suspended database: what resuming needs to reopen it where it was.
struct SuspendedDatabase {
  std::string directory;
  std::string baseName;
  uint32_t currentRecord = 0;
  int16_t currentIndex = 0;
};
SuspendedDatabase& suspendedDatabase();

}  // namespace kvdbmn
