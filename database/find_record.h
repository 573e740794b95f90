// Finding a record by the contents of a field, or by its number.
#pragma once

#include "db_context.h"

// Record kinds.
constexpr int kActiveRecords = 1;
constexpr int kRemovedRecords = 2;
// Flag bit 0: search from the beginning instead of after the current record.
constexpr int kFromStart = 1;

// 0 found (it is the current record), 13 not found, 15 empty text. Without a field the
// text is a record number (Go To). found receives 8 for a record found through the
// searched field's index, and for Go To 11 (number below 1) or 9 (beyond the table).
int findRecord(DBCONTEXT* c, const FIELDOBJ* field, const char* text, int kind, int* found, int flags);

// The Find dialog's Reset Index choice: search through the field's own index, making it
// current.
bool& findResetIndex();

// The field's text in the record buffer over its stored width, trailing blanks cut.
std::string fieldText(DBCONTEXT* c, const FIELDOBJ* field);
