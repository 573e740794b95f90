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

// What createDatabase answers: failed when a file could not be written (the module's
// message says so; what was written stays for a rebuild's restore to replace).
enum class CreateResult { created = 0, failed = -1 };
// What readDefinition answers: failed when the file cannot be read or is no sound
// definition (the message is shown unless only looking), badIndex when an index record
// names no field or its index was refused.
enum class ReadResult { read = 0, failed = -1, badIndex = 2 };
// What openDatabase answers: failed when the definition or a file of the database could
// not be read, noMemory when the record buffers could not be had.
enum class OpenResult { opened = 0, failed = 1, noMemory = 3 };

CreateResult createDatabase(DBCONTEXT* c, const std::string& path);
ReadResult readDefinition(DBCONTEXT* c, const std::string& path, OpenPurpose purpose = OpenPurpose::use);
// Reads another definition's form (its text and field objects, memo fields included) into
// a new definition that has none yet. The new definition keeps its own directory and name
// and takes neither reports nor indexes from the file. failed when the file cannot be read
// or is no sound definition (the module's message says which), the new definition then
// empty as before.
enum class FormLoad { loaded = 0, failed = -1 };
FormLoad loadDefinitionForm(DBCONTEXT* c, const std::string& path);
// Leaves the open mark as it was: the commands that show a database set it.
OpenResult openDatabase(DBCONTEXT* c, const std::string& path, OpenPurpose purpose = OpenPurpose::use);
// True when closed (or nothing was open); false when what was pending or the definition
// file could not be written: the table, index and memo files then stay open.
bool closeDatabase(DBCONTEXT* c);
// Writes the report list (names, count, current report) and the other counts of the open
// database into its definition file at once, as a close would: a report made or deleted is
// then known to the file even when the program ends without closing. False when the file
// could not be read or written (it is then as before).
bool saveReportList(DBCONTEXT* c);
// Closes the table, index and memo files without writing the definition.
void closeDatabaseFiles(DBCONTEXT* c);

// True when the caller may use the file at path; false when suspending failed (the
// database then stays open as it was).
bool suspendDatabase(const std::string& path, bool always);
void resumeDatabase(bool always);

// Whether a database is shown in the module: marked by the commands that open or make
// one, cleared by those that close or delete it. Opening only to look, rebuilding and
// suspending leave the mark as it is, so that resuming knows a database was shown.
bool databaseOpen();
void markDatabaseOpen(bool open);
// The current purpose of the open database.
OpenPurpose openPurpose();

// The path of one of the database's files: directory + base name + extension.
std::string databaseFile(const DBCONTEXT* c, const char* extension);
std::string indexFileName(const DBCONTEXT* c, int i);  // .NX1 to .NX3
// Makes every index of the open database again from its table, for indexes that missed
// keys. False when one could not be written whole.
bool remakeIndexes(DBCONTEXT* c);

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
