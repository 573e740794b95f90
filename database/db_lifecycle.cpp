/*
 * Creates, opens, closes, suspends and resumes the database, on a context that initContext has
 * made fresh before an open. An open reads the definition, checks it against the table, allocates
 * the record buffers, corrects the record counts and opens the indexes, in that order, as later
 * steps use what earlier ones set. A close flushes the engine, rewrites the head of the definition
 * and only then gives up the handles. The purpose kept in DatabaseState decides whether a close
 * may write. Suspending and resuming are a close and an open around a remembered position.
 */
#include "db_lifecycle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "database_state.h"
#include "engine_slots.h"
#include "file_access.h"
#include "form_order.h"
#include "index_table.h"
#include "kdf_file.h"
#include "list_view_file.h"
#include "module_messages.h"
#include "rebuild.h"
#include "record_access.h"
#include "report_file.h"

namespace kvdbmn {

namespace {

// Both fields are cleared and filled to one byte short, because string copy adds no NUL; a base
// name keeps at most 8 characters.
void setDirectoryAndName(DBCONTEXT* c, const std::string& path) {
  std::string directory, base;
  splitDatabasePath(path, directory, base);
  std::memset(c->directory, 0, sizeof c->directory);
  std::memset(c->baseName, 0, sizeof c->baseName);
  directory.copy(c->directory, sizeof c->directory - 1);
  base.copy(c->baseName, sizeof c->baseName - 1);
}

bool entryWindowShown() {
  const EntryWindowHooks& hooks = databaseState().entryWindow;
  return hooks.shown && hooks.shown();
}
bool saveEntryRecord() {
  const EntryWindowHooks& hooks = databaseState().entryWindow;
  return !hooks.saveRecord || hooks.saveRecord();
}

// The table's description replaces the definition's field table; the form must agree
// with it field for field.
bool takeTableFields(DBCONTEXT* c) {
  WORD imageLength = 0;
  BYTE month, day, year, count = 0;
  DBFIELDDEF fields[DB_MAX_FIELDS] = {};
  if (_DBGETF(c->table, &imageLength, &month, &day, &year, &count, fields, tableSlots()) != DB_OK) return false;
  if (count != c->fields) return false;
  // Every field of the definition has the table's type, width and place, so that what is
  // read of a record (a key, a value) lies inside it.
  for (FIELDOBJ* o = firstFieldObject(); o; o = nextFieldObject(o)) {
    if (o->fieldNumber < 0 || o->fieldNumber >= count) return false;
    const DBFIELDDEF& f = fields[o->fieldNumber];
    if (f.type != kTypeLetters[o->typeCode] || f.width != fieldDef(o->fieldNumber)->width) return false;
    unsigned offset = 0;
    // A field starts where the widths before it end: after widths 10 and 5, field 2 must lie at
    // offset 15.
    for (int i = 0; i < o->fieldNumber; ++i) offset += fields[i].width;
    if (offset != o->recordOffset || (o->typeCode == kMemo && f.width != 10)) return false;
  }
  unsigned widths = 0;
  for (int i = 0; i < count; ++i) widths += fields[i].width;
  // The record buffers are allocated with imageLength bytes, so fields that add up to more would
  // reach past them.
  if (widths > imageLength) return false;
  for (int i = 1; i <= c->indexes; ++i) {
    const INDEXDESC* d = indexDesc(i);
    if (!d || d->fieldNumber < 0 || d->fieldNumber >= count) return false;
    const FIELDOBJ* o = findFieldByNumber(d->fieldNumber);
    // A key is made from the field's bytes in the record, whatever its type.
    if (!o || d->recordOffset != o->recordOffset || d->keyLength > fields[d->fieldNumber].width ||
        d->keyLength > DB_MAX_KEYLEN)
      return false;
  }
  // The context is changed only here, after the last check, so a refusal leaves the definition's
  // own field table.
  std::memcpy(fieldDef(0), fields, sizeof fields);
  c->recordLength = imageLength;
  return true;
}

// The record counts stored in the definition against the table: the table wins, and the
// active records are counted again.
void checkRecordCounts(DBCONTEXT* c) {
  DWORD size = 0;
  if (_DBSIZE(c->table, &size, tableSlots()) != DB_OK) return;
  // Matching counts spare reading the whole table. A definition with 100 records against a table
  // of 120 gets total 120 and a full recount.
  if (size == c->total && c->active <= c->total) return;
  c->total = size;
  c->active = 0;
  char* buffer = recordBuffer(c);
  for (uint32_t n = 1; n <= size; ++n) {
    uint8_t removed = 0;
    if (readRecordInto(c, n, buffer, &removed) && !removed) ++c->active;
  }
  // The current record's buffer served as scratch space and must not keep the last record read.
  std::memset(buffer, 0, c->recordLength);
}

// Makes index i again from every record of the table.
bool rebuildIndexFile(DBCONTEXT* c, int i) {
  // The descriptor must exist and c->total must be right, which is why openDatabase runs
  // checkRecordCounts before openIndexes.
  INDEXDESC* d = indexDesc(i);
  std::string path = indexFileName(c, i);
  forgetIndexPositions();
  deleteFile(path);
  std::string expression = fieldName(fieldDef(d->fieldNumber));
  if (_DBICREAT(path.c_str(), expression.c_str(), d->keyLength, WORD(kTypeLetters[d->typeCode])) != DB_OK)
    return false;
  LPVOID handle = nullptr;  // the descriptor lives in packed pool memory
  if (_DBIOPEN(path.c_str(), &handle, indexSlots()) != DB_OK) return false;
  d->index = handle;
  char* buffer = recordBuffer(c);
  char key[kKeyBytes];
  bool ok = true;
  for (uint32_t n = 1; ok && n <= c->total; ++n) {
    uint8_t removed = 0;
    if (!readRecordInto(c, n, buffer, &removed)) continue;
    // Removed records get a key too; only unreadable ones are left out.
    makeKey(key, buffer + d->recordOffset, d->keyLength, d->typeCode, false);
    ok = _DBAKEY(d->index, key, n, indexSlots()) == DB_OK;
  }
  // The flush stands first so that it runs even after a failed key. The index then stays open in
  // its descriptor, for closeIndexes or closeFiles to close.
  ok = _DBIFLSH(d->index, indexSlots()) == DB_OK && ok;
  std::memset(buffer, 0, c->recordLength);
  return ok;
}

// The loop runs by c->indexes, so openDatabase calls this before it sets that count to 0. Indexes
// that were not reached by a failed open have no handle and are passed over.
void closeIndexes(DBCONTEXT* c) {
  forgetIndexPositions();
  for (int i = 1; i <= c->indexes; ++i) {
    INDEXDESC* d = indexDesc(i);
    if (d && d->index) _DBICLOSE(d->index, indexSlots());
    if (d) d->index = nullptr;
  }
}

// Opens the indexes; a missing or damaged one is made again from the table (not while
// only looking). When one cannot be had, no index is used.
bool openIndexes(DBCONTEXT* c, OpenPurpose purpose, bool* baseNameChanged) {
  for (int i = 1; i <= c->indexes; ++i) {
    INDEXDESC* d = indexDesc(i);
    // The stored name differs when the definition goes by another file name than before. Looking
    // refuses it, since taking it over means renaming files; in an open for use, baseNameChanged
    // sends openDatabase through a rebuild.
    if (strncasecmp(d->name, c->baseName, sizeof d->name) != 0) {
      if (purpose == OpenPurpose::look) return false;
      renameFile(std::string(c->directory) + d->name + ".NDX", indexFileName(c, i));
      std::memset(d->name, 0, sizeof d->name);
      std::memcpy(d->name, c->baseName, sizeof d->name - 1);
      *baseNameChanged = true;
    }
    std::string path = indexFileName(c, i);
    LPVOID handle = nullptr;
    if (_DBIOPEN(path.c_str(), &handle, indexSlots()) == DB_OK) {
      d->index = handle;
      continue;
    }
    d->index = nullptr;
    // Looking must not write to the disk, so it gives up the indexes instead of remaking one.
    if (purpose == OpenPurpose::look || !rebuildIndexFile(c, i)) return false;
    char text[200];
    std::snprintf(text, sizeof text, moduleString(kStringIndexRebuilt).c_str(), path.c_str());
    moduleMessage(kStringIndexRebuilt, text);
  }
  return true;
}

// Closes every file; false when one of them could not write what it still held.
bool closeFiles(DBCONTEXT* c) {
  // A failed close does not keep the later files from being closed, and each handle is cleared
  // whatever the result, so a second call finds nothing left to close.
  bool ok = true;
  if (c->table && _DBCLOSE(c->table, tableSlots()) != DB_OK) ok = false;
  c->table = nullptr;
  forgetIndexPositions();
  for (int i = 1; i <= c->indexes; ++i) {
    INDEXDESC* d = indexDesc(i);
    if (d && d->index && _DBICLOSE(d->index, indexSlots()) != DB_OK) ok = false;
    if (d) d->index = nullptr;
  }
  if (c->memo && _DBMCLOSE(c->memo, memoSlots()) != DB_OK) ok = false;
  c->memo = nullptr;
  forgetUnkeyedRecords();
  return ok;
}

// Writes what the engine still holds of the table and the indexes; false when the disk
// does not take it.
bool flushFiles(DBCONTEXT* c) {
  if (flushTable(c) == DB_WRITEERR) return false;
  for (int i = 1; i <= c->indexes; ++i) {
    INDEXDESC* d = indexDesc(i);
    if (d && d->index && _DBIFLSH(d->index, indexSlots()) != DB_OK) return false;
  }
  return true;
}

// Rewrites the counts, report names and current index at the start of the definition
// file. The counts that say how many records follow (fields, indexes, memo fields, text
// objects) stay the file's own: a definition being altered in memory does not describe
// the file until the rebuild writes it whole.
bool rewriteFixedPart(DBCONTEXT* c) {
  std::string path = databaseFile(c, ".KDF");
  // The whole file is read and written back, as only its head changes and the rest must survive.
  std::vector<uint8_t> old;
  if (!readWholeFile(path, old) || old.size() < kDefinitionFixedBytes) return false;
  std::vector<uint8_t> fixed = definitionFixedPart();
  for (size_t at : {kKdfFieldCount, kKdfIndexCount, kKdfMemoFieldCount, kKdfTextObjectCount}) {
    // Each count takes two bytes. This also keeps the file's index count when openDatabase gave up
    // its indexes and set the count in memory to 0.
    fixed[at] = old[at];
    fixed[at + 1] = old[at + 1];
  }
  int16_t fileIndexes = w16::ByteReader(old, kKdfIndexCount).i16();
  // An index the file does not hold cannot be its current one: with 1 index in the file and index
  // 2 current in memory, 0 is written.
  if (c->currentIndex > fileIndexes) fixed[kKdfCurrentIndex] = fixed[kKdfCurrentIndex + 1] = 0;
  std::copy(fixed.begin(), fixed.end(), old.begin());
  return writeWholeFile(path, old);
}

}  // namespace

// One index that cannot be made does not stop the others; the result is false if any failed.
bool remakeIndexes(DBCONTEXT* c) {
  bool ok = true;
  for (int i = 1; i <= c->indexes; ++i) {
    INDEXDESC* d = indexDesc(i);
    if (!d) continue;
    if (d->index) _DBICLOSE(d->index, indexSlots());  // what it still held is made again
    d->index = nullptr;
    if (!rebuildIndexFile(c, i)) ok = false;
  }
  return ok;
}

void closeDatabaseFiles(DBCONTEXT* c) { closeFiles(c); }

bool saveReportList(DBCONTEXT* c) { return c->table && databaseState().purpose != OpenPurpose::look && rewriteFixedPart(c); }

bool databaseOpen() { return databaseState().open; }
void markDatabaseOpen(bool open) { databaseState().open = open; }
OpenPurpose openPurpose() { return databaseState().purpose; }
EntryWindowHooks& entryWindowHooks() { return databaseState().entryWindow; }
SuspendedDatabase& suspendedDatabase() { return databaseState().suspended; }

std::string databaseFile(const DBCONTEXT* c, const char* extension) {
  return std::string(c->directory) + c->baseName + extension;
}

std::string indexFileName(const DBCONTEXT* c, int i) {
  char extension[16];
  std::snprintf(extension, sizeof extension, ".NX%d", i);
  return databaseFile(c, extension);
}

// Makes the files from the definition in memory, replacing earlier ones of the same names. No
// engine handle is kept, so openDatabase is still needed before records can be used.
CreateResult createDatabase(DBCONTEXT* c, const std::string& path) {
  setDirectoryAndName(c, path);
  std::vector<uint8_t> definition = definitionBytes();
  if (!writeWholeFile(databaseFile(c, ".KDF"), definition)) {
    moduleMessage(kStringWritingDefinition);
    return CreateResult::failed;
  }
  for (int i = 1; i <= c->indexes; ++i) {
    INDEXDESC* d = indexDesc(i);
    std::string file = indexFileName(c, i);
    std::string expression = fieldName(fieldDef(d->fieldNumber));
    deleteFile(file);
    if (_DBICREAT(file.c_str(), expression.c_str(), d->keyLength, WORD(kTypeLetters[d->typeCode])) != DB_OK)
      return CreateResult::failed;
  }
  if (c->memoFields > 0) {
    std::string memo = databaseFile(c, ".DBT");
    deleteFile(memo);
    if (_DBMCREAT(memo.c_str()) != DB_OK) {
      moduleMessage(kStringWritingDefinition);
      return CreateResult::failed;
    }
  }
  std::string table = databaseFile(c, ".DBF");
  deleteFile(table);
  if (_DBCREAT(table.c_str(), WORD(c->fields), fieldDef(0)) != DB_OK) {
    moduleMessage(kStringWritingDefinition);
    return CreateResult::failed;
  }
  if (buildDefaultReport(c) != 0 || writeReportDef(c, &c->report, 0) != 0) return CreateResult::failed;
  return CreateResult::created;
}

ReadResult readDefinition(DBCONTEXT* c, const std::string& path, OpenPurpose purpose) {
  std::vector<uint8_t> bytes;
  if (!readWholeFile(path, bytes)) {
    if (purpose != OpenPurpose::look) moduleMessage(kStringLoadingDefinition);
    return ReadResult::failed;
  }
  setDirectoryAndName(c, path);
  switch (parseDefinition(bytes)) {
    case DefinitionRead::ok: return ReadResult::read;
    case DefinitionRead::badIndex: return ReadResult::badIndex;
    case DefinitionRead::wrongType:
      if (purpose != OpenPurpose::look) moduleMessage(kStringInvalidDefinition);
      return ReadResult::failed;
    case DefinitionRead::damaged:
      if (purpose != OpenPurpose::look) moduleMessage(kStringLoadingDefinition);
      return ReadResult::failed;
  }
  return ReadResult::failed;
}

FormLoad loadDefinitionForm(DBCONTEXT* c, const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!readWholeFile(path, bytes)) {
    moduleMessage(kStringLoadingDefinition);
    return FormLoad::failed;
  }
  // The form may come from another database's file, but the context keeps its own directory and
  // name. They are saved here because initContext clears them when the parse fails. An unreadable
  // file has already returned above with the context untouched.
  char directory[sizeof c->directory], baseName[sizeof c->baseName];
  std::memcpy(directory, c->directory, sizeof directory);
  std::memcpy(baseName, c->baseName, sizeof baseName);
  const DefinitionRead read = parseDefinition(bytes);
  // An index the file names badly is of no matter: no index comes over.
  if (read == DefinitionRead::ok || read == DefinitionRead::badIndex) {
    // Only the form is wanted: the reports, indexes and record counts belong to the file it was
    // read from.
    std::memset(c->reportNames, 0, sizeof c->reportNames);
    c->reports = c->currentReport = 0;
    c->indexes = c->currentIndex = 0;
    c->total = c->active = 0;
    recomputeRecordOffsets();
  } else {
    initContext();
    moduleMessage(read == DefinitionRead::wrongType ? kStringInvalidDefinition : kStringLoadingDefinition);
  }
  std::memcpy(c->directory, directory, sizeof directory);
  std::memcpy(c->baseName, baseName, sizeof baseName);
  return read == DefinitionRead::ok || read == DefinitionRead::badIndex ? FormLoad::loaded : FormLoad::failed;
}

OpenResult openDatabase(DBCONTEXT* c, const std::string& path, OpenPurpose purpose) {
  std::string directory, base;
  splitDatabasePath(path, directory, base);
  // Recovery is left to an open for use, and it runs before the definition is read so that the
  // read sees its result.
  if (purpose == OpenPurpose::use) recoverInterruptedRebuild(directory, base);
  if (readDefinition(c, path, purpose) != ReadResult::read) return OpenResult::failed;
  std::string table = databaseFile(c, ".DBF");
  if (_DBOPEN(table.c_str(), &c->table, tableSlots()) != DB_OK) {
    c->table = nullptr;
    return OpenResult::failed;
  }
  if (!takeTableFields(c)) {
    closeFiles(c);
    if (purpose != OpenPurpose::look) moduleMessage(kStringLoadingDefinition);
    return OpenResult::failed;
  }
  // The buffers can only be sized now that takeTableFields has set recordLength from the table.
  c->recordBuffer = poolAlloc(&c->pool, c->recordLength);
  c->recordCopy = poolAlloc(&c->pool, c->recordLength);
  if (!c->recordBuffer || !c->recordCopy) {
    closeFiles(c);
    return OpenResult::noMemory;
  }
  if (c->memoFields > 0) {
    std::string memo = databaseFile(c, ".DBT");
    c->memoBuffer = poolAlloc(&c->pool, kMemoBufferBytes);
    if (_DBMOPEN(memo.c_str(), &c->memo, memoSlots()) != DB_OK || !c->memoBuffer) {
      c->memo = nullptr;
      closeFiles(c);
      return OpenResult::failed;
    }
  }
  // This needs the record buffer, and openIndexes may need the corrected total to remake an index.
  checkRecordCounts(c);
  bool baseNameChanged = false;
  if (!openIndexes(c, purpose, &baseNameChanged)) {
    closeIndexes(c);
    c->indexes = 0;
    c->currentIndex = 0;
  }
  // closeDatabase and saveReportList go by this: after a look they write nothing.
  databaseState().purpose = purpose;
  readReportDef(c, &c->report, c->currentReport);
  buildFormOrder(c);
  firstRecord(c);
  if (baseNameChanged && purpose == OpenPurpose::use) {
    if (beginRebuild(c) == RebuildStart::begun) endRebuild(0, c, 1);
    c = &dbContext();
  }
  readListView(c);
  return OpenResult::opened;
}

// A close that cannot write what is still pending says so and keeps the database open,
// so that nothing is lost without the user knowing: room can be made and the close tried
// again.
bool closeDatabase(DBCONTEXT* c) {
  if (!c->table) return true;
  if (databaseState().purpose != OpenPurpose::look) {
    if (!flushFiles(c)) {
      moduleMessage(kStringCannotWrite);
      return false;
    }
    // Both writes come before closeFiles, so that a refusal leaves the handles open for another
    // try.
    if (!rewriteFixedPart(c)) return false;
  }
  bool closed = closeFiles(c);
  databaseState().purpose = OpenPurpose::use;
  // By now every handle is gone, so a failure is only reported and the result is still true.
  if (!closed) moduleMessage(kStringCannotWrite);
  return true;
}

bool suspendDatabase(const std::string& path, bool always) {
  DBCONTEXT& c = dbContext();
  // Having nothing to suspend is a success; false means that the record was not saved or the
  // database not closed.
  if (!databaseState().open || !c.table || (!entryWindowShown() && !always)) return true;
  std::string directory, base;
  splitDatabasePath(path, directory, base);
  if (always || strncasecmp(base.c_str(), c.baseName, sizeof c.baseName) == 0) {
    if (!saveEntryRecord()) return false;
    // The open mark is left set, since resumeDatabase acts only while it is.
    databaseState().suspended = {c.directory, c.baseName, c.currentRecord, c.currentIndex};
    return closeDatabase(&c);
  }
  // A name left from before would make resumeDatabase reopen a database that was not suspended.
  databaseState().suspended.baseName.clear();
  return true;
}

void resumeDatabase(bool always) {
  if (databaseState().open && (entryWindowShown() || always) && !databaseState().suspended.baseName.empty()) {
    SuspendedDatabase s = databaseState().suspended;
    if (initContext() && openDatabase(&dbContext(), s.directory + s.baseName + ".KDF") == OpenResult::opened) {
      DBCONTEXT& c = dbContext();
      // openDatabase left the database on its first record, so the index and then the record are
      // set back.
      setCurrentIndex(&c, s.currentIndex);
      uint8_t removed = 0;
      gotoRecord(&c, s.currentRecord, &removed);
    }
  }
  // Cleared whether or not the open succeeded, so a suspension is resumed at most once.
  databaseState().suspended.baseName.clear();
}

}  // namespace kvdbmn
