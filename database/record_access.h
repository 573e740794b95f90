// The current record of the open database: reading, stepping in record-number or index
// order, writing with index upkeep, removing and restoring, memos.
#pragma once

#include <cstdint>

#include "db_context.h"

namespace kvdbmn {

// Status codes of record access.
constexpr int kNoRecords = 10;
constexpr int kMovedToFirst = 11;
constexpr int kMovedToLast = 12;
constexpr int kNotFound = 13;
constexpr int kNothingRemoved = 14;
constexpr int kEmptyText = 15;
constexpr int kUnremoveFailed = 17;
constexpr int kKeyFailed = 18;
constexpr int kIndexRefused = 19;

constexpr int kKeyBytes = 101;

// Builds an index key into key (kKeyBytes): character values upper-cased and blank-padded
// to the length, dates and numbers converted by the engine (zeros when they do not
// convert). value holds length characters (it need not be NUL-terminated); display says a
// date is in the user's display form.
void makeKey(char* key, const char* value, int length, uint8_t typeCode, bool display);

int setCurrentIndex(DBCONTEXT* c, int i);
void locateInIndex(DBCONTEXT* c);
int gotoRecord(DBCONTEXT* c, uint32_t n, uint8_t* removed);
int stepRecordNumber(DBCONTEXT* c, int direction);
int stepRecord(DBCONTEXT* c, int direction);  // 0 backward, 1 forward, 2 next removed
int firstRecord(DBCONTEXT* c);
int firstRemovedRecord(DBCONTEXT* c);
int firstRemovedIfAny(DBCONTEXT* c);
int lastRecord(DBCONTEXT* c);
int lastRemovedRecord(DBCONTEXT* c);
int nextRemovedRecord(DBCONTEXT* c);
int writeRecord(DBCONTEXT* c, int append);
int removeRecord(DBCONTEXT* c);
int unremoveLastRecord(DBCONTEXT* c);
int removeKeys(DBCONTEXT* c, uint32_t n);
int addKeys(DBCONTEXT* c, uint32_t n);
// Writes the engine's pending records to the file, then keys the records that waited for
// it: 0, DB_WRITEERR when the file cannot take them, kKeyFailed when a key cannot be
// added.
int flushTable(DBCONTEXT* c);
// A database closed or given up: no record of it waits for its keys.
void forgetUnkeyedRecords();
// Forgets where the open indexes stand (after their keys changed outside this file).
void forgetIndexPositions();
int readMemo(DBCONTEXT* c, const FIELDOBJ* field);
int writeMemo(DBCONTEXT* c, const FIELDOBJ* field);

char* recordBuffer(DBCONTEXT* c);
char* recordCopy(DBCONTEXT* c);
char* memoBuffer(DBCONTEXT* c);
// Reads record n into buffer; false when it cannot be read.
bool readRecordInto(DBCONTEXT* c, uint32_t n, char* buffer, uint8_t* removed);

}  // namespace kvdbmn
