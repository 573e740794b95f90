/*
 * Reads, steps through, writes and removes records, in record number order or along the current
 * index, and keeps the index keys in step with the table. Reads go into the record buffer; once a
 * record is accepted, keepAsCurrent sets its number and copies the buffer to the record copy. That
 * copy is the stored state: it restores the buffer after a failed search and supplies the old keys
 * when a record changes. The index positions in the database state only save searches and are
 * dropped whenever keys change. Appended records get their keys in flushTable, after the table has
 * been flushed.
 */
#include "record_access.h"

#include <cstring>
#include <vector>
#include <string>

#include "database_state.h"
#include "date_display.h"
#include "engine_slots.h"
#include "index_table.h"

namespace kvdbmn {

namespace {

constexpr int kMemoFieldBytes = 10;

void notePosition(const INDEXDESC* d, uint32_t record) {
  IndexPosition* free = nullptr;
  IndexPosition (&positions)[kMaxIndexes] = databaseState().positions;
  for (IndexPosition& p : positions) {
    if (p.index == d->index) {
      p.record = record;
      return;
    }
    if (!p.index && !free) free = &p;
  }
  // With all slots taken by other indexes the first one is given up; that index merely has to be
  // searched again.
  if (!free) free = &positions[0];
  *free = {d->index, record};
}

// 0 means the position is not known, which cannot clash with a record, since they are numbered
// from 1.
uint32_t knownPosition(const INDEXDESC* d) {
  for (const IndexPosition& p : databaseState().positions)
    if (p.index == d->index) return p.record;
  return 0;
}

void forgetPositions() {
  for (IndexPosition& p : databaseState().positions) p = IndexPosition{};
}

INDEXDESC* currentIndexDesc(DBCONTEXT* c) {
  return c->currentIndex ? indexDesc(c->currentIndex) : nullptr;
}

void descriptorKey(const INDEXDESC* d, const char* record, char* key) {
  makeKey(key, record + d->recordOffset, d->keyLength, d->typeCode, false);
}

void keepAsCurrent(DBCONTEXT* c, uint32_t n) {
  c->currentRecord = n;
  std::memcpy(recordCopy(c), recordBuffer(c), c->recordLength);
}

// Reads record n into the record buffer; it becomes current when it is of the kind
// wanted (removed or not).
bool takeIfKind(DBCONTEXT* c, uint32_t n, bool wantRemoved) {
  uint8_t removed = 0;
  if (!readRecordInto(c, n, recordBuffer(c), &removed)) return false;
  // By now the record buffer holds the rejected record, while currentRecord and the record copy
  // still describe the old one. Callers that find nothing may have to call restoreCurrent.
  if ((removed != 0) != wantRemoved) return false;
  keepAsCurrent(c, n);
  return true;
}

// The first record from `from` in steps of `step` (+1 or -1) that can be read and is of
// the kind wanted; 0 when there is none.
uint32_t scanRecords(DBCONTEXT* c, int64_t from, int step, bool wantRemoved) {
  // The 64-bit signed counter lets a backward scan reach 0 and end there instead of wrapping
  // round.
  for (int64_t n = from; n >= 1 && n <= int64_t(c->total); n += step)
    if (takeIfKind(c, uint32_t(n), wantRemoved)) return uint32_t(n);
  return 0;
}

// Reads the current record back after a search that moved the record buffer.
void restoreCurrent(DBCONTEXT* c) {
  std::memcpy(recordBuffer(c), recordCopy(c), c->recordLength);
}

// Positions index d on its entry for the current record: the stored key (the record
// copy) under the current record number.
bool positionOnCurrent(DBCONTEXT* c, INDEXDESC* d) {
  char key[kKeyBytes];
  char found[kKeyBytes];
  DWORD rec = 0;
  // The search is skipped only if the noted position and the engine's own current key both name
  // this record.
  if (c->currentRecord && knownPosition(d) == c->currentRecord &&
      _DBCKEY(d->index, found, &rec, indexSlots()) == DB_OK && rec == c->currentRecord)
    return true;
  descriptorKey(d, recordCopy(c), key);
  WORD st = _DBTKEY(d->index, key, &rec, indexSlots());
  // Several records can share a key, so the record number decides. If the search lands on record 4
  // and the current one is 7 under the same key, the walk goes on until 7 turns up. The loop does
  // not compare keys, so without an entry for the record it runs to the end of the index.
  while (st == DB_OK || st == DB_NEXTKEY) {
    if (rec == c->currentRecord) {
      notePosition(d, rec);
      return true;
    }
    st = _DBNKEY(d->index, found, &rec, indexSlots());
  }
  notePosition(d, 0);
  return false;
}

// Walks index d from its position (forward or backward) to the first record of the kind
// wanted; it becomes current.
bool walkIndex(DBCONTEXT* c, INDEXDESC* d, bool forward, bool wantRemoved) {
  char key[kKeyBytes];
  DWORD rec = 0;
  for (;;) {
    WORD st = forward ? _DBNKEY(d->index, key, &rec, indexSlots()) : _DBPKEY(d->index, key, &rec, indexSlots());
    if (st != DB_OK) {
      // The walk ran off the index or failed, so the next use has to search for its place again.
      notePosition(d, 0);
      return false;
    }
    if (takeIfKind(c, rec, wantRemoved)) {
      notePosition(d, rec);
      return true;
    }
  }
}

}  // namespace

EngineSlots& engineSlots() { return databaseState().slots; }
void forgetIndexPositions() { forgetPositions(); }

char* recordBuffer(DBCONTEXT* c) { return poolObject<char>(c->recordBuffer); }
char* recordCopy(DBCONTEXT* c) { return poolObject<char>(c->recordCopy); }
char* memoBuffer(DBCONTEXT* c) { return poolObject<char>(c->memoBuffer); }

bool readRecordInto(DBCONTEXT* c, uint32_t n, char* buffer, uint8_t* removed) {
  // Records run from 1 to total. On a refusal here neither the buffer nor the removed mark is
  // touched.
  if (!c->table || n < 1 || n > c->total) return false;
  BYTE deleted = 0;
  if (_DBGETR(c->table, n, buffer, &deleted, tableSlots()) != DB_OK) return false;
  *removed = deleted;
  return true;
}

// Builds the key both for storing and for searching, so the two agree. Character keys are put in
// upper case, which makes Smith and SMITH equal. The length is held to 0 to 100, as the closing
// zero is written at key[length]. Dates and numbers are marked in key[0] and converted from text;
// with display set, a date is first brought from its shown form to the stored one.
void makeKey(char* key, const char* value, int length, uint8_t typeCode, bool display) {
  if (length > 100) length = 100;
  if (length < 0) length = 0;
  std::memset(key, 0, kKeyBytes);
  std::string text(value, strnlen(value, size_t(length)));
  if (typeCode == kCharacter) {
    _DBSTRCPY(key, 'l', int16_t(length), text.c_str());
    for (int i = 0; i < length; ++i) key[i] = char(std::toupper(static_cast<unsigned char>(key[i])));
    key[length] = '\0';
    return;
  }
  if (typeCode == kDate) {
    text = display ? displayToDate(text) : text.substr(0, 8);
    key[0] = 'D';
  } else {
    key[0] = 'N';
  }
  // Text that does not convert gets a key of zeros, with the mark in key[0] wiped as well.
  if (_DBATOKEY(text.c_str(), key) != DB_OK) std::memset(key, 0, 8);
}

// Index 0 means record number order and needs no positioning; the indexes themselves count from 1.
int setCurrentIndex(DBCONTEXT* c, int i) {
  if (i < 0 || i > c->indexes) return kIndexRefused;
  c->currentIndex = int16_t(i);
  if (i != 0) locateInIndex(c);
  return 0;
}

void locateInIndex(DBCONTEXT* c) {
  INDEXDESC* d = currentIndexDesc(c);
  if (!d || positionOnCurrent(c, d)) return;
  _DBREWIND(d->index, indexSlots());
  // The current record has no entry in this index, so the first active record by number is taken
  // instead. If there is none, the number goes one past the end: 13 for 12 records.
  if (!scanRecords(c, 1, 1, false)) c->currentRecord = c->total + 1;
}

int gotoRecord(DBCONTEXT* c, uint32_t n, uint8_t* removed) {
  uint8_t mark = 0;
  // A removed record is accepted too and reported through the mark. On failure the buffer goes
  // back to the current record.
  if (!readRecordInto(c, n, recordBuffer(c), &mark)) {
    restoreCurrent(c);
    return kNotFound;
  }
  if (removed) *removed = mark;
  keepAsCurrent(c, n);
  if (c->currentIndex) locateInIndex(c);
  return 0;
}

int stepRecordNumber(DBCONTEXT* c, int direction) {
  if (c->total == 0 || c->active == 0) {
    c->currentRecord = 0;
    return kNoRecords;
  }
  if (direction >= 1) {
    // At the last active record the forward scan finds nothing, and the scan back from the end
    // reads that record again: the caller learns it from kMovedToLast, not from a changed number.
    if (scanRecords(c, int64_t(c->currentRecord) + 1, 1, false)) return 0;
    if (scanRecords(c, c->total, -1, false)) return kMovedToLast;
  } else {
    // The number can lie beyond the table, so the start is held to total: with 10 records, 15
    // starts at 10, not 14.
    int64_t from = std::min<int64_t>(int64_t(c->currentRecord) - 1, c->total);
    if (scanRecords(c, from, -1, false)) return 0;
    if (scanRecords(c, 1, 1, false)) return kMovedToFirst;
  }
  // The counts promised an active record that no read found.
  c->currentRecord = 1;
  return kMovedToFirst;
}

// Direction 0 goes back, 1 forward and 2 to the next removed record. In index order the walk
// starts from the current record's entry; when a step back or forward finds no further record, the
// first or last one is taken and the answer says so.
int stepRecord(DBCONTEXT* c, int direction) {
  INDEXDESC* d = currentIndexDesc(c);
  if (!d) return direction == 2 ? nextRemovedRecord(c) : stepRecordNumber(c, direction);
  if (c->active == 0) {
    _DBREWIND(d->index, indexSlots());
    c->currentRecord = 0;
    return kNoRecords;
  }
  if (positionOnCurrent(c, d) && walkIndex(c, d, direction != 0, direction == 2)) return 0;
  if (direction == 0) {
    firstRecord(c);
    return kMovedToFirst;
  }
  lastRecord(c);
  return kMovedToLast;
}

int firstRecord(DBCONTEXT* c) {
  INDEXDESC* d = currentIndexDesc(c);
  if (!d) {
    // From 0 the step forward begins at record 1.
    c->currentRecord = 0;
    return stepRecordNumber(c, 1);
  }
  _DBREWIND(d->index, indexSlots());
  if (c->active == 0 || !walkIndex(c, d, true, false)) {
    c->currentRecord = 0;
    return kNoRecords;
  }
  return 0;
}

int firstRemovedRecord(DBCONTEXT* c) {
  INDEXDESC* d = currentIndexDesc(c);
  if (!d) {
    c->currentRecord = 0;
    return nextRemovedRecord(c);
  }
  _DBREWIND(d->index, indexSlots());
  if (c->total == 0 || !walkIndex(c, d, true, true)) {
    c->currentRecord = 0;
    return kNoRecords;
  }
  return 0;
}

int firstRemovedIfAny(DBCONTEXT* c) {
  if (c->active == c->total) return kNothingRemoved;
  return firstRemovedRecord(c);
}

int lastRecord(DBCONTEXT* c) {
  if (c->total <= 1) return firstRecord(c);
  INDEXDESC* d = currentIndexDesc(c);
  if (!d) {
    // One past the end, so the step back begins at the last record.
    c->currentRecord = c->total + 1;
    return stepRecordNumber(c, 0);
  }
  if (c->active == 0) {
    _DBREWIND(d->index, indexSlots());
    c->currentRecord = 0;
    return kNoRecords;
  }
  _DBFWD(d->index, indexSlots());
  if (!walkIndex(c, d, false, false)) {
    c->currentRecord = 0;
    return kNoRecords;
  }
  return 0;
}

int lastRemovedRecord(DBCONTEXT* c) {
  INDEXDESC* d = currentIndexDesc(c);
  if (c->active >= c->total) {
    if (d) _DBREWIND(d->index, indexSlots());
    c->currentRecord = 0;
    return kNoRecords;
  }
  if (!d) return scanRecords(c, c->total, -1, true) ? 0 : kNotFound;
  _DBFWD(d->index, indexSlots());
  if (!walkIndex(c, d, false, true)) {
    c->currentRecord = 0;
    return kNoRecords;
  }
  return 0;
}

int nextRemovedRecord(DBCONTEXT* c) {
  if (c->total == 0 || c->active == c->total) return kNoRecords;
  if (scanRecords(c, int64_t(c->currentRecord) + 1, 1, true)) return 0;
  // The scan has left some other record in the buffer; the current number did not change.
  restoreCurrent(c);
  return kNotFound;
}

int removeKeys(DBCONTEXT* c, uint32_t n) {
  forgetPositions();
  char key[kKeyBytes];
  int status = 0;
  for (int i = 1; i <= c->indexes; ++i) {
    INDEXDESC* d = indexDesc(i);
    // Keys come from the record copy because the buffer may already hold edits the index has never
    // seen. A failure in one index does not keep the others from being done.
    descriptorKey(d, recordCopy(c), key);
    if (_DBRMVKEY(d->index, key, n, indexSlots()) != DB_OK) status = kKeyFailed;
  }
  return status;
}

namespace {

// A record is keyed only once the table holds it on disk, so an index never names a
// record the file lacks; the state's unkeyedFrom is the first record that waits (0 none).

int addKeysOf(DBCONTEXT* c, const char* record, uint32_t n) {
  forgetPositions();
  char key[kKeyBytes];
  int status = 0;
  for (int i = 1; i <= c->indexes; ++i) {
    INDEXDESC* d = indexDesc(i);
    descriptorKey(d, record, key);
    if (_DBAKEY(d->index, key, n, indexSlots()) != DB_OK) status = kKeyFailed;
  }
  return status;
}

}  // namespace

int addKeys(DBCONTEXT* c, uint32_t n) { return addKeysOf(c, recordBuffer(c), n); }

// DB_WRITEERR means the records may not be on disk, and the waiting ones stay unkeyed. kKeyFailed
// means the table was flushed but a key could not be added. With unkeyedFrom at 11 and total at
// 12, records 11 and 12 are keyed here.
int flushTable(DBCONTEXT* c) {
  if (!c->table || _DBFLUSH(c->table, tableSlots()) != DB_OK) return DB_WRITEERR;
  int status = 0;
  uint32_t& unkeyedFrom = databaseState().unkeyedFrom;
  if (unkeyedFrom) {
    // A separate buffer, so that keying the waiting records does not disturb the one being
    // entered.
    std::vector<char> record(c->recordLength + 1);
    for (uint32_t n = unkeyedFrom; n <= c->total; ++n) {
      uint8_t removed = 0;
      if (!readRecordInto(c, n, record.data(), &removed) || addKeysOf(c, record.data(), n) != 0)
        status = kKeyFailed;
    }
    unkeyedFrom = 0;
  }
  return status;
}

void forgetUnkeyedRecords() { databaseState().unkeyedFrom = 0; }

// A record counts as saved only once it is in the file: each write is flushed at once.
// An append that cannot be flushed stays in the engine, counted and unkeyed, and the
// next append of the entry (the same record saved again) replaces it; a change that
// cannot be flushed is taken back, so the engine holds what the disk holds.
int writeRecord(DBCONTEXT* c, int append) {
  if (!c->table) return DB_FAIL;
  char* buffer = recordBuffer(c);
  uint32_t& unkeyedFrom = databaseState().unkeyedFrom;
  if (append) {
    // If appending record 8 could not be flushed, total and unkeyedFrom are both 8, and saving
    // again overwrites record 8 instead of adding a 9th.
    if (unkeyedFrom && unkeyedFrom == c->total) {
      uint32_t n = c->total;
      if (WORD st = _DBUPDR(c->table, n, buffer, tableSlots())) return st;
      keepAsCurrent(c, n);
      return flushTable(c);
    }
    uint32_t n = c->total + 1;
    if (WORD st = _DBPUTR(c->table, n, buffer, tableSlots())) return st;
    c->total = n;
    ++c->active;
    keepAsCurrent(c, n);
    if (!unkeyedFrom) unkeyedFrom = n;
    return flushTable(c);
  }
  uint32_t n = c->currentRecord;
  // This has to be settled before flushTable, which keys the waiting records and clears
  // unkeyedFrom. A record that was waiting gets its keys there from the new contents, so it has no
  // old keys to move.
  const bool keyed = !unkeyedFrom || n < unkeyedFrom;
  if (WORD st = _DBUPDR(c->table, n, buffer, tableSlots())) return st;
  if (int st = flushTable(c); st == DB_WRITEERR) {
    _DBUPDR(c->table, n, recordCopy(c), tableSlots());
    return st;
  }
  if (!keyed) {
    keepAsCurrent(c, n);
    return 0;
  }
  // The table holds the new record: move each key that changed.
  forgetPositions();
  int status = 0;
  for (int i = 1; i <= c->indexes; ++i) {
    INDEXDESC* d = indexDesc(i);
    char oldKey[kKeyBytes];
    char newKey[kKeyBytes];
    descriptorKey(d, recordCopy(c), oldKey);
    descriptorKey(d, buffer, newKey);
    // Removing and adding an equal key would only cost time.
    if (std::memcmp(oldKey, newKey, kKeyBytes) == 0) continue;
    _DBRMVKEY(d->index, oldKey, n, indexSlots());
    if (_DBAKEY(d->index, newKey, n, indexSlots()) != DB_OK) status = kKeyFailed;
  }
  keepAsCurrent(c, n);
  return status;
}

int removeRecord(DBCONTEXT* c) {
  if (c->active == 0 || c->currentRecord < 1 || c->currentRecord > c->total) return 0;
  // The record is only marked and keeps its index keys, which lets an index walk find removed
  // records and makes the removal easy to take back. Only the latest removal is remembered in
  // lastRemoved.
  if (WORD st = _DBDELETE(c->table, c->currentRecord, tableSlots())) return st;
  c->lastRemoved = c->currentRecord;
  --c->active;
  stepRecord(c, 1);
  return 0;
}

int unremoveLastRecord(DBCONTEXT* c) {
  if (c->lastRemoved == 0) return 0;
  uint32_t n = c->lastRemoved;
  uint8_t removed = 0;
  if (!readRecordInto(c, n, recordBuffer(c), &removed)) {
    restoreCurrent(c);
    return kUnremoveFailed;
  }
  // The record keeps its keys while removed; only its mark changes.
  if (removed && _DBRECALL(c->table, n, tableSlots()) != DB_OK) {
    restoreCurrent(c);
    return kUnremoveFailed;
  }
  // The count goes up only if the mark was really set; a record found active is not counted twice.
  if (removed) ++c->active;
  keepAsCurrent(c, n);
  c->lastRemoved = 0;
  if (c->currentIndex) locateInIndex(c);
  return 0;
}

int readMemo(DBCONTEXT* c, const FIELDOBJ* field) {
  char* memo = memoBuffer(c);
  if (!field || !memo || !c->memo) return DB_FAIL;
  std::memset(memo, 0, kMemoBufferBytes);
  const char* reference = recordBuffer(c) + field->recordOffset;
  WORD st = _DBGETM(c->memo, reference, memo, memoSlots());
  CutMemo& cut = databaseState().cutMemo;
  // A text that fills the buffer to its last usable byte may have been cut. It is remembered with
  // its field and reference so that writeMemo can tell whether it was edited.
  if (st == DB_OK && strnlen(memo, kMemoBufferBytes) == kMemoBufferBytes - 1) {
    cut.field = field->fieldNumber;
    std::memcpy(cut.block, reference, kMemoFieldBytes);
    cut.text.assign(memo, kMemoBufferBytes - 1);
  } else if (cut.field == field->fieldNumber) {
    cut.field = -1;
  }
  return st;
}

int writeMemo(DBCONTEXT* c, const FIELDOBJ* field) {
  char* memo = memoBuffer(c);
  if (!field || !memo || !c->memo) return DB_FAIL;
  char* reference = recordBuffer(c) + field->recordOffset;
  const CutMemo& cut = databaseState().cutMemo;
  // Writing back a cut text would lose its remainder, so nothing is written if field, reference
  // and text are all as they were read.
  if (cut.field == field->fieldNumber && std::memcmp(cut.block, reference, kMemoFieldBytes) == 0 &&
      cut.text == std::string_view(memo, strnlen(memo, kMemoBufferBytes)))
    return DB_OK;  // unchanged: the whole text stays where it is
  char newReference[kMemoFieldBytes + 1] = {};
  WORD st = _DBPUTM(c->memo, memo, newReference, memoSlots());
  // The reference changes only after a successful write; on failure the record still points to its
  // old memo.
  if (st == DB_OK) std::memcpy(reference, newReference, kMemoFieldBytes);
  return st;
}

}  // namespace kvdbmn
