/*
 * Swaps a database's files for rebuilt ones so that a crash at any step can be undone or finished.
 * beginRebuild renames the old files to backups; endRebuild writes, opens, fills and closes the
 * new ones, then deletes .~DF to commit. A failure before that goes through restoreBackups. The
 * existence of .~DF is the only record of the stage on disk, so the order of renames and deletions
 * must be kept. The state's backups and staging flag carry the stage within the process.
 */
#include "rebuild.h"

#include <cstdio>

#include <w16/byte_io.h>

#include "database_state.h"
#include "db_lifecycle.h"
#include "file_access.h"
#include "kdf_file.h"
#include "record_copy.h"

namespace kvdbmn {

namespace {

bool failsAt(RebuildStep step) {
  const RebuildStepHook hook = rebuildStepHook();
  return hook && hook(step);
}

std::string file(const std::string& directory, const std::string& base, const char* extension) {
  return directory + base + extension;
}
std::string numbered(const char* pattern, int i) {
  char extension[16];
  std::snprintf(extension, sizeof extension, pattern, i);
  return extension;
}
std::string indexExtension(int i) { return numbered(".NX%d", i); }
std::string indexBackup(int i) { return numbered(".~X%d", i); }
// Slots are written in hexadecimal so that slot 10 still takes one character: .~Ra and .RPa.
std::string reportStage(int slot) { return numbered(".~R%x", slot); }
std::string reportExtension(int slot) { return numbered(".RP%x", slot); }

// Puts a backup back in place of whatever new file took its name.
bool putBack(const std::string& backup, const std::string& original) {
  // A backup that does not exist counts as put back, so the same restore can run again after it
  // was interrupted halfway.
  if (!fileExists(backup)) return true;
  if (fileExists(original) && !deleteFile(original)) return false;
  return renameFile(backup, original);
}

void dropStagedFiles(const std::string& d, const std::string& b) {
  for (int slot = 0; slot <= 10; ++slot) deleteFile(file(d, b, reportStage(slot).c_str()));
  deleteFile(file(d, b, ".~LV"));
}

// The stage after the commit point: staged files replace the old ones, backups go.
void finishCommitted(const std::string& d, const std::string& b) {
  // Staged files that were already moved are skipped by putBack, so this too can be repeated from
  // the start.
  for (int slot = 0; slot <= 10; ++slot) putBack(file(d, b, reportStage(slot).c_str()), file(d, b, reportExtension(slot).c_str()));
  putBack(file(d, b, ".~LV"), file(d, b, ".LV0"));
  deleteFile(file(d, b, ".~BF"));
  deleteFile(file(d, b, ".~BT"));
  for (int i = 1; i <= 3; ++i) deleteFile(file(d, b, indexBackup(i).c_str()));
}

// The stage before the commit point: new files go, backups come back; the definition's
// backup last, since while it exists the rebuild counts as not committed.
bool undoUncommitted(const std::string& d, const std::string& b, bool oldMemo, int oldIndexes) {
  bool ok = true;
  // The call stands before "&& ok", so the remaining files are still put back after one has
  // failed.
  ok = putBack(file(d, b, ".~BF"), file(d, b, ".DBF")) && ok;
  if (fileExists(file(d, b, ".~BT"))) ok = putBack(file(d, b, ".~BT"), file(d, b, ".DBT")) && ok;
  else if (!oldMemo) deleteFile(file(d, b, ".DBT"));
  for (int i = 1; i <= 3; ++i) {
    if (fileExists(file(d, b, indexBackup(i).c_str()))) ok = putBack(file(d, b, indexBackup(i).c_str()), file(d, b, indexExtension(i).c_str())) && ok;
    else if (i > oldIndexes) deleteFile(file(d, b, indexExtension(i).c_str()));
  }
  dropStagedFiles(d, b);
  // Leaving .~DF in place makes the next open try the restore again.
  if (!ok) return false;
  return putBack(file(d, b, ".~DF"), file(d, b, ".KDF"));
}

}  // namespace

bool rebuildStaging() { return databaseState().staging; }
RebuildStepHook& rebuildStepHook() { return databaseState().rebuildStepHook; }

std::string stagedPath(const std::string& finalPath) {
  if (!rebuildStaging()) return finalPath;
  size_t dot = finalPath.find_last_of('.');
  std::string extension = finalPath.substr(dot);
  if (extension == ".LV0") return finalPath.substr(0, dot) + ".~LV";
  // For example .RP3 becomes .~R3. Other extensions keep their names, since their old files were
  // renamed out of the way.
  if (extension.size() == 4 && extension.compare(0, 3, ".RP") == 0) return finalPath.substr(0, dot) + ".~R" + extension[3];
  return finalPath;
}

void recoverInterruptedRebuild(const std::string& d, const std::string& b) {
  std::vector<uint8_t> old;
  if (readWholeFile(file(d, b, ".~DF"), old)) {
    // What the old database had, from its definition's counts.
    w16::ByteReader r(old, kKdfIndexCount);
    int16_t indexes = r.i16();
    r.seek(kKdfMemoFieldCount);
    int16_t memoFields = r.i16();
    // If the counts cannot be read, a memo file and 3 indexes are assumed, so no file without a
    // backup is deleted.
    undoUncommitted(d, b, !r.ok || memoFields > 0, r.ok ? indexes : 3);
    return;
  }
  finishCommitted(d, b);
}

RebuildStart beginRebuild(DBCONTEXT* c) {
  if (!closeDatabase(c)) return RebuildStart::failed;
  std::string d = c->directory, b = c->baseName;
  RebuildBackups made;
  made.active = true;
  // Each rename is checked; the first that fails puts the earlier ones back.
  bool ok = !failsAt(RebuildStep::renameDefinition) && renameFile(file(d, b, ".KDF"), file(d, b, ".~DF"));
  ok = ok && !failsAt(RebuildStep::renameTable) && renameFile(file(d, b, ".DBF"), file(d, b, ".~BF"));
  if (ok && c->memoFields > 0) {
    ok = !failsAt(RebuildStep::renameMemo) && renameFile(file(d, b, ".DBT"), file(d, b, ".~BT"));
    made.memo = ok;
  }
  for (int i = 1; ok && i <= c->indexes; ++i) {
    ok = !failsAt(RebuildStep::renameIndex) && renameFile(file(d, b, indexExtension(i).c_str()), file(d, b, indexBackup(i).c_str()));
    if (ok) made.indexes = i;
  }
  if (!ok) {
    // The old database's own counts are passed, not what was renamed so far, so originals that
    // were never set aside are kept.
    undoUncommitted(d, b, c->memoFields > 0, c->indexes);
    initContext();
    openDatabase(&dbContext(), file(d, b, ".KDF"), OpenPurpose::rebuild);
    return RebuildStart::failed;
  }
  databaseState().backups = made;
  c->total = c->active = c->currentRecord = c->lastRemoved = 0;
  return RebuildStart::begun;
}

int restoreBackups(DBCONTEXT* c, bool deleteNewFiles) {
  std::string d = c->directory, b = c->baseName;
  // The new files are thrown away: nothing of them is written back.
  if (deleteNewFiles) closeDatabaseFiles(c);
  RebuildBackups& backups = databaseState().backups;
  undoUncommitted(d, b, backups.memo, backups.indexes);
  backups = RebuildBackups{};
  initContext();
  openDatabase(&dbContext(), file(d, b, ".KDF"), OpenPurpose::rebuild);
  return 1;
}

RebuildEnd endRebuild(HWND owner, DBCONTEXT* c, int mode) {
  if (!databaseState().backups.active) return RebuildEnd::done;
  std::string d = c->directory, b = c->baseName;
  if (mode == 0) {
    restoreBackups(c, false);
    return RebuildEnd::done;
  }
  std::string definition = file(d, b, ".KDF");
  RebuildEnd status = RebuildEnd::done;
  // No return may come between here and the reset below, or later report and list view files would
  // get staged names.
  databaseState().staging = true;
  if (failsAt(RebuildStep::createDefinition) || createDatabase(c, definition) != CreateResult::created) {
    status = RebuildEnd::definitionNotWritten;
  } else if (!initContext() || failsAt(RebuildStep::openNew) ||
             openDatabase(&dbContext(), definition, OpenPurpose::rebuild) != OpenResult::opened) {
    status = RebuildEnd::notOpened;
  } else if (failsAt(RebuildStep::copyRecords) ||
             copyRecords(owner, &dbContext(), d + b, mode == 2 ? kCopyPurge : kCopyRebuild) != 0) {
    status = RebuildEnd::notCopied;
  } else if (failsAt(RebuildStep::commit) || !closeDatabase(&dbContext())) {
    status = RebuildEnd::notCopied;
  }
  databaseState().staging = false;
  c = &dbContext();
  if (status != RebuildEnd::done) {
    restoreBackups(c, true);
    return status;
  }
  // The commit point: from here on the new database stands.
  if (!deleteFile(file(d, b, ".~DF"))) {
    // The undo still works here because .~DF could not be deleted and so still marks the rebuild
    // as uncommitted.
    restoreBackups(c, true);
    return RebuildEnd::notCopied;
  }
  // The answer is ignored: after the commit there is no way back, and the hook can only stop the
  // process here.
  failsAt(RebuildStep::committed);
  finishCommitted(d, b);
  databaseState().backups = RebuildBackups{};
  initContext();
  return openDatabase(&dbContext(), definition, OpenPurpose::rebuild) == OpenResult::opened ? RebuildEnd::done
                                                                                        : RebuildEnd::notOpened;
}

}  // namespace kvdbmn
