// Finding a record by the contents of a field, or by its number.
#pragma once

#include "db_context.h"

namespace kvdbmn {

// Record kinds.
constexpr int kActiveRecords = 1;
constexpr int kRemovedRecords = 2;
// Flag bit 0: search from the beginning instead of after the current record.
constexpr int kFromStart = 1;
// Flag bits 1 and 2: the end or the start of a selection range. The field's own index is
// current (or, without a field, the text is a record number). The range start finds the
// first record of the kind at or after the text's key (found out 0 on the key, 8 on a
// greater key); the range end the last record of the kind at or before it, the last record
// of that key when the key is there (found out 0; 8 before a greater key; 9 past the last
// key). A 0xFF byte in an end text stays 0xFF in its key. 13 when no record of the kind
// lies on that side (found out 9 for a start past every key).
constexpr int kRangeEnd = 2;
constexpr int kRangeStart = 4;

// 0 found (it is the current record), 13 not found, 15 empty text. Without a field the
// text is a record number (Go To). found receives 8 for a record found through the
// searched field's index, and for Go To 11 (number below 1) or 9 (beyond the table).
int findRecord(DBCONTEXT* c, const FIELDOBJ* field, const char* text, int kind, int* found, int flags);

// The Find dialog's Reset Index choice: search through the field's own index, making it
// current.
bool& findResetIndex();

// The field's text in the record buffer over its stored width, trailing blanks cut.
std::string fieldText(DBCONTEXT* c, const FIELDOBJ* field);

}  // namespace kvdbmn
