// Rebuilding a database's files under a new definition (Alter, Purge, Create Indexes).
//
// While a rebuild runs, the old files live under backup names (.~DF definition, .~BF
// table, .~BT memo file, .~X1 to .~X3 indexes) and the report and list view files that
// the rebuild renews are written under staged names (.~R0 to .~Ra, .~LV). The commit
// point is the deletion of the backup definition .~DF, made only once the new files are
// complete and closed:
//   - before it, the database is as it was: a failure, or the next open after a crash,
//     deletes the new files and renames the backups back (the .~DF last);
//   - after it, the database is as it was meant to become: the staged files replace the
//     old ones and the backups are deleted, again by the next open after a crash.
#pragma once

#include <string>

#include <w16/wintypes.h>

#include "db_context.h"

namespace kvdbmn {

// What beginRebuild answers: failed when the database could not be closed or its files
// could not all be set aside (those set aside are put back and the database reopened).
enum class RebuildStart { begun = 0, failed = 1 };
RebuildStart beginRebuild(DBCONTEXT* c);
// What endRebuild answers: done (also after a cancel, and when no rebuild was begun);
// else the backups are put back: definitionNotWritten when the new definition could not
// be written, notOpened when it could not be opened, notCopied when the records could not
// be copied or the rebuild could not be committed.
enum class RebuildEnd { done = 0, notOpened = 1, definitionNotWritten = 21, notCopied = 22 };
// mode 0 cancel (restore the backups), 1 alter, 2 purge.
RebuildEnd endRebuild(HWND owner, DBCONTEXT* c, int mode);
int restoreBackups(DBCONTEXT* c, bool deleteNewFiles);

// Undoes or finishes a rebuild that a crash interrupted, before the database is opened.
void recoverInterruptedRebuild(const std::string& directory, const std::string& baseName);

// While set, report and list view files are written under their staged names.
bool rebuildStaging();
// The name a report or list view file is written under: its staged name while a rebuild
// runs, else the path itself.
std::string stagedPath(const std::string& finalPath);

// The steps of a rebuild, for tests that make one fail or stop the process there.
enum class RebuildStep {
  renameDefinition,
  renameTable,
  renameMemo,
  renameIndex,
  createDefinition,
  openNew,
  copyRecords,
  commit,       // the new files closed, just before the commit point
  committed,    // just after it, before the backups are deleted
};
// Called before each step; answering true makes the step fail. Null in normal use.
using RebuildStepHook = bool (*)(RebuildStep);
RebuildStepHook& rebuildStepHook();

}  // namespace kvdbmn
