// Picking records of the open database by an index range and a selection formula, and
// ordering them by up to three sort fields.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "db_context.h"

namespace kvdbmn {

// The selection part of a criteria block (from its index number to its formula, 206
// bytes), its texts taken within their fields.
struct SelectionRange {
  int index = 0;  // 1 to 3 an index of the database, else record numbers
  std::string start, end, formula;
};
constexpr size_t kSelectionBlockBytes = 206;
SelectionRange readSelectionRange(std::span<const uint8_t, kSelectionBlockBytes> block);

// Appends the selected records of kind (1 active, 2 removed) to list in the range's order
// and sets count: 1 done (count possibly 0), 0 nothing selected (count 0), 3 no memory.
// A formula that does not compile to a logical result, or whose evaluation fails for a
// record, does not select it. The current index is kept.
int selectRecords(DBCONTEXT* c, std::span<uint32_t> list, const SelectionRange& range, int kind,
                  uint32_t* count);

// Sorts the first count entries of list by the sort fields (0xFF none; bit i of directions
// set: key i ascending). Numeric keys compare as numbers, others without regard to case;
// records whose keys are all equal keep no defined order.
void sortRecordList(DBCONTEXT* c, std::span<uint32_t> list, const uint8_t sort[3], uint8_t directions,
                    uint32_t count);

// The module's own list for the open database: total + 1 entries, locked; the previous
// list is freed first. Null when it cannot be allocated.
uint32_t* allocRecordList(DBCONTEXT* c);
void freeRecordList();
// The module's list as a span over its entries (empty without a list).
std::span<uint32_t> moduleRecordList();

}  // namespace kvdbmn
