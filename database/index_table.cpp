/*
 * Keeps the open context's index descriptors as a packed array in pool memory, allocated when the
 * first index is added. Lookups take numbers from 1 and go through one range check. When a field
 * goes, removeFieldIndex closes the gap in the array and renumberIndexesAfter corrects the field
 * numbers still stored.
 */
#include "index_table.h"

#include <algorithm>
#include <cstring>

namespace kvdbmn {

int addIndex(const FIELDOBJ* field, std::string_view name) {
  DBCONTEXT& c = dbContext();
  if (!field) return kStatusIndexRefused;
  if (c.indexes >= kMaxIndexes) return kStatusIndexRefused;
  if (!c.indexTable) {
    c.indexTable = poolAlloc(&c.pool, kMaxIndexes * sizeof(INDEXDESC));
    if (!c.indexTable) return kStatusNoMemory;
  }
  INDEXDESC* d = poolObject<INDEXDESC>(c.indexTable) + c.indexes;
  d->fieldNumber = field->fieldNumber;
  std::memset(d->name, 0, sizeof d->name);
  // Copying at most one byte less than the zeroed array keeps the name NUL-terminated; a longer
  // name is cut.
  std::memcpy(d->name, name.data(), std::min(name.size(), sizeof d->name - 1));
  d->typeCode = field->typeCode;
  // A field displayed 120 wide gets a key of 100.
  d->keyLength = uint16_t(std::min(fieldDisplayWidth(field), kMaxKeyLength));
  d->recordOffset = field->recordOffset;
  d->index = nullptr;
  ++c.indexes;
  return 0;
}

int setIndexes(int count, const IndexEntry* entries) {
  // Only the count is reset; the table's memory is reused. If an entry is refused, those added
  // before it stay.
  dbContext().indexes = 0;
  for (int i = 0; i < count; ++i)
    if (int status = addIndex(entries[i].field, entries[i].name)) return status;
  return 0;
}

void removeFieldIndex(const FIELDOBJ* field) {
  DBCONTEXT& c = dbContext();
  if (!field || !c.indexTable) return;
  INDEXDESC* d = poolObject<INDEXDESC>(c.indexTable);
  for (int i = 0; i < c.indexes; ++i) {
    if (d[i].fieldNumber != field->fieldNumber) continue;
    std::memmove(d + i, d + i + 1, (c.indexes - i - 1) * sizeof(INDEXDESC));
    --c.indexes;
    std::memset(d + c.indexes, 0, sizeof(INDEXDESC));
    return;
  }
}

INDEXDESC* indexDesc(int i) {
  DBCONTEXT& c = dbContext();
  if (i < 1 || i > c.indexes || i > kMaxIndexes || !c.indexTable) return nullptr;
  return poolObject<INDEXDESC>(c.indexTable) + (i - 1);
}

INDEXDESC* indexOfField(int fieldNumber) {
  for (int i = 1; i <= dbContext().indexes; ++i)
    if (INDEXDESC* d = indexDesc(i); d && d->fieldNumber == fieldNumber) return d;
  return nullptr;
}

DBFIELDDEF* indexFieldName(int i) {
  INDEXDESC* d = indexDesc(i);
  return d ? fieldDef(d->fieldNumber) : nullptr;
}

void renumberIndexesAfter(int removed) {
  // With removed 2, descriptors for fields 3 and 5 become 2 and 4.
  for (int i = 1; i <= dbContext().indexes; ++i)
    if (INDEXDESC* d = indexDesc(i); d && d->fieldNumber > removed) --d->fieldNumber;
}

}  // namespace kvdbmn
