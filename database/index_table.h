// The index descriptors of the open context (at most three, index i at entry i - 1).
#pragma once

#include <string_view>

#include "db_context.h"

namespace kvdbmn {

constexpr int kMaxKeyLength = 100;
constexpr int kStatusIndexRefused = 19;

int addIndex(const FIELDOBJ* field, std::string_view name);
struct IndexEntry {
  const FIELDOBJ* field;
  std::string_view name;
};
int setIndexes(int count, const IndexEntry* entries);
void removeFieldIndex(const FIELDOBJ* field);
INDEXDESC* indexDesc(int i);
INDEXDESC* indexOfField(int fieldNumber);
DBFIELDDEF* indexFieldName(int i);
// After field `removed` left the table, the descriptors of later fields move down.
void renumberIndexesAfter(int removed);

}  // namespace kvdbmn
